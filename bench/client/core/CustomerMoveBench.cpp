// The customer window moves to the next of 5,000 customers and shows, beside it, the rows
// of that customer in 13 detail data sets holding 100,000 rows in all (contacts, follow-ups,
// orders, documents ...). Each detail set has a table model on it, as its grid does. The
// target is a median of at most 15 ms per move for all 13 sets. The same move through the
// filter expression, which the sets used before they had a key filter, runs beside it for
// comparison.

#include "DataSet.h"
#include "DataSetModel.h"

#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

using namespace kestrel;

namespace {

constexpr int kCustomers = 5000;
constexpr int kDetailSets = 13;
constexpr int kDetailRows = 100000;

struct CustomerWindow
{
    DataSet customers;
    std::vector<std::unique_ptr<DataSet>> details;
    std::vector<std::unique_ptr<DataSetModel>> models;
};

CustomerWindow& window()
{
    static CustomerWindow* built = [] {
        auto* w = new CustomerWindow;
        QRandomGenerator rng(15);
        QStringList ids;
        w->customers.setFields({DataField("Cust_ID", FieldKind::Text, 36),
                                DataField("Cust_Name", FieldKind::Text, 100)});
        w->customers.open();
        for (int i = 0; i < kCustomers; ++i) {
            ids << QUuid::createUuid().toString(QUuid::WithoutBraces);
            w->customers.appendRecord({ids.last(), QStringLiteral("客户%1").arg(i)});
        }
        w->customers.mergeChangeLog();
        for (int s = 0; s < kDetailSets; ++s) {
            auto ds = std::make_unique<DataSet>();
            ds->setFields({DataField("Detail_ID", FieldKind::Text, 36),
                           DataField("Cust_ID", FieldKind::Text, 36),
                           DataField("Detail_Name", FieldKind::Text, 100),
                           DataField("Detail_Date", FieldKind::Text, 19),
                           DataField("Detail_Count", FieldKind::Integer),
                           DataField("Detail_Memo", FieldKind::Memo)});
            ds->open();
            ds->disableControls();
            const int rows = kDetailRows / kDetailSets + (s < kDetailRows % kDetailSets ? 1 : 0);
            for (int r = 0; r < rows; ++r) {
                ds->appendRecord({QUuid::createUuid().toString(QUuid::WithoutBraces),
                                  ids[int(rng.bounded(kCustomers))],
                                  QStringLiteral("联系记录%1").arg(r), "2024-05-15 09:30:00",
                                  int(rng.bounded(100)), QStringLiteral("备注")});
            }
            ds->mergeChangeLog();
            ds->enableControls();
            w->models.push_back(std::make_unique<DataSetModel>(ds.get()));
            w->details.push_back(std::move(ds));
        }
        w->customers.first();
        return w;
    }();
    return *built;
}

void nextCustomer(DataSet& customers)
{
    if (!customers.next())
        customers.first();
}

// Runs the moves, timing each one alone; reports the median and the 95th percentile.
template <typename Move>
void timeMoves(benchmark::State& state, Move move)
{
    CustomerWindow& w = window();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        nextCustomer(w.customers);
        move(w, w.customers.text(u"Cust_ID"));
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    int shown = 0;
    for (const auto& ds : w.details)
        shown += ds->recordCount();
    state.counters["detail_rows_shown"] = shown;
}

void BM_NextCustomerKeyFilter(benchmark::State& state)
{
    timeMoves(state, [](CustomerWindow& w, const QString& custId) {
        for (const auto& ds : w.details)
            ds->setKeyFilter(u"Cust_ID", custId);
    });
}
BENCHMARK(BM_NextCustomerKeyFilter)->Unit(benchmark::kMillisecond)->Iterations(2000);

void BM_NextCustomerFilterExpression(benchmark::State& state)
{
    for (const auto& ds : window().details) {
        ds->clearKeyFilter();
        ds->setFiltered(true);
    }
    timeMoves(state, [](CustomerWindow& w, const QString& custId) {
        const QString expression = QStringLiteral("Cust_ID = '%1'").arg(custId);
        for (const auto& ds : w.details)
            ds->setFilter(expression);
    });
    for (const auto& ds : window().details) {
        ds->setFiltered(false);
        ds->setFilter(QString());
    }
}
BENCHMARK(BM_NextCustomerFilterExpression)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
