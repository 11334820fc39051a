// Each page of the sales analysis through the application server, with 200,000 order lines
// (50,000 orders over 2023 and 2024, 2,000 customers) and 20,000 contracts, on PostgreSQL
// and on a SQLite file; every run asks for this year's rows (2024) of all visible users, as
// the window does at show (targets: 2 s on PostgreSQL, 4 s on SQLite per page). Server and
// client run in this process on loopback; run inside a throw-away cluster (pg-throwaway.sh).
#include "../../../tests/client/core/BaseDataFixture.h"
#include "../../../tests/client/core/NetClientFixture.h"
#include "../../../tests/server/LoopbackServer.h"
#include "../../../tests/server/PgAppDatabase.h"

#include <AccountPassword.h>
#include <AnalyseRules.h>
#include <AreaModuleRegistry.h>
#include <DM_Analyse.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

using namespace AnalyseRules;

namespace {

// fillStatements works out the number of order lines, the customer ids and the number of payments
// from these constants, so changing one keeps the rows that refer to each other in step.
constexpr int kOrders = 50000;
// The order sum of 400 in fillStatements is written out as four lines of 100 and does not follow
// this constant; change both together.
constexpr int kLinesPerOrder = 4;
constexpr int kCustomers = 2000;
constexpr int kContracts = 20000;

// Rows made by the database itself: "n" runs from 1 to count.
QString numbers(bool sqlite, int count)
{
    // SQLite takes its numbers from a recursive query put in front of the insert. The limit tests
    // the previous n, so with a count of 20 the row 19 still yields 20 and the recursion ends
    // there. PostgreSQL needs no prefix, because fromNumbers gives it a series.
    return sqlite ? QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 "
                                   "from s where n < %1) ")
                        .arg(count)
                  : QString();
}

// Closes a statement begun with numbers(). Both calls need the same count: SQLite uses it only
// there, PostgreSQL only here.
QString fromNumbers(bool sqlite, int count)
{
    return sqlite ? QStringLiteral(" from s")
                  : QStringLiteral(" from generate_series(1, %1) n").arg(count);
}

// The offset n % 730 runs from 0 to 729, that is from 2023-01-01 to 2024-12-30. Offset 365 is
// 2024-01-01, so half of each full cycle falls in 2024: of 50,000 orders, 68 full cycles give
// 24,820 orders in 2024, and the remaining 360 fall in 2023.
QString day(bool sqlite, const QString& n)
{
    // Two years of days from 2023-01-01.
    return sqlite ? QStringLiteral("date('2023-01-01', '+' || (%1 % 730) || ' days')").arg(n)
                  : QStringLiteral("to_char(date '2023-01-01' + (%1 % 730), 'YYYY-MM-DD')").arg(n);
}

// Builds the inserts in one SQL text for both databases; only the number source and the date
// expression differ. Ids are a letter plus a number computed from n, so rows refer to each other
// by arithmetic and the data is the same on every run.
QStringList fillStatements(bool sqlite, const QString& group)
{
    // Arithmetic passed in here must carry its own parentheses: || binds tighter than + and % in
    // SQLite but not in PostgreSQL.
    const auto cat = [](const QString& a, const QString& b) { return a + " || " + b; };
    QStringList s;
    s << numbers(sqlite, 20) +
             "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
             "User_Department_ID) select " +
             cat("'U'", "n") + ", " + cat("'销售'", "n") + ", " +
             "case when n % 2 = 0 then 'D1' else 'D2' end" + fromNumbers(sqlite, 20);
    s << "insert into User_Department (User_Department_ID, User_Department_Name) values "
         "('D1', '销售一部'), ('D2', '销售二部')";
    // One right per salesman U1 to U20 for the given group, so that the logged-in user's group
    // covers all of the salesmen who own the generated orders and contracts.
    s << numbers(sqlite, 20) +
             "insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
             "User_Sale_Man_ID) select " +
             cat("'Q'", "n") + ", '" + group + "', " + cat("'U'", "n") + fromNumbers(sqlite, 20);
    s << "insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) values "
         "('R1', 'A级'), ('R2', 'B级'), ('R3', 'C级')";
    // Customer C1 belongs to U2 and has rate R2; C20 wraps round to U1 and has rate R3.
    s << numbers(sqlite, kCustomers) +
             "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, Base_Cust_Rate_ID) "
             "select " +
             cat("'C'", "n") + ", " + cat("'客户'", "n") + ", " + cat("'U'", "(n % 20 + 1)") +
             ", " + cat("'R'", "(n % 3 + 1)") + fromNumbers(sqlite, kCustomers);
    s << "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, Product_Type_Name) "
         "values ('T1', '-1', '五金'), ('T2', '-1', '工具')";
    s << numbers(sqlite, 200) +
             "insert into Product (Product_ID, Product_Type_ID, Product_Name) select " +
             cat("'P'", "n") + ", case when n % 2 = 0 then 'T1' else 'T2' end, " +
             cat("'商品'", "n") + fromNumbers(sqlite, 200);
    // Order O1 goes to customer C2 and salesman U2, while C2 itself belongs to U3: the salesman of
    // an order is not the one of its customer.
    s << numbers(sqlite, kOrders) +
             "insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, "
             "Sale_Order_Date, Sale_Order_Sum_Money, Sale_Order_MadeMan, User_Sale_Man_Name, "
             "Sale_Order_Agio) select " +
             cat("'O'", "n") + ", " + cat("'C'", QString("(n % %1 + 1)").arg(kCustomers)) + ", " +
             cat("'U'", "(n % 20 + 1)") + ", " + day(sqlite, "n") + ", 400, '销售1', '销售2', 100" +
             fromNumbers(sqlite, kOrders);
    // Integer division groups the lines: n = 1 to 4 give (n - 1) / 4 + 1 = 1, so they belong to
    // O1, and n = 5 starts O2. Each line is 10 pieces at 10, hence 100.
    s << numbers(sqlite, kOrders * kLinesPerOrder) +
             "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_ID, "
             "Product_Name, Product_Unit, Product_Price, Sale_Order_Detail_Num, "
             "Sale_Order_Detail_Money, Sale_Order_Detail_rate) select " +
             cat("'L'", "n") + ", " +
             cat("'O'", QString("((n - 1) / %1 + 1)").arg(kLinesPerOrder)) + ", " +
             cat("'P'", "(n % 200 + 1)") + ", " + cat("'商品'", "(n % 200 + 1)") +
             ", '个', 10, 10, 100, 0.2" + fromNumbers(sqlite, kOrders * kLinesPerOrder);
    s << "insert into Cust_Contract_Type (Cust_Contract_Type_ID, Cust_Contract_Type_Name) "
         "values ('K1', '销售合同'), ('K2', '服务合同')";
    s << numbers(sqlite, kContracts) +
             "insert into Cust_Contract (Cust_Contract_ID, Cust_ID, User_Sale_Man_ID, "
             "Cust_Contract_Name, Cust_Contract_InureDate, Cust_Contract_Money, "
             "Cust_Contract_Type_ID) select " +
             cat("'H'", "n") + ", " + cat("'C'", QString("(n % %1 + 1)").arg(kCustomers)) + ", " +
             cat("'U'", "(n % 20 + 1)") + ", '合同', " + day(sqlite, "n") +
             ", 1000, case when n % 2 = 0 then 'K1' else 'K2' end" +
             fromNumbers(sqlite, kContracts);
    // Payments exist for even orders only (n = 1 pays O2, n = 25,000 pays O50000), each covering
    // 100 of the order's 400; odd orders have none.
    s << numbers(sqlite, kOrders / 2) +
             "insert into Sale_Gathering (Sale_Gathering_ID, Sale_Order_ID, "
             "Sale_Gathering_Money) select " +
             cat("'G'", "n") + ", " + cat("'O'", "(n * 2)") + ", 100" +
             fromNumbers(sqlite, kOrders / 2);
    return s;
}

// One database with its server and its logged-in client. setUpSqlite or setUpPg opens the database
// and hands over to fill, and tearDown undoes it. The directory is declared before the server and
// so outlives it; it also holds the SQLite file.
struct Backend
{
    bool sqlite = false;
    QString connection;
    QTemporaryDir dir;
    QString database;
    QString role;
    LoopbackServer server;
    std::unique_ptr<TDM_ClientForm> client;

    // Shared second half of both set-ups: password, rows, query catalogue, server, then client
    // login. The order matters, since the server must start on committed rows and a loaded
    // catalogue, and the client needs the port of a running server.
    bool fill(QSqlDatabase d, const QString& admin)
    {
        QString error;
        if (!AccountPassword::set(d, admin, "admin-pw", &error))
            return false;
        QSqlQuery q(d);
        // The administrator's own right group is read back from the installed database, because
        // the generated query rights have to name that same group.
        if (!q.exec("select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = '" +
                    admin + "'") ||
            !q.next())
            return false;
        const QString group = q.value(0).toString();
        // All rows go in as one transaction; until the commit no other connection could see them.
        d.transaction();
        for (const QString& sql : fillStatements(sqlite, group)) {
            if (!basedatafixture::exec(d, sql))
                return false;
        }
        d.commit();
        // Fresh statistics after the bulk load let both databases plan the queries by the real row
        // counts.
        basedatafixture::exec(d, "analyze");
        if (!basedatafixture::catalogue(sqlite ? kestrel::QueryCatalogue::TextChoice::MemoOrQuery
                                               : kestrel::QueryCatalogue::TextChoice::Query,
                                        &server.context.catalogue, &error) ||
            !server.start(dir.path(), &error))
            return false;
        client = netclient::connectedClient(server.port());
        if (!client)
            return false;
        client->CurrentUserName = "系统管理员";
        client->CurrentUserID = admin;
        client->CurrentRightGroupID = group;
        client->ServerLogin("admin-pw");
        // This value, 0 for SQLite and 1 for PostgreSQL, is what BM_SalePage later hands to the
        // trend queries.
        client->DbKind = sqlite ? 0 : 1;
        return true;
    }

    bool setUpSqlite()
    {
        sqlite = true;
        connection = "salean_bench_sqlite";
        QString error, admin;
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", connection);
        d.setDatabaseName(dir.filePath("data.db"));
        if (!d.open() || !basedatafixture::install(d, &error) ||
            !AccountPassword::userIdByName(d, "系统管理员", &admin, &error))
            return false;
        server.useSqlite(d.databaseName());
        return fill(d, admin);
    }

    bool setUpPg()
    {
        connection = "salean_bench_pg";
        // Ten characters of a fresh UUID keep the database and role names apart from those of
        // other runs on the same cluster.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        const PgDatabaseSetup::Options o =
            pgapp::setupOptions("kestrel_saleanbench_" + suffix,
                                "kestrel_saleanbench_app_" + suffix, QStringLiteral("role-pw"));
        QString error, admin;
        if (!PgDatabaseSetup().run(o, &error))
            return false;
        // Recorded only once the set-up has succeeded; tearDown takes a non-empty name as the sign
        // that there is something to drop.
        database = o.database;
        role = o.role;
        TestPgCluster::addConnection(connection, database);
        // Fetched without opening (false), so that the application role's name and password are in
        // place before open().
        QSqlDatabase d = QSqlDatabase::database(connection, false);
        d.setUserName(role);
        d.setPassword(o.rolePassword);
        if (!d.open() || !AccountPassword::userIdByName(d, "系统管理员", &admin, &error))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "role-pw");
        return fill(d, admin);
    }

    // Works from the user of the data inwards: client, server, then this process's own connection,
    // since PostgreSQL refuses to drop a database that still has sessions. It also runs after a
    // failed set-up, when the client may still be null. For SQLite the name stays empty and the
    // file goes with its directory.
    void tearDown()
    {
        client.reset();
        server.stop();
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
        if (!database.isEmpty())
            pgapp::dropDatabaseAndRole(database, role);
    }
};

// Indexed by the first benchmark argument, 0 for SQLite and 1 for PostgreSQL. The objects belong
// to main, which sets the pointers before the benchmarks run.
Backend* backends[2] = {nullptr, nullptr};

// The page's query as the window sends it: this year, every visible user.
GroupQuery pageQuery(int page, int dbKind)
{
    // Only the two trend pages depend on the database kind. The contract trend has no case of its
    // own and is what the default returns.
    switch (page) {
    case kOrderLinesPage:
        return {"qel_QuerySale_OrderMaster", {}, {}};
    case kSalesSummaryPage:
        return {"qel_QuerySale_SalesTotal", {}, {}};
    case kSalesClassPage:
        return salesClassQuery({"等级", "Base_Cust_Rate", true}, QString());
    case kSalesRankingPage:
        return salesRankingQuery(kRankProducts, QString());
    case kSalesTrendPage:
        return salesTrendQuery(kTrendWeek, dbKind);
    case kContractDetailPage:
        return {"pmx_QueryContractDetail", {}, {}};
    case kContractClassPage:
        return contractClassQuery({"类型", "Cust_Contract_Type_Name", false});
    case kContractTopPage:
        return contractTopQuery(kRankCustomers);
    default:
        return contractTrendQuery(kTrendWeek, dbKind);
    }
}

void BM_SalePage(benchmark::State& state)
{
    Backend& b = *backends[state.range(0)];
    const int page = int(state.range(1));
    auto* analysis = b.client->findAreaModule<TDM_AnalyseForm>("DM_AnalyseForm");
    const GroupQuery query = pageQuery(page, b.client->DbKind);
    kestrel::DataSet result;
    // Building the conditions is timed together with the call, as both happen for each showing of
    // a page; the page's query is made once, outside the loop.
    for (auto _ : state) {
        FilterValues f;
        f.region = f.country = f.province = f.city = f.department = f.salesman = allItem();
        f.period = "本年";
        f.from = QDate(2024, 1, 1);
        f.to = QDate(2024, 12, 31);
        SalesFilter sales;
        sales.page = page;
        sales.productType = sales.maker = sales.personInCharge = allItem();
        const Conditions c = buildSalesConditions(f, analysis->people(), sales, {});
        analysis->runAnalysis(result, query.queryName, c.fields(), c.slotValues(), query.paramNames,
                              query.paramValues);
        // An empty answer would look like a very fast page, so it is reported as an error instead
        // of a time.
        if (result.isEmpty())
            state.SkipWithError("no rows");
    }
    state.counters["rows"] = result.recordCount();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is created, so it has to be set first; it lets the
    // benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrelApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Registered under the same name by which BM_SalePage looks the module up on the client.
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    Backend sqlite, pg;
    // Evaluated left to right: the PostgreSQL set-up starts only when SQLite is ready and a
    // cluster is available. On failure both backends are torn down, whichever got how far.
    if (!sqlite.setUpSqlite() || !TestPgCluster::available() || !pg.setUpPg()) {
        fprintf(stderr, "set-up failed (run inside pg-throwaway.sh)\n");
        sqlite.tearDown();
        pg.tearDown();
        return 1;
    }
    backends[0] = &sqlite;
    backends[1] = &pg;
    for (int kind = 0; kind < 2; ++kind) {
        for (int page = 0; page < kSalesPageCount; ++page)
            benchmark::RegisterBenchmark(kind == 0 ? "SQLite" : "PostgreSQL", BM_SalePage)
                ->Args({kind, page})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2);
    }
    benchmark::RunSpecifiedBenchmarks();
    backends[0] = backends[1] = nullptr;
    sqlite.tearDown();
    pg.tearDown();
    return 0;
}
