/*
 * Decodes TIFF files and pictures into images, has FaxPage fit them to the fax format and stores
 * them through FaxTiffWriter. ConvertTif and ConvertImage each produce one swap file; AppendPages
 * then adds such files to a writer that its caller opens and closes. A failure is logged, kept in
 * m_error and returned as false.
 */
#include "CTiffProcessor.h"

#include "DocRasterLog.h"
#include "FaxPage.h"
#include "FaxTiff.h"

#include <QImageReader>

bool CTiffProcessor::fail(const QString& message)
{
    m_error = message;
    qCWarning(lcDocRaster).noquote() << message;
    return false;
}

bool CTiffProcessor::ConvertTif(const QString& source, const QString& swap)
{
    m_error.clear();
    FaxTiffReader reader(source);
    if (!reader.isOpen())
        return fail(
            QStringLiteral("cannot read TIFF file %1: %2").arg(source, reader.errorString()));
    // The capped number also serves as the total on each page: of 10050 pages, 10000 are converted
    // and numbered up to 10000.
    const int pages = qMin(reader.pageCount(), MaxTiffPages);
    if (pages < 1)
        return fail(QStringLiteral("TIFF file %1 has no pages").arg(source));

    FaxTiffWriter writer(swap);
    // The reader counts pages from 0 and the writer from 1.
    for (int index = 0; index < pages; ++index) {
        FaxTiffPage page;
        if (!reader.readPage(index, &page))
            return fail(QStringLiteral("cannot read page %1 of %2: %3")
                            .arg(index + 1)
                            .arg(source, reader.errorString()));
        // Scans in grey or colour look better dithered; fax pages stay crisp.
        const QImage fax =
            FaxPage::fromDocumentPage(page.image, page.xres, page.yres, !page.bilevel);
        if (!writer.addPage(fax, index + 1, pages))
            return fail(QStringLiteral("cannot write %1: %2").arg(swap, writer.errorString()));
    }
    if (!writer.close())
        return fail(QStringLiteral("cannot write %1: %2").arg(swap, writer.errorString()));
    return true;
}

bool CTiffProcessor::ConvertImage(const QString& source, const QString& swap)
{
    m_error.clear();
    QImageReader reader(source);
    // The format is taken from the file's content, so a JPEG named .bmp is still read. The
    // transform turns photos upright by their orientation data.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // A single read returns the first frame, so an animated GIF gives one page.
    const QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("cannot read picture %1: %2").arg(source, reader.errorString()));

    FaxTiffWriter writer(swap);
    if (!writer.addPage(FaxPage::fromPicture(picture), 1, 1) || !writer.close())
        return fail(QStringLiteral("cannot write %1: %2").arg(swap, writer.errorString()));
    return true;
}

bool CTiffProcessor::AppendPages(const QString& from, FaxTiffWriter& to, int pageTotal)
{
    m_error.clear();
    FaxTiffReader reader(from);
    const int pages = reader.pageCount();
    if (pages < 1)
        return fail(QStringLiteral("cannot read %1: %2").arg(from, reader.errorString()));
    for (int index = 0; index < pages; ++index) {
        FaxTiffPage page;
        if (!reader.readPage(index, &page))
            return fail(QStringLiteral("cannot read %1: %2").arg(from, reader.errorString()));
        // Numbering goes on from what the writer already holds: after a swap of 2 pages, the next
        // file starts at page 3. The image is passed on as it is, since it was fitted when its
        // swap was made.
        if (!to.addPage(page.image, to.pagesWritten() + 1, pageTotal))
            return fail(QStringLiteral("cannot append pages: %1").arg(to.errorString()));
    }
    return true;
}

int CTiffProcessor::PageCount(const QString& file) const
{
    return faxTiffPageCount(file);
}
