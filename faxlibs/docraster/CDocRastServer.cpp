/*
 * Turns a list of source files into one fax TIFF in two stages: each source becomes a swap TIFF of
 * its own in a temporary folder, then the swaps are appended in list order to a merged file that
 * is copied to the target. PDF and office sources go through a PDF print job that FaxPrinter
 * renders, while TIFF files and pictures go straight to CTiffProcessor. Init has to succeed before
 * PrintDocRastFile accepts work; the ready flag it sets is the only state kept between calls, and
 * a mutex guards it. One failed source gives up the whole list.
 */
#include "CDocRastServer.h"

#include "CExcelPrinter.h"
#include "CPdfPrinter.h"
#include "CSlidePrinter.h"
#include "CTiffProcessor.h"
#include "CWordPrinter.h"
#include "DocRasterLog.h"
#include "FaxPrinter.h"
#include "FaxTiff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTemporaryDir>

using DocRastRules::SourceKind;

CDocRastServer& CDocRastServer::instance()
{
    static CDocRastServer server;
    return server;
}

bool CDocRastServer::Init()
{
    // Rendering needs Ghostscript; without LibreOffice only office sources fail.
    const ConverterTools tools = ConverterTools::current();
    // The tools are looked up before locking, so a thread calling isReady does not wait for the
    // lookup.
    QMutexLocker lock(&m_mutex);
    m_ready = !tools.ghostscriptProgram.isEmpty();
    if (!m_ready)
        qCWarning(lcDocRaster) << "Ghostscript is not installed: no document can be converted";
    else if (tools.officeProgram.isEmpty())
        qCWarning(lcDocRaster) << "LibreOffice is not installed: office files cannot be converted";
    return m_ready;
}

void CDocRastServer::Close()
{
    // Only later calls are refused: PrintDocRastFile reads the flag once at its start, so a
    // conversion already past that check runs to its end.
    QMutexLocker lock(&m_mutex);
    m_ready = false;
}

bool CDocRastServer::isReady() const
{
    QMutexLocker lock(&m_mutex);
    return m_ready;
}

int CDocRastServer::PrintDocRastFile(const QString& sources, const QString& target)
{
    // isReady releases the mutex before it returns, so conversions in several threads do not wait
    // for each other.
    if (!isReady()) {
        qCWarning(lcDocRaster) << "conversion asked for before the service was initialised";
        return 0;
    }
    const QStringList paths = DocRastRules::splitSources(sources);
    // This check and the next one must stay ahead of the removal below, or a wrong argument would
    // delete a file that is no fax or is itself a source.
    if (!DocRastRules::isTiffTarget(target)) {
        qCWarning(lcDocRaster) << "target is not a TIFF file, left untouched:" << target;
        return 0;
    }
    const QFileInfo targetInfo(target);
    // Canonical paths resolve links and relative parts, so a link to the target counts as the
    // target. They are empty for missing files, so the comparison needs an existing target, and a
    // missing source never matches it.
    if (targetInfo.exists()) {
        for (const QString& path : paths) {
            if (!path.isEmpty() &&
                QFileInfo(path).canonicalFilePath() == targetInfo.canonicalFilePath()) {
                qCWarning(lcDocRaster) << "target is one of the sources, left untouched:" << target;
                return 0;
            }
        }
    }
    // An old fax file must not outlive a failed conversion and be sent instead.
    QFile::remove(target);
    // Tested after the removal, so an empty list clears an old target too.
    if (paths.isEmpty())
        return 0;

    const ConverterTools tools = ConverterTools::current();
    // The destructor deletes the folder with its contents on each return below, so the helpers may
    // leave swap files behind when they fail.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kestrel-docraster-XXXXXX"));
    if (!work.isValid()) {
        qCWarning(lcDocRaster) << "cannot create a private temporary folder:" << work.errorString();
        return 0;
    }
    const int pages = MergeAll(paths, target, work.path(), tools);
    // The target can exist here even after a failure, when Publish succeeded but the pages of the
    // result could not be counted.
    if (pages < 1)
        QFile::remove(target);
    return qMax(0, pages);
}

int CDocRastServer::MergeAll(const QStringList& paths, const QString& target,
                             const QString& workFolder, const ConverterTools& tools)
{
    const QDir work(workFolder);
    QStringList swaps;
    int total = 0;
    for (const QString& path : paths) {
        // A swap joins the list only after its conversion, so the size gives the next free number:
        // with two swaps done, the third is swap-3.tif.
        const QString swap = work.filePath(QStringLiteral("swap-%1.tif").arg(swaps.size() + 1));
        const int pages = ConvertOne(path, swap, workFolder, tools);
        if (pages < 1) {
            qCWarning(lcDocRaster) << "conversion failed at" << path;
            return 0;
        }
        swaps << swap;
        // The sum must be complete before merging starts, because each page is written with the
        // total. Sources of 2 and 3 pages give pages 1 to 5 of 5.
        total += pages;
    }

    const QString merged = work.filePath(QStringLiteral("merged.tif"));
    {
        // The block destroys the writer before Publish reads the file. close is still called
        // explicitly, since its result is the last chance to notice a failed write.
        FaxTiffWriter writer(merged);
        CTiffProcessor tiff;
        for (const QString& swap : swaps) {
            if (!tiff.AppendPages(swap, writer, total))
                return 0;
        }
        if (!writer.close()) {
            qCWarning(lcDocRaster) << "cannot write" << merged << writer.errorString();
            return 0;
        }
    }
    if (!Publish(merged, target))
        return 0;
    // Counted from the published file instead of returning the sum, so the caller learns what the
    // target really holds.
    return CTiffProcessor().PageCount(target);
}

int CDocRastServer::ConvertOne(const QString& source, const QString& swap,
                               const QString& workFolder, const ConverterTools& tools)
{
    const SourceKind kind = DocRastRules::sourceKind(source);
    if (kind == SourceKind::None) {
        qCWarning(lcDocRaster) << "unsupported kind of file:" << source;
        return 0;
    }
    if (!QFileInfo(source).isFile()) {
        qCWarning(lcDocRaster) << "source file not found:" << source;
        return 0;
    }

    CTiffProcessor tiff;
    if (kind == SourceKind::Tiff || kind == SourceKind::Picture) {
        const bool converted = kind == SourceKind::Tiff ? tiff.ConvertTif(source, swap)
                                                        : tiff.ConvertImage(source, swap);
        return converted ? tiff.PageCount(swap) : 0;
    }

    // All sources of a list share this job name, which works because they are converted one after
    // another and the job is removed after each.
    const QString job = QDir(workFolder).filePath(QStringLiteral("print-job.pdf"));
    int pages = 0;
    if (PrintToJob(kind, source, job, workFolder, tools)) {
        FaxPrinter printer(workFolder, tools);
        pages = printer.printPdf(job, swap, DocRastRules::pageLimit(kind));
    }
    // Removed after a failed print as well, so that a partial job cannot be taken for the next
    // source's.
    QFile::remove(job);
    // The printer's result only decides between success and failure; the number returned is read
    // from the swap file.
    return pages > 0 ? tiff.PageCount(swap) : 0;
}

bool CDocRastServer::PrintToJob(SourceKind kind, const QString& source, const QString& pdfJob,
                                const QString& workFolder, const ConverterTools& tools)
{
    switch (kind) {
    case SourceKind::Pdf: {
        CPdfPrinter pdf;
        return pdf.PrintDocument(source, pdfJob);
    }
    case SourceKind::Document:
    case SourceKind::PlainText:
    case SourceKind::RichText: {
        const auto wordKind = kind == SourceKind::Document    ? CWordPrinter::DocumentKind
                              : kind == SourceKind::PlainText ? CWordPrinter::PlainTextKind
                                                              : CWordPrinter::RichTextKind;
        CWordPrinter word;
        // Printing is skipped when Start fails, but Finish runs either way. The spreadsheet and
        // presentation cases follow the same order.
        const bool printed =
            word.Start(workFolder, tools) && word.PrintDocument(source, wordKind, pdfJob);
        word.Finish();
        return printed;
    }
    case SourceKind::Spreadsheet: {
        CExcelPrinter excel;
        const bool printed = excel.Start(workFolder, tools) && excel.PrintWorkbook(source, pdfJob);
        excel.Finish();
        return printed;
    }
    case SourceKind::Presentation: {
        CSlidePrinter slides;
        const bool printed = slides.Init(workFolder, tools) && slides.Print(source, pdfJob);
        slides.Quit();
        return printed;
    }
    // ConvertOne handles these kinds before it gets here; they are listed without a default so
    // that a compiler can warn about a kind added later.
    case SourceKind::Tiff:
    case SourceKind::Picture:
    case SourceKind::None:
        break;
    }
    return false;
}

bool CDocRastServer::Publish(const QString& merged, const QString& target)
{
    QFile in(merged);
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit. A
    // return before that discards it, so no half-written fax appears under the target name.
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        qCWarning(lcDocRaster) << "cannot write" << target << out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // Copies in blocks of 65536 bytes: a file of 150000 bytes takes two full blocks and one of
        // 18928. An empty block before the end means a read error, and without that test the loop
        // would not end.
        const QByteArray block = in.read(1 << 16);
        if (block.isEmpty() || out.write(block) != block.size()) {
            qCWarning(lcDocRaster) << "cannot write" << target << out.errorString();
            return false;
        }
    }
    if (!out.commit()) {
        qCWarning(lcDocRaster) << "cannot write" << target << out.errorString();
        return false;
    }
    return true;
}
