// Loading a query result of 5,000 rows x 40 columns into a data set and its table
// model: the target is at most 50 ms on one core and at most 3x the packet's size in
// memory. The columns mix what the windows' queries return: keys, Chinese names,
// phone numbers, dates kept as text, memos, flags, amounts, booleans and date-times,
// with some NULLs.
//
// Views of that data set: a view filters and sorts as fast as the data set itself (within
// 10%), and a change posted through one of ten views, each with a grid model, reaches the
// other nine in at most 1 ms.

#include "DataPacket.h"
#include "DataSet.h"
#include "DataSetModel.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>

using namespace kestrel;

namespace {

constexpr int kRows = 5000;

QList<DataField> benchFields()
{
    QList<DataField> f;
    f << DataField("Cust_ID", FieldKind::Text, 50)
      << DataField("User_Sale_Man_ID", FieldKind::Text, 50);
    for (int i = 1; i <= 6; ++i)
        f << DataField(QStringLiteral("Name%1").arg(i), FieldKind::Text, 100);
    for (int i = 1; i <= 4; ++i)
        f << DataField(QStringLiteral("Phone%1").arg(i), FieldKind::Text, 30);
    for (int i = 1; i <= 4; ++i)
        f << DataField(QStringLiteral("Date%1").arg(i), FieldKind::Text, 19);
    for (int i = 1; i <= 4; ++i)
        f << DataField(QStringLiteral("Memo%1").arg(i), FieldKind::Memo);
    for (int i = 1; i <= 8; ++i)
        f << DataField(QStringLiteral("Flag%1").arg(i), FieldKind::Integer);
    for (int i = 1; i <= 3; ++i)
        f << DataField(QStringLiteral("Amount%1").arg(i), FieldKind::Float);
    for (int i = 1; i <= 3; ++i)
        f << DataField(QStringLiteral("Money%1").arg(i), FieldKind::Currency);
    for (int i = 1; i <= 3; ++i)
        f << DataField(QStringLiteral("Bool%1").arg(i), FieldKind::Boolean);
    for (int i = 1; i <= 3; ++i)
        f << DataField(QStringLiteral("At%1").arg(i), FieldKind::DateTime);
    return f;
}

QString chineseName(QRandomGenerator& rng, int minLen, int maxLen)
{
    static const QString pool = QStringLiteral(
        "北京上海广州深圳远航星辰科技有限公司贸易电子网络软件工程实业集团张王李赵刘陈");
    const int n = minLen + int(rng.bounded(maxLen - minLen + 1));
    QString s;
    for (int i = 0; i < n; ++i)
        s += pool[int(rng.bounded(pool.size()))];
    return s;
}

const QByteArray& benchPacket()
{
    static const QByteArray packet = [] {
        QRandomGenerator rng(20261217);
        DataSet ds;
        const QList<DataField> fields = benchFields();
        ds.setFields(fields);
        ds.open();
        ds.setLogChanges(false);
        const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
        for (int r = 0; r < kRows; ++r) {
            QVariantList row;
            for (const DataField& f : fields) {
                const bool null = rng.bounded(10) == 0 && !f.name.endsWith(QLatin1String("_ID"));
                if (null) {
                    row << QVariant();
                    continue;
                }
                if (f.name.endsWith(QLatin1String("_ID")))
                    row << QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
                else if (f.name.startsWith(QLatin1String("Name")))
                    row << chineseName(rng, 2, 10);
                else if (f.name.startsWith(QLatin1String("Phone")))
                    row << QStringLiteral("1%1").arg(rng.bounded(1000000000u) + 3000000000u);
                else if (f.name.startsWith(QLatin1String("Date")))
                    row << base.addDays(rng.bounded(2000)).toString("yyyy-MM-dd");
                else if (f.name.startsWith(QLatin1String("Memo")))
                    row << chineseName(rng, 0, 40);
                else if (f.kind == FieldKind::Integer)
                    row << qlonglong(rng.bounded(f.name == "Flag1" ? 100000 : 2));
                else if (f.kind == FieldKind::Float || f.kind == FieldKind::Currency)
                    row << double(rng.bounded(10000000)) / 100.0;
                else if (f.kind == FieldKind::Boolean)
                    row << bool(rng.bounded(2));
                else
                    row << base.addSecs(qint64(rng.bounded(200000000)));
            }
            ds.appendRecord(row);
        }
        return ds.toPacket(false);
    }();
    return packet;
}

void touchFirstScreen(const DataSetModel& model)
{
    // what a grid asks for to paint its first screen
    for (int r = 0; r < 30 && r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.data(model.index(r, c)));
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_LoadPacketIntoDataSetAndModel(benchmark::State& state)
{
    const QByteArray& packet = benchPacket();
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        DataSet ds;
        ds.loadPacket(packet);
        DataSetModel model(&ds);
        touchFirstScreen(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["page_faults"] = benchmark::Counter(double(minorFaults() - faultsBefore),
                                                       benchmark::Counter::kAvgIterations);

    // memory held by a loaded data set with its model, counted two ways
    const size_t heapBefore = mallinfo2().uordblks;
    auto ds = std::make_unique<DataSet>();
    ds->loadPacket(packet);
    auto model = std::make_unique<DataSetModel>(ds.get());
    touchFirstScreen(*model);
    const size_t heapAfter = mallinfo2().uordblks;
    state.counters["packet_bytes"] = double(packet.size());
    state.counters["store_bytes"] = double(ds->memoryUsage());
    state.counters["store_ratio"] = double(ds->memoryUsage()) / double(packet.size());
    state.counters["heap_ratio"] = double(heapAfter - heapBefore) / double(packet.size());
    state.counters["rows"] = double(ds->recordCount());
    state.counters["columns"] = double(ds->fieldCount());
}
BENCHMARK(BM_LoadPacketIntoDataSetAndModel)->Unit(benchmark::kMillisecond);

void BM_EncodePacket(benchmark::State& state)
{
    DataSet ds;
    ds.loadPacket(benchPacket());
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.toPacket());
}
BENCHMARK(BM_EncodePacket)->Unit(benchmark::kMillisecond);

void BM_SortByChineseName(benchmark::State& state)
{
    DataSet ds;
    ds.loadPacket(benchPacket());
    for (auto _ : state) {
        ds.setSortFields("Name1");
        ds.setSort({});
    }
}
BENCHMARK(BM_SortByChineseName)->Unit(benchmark::kMillisecond);

void BM_FilterExpression(benchmark::State& state)
{
    DataSet ds;
    ds.loadPacket(benchPacket());
    ds.setFiltered(true);
    for (auto _ : state) {
        ds.setFilter("Flag2 = 1 and (not Bool1) and Date1 >= '2022-01-01' and Name1 <> null");
        benchmark::DoNotOptimize(ds.recordCount());
        ds.setFilter({});
    }
}
BENCHMARK(BM_FilterExpression)->Unit(benchmark::kMillisecond);

void BM_ViewSortByChineseName(benchmark::State& state)
{
    DataSet ds;
    ds.loadPacket(benchPacket());
    std::unique_ptr<DataSet> view(ds.createView());
    for (auto _ : state) {
        view->setSortFields("Name1");
        view->setSort({});
    }
}
BENCHMARK(BM_ViewSortByChineseName)->Unit(benchmark::kMillisecond);

void BM_ViewFilterExpression(benchmark::State& state)
{
    DataSet ds;
    ds.loadPacket(benchPacket());
    std::unique_ptr<DataSet> view(ds.createView());
    view->setFiltered(true);
    for (auto _ : state) {
        view->setFilter("Flag2 = 1 and (not Bool1) and Date1 >= '2022-01-01' and Name1 <> null");
        benchmark::DoNotOptimize(view->recordCount());
        view->setFilter({});
    }
}
BENCHMARK(BM_ViewFilterExpression)->Unit(benchmark::kMillisecond);

// Ten windows over one data set, each with its own grid: sorted by a name, filtered on a
// flag, both, or neither. Each change renames a row and flips its flag, so that it moves
// within the sorted views and enters or leaves the filtered ones.
void BM_ChangeReachesTenViews(benchmark::State& state)
{
    DataSet ds;
    ds.loadPacket(benchPacket());
    std::vector<std::unique_ptr<DataSet>> views;
    std::vector<std::unique_ptr<DataSetModel>> models;
    for (int i = 0; i < 10; ++i) {
        views.emplace_back(ds.createView());
        DataSet& v = *views.back();
        if (i % 3 == 0)
            v.setSortFields(i % 2 ? "Name1 DESC" : "Name1");
        if (i % 3 == 1) {
            v.setFilter("Flag2 = 1");
            v.setFiltered(true);
        }
        if (i == 2) {
            v.setFilter("Flag3 = 0");
            v.setFiltered(true);
            v.setSortFields("Name2;Amount1 DESC");
        }
        v.setRecNo(v.recordCount() / 2);
        models.emplace_back(std::make_unique<DataSetModel>(&v));
    }
    DataSet& actor = *views[9];
    int round = 0;
    for (auto _ : state) {
        actor.setRecNo((round * 37) % actor.recordCount());
        actor.edit();
        actor.setValue(u"Name1", QStringLiteral("改名%1").arg(round % 97));
        actor.setValue(u"Flag2", round % 2);
        actor.post(); // the other nine follow here
        ++round;
    }
    state.counters["views"] = double(views.size());
    state.counters["rows"] = double(ds.recordCount());
}
BENCHMARK(BM_ChangeReachesTenViews)->Unit(benchmark::kMicrosecond);

void BM_LocateLastRow(benchmark::State& state)
{
    DataSet ds;
    ds.loadPacket(benchPacket());
    const QString lastId = ds.textAt(ds.recordCount() - 1, 0);
    for (auto _ : state) {
        ds.first();
        benchmark::DoNotOptimize(ds.locate(u"Cust_ID", lastId));
    }
}
BENCHMARK(BM_LocateLastRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A running client keeps the pages it freed and reuses them for the next result.
    // Unless KESTREL_BENCH_COLD_HEAP is set, the heap is kept the same way here, so
    // that the figures measure the data set and not the cost of fresh pages, which
    // varies enormously between machines (see the page_faults counter).
    if (!std::getenv("KESTREL_BENCH_COLD_HEAP")) {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
