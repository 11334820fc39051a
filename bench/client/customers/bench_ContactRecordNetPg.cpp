// A contact record with its expense sheet and the customer's contact date: the three-table
// update of the contact record editor, sent through the application server over loopback
// and, for comparison, run in-process on the same PostgreSQL database. Run inside a
// throw-away cluster (PG* variables) and headless (QT_QPA_PLATFORM=offscreen).
#include "BaseDataFixture.h"
#include "CustomersPgBed.h"
#include "RightsFixture.h"

#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LocalDataService.h>
#include <RunModeChoice.h>

#include <benchmark/benchmark.h>

namespace {

// Times the save of one contact record by two routes to the same database. main sets up the bed,
// builds a second client on the bed's own connection, and publishes both through the two global
// pointers, which have to be set before RunSpecifiedBenchmarks and are cleared after it. Both
// benchmarks go through runSaves, which opens the three sets once and then posts and sends one
// record per iteration, so the difference between the two times comes from the route and not from
// the work.
CustomersPgBed* g_bed = nullptr;
TDM_ClientForm* g_inProcess = nullptr;

// The user ID goes into the statement without quotes, so it must arrive as a finished SQL literal.
// The series includes both ends and yields C0 to C999, among them the C1 that the sets below open.
QStringList fill(const QString& me)
{
    return {QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                           "Cust_LastTime) select 'C' || g, '客户' || g, %1, '2026-12-01' "
                           "from generate_series(0, 999) g")
                .arg(me)};
}

// The editor's three sets, as the contact record editor hands them to one update call.
struct ContactRecordSets
{
    kestrel::DataSet sheets, customers, records;

    // Nothing in the fill has the key 'none', so the sheet and record sets open to take appended
    // rows, while the customer set opens on C1. That row must exist, because save() edits it and
    // copies its name and ID.
    explicit ContactRecordSets(TDM_ClientForm& client)
    {
        client.OpenNamedQuery(sheets, QStringLiteral("pmx_Cust_Expenses"),
                              QStringLiteral("Cust_Expenses_ID"), {QStringLiteral("none")});
        client.OpenNamedQuery(customers, QStringLiteral("pmx_CustManage"), QStringLiteral("Cust_ID"),
                              {QStringLiteral("C1")});
        client.OpenNamedQuery(records, QStringLiteral("pmx_Cust_Keep"), QStringLiteral("Cust_ID"),
                              {QStringLiteral("none")});
    }

    // Posts one change into each set and then sends all three in one call. The sheet ID is written
    // to the sheet and to the contact record, which ties the two together; a repeated ID would
    // break that pairing.
    void save(TDM_ClientForm& client, const QString& sheetId, int n)
    {
        sheets.append();
        sheets.setValue(u"Cust_Expenses_ID", sheetId);
        sheets.setValue(u"User_Sale_Man_ID", client.CurrentUserID);
        sheets.setValue(u"Cust_Expenses_Cust_Name", customers.text(u"Cust_Name"));
        sheets.setValue(u"Cust_Expenses_Date", QStringLiteral("2026-12-17"));
        sheets.setValue(u"Cust_Expenses_Sum_Money", 50.0);
        sheets.post();
        customers.edit();
        // The minute follows the counter, so consecutive saves write different times and the
        // customer row really changes: n = 75 gives 75 % 60 = 15, hence 10:15.
        customers.setValue(u"Cust_LastTime", QStringLiteral("2026-12-17 10:%1").arg(n % 60, 2, 10, QChar('0')));
        customers.post();
        records.append();
        records.setValue(u"Cust_Keep_ID", TDM_ClientForm::NewGuid());
        records.setValue(u"Cust_ID", customers.text(u"Cust_ID"));
        records.setValue(u"User_Sale_Man_ID", client.CurrentUserID);
        records.setValue(u"Cust_Keep_TrackDate", QStringLiteral("2026-12-17"));
        records.setValue(u"Cust_Keep_Money", 50.0);
        records.setValue(u"Cust_Expenses_ID", sheetId);
        records.post();
        // Tables, key fields and sets are matched by position, so a change to the order of one
        // list has to be made in all three.
        client.SaveUpdates(QStringLiteral("Cust_Expenses,Customers,Cust_Keep"),
                           QStringLiteral("Cust_Expenses_ID,Cust_ID,Cust_Keep_ID"),
                           {&sheets, &customers, &records});
    }
};

// Runs once per repetition, so each repetition starts with freshly opened sets, and opening them
// stays outside the timed loop. The rows appended by earlier iterations remain in the sets until
// the repetition ends.
void runSaves(benchmark::State& state, TDM_ClientForm& client, const QString& prefix)
{
    ContactRecordSets sets(client);
    // Sheet numbers stay unique over the repetitions.
    static int n = 0;
    for (auto _ : state) {
        ++n;
        // The number is padded to six digits: prefix NET with n = 42 gives NET000042. Both
        // benchmarks share the counter, and the prefix also keeps their sheets apart.
        sets.save(client, QStringLiteral("%1%2").arg(prefix).arg(n, 6, 10, QChar('0')), n);
    }
}

void BM_ContactRecordThroughServer(benchmark::State& state)
{
    runSaves(state, *g_bed->client, QStringLiteral("NET"));
}
BENCHMARK(BM_ContactRecordThroughServer)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ContactRecordInProcess(benchmark::State& state)
{
    runSaves(state, *g_inProcess, QStringLiteral("LOC"));
}
BENCHMARK(BM_ContactRecordInProcess)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterCustomersWindows();
    CustomersPgBed bed;
    if (!bed.setUp(QStringLiteral("keepbench"), fill)) {
        std::fputs("no PostgreSQL cluster (run under tools/setup/pg-throwaway.sh)\n", stderr);
        bed.tearDown();
        return 1;
    }
    g_bed = &bed;
    {
        // The same data operations the server runs, here on the bed's own connection.
        kestrel::QueryCatalogue catalogue(kestrel::QueryCatalogue::TextChoice::Query);
        QString error;
        if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query, &catalogue,
                                        &error)) {
            std::fputs(qPrintable(error + '\n'), stderr);
            bed.tearDown();
            return 1;
        }
        TDM_ClientForm inProcess;
        // The second argument false returns the connection as it stands, without trying to open
        // it.
        QSqlDatabase db = QSqlDatabase::database(bed.connectionName(), false);
        inProcess.useDataService(std::make_unique<LocalDataService>(db, DbKindServer, catalogue));
        rightsfixture::loginAsAdministrator(inProcess, db);
        g_inProcess = &inProcess;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // Cleared while inProcess still exists; the client and the connection handle then go out
        // of scope at the end of this block, ahead of the bed's tear-down.
        g_inProcess = nullptr;
        // Every save reached the database, with its sheet.
        std::printf("contact records saved: %s, expense sheets: %s\n",
                    qPrintable(basedatafixture::value(db, "select count(*) from Cust_Keep").toString()),
                    qPrintable(basedatafixture::value(db, "select count(*) from Cust_Expenses").toString()));
    }
    g_bed = nullptr;
    bed.tearDown();
    return 0;
}
