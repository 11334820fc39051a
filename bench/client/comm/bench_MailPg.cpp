// Through the application server on PostgreSQL: receiving 1,000 messages of 50 KB, each
// stored with one update call over the connection, and storing a composed mail of 20 MB.
// Needs the throw-away cluster (tools/setup/pg-throwaway.sh); without it the benchmarks
// report an error.
#include "BuiltInCatalogue.h"
#include "FakePop3Server.h"
#include "LoopbackServer.h"
#include "MailDraftStore.h"
#include "MailStore.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "ThreadMailReceive.h"

#include <AccountPassword.h>
#include <DM_User.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Gives the first column of the first row. A failed statement and an empty result both come back
// as an empty string, so the caller cannot tell them apart.
QString scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

// A logged-in client of a loopback application server on a fresh PostgreSQL database with
// one mail account ("ACCOUNT") of the administrator; everything made is removed at the end.
class ServerBench
{
public:
    // Undoes start() in reverse: the client goes while its server still runs, then the server,
    // then the direct connection, and last the database, which PostgreSQL will not drop while
    // someone is connected. The two flags let a start() that stopped halfway be cleaned up as far
    // as it got.
    ~ServerBench()
    {
        client.reset();
        if (m_started)
            server.stop();
        {
            // The handle has a block of its own because removeDatabase() wants no QSqlDatabase
            // object still using the connection. The false keeps this lookup from opening it.
            QSqlDatabase app = QSqlDatabase::database("mailbench", false);
            app.close();
        }
        QSqlDatabase::removeDatabase("mailbench");
        if (m_made)
            pgapp::dropDatabaseAndRole(m_database, m_role);
    }

    // False with the reason when the cluster or the server is not there.
    bool start(QString* error)
    {
        if (!TestPgCluster::available()) {
            *error = "no PostgreSQL test cluster";
            return false;
        }
        // The process ID keeps parallel runs apart: process 4242 works on mailbench_4242 with the
        // role mailbench_app_4242. Benchmarks within one run share these names, which works
        // because each drops its database before the next begins.
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        m_database = "mailbench_" + suffix;
        m_role = "mailbench_app_" + suffix;
        const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
        QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "mailbench");
        if (!PgDatabaseSetup().run(options, error))
            return false;
        // Set right after the set-up succeeded, so that a failure further down still has the
        // database and role dropped.
        m_made = true;
        app.setHostName(options.host);
        app.setPort(options.port);
        app.setDatabaseName(m_database);
        app.setUserName(m_role);
        app.setPassword("app-pw");
        app.open();
        // The administrator's ID is looked up by name, then used for the password, as owner of the
        // mail account and for the login below.
        const QString admin = scalar(
            app,
            "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = '系统管理员'");
        AccountPassword::set(app, admin, "admin-pw", error);
        QSqlQuery(app).exec(
            QStringLiteral("insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, "
                           "Mail_Config_Name) values ('ACCOUNT', '%1', 'bench')")
                .arg(admin));
        // The catalogue is written to the temporary folder and loaded into the server's context,
        // and the database is named, before the server starts.
        const QString catalogue = m_dir.filePath("ClientCtrl.dll");
        builtin::writeCatalogue(catalogue);
        server.context.catalogue.load(catalogue, error);
        server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
        if (!server.start(m_dir.path(), error))
            return false;
        // From here on the destructor also has to stop the server.
        m_started = true;
        client = netclient::connectedClient(server.port());
        client->OwnExtension = "8001";
        // Uses the ID and the password stored above; the two "admin-pw" texts must stay the same.
        client->SetLoginState(admin, "系统管理员", "男", QString(), QString());
        client->ServerLogin("admin-pw");
        return true;
    }

    QString folder() const { return m_dir.path(); }

    // The client is connected to this server, so it is declared after it and would also be
    // destroyed before it.
    LoopbackServer server;
    std::unique_ptr<TDM_ClientForm> client;

private:
    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
    bool m_made = false;
    bool m_started = false;
};

// Unlike BM_Receive, all set-up happens once before the loop, so starting the server and filling
// the mailbox are not timed. When the cluster is not there, the reason is reported and the loop is
// never entered.
void BM_ReceiveThroughServerPg(benchmark::State& state)
{
    ServerBench bench;
    QString error;
    if (!bench.start(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const int count = int(state.range(0));
    const bool keep = state.range(1) != 0;
    FakePop3Server pop3("user", "pass");
    pop3.start();
    QByteArray body;
    // Lines of 78 bytes up to at least 51,200 give 657 lines, 51,246 bytes. The blank line after
    // the subject below separates the header from this body.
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
    MailStore store(*bench.client, *bench.client->module("DM_ToolsForm"));
    for (auto _ : state) {
        ThreadMailReceive thread("u@example.com", "ACCOUNT", account, keep, "2026-12-17", &store);
        // Made before the thread starts so that its end cannot be missed. The thread is then
        // waited for in full before its result is read.
        QSignalSpy ended(&thread, &ThreadMailReceive::receiveEnded);
        thread.start();
        ended.wait(600000);
        thread.wait();
        if (thread.result().stored != count)
            state.SkipWithError("not every message was stored");
    }
    state.counters["messages/s"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// One iteration for each pair of arguments, because the mailbox and the store are not reset in the
// loop: a second pass would find nothing new and fail the count check. Real time takes in the work
// of the receiving thread and of the database, which this thread's CPU time misses.
BENCHMARK(BM_ReceiveThroughServerPg)
    ->ArgNames({"messages", "keep"})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Storing a composed mail with 20 MB of attachments (two files of 10 MB) through the
// server: the mail row and its attachment rows in one update call; every store after the
// first replaces the rows of the one before.
void BM_StoreDraftThroughServerPg(benchmark::State& state)
{
    ServerBench bench;
    QString error;
    if (!bench.start(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    MailDraft draft;
    // Made once, so every pass stores the same mail and not a further one.
    draft.mailId = TDM_ClientForm::NewGuid();
    draft.configId = "ACCOUNT";
    draft.subject = "bench";
    draft.to = "c@example.com";
    draft.html = "<HTML><BODY>bench</BODY></HTML>";
    // Two files of 10,485,760 bytes each in the bench's temporary folder. The draft carries their
    // paths, so the files have to last as long as the loop; the folder goes only with the bench.
    for (const char* name : {"a.bin", "b.bin"}) {
        const QString path = QDir(bench.folder()).filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(10 * 1024 * 1024, 'x'));
        draft.attachments.append({QString::fromLatin1(name), path, QString()});
    }
    MailDraftStore store(*bench.client, *bench.client->module("DM_ToolsForm"));
    for (auto _ : state) {
        // A failed store reports its reason and leaves the loop, so no further passes run on a
        // draft that was not stored.
        if (!store.save(draft, "2026-12-17", &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // From the second pass on the draft counts as an existing mail. With three iterations the
        // average covers one first store and two that replace its rows.
        draft.isNew = false;
    }
}
BENCHMARK(BM_StoreDraftThroughServerPg)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// The offscreen platform is chosen before the QApplication is made, so no display is needed. A
// missing cluster shows only in the printed results, as the exit code is 0 in any case.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
