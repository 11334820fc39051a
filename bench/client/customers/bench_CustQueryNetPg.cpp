// The customer query window's run through the application server on PostgreSQL against the
// same named queries run in-process on the same database: 5,000 customers found by a name
// condition, with every tab set of them (100,000 rows below them). Run inside a throw-away
// cluster (PG* variables).
#include "CustomersPgBed.h"

#include "BaseDataFixture.h"

#include <CustQueryRules.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LocalDataService.h>
#include <RunModeChoice.h>

#include <benchmark/benchmark.h>

namespace {

// Compares one complete run of the customer query through the server with the same run in-process.
// The fill gives both the same 5,000 customers, with 25,000 rows in each of four tables, and takes
// the user ID as a finished SQL literal. main sets up the bed first and then a local client on its
// connection, signed in with the same user and right module. Both benchmarks call runQueries, one
// through g_bed and the other through g_local.
QStringList fill(const QString& me)
{
    QStringList all{
        QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, User_Sale_Man_ID, "
                       "Cust_LastTime) select 'C' || g, '客户' || g, '0571-' || g, %1, "
                       "'2026-12-01' from generate_series(0, 4999) g")
            .arg(me)};
    // Rows are dealt out by remainder, five per customer and table: g = 12345 goes to C2345. The
    // doubled percent sign becomes a single one at the end, as the SQL remainder needs it.
    for (const char* table : {"Cust_Keep", "Cust_Bond_Man", "Cust_Service", "Cust_ReVisit"})
        all << QStringLiteral("insert into %1 (%1_ID, Cust_ID, User_Sale_Man_ID) select "
                              "'%1-' || g, 'C' || (g %% 5000), %2 from generate_series(0, 24999) g")
                   .arg(table, me)
                   .replace("%%", "%");
    return all;
}

CustomersPgBed* g_bed = nullptr;
TDM_ClientForm* g_local = nullptr;

// The run's named queries, in its order, with the name condition every customer meets.
void runQueries(TDM_ClientForm& client)
{
    // A "contains" condition on the customer name; the names are 客户0 to 客户4999, so nothing is
    // filtered out and the sets come back at full size.
    CustQueryRules::ConditionRow name;
    name.caption = QStringLiteral("客户名称");
    name.field = QStringLiteral("Customers.Cust_Name");
    name.operatorText = QStringLiteral("包含");
    name.boxVisible = true;
    name.boxText = QStringLiteral("客户");
    const CustQueryRules::Conditions c = CustQueryRules::buildConditions({name});
    // Parameter names and values are matched by position: the user first, the right module second.
    const QString params = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
    const QVariantList values{client.CurrentUserID, client.RightModuleID()};
    QStringList names{TDM_CustManageForm::queryCountName(),
                      TDM_CustManageForm::customerQueryName()};
    names << TDM_CustManageForm::queryTabSetNames();
    // Taken out here because the expense sheets are opened further down by their sales people and
    // not by the customer conditions; leaving it in would run that query twice.
    names.removeAll(QStringLiteral("pmx_Cust_ExpensesQuery"));
    qint64 rows = 0;
    for (const QString& query : names) {
        // A new set for each query, so no rows or fields carry over from the one before.
        kestrel::DataSet data;
        client.OpenNamedQueryEx(data, query, c.fields, c.values, params, values);
        rows += data.recordCount();
    }
    // Asked for within the measured run, as both expense queries need this list of users for their
    // condition.
    const QString users = client.GetQueryRightUserList(client.CurrentUserID);
    for (const char* query : {"pmx_Cust_ExpensesQuery", "pmx_Cust_Expenses_DetailQuery"}) {
        kestrel::DataSet data;
        client.OpenNamedQuery(data, QString::fromLatin1(query),
                              QStringLiteral("Cust_Expenses.User_Sale_Man_IDin"), {users});
        // The row total gives the results a use, and DoNotOptimize keeps it from being dropped.
        rows += data.recordCount();
    }
    benchmark::DoNotOptimize(rows);
}

void BM_QueryRunThroughServer(benchmark::State& state)
{
    for (auto _ : state)
        runQueries(*g_bed->client);
}
BENCHMARK(BM_QueryRunThroughServer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QueryRunInProcess(benchmark::State& state)
{
    for (auto _ : state)
        runQueries(*g_local);
}
BENCHMARK(BM_QueryRunInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterCustomersWindows();
    CustomersPgBed bed;
    if (!bed.setUp(QStringLiteral("custquerybench"), fill)) {
        std::fputs("no PostgreSQL cluster (run under tools/setup/pg-throwaway.sh)\n", stderr);
        bed.tearDown();
        return 1;
    }
    g_bed = &bed;
    // The same queries on the same database without the server between.
    kestrel::QueryCatalogue catalogue;
    QString error;
    if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query, &catalogue,
                                    &error)) {
        std::fputs(qPrintable(error), stderr);
        return 1;
    }
    auto local = std::make_unique<TDM_ClientForm>();
    // The connection carries the name given to setUp; the two must stay equal for this client to
    // read the database that was filled.
    local->useDataService(std::make_unique<LocalDataService>(
        QSqlDatabase::database(QStringLiteral("custquerybench")), int(DbKindServer), catalogue));
    // Takes the user and right module from the bed's client, since runQueries passes both as
    // parameters and a different value could give the two routes different rows.
    local->SetLoginState(bed.client->CurrentUserID, bed.client->CurrentUserName,
                         QStringLiteral("男"), QString(), bed.client->RightModuleID());
    local->OpenRightDataSets();
    g_local = local.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_local = nullptr;
    // The local client works on the bed's connection, so it is destroyed before the bed is torn
    // down.
    local.reset();
    g_bed = nullptr;
    bed.tearDown();
    return 0;
}
