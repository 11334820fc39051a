// "短信管理" over 100,000 SMS log rows through the application server on PostgreSQL: the
// time to open the window (its log read through the server). Needs the throw-away cluster
// (tools/setup/pg-throwaway.sh); without it the benchmark reports an error.
#include "BuiltInCatalogue.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"

#include <AccountPassword.h>
#include <DM_User.h>
#include <DataSet.h>
#include <NodeManager.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Gives the first column of the first row, or an empty string when the statement fails or finds no
// row.
QString scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

void BM_SmsManagerOpenPg(benchmark::State& state)
{
    if (!TestPgCluster::available()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    const int rows = int(state.range(0));
    // Roles belong to the whole cluster, not to one database, so the process number goes into both
    // names to keep runs at the same time apart.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString database = "smsbench_" + suffix;
    const QString role = "smsbench_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(database, role, "app-pw");
    QString error;
    QTemporaryDir dir;
    LoopbackServer server;
    {
        // The connection handle lives in this block because removeDatabase, called after it, needs
        // every handle to the connection to be gone.
        QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "smsbench");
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
        const QString group = scalar(
            app, "select Right_Module_ID from Right_Module where Right_Module_Name = '总经理'");
        AccountPassword::set(app, admin, "admin-pw", &error);
        // One statement makes all the rows on the server. Row g is dated g minutes after the start
        // of 2026, so with 100,000 rows the last one falls on 2026-03-11 10:40:00. Each row holds
        // three phone numbers in one field, with 3 as their count.
        QSqlQuery(app).exec(
            QStringLiteral(
                "insert into Node_Info select 'N' || g, '%1', '系统管理员', "
                "'13800138000,13900139000,13700137000', '会议改到明天上午九点，请准时参加。', "
                "to_char(timestamp '2026-01-01' + g * interval '1 minute', "
                "'YYYY-MM-DD HH24:MI:SS'), 3, 'Node' from generate_series(1, %2) g")
                .arg(admin)
                .arg(rows));
        // Gives the planner statistics for the freshly loaded table, so that it doesn't plan the
        // log query without them.
        QSqlQuery(app).exec("analyze Node_Info");
        const QString catalogue = dir.filePath("ClientCtrl.dll");
        builtin::writeCatalogue(catalogue);
        server.context.catalogue.load(catalogue, &error);
        server.usePostgres(options.host, options.port, database, role, "app-pw");
        server.start(dir.path(), &error);
        auto client = netclient::connectedClient(server.port());
        client->OwnExtension = "8001";
        client->SetLoginState(admin, "系统管理员", "男", QString(), group);
        // The password must be the one stored for this user through AccountPassword above.
        client->ServerLogin("admin-pw");
        for (auto _ : state) {
            state.PauseTiming();
            // The data set belongs to the client's module and outlives the window. Closing it,
            // with the clock stopped, makes each new window read the log again instead of finding
            // it open.
            client->module("DM_ToolsForm")->dataSet("Node_InfoDataSet")->close();
            state.ResumeTiming();
            TNodeManagerForm window(client.get());
            benchmark::DoNotOptimize(window.sumText());
            // Guards the figure: a window that lists fewer or more rows than were inserted turns
            // the run into an error instead of a time.
            if (window.accounts().log()->recordCount() != rows)
                state.SkipWithError("not every row was listed");
        }
        // The order matters: PostgreSQL refuses to drop a database that still has sessions. The
        // client goes first, then the server it talks to, then this connection, and the drop comes
        // last.
        client.reset();
        server.stop();
        app.close();
    }
    QSqlDatabase::removeDatabase("smsbench");
    pgapp::dropDatabaseAndRole(database, role);
}
// Much of the work is done by PostgreSQL in processes of its own, which the CPU time of this one
// would miss, so wall-clock time is used. The Arg value reaches the function as state.range(0).
BENCHMARK(BM_SmsManagerOpenPg)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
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
