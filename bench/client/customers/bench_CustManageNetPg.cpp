// The customer window through the application server on PostgreSQL: opening it on 5,000
// customers and 100,000 rows below them, every set loaded over the connection. Run inside
// a throw-away cluster (PG* variables) and headless (QT_QPA_PLATFORM=offscreen).
#include "CustomersPgBed.h"

#include <CustManage.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <KestrelApplication.h>

#include <benchmark/benchmark.h>

namespace {

// Measures how long the customer window takes to open when its sets come through the application
// server. The fill describes the data as a few set-based statements, with the user ID inserted as
// a finished SQL literal, and main passes it to the bed. Once the bed stands, main publishes it in
// g_bed, and the benchmark opens the window on the bed's client, closing the module's sets before
// each pass.
QStringList fill(const QString& me)
{
    QStringList all{
        QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, User_Sale_Man_ID, "
                       "Cust_LastTime) select 'C' || g, '客户' || g, '0571-' || g, %1, "
                       "'2026-12-01' from generate_series(0, 4999) g")
            .arg(me)};
    // Each table gets 25,000 rows, five per customer: g = 5001 belongs to C1. The doubled percent
    // sign is reduced to one after the arguments are in, as the server needs a single one for the
    // remainder.
    for (const char* table : {"Cust_Keep", "Cust_Bond_Man", "Cust_Service", "Cust_ReVisit"})
        all << QStringLiteral("insert into %1 (%1_ID, Cust_ID, User_Sale_Man_ID) select "
                              "'%1-' || g, 'C' || (g %% 5000), %2 from generate_series(0, 24999) g")
                   .arg(table, me)
                   .replace("%%", "%");
    return all;
}

CustomersPgBed* g_bed = nullptr;

void BM_OpenWindowThroughServer(benchmark::State& state)
{
    // The module belongs to the client and outlives the windows, so it is looked up once, outside
    // the loop.
    auto* module = g_bed->client->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    for (auto _ : state) {
        state.PauseTiming();
        // Sets left open by the previous window would spare the next one its loading, so they are
        // closed while the timer is paused.
        for (kestrel::DataSet* ds : module->dataSets())
            ds->close();
        state.ResumeTiming();
        TCustManageForm window(g_bed->client.get());
        benchmark::DoNotOptimize(window.Customers().recordCount());
    }
}
BENCHMARK(BM_OpenWindowThroughServer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterCustomersWindows();
    CustomersPgBed bed;
    if (!bed.setUp(QStringLiteral("custbench"), fill)) {
        std::fputs("no PostgreSQL cluster (run under tools/setup/pg-throwaway.sh)\n", stderr);
        bed.tearDown();
        return 1;
    }
    g_bed = &bed;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bed = nullptr;
    bed.tearDown();
    return 0;
}
