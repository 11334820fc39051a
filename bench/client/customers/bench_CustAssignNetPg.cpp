// The customer hand-over through the application server on PostgreSQL: 1,000 customers
// given a new owner with their 1,000 history rows in one update call. Run inside a
// throw-away cluster (PG* variables) and headless (QT_QPA_PLATFORM=offscreen).
#include "CustomersPgBed.h"

#include <CustAssignData.h>
#include <CustomersWindows.h>
#include <KestrelApplication.h>

#include <benchmark/benchmark.h>

namespace {

// Measures a bulk change of owner that goes back and forth between two users. The fill creates
// customers C0 to C999 for the signed-in user, whose ID must come in as a finished SQL literal,
// and adds BENCH-B as the second owner. The benchmark rebuilds the same customer list in memory
// for each pass and hands it over through the client of the bed, which main publishes in g_bed
// before the run and clears before tear-down.
QStringList fill(const QString& me)
{
    return {QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                           "select 'C' || g, '客户' || g, %1 from generate_series(0, 999) g")
                .arg(me),
            QStringLiteral("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) "
                           "values ('BENCH-B', '李四')")};
}

CustomersPgBed* g_bed = nullptr;

void BM_HandOverThousand(benchmark::State& state)
{
    TCustAssignData data(*g_bed->client);
    const TCustAssignData::User admin{g_bed->adminId, QStringLiteral("系统管理员")};
    const TCustAssignData::User other{QStringLiteral("BENCH-B"), QStringLiteral("李四")};
    // Flipped after each pass, so the giver is the owner the previous pass left behind. Without
    // the flip, the second pass would name a giver who no longer owns the customers. Four passes
    // end with the administrator as owner again.
    bool toOther = true;
    for (auto _ : state) {
        state.PauseTiming();
        const TCustAssignData::User& giver = toOther ? admin : other;
        const TCustAssignData::User& receiver = toOther ? other : admin;
        QList<CustAssignRules::Customer> chosen;
        // The IDs and names repeat the pattern of the fill, and the third value is the current
        // owner, so it has to follow the giver. Building the list is kept out of the measured
        // time.
        for (int i = 0; i < 1000; ++i)
            chosen << CustAssignRules::Customer{QStringLiteral("C%1").arg(i),
                                                QStringLiteral("客户%1").arg(i), giver.id};
        state.ResumeTiming();
        if (!data.handOver(chosen, giver, receiver, QStringLiteral("批量交接")))
            state.SkipWithError("hand-over refused");
        toOther = !toOther;
    }
}
BENCHMARK(BM_HandOverThousand)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterCustomersWindows();
    CustomersPgBed bed;
    if (!bed.setUp(QStringLiteral("assignbench"), fill)) {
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
