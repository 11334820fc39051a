// The accounting page's queries over 200,000 postings through the application server: the
// detail query of a period holding 20,000 of them into the page's data set, and its group
// query (targets: at most 1 s each on PostgreSQL, 2 s on SQLite). Server and client run in
// this process on loopback; run inside a throw-away cluster (pg-throwaway.sh).
#include "../../../tests/client/core/BaseDataFixture.h"
#include "../../../tests/client/core/NetClientFixture.h"
#include "../../../tests/server/LoopbackServer.h"
#include "../../../tests/server/PgAppDatabase.h"

#include <AccountPassword.h>
#include <AccountPostings.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <ExpenseRules.h>
#include <KestrelApplication.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

// Sets up the same postings on two databases, each behind a loopback server of its own with a
// logged-in client, and times two named queries through each client. Bed does the setup: it fills
// a database, starts the server on it and then calls login. The benchmarks differ only in the
// client they hand to runDetail or runGroup, and they reach it through the global bed pointer,
// which main sets once both sides are up. Both runs check the record count, so an incomplete
// answer is not reported as a time.
constexpr int kPostings = 200000;
constexpr int kInPeriod = 20000;

// Postings spread evenly over 1,000 days from 2020-01-01 (200 a day), seven expense
// accounts, 500 customers, 20 departments; the period of 100 days holds 20,000.
QString fillPostings(bool postgres)
{
    // Both forms yield the day as YYYY-MM-DD text, so the same conditions fit either database: g =
    // 1366 gives offset 366, which is 2021-01-01.
    const QString day = postgres ? QStringLiteral("to_char(date '2020-01-01' + (g % 1000), "
                                                  "'YYYY-MM-DD')")
                                 : QStringLiteral("date('2020-01-01', '+' || (g % 1000) || "
                                                  "' days')");
    // Both sources yield g from 1 to kPostings inclusive. The recursion adds a row while g is
    // below the limit, so its last one is the limit itself.
    const QString rows =
        postgres ? QStringLiteral("from generate_series(1, %1) g").arg(kPostings)
                 : QStringLiteral("from (with recursive s(g) as (select 1 union all select g + "
                                  "1 from s where g < %1) select g from s)")
                       .arg(kPostings);
    // The blank after each modulo sign matters: QString::arg would take %7 for a place marker, but
    // leaves % 7 alone. The customer comes from g / 1000 and the day from g % 1000, so one
    // customer has postings on many days.
    return QStringLiteral(
               "insert into Kis_Glvch (Kis_Glvch_ID, FAcctID, FAcctName, FChecker, "
               "FCustName, FCyID, FDebit, FCredit, FNum, FDate, FDeptName, "
               "FEmplName, FExp) select 'V' || g, '5500' || (g % 7), '费用' || (g % "
               "7), '审核人', '客户' || ((g / 1000) % 500), 'RMB', g % 1000 + 0.5, 0, 'N' || "
               "(g / 4), %1, '部门' || (g % 20), '职员' || (g % 60), '摘要' ")
               .arg(day) +
           rows;
}

struct Bed
{
    // Declared first and so removed last; it holds the SQLite file and the directories of both
    // servers.
    QTemporaryDir dir;
    // Empty until the PostgreSQL database exists, which tells tearDown whether there is one to
    // drop.
    QString database;
    QString role;
    LoopbackServer pgServer;
    LoopbackServer liteServer;
    std::unique_ptr<TDM_ClientForm> pgClient;
    std::unique_ptr<TDM_ClientForm> liteClient;

    // Sets the administrator's password directly in the database, then logs a client in through
    // the server with the same one. The server must already be running on that database. Returns
    // null if the user, the user's row in Right_UserRight or the connection is not to be had.
    static std::unique_ptr<TDM_ClientForm> login(LoopbackServer& server, QSqlDatabase db)
    {
        QString admin;
        QString error;
        if (!AccountPassword::userIdByName(db, "系统管理员", &admin, &error) ||
            !AccountPassword::set(db, admin, "admin-pw", &error))
            return nullptr;
        QSqlQuery q(db);
        if (!q.exec("select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = '" +
                    admin + "'") ||
            !q.next())
            return nullptr;
        auto client = netclient::connectedClient(server.port());
        if (!client)
            return nullptr;
        // Name, ID and right group are filled in before ServerLogin, which is handed only the
        // password.
        client->CurrentUserName = "系统管理员";
        client->CurrentUserID = admin;
        client->CurrentRightGroupID = q.value(0).toString();
        client->ServerLogin("admin-pw");
        client->FinanceLinkKind = 1;
        return client;
    }

    bool setUpPg()
    {
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        const PgDatabaseSetup::Options o =
            pgapp::setupOptions("kestrel_acctbench_" + suffix, "kestrel_acctbench_app_" + suffix,
                                QStringLiteral("role-pw"));
        QString error;
        if (!PgDatabaseSetup().run(o, &error)) {
            qWarning() << error;
            return false;
        }
        database = o.database;
        role = o.role;
        TestPgCluster::addConnection("acct_bench", database);
        // Not opened yet, because the role and password are set first.
        QSqlDatabase d = QSqlDatabase::database("acct_bench", false);
        d.setUserName(role);
        d.setPassword(o.rolePassword);
        // The bulk insert leaves the planner without statistics on the new table; analyze supplies
        // them now, so the timings do not depend on when autovacuum gets to it.
        if (!d.open() || !basedatafixture::exec(d, fillPostings(true)) ||
            !QSqlQuery(d).exec("analyze Kis_Glvch"))
            return false;
        pgServer.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role,
                             "role-pw");
        // Each server gets a directory of its own, made before the server starts in it.
        QDir().mkpath(dir.filePath("pg"));
        if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &pgServer.context.catalogue, &error) ||
            !pgServer.start(dir.filePath("pg"), &error)) {
            qWarning() << error;
            return false;
        }
        pgClient = login(pgServer, d);
        return pgClient != nullptr;
    }

    bool setUpSqlite()
    {
        const QString path = dir.filePath("lite/UserData.dll");
        QDir().mkpath(dir.filePath("lite"));
        {
            // The handle d lives only in this block, but the connection stays registered under its
            // name, and login below fetches it by that name.
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "acct_bench_lite");
            d.setDatabaseName(path);
            QString error;
            if (!d.open() || !basedatafixture::install(d, &error) ||
                !basedatafixture::exec(d, fillPostings(false))) {
                qWarning() << error;
                return false;
            }
        }
        liteServer.useSqlite(path);
        QString error;
        // The SQLite server takes its query texts by MemoOrQuery, the PostgreSQL one by Query, as
        // the two databases need different SQL.
        if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::MemoOrQuery,
                                        &liteServer.context.catalogue, &error) ||
            !liteServer.start(dir.filePath("lite"), &error)) {
            qWarning() << error;
            return false;
        }
        liteClient = login(liteServer, QSqlDatabase::database("acct_bench_lite"));
        return liteClient != nullptr;
    }

    // Clients go before their servers and connections before the database, because PostgreSQL will
    // not drop a database that still has sessions. It also runs after a setup that failed halfway.
    void tearDown()
    {
        pgClient.reset();
        liteClient.reset();
        pgServer.stop();
        liteServer.stop();
        QSqlDatabase::database("acct_bench", false).close();
        QSqlDatabase::removeDatabase("acct_bench");
        QSqlDatabase::database("acct_bench_lite", false).close();
        QSqlDatabase::removeDatabase("acct_bench_lite");
        if (!database.isEmpty())
            pgapp::dropDatabaseAndRole(database, role);
    }
};

Bed* bed = nullptr;

ExpenseRules::Conditions period()
{
    // Both end days count: 31 + 28 + 31 + 10 = 100 days, which are the offsets 366 to 465 from
    // 2020-01-01. At 200 postings a day that makes the 20,000 of kInPeriod.
    return ExpenseRules::postingConditions(1,
                                           {QDate(2021, 1, 1), QDate(2021, 4, 10), {}, {}, {}, {}});
}

void runDetail(benchmark::State& state, TDM_ClientForm& client)
{
    const ExpenseRules::Conditions c = period();
    kestrel::DataSet details;
    for (auto _ : state) {
        // The same data set is opened anew each round, so the count below is that of the latest
        // answer.
        client.OpenNamedQuery(details, "wkt_Kis_Glvch", c.fields, c.values);
        if (details.recordCount() != kInPeriod)
            state.SkipWithError("wrong row count");
    }
}

void runGroup(benchmark::State& state, TDM_ClientForm& client)
{
    const ExpenseRules::Conditions c = period();
    kestrel::DataSet groups;
    for (auto _ : state) {
        // The column to group by travels as a parameter of its own, apart from the conditions:
        // &FieldName stands for FCustName.
        client.OpenNamedQueryEx(groups, "wkt_Kis_GlvchGroup", c.fields, c.values, "&FieldName",
                                {"FCustName"});
        // In the period g % 1000 runs from 366 to 465, and for each of these g / 1000 runs from 0
        // to 199. That makes 200 customers with 100 postings each, and so 200 groups.
        if (groups.recordCount() != 200)
            state.SkipWithError("wrong group count");
    }
}

void BM_DetailPg(benchmark::State& state)
{
    runDetail(state, *bed->pgClient);
}
BENCHMARK(BM_DetailPg)->Unit(benchmark::kMillisecond);

void BM_GroupPg(benchmark::State& state)
{
    runGroup(state, *bed->pgClient);
}
BENCHMARK(BM_GroupPg)->Unit(benchmark::kMillisecond);

void BM_DetailSqlite(benchmark::State& state)
{
    runDetail(state, *bed->liteClient);
}
BENCHMARK(BM_DetailSqlite)->Unit(benchmark::kMillisecond);

void BM_GroupSqlite(benchmark::State& state)
{
    runGroup(state, *bed->liteClient);
}
BENCHMARK(BM_GroupSqlite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrelApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bed b;
    if (!TestPgCluster::available()) {
        fprintf(stderr, "no PostgreSQL to run against (run inside pg-throwaway.sh)\n");
        return 1;
    }
    // SQLite is not set up if PostgreSQL failed, and one tearDown serves either case.
    if (!b.setUpPg() || !b.setUpSqlite()) {
        fprintf(stderr, "the test bed could not be set up\n");
        b.tearDown();
        return 1;
    }
    bed = &b;
    benchmark::RunSpecifiedBenchmarks();
    // The pointer refers to a local of main, so it is cleared before the bed is taken down.
    bed = nullptr;
    b.tearDown();
    return 0;
}
