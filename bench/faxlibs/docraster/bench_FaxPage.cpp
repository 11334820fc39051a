/*
 * Times the making of fax pages from rendered documents and from photographs, and the writing of
 * finished pages to a TIFF file. The inputs are synthetic images built before the timed loops, so
 * the figures cover only the conversion or the writing.
 */
#include "FaxPage.h"
#include "FaxTiff.h"

#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// An A4 page as Ghostscript renders it at 204 dpi, in grey with some text-like strokes.
QImage renderedA4Page(bool landscape)
{
    QImage page = landscape ? QImage(2385, 1687, QImage::Format_Grayscale8)
                            : QImage(1687, 2385, QImage::Format_Grayscale8);
    page.fill(255);
    for (int y = 100; y < page.height() - 100; y += 40) {
        for (int x = 100; x < page.width() - 100; x += 24)
            page.scanLine(y)[x] = 0;
    }
    return page;
}

void pageToFax(benchmark::State& state)
{
    const QImage page = renderedA4Page(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(FaxPage::fromDocumentPage(page, 204, 204));
}
// Argument 0 is the upright page, 1 the landscape one.
BENCHMARK(pageToFax)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void pictureToFax(benchmark::State& state)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    for (auto _ : state)
        benchmark::DoNotOptimize(FaxPage::fromPicture(photo));
}
BENCHMARK(pictureToFax)->Unit(benchmark::kMillisecond);

void writeGroup4Pages(benchmark::State& state)
{
    QTemporaryDir dir;
    const QImage fax = FaxPage::fromDocumentPage(renderedA4Page(false), 204, 204);
    for (auto _ : state) {
        // Each iteration writes the same file name anew, and page numbers count from 1.
        FaxTiffWriter writer(dir.filePath(QStringLiteral("bench.tif")));
        for (int page = 1; page <= 10; ++page)
            writer.addPage(fax, page, 10);
        writer.close();
    }
    // Counts pages, so the rate reads as pages per second.
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(writeGroup4Pages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
