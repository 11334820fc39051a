// Every page of the customer analysis through the application server, on PostgreSQL and on
// a SQLite file: 50,000 customers, 300,000 contact records, 100,000 revisits, 50,000
// services, 200,000 sales orders and 50,000 opportunities; the follow-up over one month
// ("已联系" and "未联系"), the others over a year. Targets: at most 2 s a page on
// PostgreSQL, 4 s on SQLite. Server and client run in this process on loopback; the
// PostgreSQL part runs inside a throw-away cluster (pg-throwaway.sh) and is left out
// without one.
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

// Generates one set of customer data for two database dialects and times the analysis queries on
// each through a loopback server. fill writes the statements, with Dialect hiding the differences
// in SQL; Bed::prepare runs them and start brings up the server and its client. The benchmarks are
// registered at run time by registerPages, one set for each bed that came up, and each ends in
// runPage, which builds the page's conditions and runs its query. The beds are locals of main and
// have to stay alive until the benchmarks have run.
constexpr int kCustomers = 50000;
// The users have the IDs U0 to U19, which is why the tables below can pick one with n % kUsers.
constexpr int kUsers = 20;

// One generated row per n = 1..count, in the bed's dialect.
struct Dialect
{
    // Chooses the SQL dialect; the SQLite bed sets it to false before any statement is made.
    bool pg = true;

    QString rows(const QString& insert, const QString& select, int count) const
    {
        // Both forms name the row source g and its column n, so one select text serves either
        // database. For count = 3 they yield n = 1, 2 and 3. The count is put into its own piece
        // of text only, which leaves the caller's insert and select untouched.
        if (pg)
            return insert + QStringLiteral(" select ") + select +
                   QStringLiteral(" from generate_series(1, %1) as g(n)").arg(count);
        return QStringLiteral("with recursive g(n) as (select 1 union all select n + 1 from g "
                              "where n < %1) ")
                   .arg(count) +
               insert + QStringLiteral(" select ") + select + QStringLiteral(" from g");
    }
    // A day of 2024 (or of the two years from 2023 on) from an integer expression.
    QString day(const QString& offset, const QString& start = QStringLiteral("2024-01-01")) const
    {
        // PostgreSQL adds whole days to a date, and to_char turns the result into the same text
        // that SQLite's date() returns. Offset 70 from 2024-01-01 gives 2024-03-11, as 2024 is a
        // leap year.
        if (pg)
            return QStringLiteral("to_char(date '%1' + (%2), 'YYYY-MM-DD')").arg(start, offset);
        // The brackets around the offset are needed, because || binds tighter than % and * in
        // SQLite. Both markers are filled by one arg call, so nothing inside the inserted texts is
        // taken for a marker.
        return QStringLiteral("date('%1', '+' || (%2) || ' days')").arg(start, offset);
    }
};

// Returns the statements without running them, lookup tables first and then the records that use
// their IDs. The values follow from n by remainders, so each run gets the same data. The
// administrator's ID and right group come from the database, so they have to be read beforehand.
QStringList fill(const Dialect& d, const QString& admin, const QString& group)
{
    QStringList sql;
    sql << "insert into User_Department (User_Department_ID, User_Department_Name) values "
           "('D1', '销售部')";
    // IDs count from 0 and names from 1, so U0 is 销售1.
    sql << d.rows("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                  "User_Department_ID)",
                  "'U' || (n - 1), '销售' || n, 'D1'", kUsers);
    // Each generated user gets a row under the administrator's right group, which is what makes
    // these users visible to the client that logs in.
    sql << d.rows("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                  "User_Sale_Man_ID)",
                  QStringLiteral("'Q' || n, '%1', 'U' || (n - 1)").arg(group), kUsers);
    // The table name also serves as the stem of IDs and names: Base_Cust_Rate0 to Base_Cust_Rate4,
    // which the customers pick with n % 5.
    for (const char* table : {"Base_Cust_Rate", "Base_Cust_Type"})
        sql << d.rows(QStringLiteral("insert into %1 (%1_ID, %1_Name)").arg(table),
                      QStringLiteral("'%1' || (n - 1), '%1' || n").arg(QLatin1String(table)), 5);
    sql << d.rows("insert into Cust_Fashion (Cust_Fashion_ID, Cust_Fashion_Name)",
                  "'F' || (n - 1), '方式' || n", 4);
    sql << d.rows("insert into Cust_FashNature (Cust_FashNature_ID, Cust_FashNature_Name)",
                  "'N' || (n - 1), '性质' || n", 3);
    sql << d.rows("insert into Cust_ReVisit_Type (Cust_ReVisit_Type_ID, Cust_ReVisit_Type_Name)",
                  "'V' || (n - 1), '回访' || n", 3);
    sql << d.rows("insert into Cust_Service_State (Cust_Service_State_ID, "
                  "Cust_Service_State_Name)",
                  "'S' || (n - 1), '状态' || n", 3);
    sql << d.rows("insert into Cust_SaleWren_State (Cust_SaleWren_State_ID, "
                  "Cust_SaleWren_State_Name)",
                  "'W' || (n - 1), '阶段' || n", 3);
    // The administrator owns every twenty-first customer, the visible users the others.
    sql << d.rows("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                  "Base_Cust_Rate_ID, Base_Cust_Type_ID, Cust_RegTime, Cust_Demand1, "
                  "Base_Cust_Area_Country)",
                  QStringLiteral("'C' || n, '客户' || n, case when n % 21 = 0 then '%1' else "
                                 "'U' || (n % %2) end, 'Base_Cust_Rate' || (n % 5), "
                                 "'Base_Cust_Type' || (n % 5), %3, n % 2, '中国'")
                      .arg(admin)
                      .arg(kUsers)
                      .arg(d.day("n % 730", "2023-01-01")),
                  kCustomers);
    // Each customer gets 300,000 / 50,000 = 6 contacts. The factor 7 shares no divisor with 366,
    // so the dates reach each day of 2024, about 820 contacts a day.
    sql << d.rows("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID, "
                  "Cust_Keep_TrackDate, Cust_Fashion_ID, Cust_FashNature_ID, Cust_Keep_Money, "
                  "Cust_Keep_Content)",
                  QStringLiteral("'K' || n, 'C' || (n % %1 + 1), 'U' || (n % %2), %3, "
                                 "'F' || (n % 4), 'N' || (n % 3), n % 50, '联系内容'")
                      .arg(kCustomers)
                      .arg(kUsers)
                      .arg(d.day("(n * 7) % 366")),
                  300000);
    // Two revisits for each customer, with a type from n % 3 and a state from n % 2, so the types
    // occur with both states.
    sql << d.rows("insert into Cust_ReVisit (Cust_ReVisit_ID, Cust_ID, User_Sale_Man_ID, "
                  "Cust_ReVisit_Date, Cust_ReVisit_Type_ID, Cust_ReVisit_State1)",
                  QStringLiteral("'R' || n, 'C' || (n % %1 + 1), 'U' || (n % %2), %3, "
                                 "'V' || (n % 3), n % 2")
                      .arg(kCustomers)
                      .arg(kUsers)
                      .arg(d.day("(n * 11) % 366")),
                  100000);
    // One service for each customer, with a time of day added to the date. The user list names the
    // same user as the ID: n = 5 gives U5 and 销售6, on 2024-03-06.
    sql << d.rows("insert into Cust_Service (Cust_Service_ID, Cust_ID, User_Sale_Man_ID, "
                  "Cust_Service_Date, Cust_Service_State_ID, Cust_Service_UserList)",
                  QStringLiteral("'E' || n, 'C' || (n % %1 + 1), 'U' || (n % %2), "
                                 "%3 || ' 10:00:00', 'S' || (n % 3), '销售' || (n % 20 + 1)")
                      .arg(kCustomers)
                      .arg(kUsers)
                      .arg(d.day("(n * 13) % 366")),
                  50000);
    // Four orders for each customer, and every tenth is marked as a quote. For n = 10 that is O10
    // for C11 by U10 on 2024-01-31, with a sum of 110 and the quote mark 1.
    sql << d.rows("insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, "
                  "Sale_Order_Date, Sale_Order_Sum_Money, Sale_Order_IsQuote)",
                  QStringLiteral("'O' || n, 'C' || (n % %1 + 1), 'U' || (n % %2), %3, "
                                 "n % 1000 + 100, case when n % 10 = 0 then 1 else 0 end")
                      .arg(kCustomers)
                      .arg(kUsers)
                      .arg(d.day("(n * 3) % 366")),
                  200000);
    // One opportunity for each customer. Its own ID and the state ID both begin with W, but they
    // belong to different tables: n = 4 is opportunity W4 in state W1.
    sql << d.rows("insert into Cust_SaleWren (Cust_SaleWren_ID, Cust_ID, User_Sale_Man_ID, "
                  "Cust_SaleWren_Name, Cust_SaleWren_State_ID, Cust_SaleWren_BargainDate, "
                  "Cust_SaleWren_BargainMoney)",
                  QStringLiteral("'W' || n, 'C' || (n % %1 + 1), 'U' || (n % %2), '机会' || n, "
                                 "'W' || (n % 3), %3, n % 5000")
                      .arg(kCustomers)
                      .arg(kUsers)
                      .arg(d.day("(n * 5) % 366")),
                  50000);
    return sql;
}

// One database with its server and client; main makes one for each dialect. A setup method opens
// the connection, has prepare fill the database and ends in start.
struct Bed
{
    // Declared first and so removed last; it holds the SQLite file and the server's directory.
    QTemporaryDir dir;
    Dialect dialect;
    // Qt keeps connections by name for the whole process, so the two beds use different names.
    QString connection;
    // Stays empty in the SQLite bed, and tearDown then drops nothing.
    QString database;
    QString role;
    // The ID and the right group below are read by prepare and used again by start for the login.
    QString admin;
    QString group;
    LoopbackServer server;
    std::unique_ptr<TDM_ClientForm> client;

    QSqlDatabase db() { return QSqlDatabase::database(connection); }

    // Sets the administrator's password, reads the right group and fills the tables, in that
    // order, because the generated rows contain both the ID and the group. On the first failure it
    // returns false.
    bool prepare(QSqlDatabase d, QString* error)
    {
        if (!AccountPassword::userIdByName(d, "系统管理员", &admin, error) ||
            !AccountPassword::set(d, admin, "admin-pw", error))
            return false;
        QSqlQuery q(d);
        if (!q.exec("select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = '" +
                    admin + "'") ||
            !q.next())
            return false;
        group = q.value(0).toString();
        // Runs the statements in the order fill gave them and stops at the first that fails, with
        // its text in the error so that it can be found.
        for (const QString& sql : fill(dialect, admin, group)) {
            if (!q.exec(sql)) {
                *error = sql + QLatin1Char(' ') + q.lastError().text();
                return false;
            }
        }
        // Runs after the filling, so the planner's statistics describe the full tables. PostgreSQL
        // does not allow vacuum inside a transaction, so each table gets a statement of its own,
        // outside one.
        for (const char* table :
             {"Customers", "Cust_Keep", "Cust_ReVisit", "Cust_Service", "Sale_Order",
              "Cust_SaleWren", "User_Sale_Man", "Right_QueryRight"})
            // A database in use has been vacuumed and analysed by now.
            q.exec(QStringLiteral("%1 %2").arg(dialect.pg ? QLatin1String("vacuum analyze")
                                                          : QLatin1String("analyze"),
                                               QLatin1String(table)));
        return true;
    }

    bool setUpPg()
    {
        // Part of a random UUID, so the names do not clash with those of another run in the same
        // cluster.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        const PgDatabaseSetup::Options o =
            pgapp::setupOptions("kestrel_custanbench_" + suffix,
                                "kestrel_custanbench_app_" + suffix, QStringLiteral("role-pw"));
        QString error;
        if (!PgDatabaseSetup().run(o, &error))
            return false;
        // Recorded as soon as the database exists, so that a failure further down still lets
        // tearDown drop it.
        database = o.database;
        role = o.role;
        connection = "custan_bench_pg";
        TestPgCluster::addConnection(connection, database);
        QSqlDatabase d = db();
        d.setUserName(role);
        d.setPassword(o.rolePassword);
        if (!d.open() || !prepare(d, &error)) {
            fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "role-pw");
        return start(kestrel::QueryCatalogue::TextChoice::Query);
    }

    bool setUpSqlite()
    {
        // Has to come before prepare, which passes the dialect to fill.
        dialect.pg = false;
        connection = "custan_bench_sqlite";
        const QString path = dir.filePath("UserData.dll");
        {
            // The handle is confined to this block; the connection itself stays registered under
            // its name until tearDown removes it.
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", connection);
            d.setDatabaseName(path);
            QString error;
            if (!d.open() || !basedatafixture::install(d, &error) || !prepare(d, &error)) {
                fprintf(stderr, "%s\n", qPrintable(error));
                return false;
            }
        }
        server.useSqlite(path);
        // A server on a SQLite file serves the SQLite texts.
        return start(kestrel::QueryCatalogue::TextChoice::MemoOrQuery);
    }

    // The common end of both setups. It needs a filled database and a server already pointed at
    // it, and the ID and group found by prepare. The catalogue is loaded before the server starts.
    bool start(kestrel::QueryCatalogue::TextChoice texts)
    {
        QString error;
        if (!basedatafixture::catalogue(texts, &server.context.catalogue, &error) ||
            !server.start(dir.path(), &error)) {
            fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        client = netclient::connectedClient(server.port());
        if (!client)
            return false;
        // The identity goes in before ServerLogin, which is handed only the password that prepare
        // stored.
        client->CurrentUserName = "系统管理员";
        client->CurrentUserID = admin;
        client->CurrentRightGroupID = group;
        client->ServerLogin("admin-pw");
        return true;
    }

    // Takes things down in reverse: client, server, connection, database. It also has to work on a
    // bed whose setup failed or never began, where the client is null and the database name empty.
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

// Builds the page's filter with nothing narrowed down but the time, the whole of 2024, where the
// generated activities lie. The analysis module supplies the people for the user condition.
Conditions conditions(TDM_AnalyseForm& analysis, int page)
{
    FilterValues f;
    f.region = f.country = f.province = f.city = f.department = f.salesman = allItem();
    f.period = QStringLiteral("本年");
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    // The year applies to a different date field depending on the page, so the page number decides
    // it.
    f.dateField = customerDateField(page);
    CustomerFilter c;
    c.customerType = c.contactWay = c.contactNature = c.followUpPerson = allItem();
    c.followUpPage = page == kCustFollowUpPage;
    return buildCustomerConditions(f, analysis.people(), c);
}

void runPage(benchmark::State& state, Bed* bed, int page, const GroupQuery& query)
{
    // main registers the module under this name before a client is made, and this lookup relies on
    // that.
    auto* analysis = bed->client->findAreaModule<TDM_AnalyseForm>("DM_AnalyseForm");
    kestrel::DataSet result;
    for (auto _ : state) {
        // The conditions are built per run, as the window does (the in-list included).
        const Conditions c = conditions(*analysis, page);
        // The page's conditions and the query's own parameters go in separately; a query without
        // parameters runs on the conditions alone.
        analysis->runAnalysis(result, query.queryName, c.fields(), c.slotValues(), query.paramNames,
                              query.paramValues);
        // A query that finds nothing would give a meaningless time, so an empty result fails the
        // run.
        if (result.recordCount() == 0)
            state.SkipWithError("no rows");
    }
    state.counters["rows"] = result.recordCount();
}

// The filter for March 2024, for customers with or without a contact. The month holds about 25,400
// of the generated contacts, so more than 24,000 of the 50,000 customers have none and both
// questions have many rows to find.
ActivityFilter month(bool contacted)
{
    ActivityFilter f;
    f.from = QDate(2024, 3, 1);
    f.to = QDate(2024, 3, 31);
    f.contacted = contacted;
    return f;
}

ActivityFilter year()
{
    ActivityFilter f;
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    return f;
}

// Registers the pages for one bed under names such as sqlite/trend, so a filter on the command
// line can pick a database or a page. It has to run before RunSpecifiedBenchmarks, and the bed
// must be set up by then.
void registerPages(const char* kind, Bed* bed)
{
    // The inner lambda copies the bed pointer, the page and the query, because it runs long after
    // registerPages has returned; references to these would dangle.
    const auto add = [kind, bed](const QString& name, int page, const GroupQuery& query) {
        benchmark::RegisterBenchmark(
            qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(kind), name)),
            [bed, page, query](benchmark::State& s) { runPage(s, bed, page, query); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    };
    const ClassItem rate{"客户等级", "Base_Cust_Rate", true};
    add("class", kCustClassPage, customerGroupQuery(rate));
    // The two empty lists mean that the query has no parameters of its own and gets only the
    // page's conditions.
    add("trend", kCustTrendPage, {"pmx_AnalyseCustTendency", {}, {}});
    add("followup_contacted", kCustFollowUpPage, followUpDetailsQuery(month(true)));
    add("followup_not_contacted", kCustFollowUpPage, followUpDetailsQuery(month(false)));
    add("followup_by_way", kCustFollowUpPage, followUpStatisticsQuery(true, month(true)));
    add("followup_list", kCustFollowUpPage,
        activityListQuery(kCustFollowUpPage, "", "", month(true)));
    add("revisit", kCustRevisitPage, revisitDetailsQuery(year()));
    add("revisit_by_type", kCustRevisitPage,
        revisitGroupQuery({"回访方式", "Cust_ReVisit_Type", true}));
    add("revisit_list", kCustRevisitPage, activityListQuery(kCustRevisitPage, "", "", year()));
    add("service", kCustServicePage, serviceDetailsQuery(year()));
    add("service_by_state", kCustServicePage,
        serviceGroupQuery({"服务状态", "Cust_Service_State", true}, year()));
    add("service_list", kCustServicePage, activityListQuery(kCustServicePage, "", "", year()));
    add("contribution", kCustContributionPage, contributionQuery(rate));
    add("relationship", kCustRelationshipPage, {"pmx_AnalyseCustrelationship1", {}, {}});
    add("opportunities", kCustOpportunityPage, {"pmx_AnalyseCust_SaleWren", {}, {}});
    add("opportunities_by_state", kCustOpportunityPage,
        opportunityGroupQuery({"阶段", "Cust_SaleWren_State", true}));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrelApplication app(argc, argv);
    // Done before the beds are set up, so the module is known by the time their clients are made.
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    benchmark::Initialize(&argc, argv);
    Bed sqlite;
    Bed pg;
    // The SQLite part is required: without it the program ends with an error.
    if (!sqlite.setUpSqlite()) {
        fprintf(stderr, "the SQLite bed did not come up\n");
        sqlite.tearDown();
        return 1;
    }
    registerPages("sqlite", &sqlite);
    // The PostgreSQL part is optional; if there is no cluster or its setup fails, only the SQLite
    // pages are registered and run.
    const bool withPg = TestPgCluster::available() && pg.setUpPg();
    if (withPg)
        registerPages("postgresql", &pg);
    else
        fprintf(stderr, "no PostgreSQL to run against (run inside pg-throwaway.sh)\n");
    benchmark::RunSpecifiedBenchmarks();
    sqlite.tearDown();
    // Called whether or not the PostgreSQL bed came up, because a setup that stopped halfway may
    // already have created the database and role.
    pg.tearDown();
    return 0;
}
