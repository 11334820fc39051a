/*
 * Turns a PDF into a multi-page fax TIFF by running Ghostscript over ranges of pages. After
 * checking the tool and the file header, printPdf renders a batch as grey images into a temporary
 * folder, passes each through FaxPage to one FaxTiffWriter, and deletes it. A batch with fewer
 * images than asked for ends the loop. Failures in printPdf go through fail, which keeps the
 * message for errorString, logs it and supplies the 0 to return.
 */
#include "FaxPrinter.h"

#include "DocRasterLog.h"
#include "FaxPage.h"
#include "FaxTiff.h"
#include "ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

FaxPrinter::FaxPrinter(QString workFolder, ConverterTools tools)
    : m_workFolder(std::move(workFolder)), m_tools(std::move(tools))
{
}

bool FaxPrinter::looksLikePdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(1024).contains("%PDF-");
}

int FaxPrinter::fail(const QString& message)
{
    m_error = message;
    qCWarning(lcDocRaster).noquote() << message;
    return 0;
}

int FaxPrinter::printPdf(const QString& pdf, const QString& tiffTarget, int lastPage)
{
    // Without this, a message from an earlier job would still stand after a success.
    m_error.clear();
    if (!available())
        return fail(QStringLiteral("Ghostscript is not installed"));
    // Ghostscript would run anything else as PostScript.
    if (!looksLikePdf(pdf))
        return fail(QStringLiteral("%1 is not a PDF file").arg(pdf));

    // The folder and what is left in it go when this object leaves scope, on the failure returns
    // too.
    QTemporaryDir pages(QDir(m_workFolder).filePath(QStringLiteral("render-XXXXXX")));
    if (!pages.isValid())
        return fail(QStringLiteral("cannot create a render folder in %1").arg(m_workFolder));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Ghostscript's own scratch files then land in the same folder and vanish with it.
    environment.insert(QStringLiteral("TMPDIR"), pages.path());

    // Ghostscript numbers its output through the '%' in the name; one in the
    // folder's own name must stay a plain '%'.
    const QString outputPattern = QString(pages.path()).replace(u'%', QStringLiteral("%%")) +
                                  QStringLiteral("/page-%05d.pgm");

    // Opening for writing empties an existing target, so this waits until the checks above have
    // passed.
    FaxTiffWriter writer(tiffTarget);
    if (!writer.isOpen())
        return fail(QStringLiteral("cannot write %1: %2").arg(tiffTarget, writer.errorString()));

    // With lastPage 31 the batches are 1 to 16 and 17 to 31; with 0 only a short batch ends the
    // loop.
    for (int first = 1; lastPage <= 0 || first <= lastPage; first += PagesPerBatch) {
        int last = first + PagesPerBatch - 1;
        if (lastPage > 0)
            last = qMin(last, lastPage);
        const QStringList arguments{
            QStringLiteral("-q"),
            QStringLiteral("-dSAFER"),
            QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-dNOPROMPT"),
            QStringLiteral("-dPrinted"),
            QStringLiteral("-sDEVICE=pgmraw"),
            QStringLiteral("-r%1").arg(RenderDpi),
            QStringLiteral("-dTextAlphaBits=4"),
            QStringLiteral("-dGraphicsAlphaBits=4"),
            QStringLiteral("-dFirstPage=%1").arg(first),
            QStringLiteral("-dLastPage=%1").arg(last),
            QStringLiteral("-sOutputFile=") + outputPattern,
            QStringLiteral("-f"),
            QFileInfo(pdf).absoluteFilePath(),
        };
        const ProcessRunner::Result run = ProcessRunner::run(m_tools.ghostscriptProgram, arguments,
                                                             m_tools.renderTimeoutMs, environment);
        if (!run.ok()) {
            qCDebug(lcDocRaster) << run.output;
            return fail(QStringLiteral("Ghostscript %1 rendering %2").arg(run.describe(), pdf));
        }

        // The zero-padded numbers make the order by name the order of the pages.
        const QStringList rendered =
            QDir(pages.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
        for (const QString& name : rendered) {
            const QString file = pages.filePath(name);
            const QImage page(file, "PGM");
            // Each run numbers its files from 1 again, and an image left behind would be counted
            // as a page of the next batch.
            QFile::remove(file);
            if (page.isNull())
                return fail(QStringLiteral("Ghostscript gave an unreadable page for %1").arg(pdf));
            const QImage fax = FaxPage::fromDocumentPage(page, RenderDpi, RenderDpi);
            // Numbering goes on across batches through the writer's own count; the total is not
            // known yet, hence 0.
            if (!writer.addPage(fax, writer.pagesWritten() + 1, 0))
                return fail(
                    QStringLiteral("cannot write %1: %2").arg(tiffTarget, writer.errorString()));
        }
        if (rendered.size() < last - first + 1)
            break; // the document has no more pages
    }
    // Closed before the count is trusted, as buffered data may fail to reach the disk only now.
    if (!writer.close())
        return fail(QStringLiteral("cannot write %1: %2").arg(tiffTarget, writer.errorString()));
    if (writer.pagesWritten() == 0)
        return fail(QStringLiteral("%1 has no pages").arg(pdf));
    return writer.pagesWritten();
}
