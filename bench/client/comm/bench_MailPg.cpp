// Receiving through the application server on PostgreSQL: 1,000 messages of 50 KB, each
// stored with one update call over the connection. Needs the throw-away cluster
// (tools/setup/pg-throwaway.sh); without it the benchmark reports an error.
#include "BuiltInCatalogue.h"
#include "FakePop3Server.h"
#include "LoopbackServer.h"
#include "MailStore.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "ThreadMailReceive.h"

#include <AccountPassword.h>
#include <DM_User.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QApplication>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

void BM_ReceiveThroughServerPg(benchmark::State& state)
{
    if (!TestPgCluster::available()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    const int count = int(state.range(0));
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString database = "mailbench_" + suffix;
    const QString role = "mailbench_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(database, role, "app-pw");
    QString error;
    QTemporaryDir dir;
    LoopbackServer server;
    {
        QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "mailbench");
        if (!PgDatabaseSetup().run(options, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        app.setHostName(options.host);
        app.setPort(options.port);
        app.setDatabaseName(database);
        app.setUserName(role);
        app.setPassword("app-pw");
        app.open();
        const QString admin = scalar(
            app,
            "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = '系统管理员'");
        AccountPassword::set(app, admin, "admin-pw", &error);
        QSqlQuery(app).exec(
            QStringLiteral("insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, "
                           "Mail_Config_Name) values ('ACCOUNT', '%1', 'bench')")
                .arg(admin));
        const QString catalogue = dir.filePath("ClientCtrl.dll");
        builtin::writeCatalogue(catalogue);
        server.context.catalogue.load(catalogue, &error);
        server.usePostgres(options.host, options.port, database, role, "app-pw");
        server.start(dir.path(), &error);
        auto client = netclient::connectedClient(server.port());
        client->OwnExtension = "8001";
        client->SetLoginState(admin, "系统管理员", "男", QString(), QString());
        client->ServerLogin("admin-pw");

        FakePop3Server pop3("user", "pass");
        pop3.start();
        QByteArray body;
        while (body.size() < 50 * 1024)
            body += QByteArray(76, 'a') + "\r\n";
        for (int i = 0; i < count; ++i)
            pop3.addMessage(QString::number(i),
                            "Subject: " + QByteArray::number(i) + "\r\n\r\n" + body);
        Pop3Account account;
        account.host = "127.0.0.1";
        account.port = pop3.port();
        account.user = "user";
        account.password = "pass";
        MailStore store(*client, *client->module("DM_ToolsForm"));
        for (auto _ : state) {
            ThreadMailReceive thread("u@example.com", "ACCOUNT", account, true, "2026-12-17",
                                     &store);
            QSignalSpy ended(&thread, &ThreadMailReceive::receiveEnded);
            thread.start();
            ended.wait(600000);
            thread.wait();
            if (thread.result().stored != count)
                state.SkipWithError("not every message was stored");
        }
        state.counters["messages/s"] = benchmark::Counter(
            double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
        client.reset();
        server.stop();
        app.close();
    }
    QSqlDatabase::removeDatabase("mailbench");
    pgapp::dropDatabaseAndRole(database, role);
}
BENCHMARK(BM_ReceiveThroughServerPg)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
