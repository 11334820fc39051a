// 5,000 envelope labels (625 pages): the preview's first page (at most 1 s) and every page
// printed to PDF (at most 10 s).
#include <LabelReport.h>
#include <Prv_Dlg.h>

#include <QApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds a report of generated address labels in memory and measures how the print preview handles
// it, once for showing a page and once for printing the whole report. Both benchmarks make the
// report before their loop, so only the preview's work is timed.
constexpr int kLabels = 5000;

TLabelReport labels()
{
    TLabelReport report;
    report.rows.reserve(kLabels);
    // Rows with i % 3 == 0 get an empty last field, which makes 1,667 of the 5,000.
    for (int i = 0; i < kLabels; ++i)
        report.rows << LabelRow{QStringLiteral("518000"),
                                QStringLiteral("广东省深圳市南山区科技园路%1号").arg(i),
                                QStringLiteral("深圳某某科技有限公司%1").arg(i),
                                i % 3 ? QStringLiteral("张三") : QString()};
    report.texts.fallbackRecipient = QStringLiteral("负责人  ");
    return report;
}

void BM_FirstPage(benchmark::State& state)
{
    const TLabelReport report = labels();
    for (auto _ : state) {
        // A new preview each round, so nothing kept from an earlier page can shorten the next.
        TPrintPreview preview;
        preview.resize(1000, 760);
        // The preview is given a pointer; the report is declared earlier and so outlives it.
        preview.setReport(&report);
        benchmark::DoNotOptimize(preview.pageImage());
    }
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);

void BM_AllPagesToPdf(benchmark::State& state)
{
    const TLabelReport report = labels();
    QTemporaryDir dir;
    TPrintPreview preview;
    preview.setReport(&report);
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("labels.pdf")));
        if (!preview.printTo(&writer))
            state.SkipWithError("printing failed");
    }
    state.counters["pages"] = report.pageCount();
}
BENCHMARK(BM_AllPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
