// The call records through the application server on PostgreSQL over 50,000 calls: the
// list and the statistics opened whole, an analysis with every filter set, and 1,000 calls
// marked read with one update call each. Needs the throw-away cluster
// (tools/setup/pg-throwaway.sh); without it the benchmark reports an error.
#include "BuiltInCatalogue.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"

#include <AccountPassword.h>
#include <DM_User.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>
#include <TelRecordConditions.h>
#include <TestPgCluster.h>

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Used both to load the calls and to check that the list returns all of them.
constexpr int kCalls = 50000;
// The names pair by position with the values from Bed::params(), so the two must change together.
const QString kParams = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");

// One database, server and logged-in client for all the benchmarks.
struct Bed
{
    QString database;
    QString role;
    QTemporaryDir dir;
    LoopbackServer server;
    std::unique_ptr<TDM_ClientForm> client;
    QString error;

    // Builds everything in order of need: database and role, rows, catalogue, server, client. The
    // client is set only after the server has started, so a null client after a false return is
    // how ready() recognises a failed start.
    bool start()
    {
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        database = "telbench_" + suffix;
        role = "telbench_app_" + suffix;
        const PgDatabaseSetup::Options options = pgapp::setupOptions(database, role, "app-pw");
        if (!PgDatabaseSetup().run(options, &error))
            return false;
        QString admin;
        {
            // The block ends the life of the handle and the query before removeDatabase is called
            // for this connection.
            QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "telbench");
            app.setHostName(options.host);
            app.setPort(options.port);
            app.setDatabaseName(database);
            app.setUserName(role);
            app.setPassword("app-pw");
            if (!app.open())
                return false;
            QSqlQuery q(app);
            q.exec("select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = "
                   "'系统管理员'");
            admin = q.next() ? q.value(0).toString() : QString();
            AccountPassword::set(app, admin, "admin-pw", &error);
            q.prepare("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                      "select 'C' || g, '客户' || g, ? from generate_series(0, 499) g");
            q.addBindValue(admin);
            q.exec();
            // Row g gets its values by remainders. Row 4 belongs to customer C4, has type 未接电话 (4
            // % 3 + 1 is 2, and PostgreSQL arrays count from 1), phone 02000000004 and extension
            // 8004; row 20 has extension 601. With three minutes between calls the last one falls
            // on 2026-12-14 04:00:00, inside the period the analysis asks for.
            q.prepare("insert into Cust_Tel_Record (Cust_Tel_Record_ID, User_Sale_Man_ID, Cust_ID, "
                      "Cust_Tel_Record_Type, Cust_Tel_Record_Phone, Cust_Tel_Record_ChildPhone, "
                      "Cust_Tel_Record_Date, Cust_Tel_Record_CoTime) "
                      "select 'T' || g, ?, 'C' || (g % 500), "
                      "(array['已拔电话','未接电话','已接电话'])[g % 3 + 1], "
                      "case when g % 4 = 0 then '020' else '138' end || lpad(g::text, 8, '0'), "
                      "case when g % 10 = 0 then '601' else (8000 + g % 50)::text end, "
                      "to_char(timestamp '2026-09-01' + g * interval '3 minutes', "
                      "'YYYY-MM-DD HH24:MI:SS'), 60000 from generate_series(1, ?) g");
            // The user's key fills the first placeholder and the number of calls the second, the
            // upper end of generate_series.
            q.addBindValue(admin);
            q.addBindValue(kCalls);
            q.exec();
            q.exec("insert into ACD_Type (ACD_Type_ID, ACD_Type_Name) values ('G1', '客服')");
            // Group G1 gets the extensions 8000 to 8009. The analysis lists the same ten in its
            // filter.
            q.exec("insert into ACD_Detail (ACD_Detail_ID, ACD_Detail_Phone, ACD_Type_ID) "
                   "select 'E' || g, (8000 + g)::text, 'G1' from generate_series(0, 9) g");
            // The rows were loaded in bulk, so the planner is given its statistics before a query
            // is timed.
            q.exec("analyze Cust_Tel_Record");
            app.close();
        }
        QSqlDatabase::removeDatabase("telbench");
        const QString catalogue = dir.filePath("ClientCtrl.dll");
        builtin::writeCatalogue(catalogue);
        server.context.catalogue.load(catalogue, &error);
        server.usePostgres(options.host, options.port, database, role, "app-pw");
        if (!server.start(dir.path(), &error))
            return false;
        client = netclient::connectedClient(server.port());
        client->SetLoginState(admin, "系统管理员", "男", QString(), QString());
        client->ServerLogin("admin-pw");
        return true;
    }

    // Runs after a failed start as well, when client may still be null. The client and the server
    // are ended before the drop, since PostgreSQL won't drop a database with open sessions.
    ~Bed()
    {
        client.reset();
        server.stop();
        pgapp::dropDatabaseAndRole(database, role);
    }

    // The values are read from the client at each call, in the order of the names in kParams. The
    // list is a new one each time, so callers can append to it freely.
    QVariantList params() const { return {client->CurrentUserID, client->RightModuleID()}; }
};

// Made on first use, freed by main while the application object still exists.
std::unique_ptr<Bed> g_bed;

// A bed that failed to start is kept, not tried again: later calls return the same object with its
// null client. Callers therefore go through ready() before they use the client.
Bed* bed()
{
    if (!g_bed) {
        g_bed = std::make_unique<Bed>();
        if (!g_bed->start())
            qWarning() << "bed:" << g_bed->error;
    }
    return g_bed.get();
}

bool ready(benchmark::State& state)
{
    // Asked before bed() is called, so that without a cluster no bed is built.
    if (!TestPgCluster::available()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return false;
    }
    // The first benchmark to get here pays for building the bed, but before its timing loop
    // begins.
    if (!bed()->client) {
        state.SkipWithError("the bed did not start");
        return false;
    }
    return true;
}

void BM_ListAndStatisticsOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    TDM_ClientForm& client = *bed()->client;
    kestrel::DataSet list;
    kestrel::DataSet groups;
    for (auto _ : state) {
        // The empty field list and values set no conditions, so the whole list is opened.
        client.OpenNamedQueryEx(list, "wkt_Cust_Tel_Record", QString(), {}, kParams,
                                bed()->params());
        // The grouped query takes one more parameter, the field to group by. Its name and its
        // value are both added at the end, to keep the two lists in step.
        client.OpenNamedQueryEx(groups, "wkt_Cust_Tel_RecordGroup", QString(), {},
                                kParams + ",&FieldName",
                                bed()->params() << QStringLiteral("Cust_Tel_Record_Type"));
        // The loaded calls have three types, taken in turn by g % 3, so grouping by type must give
        // exactly three rows.
        if (list.recordCount() != kCalls || groups.recordCount() != 3)
            state.SkipWithError("not every call was listed");
    }
}
BENCHMARK(BM_ListAndStatisticsOpen)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalysisEveryFilter(benchmark::State& state)
{
    if (!ready(state))
        return;
    TDM_ClientForm& client = *bed()->client;
    TelRecordConditions list;
    list.add("Base_Cust_Region.Base_Cust_Region_Name", "华东");
    list.add("Base_Cust_Area.Base_Cust_Area_Country", "中国");
    list.addPeriod(QDate(2026, 9, 1), QDate(2026, 12, 31));
    list.addUsers({"系统管理员", "张三"}, "系统管理员");
    // Each filter field is given a value so that the query carries its conditions together. The
    // filter takes effect only through append(), which adds it to the region, period and user
    // conditions already in the list.
    TelRecordFilter filter;
    filter.jobCode = "J1";
    filter.callType = "已接电话";
    filter.readIndex = 1;
    filter.childPhone = "8001";
    filter.phone = "0001";
    filter.custName = "客户1";
    filter.timeChoice = "上班时间";
    filter.timeFrom = "09:00";
    filter.timeTo = "18:00";
    filter.longDistance = "市内电话";
    filter.acdChosen = true;
    // The extensions of the chosen group are passed as a list, 8000 to 8009, matching the
    // ACD_Detail rows of the bed.
    for (int i = 0; i < 10; ++i)
        filter.acdExtensions << QString::number(8000 + i);
    filter.leaveOutConsole = true;
    list.append(filter);
    kestrel::DataSet groups;
    for (auto _ : state)
        client.OpenNamedQueryEx(groups, "wkt_Cust_Tel_RecordGroup", list.fields, list.values,
                                kParams + ",&FieldName",
                                bed()->params() << QStringLiteral("User_Department_Name"));
    // Only the opening is checked, not a row count: how many groups remain depends on how the
    // conditions combine.
    if (!groups.isActive())
        state.SkipWithError("the analysis did not open");
}
BENCHMARK(BM_AnalysisEveryFilter)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarkThousandRead(benchmark::State& state)
{
    if (!ready(state))
        return;
    TDM_ClientForm& client = *bed()->client;
    kestrel::DataSet calls;
    // The calls are fetched once, before the timing loop, so the figure covers the marking and not
    // the reading of the list.
    client.OpenNamedQueryEx(calls, "wkt_Cust_Tel_Record", "Cust_Tel_Record.Cust_Tel_Record_Readed",
                            {0}, kParams, bed()->params());
    for (auto _ : state) {
        calls.first();
        // Stops at the end of the data set if it holds fewer than 1,000 calls.
        for (int i = 0; i < 1000 && !calls.eof(); ++i) {
            calls.edit();
            calls.setValue(u"Cust_Tel_Record_Readed", 1);
            // Sent inside the loop, so every mark makes its own trip to the server. Collecting the
            // edits and applying them once after the loop would measure something else.
            if (!client.ApplyUpdates("Cust_Tel_Record", "Cust_Tel_Record_ID", {&calls}))
                state.SkipWithError("a mark was refused");
            calls.next();
        }
    }
}
// One iteration, because the marks stay in the database and a second pass would go over calls
// already marked. Benchmarks run in the order they are registered, so this one changes the rows
// after the two above have read them.
BENCHMARK(BM_MarkThousandRead)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bed.reset();
    return 0;
}
