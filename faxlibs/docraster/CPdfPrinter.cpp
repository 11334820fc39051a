/*
 * Checks that a source is an existing file that looks like a PDF and copies it to the job path.
 */
#include "CPdfPrinter.h"

#include "DocRasterLog.h"
#include "FaxPrinter.h"

#include <QFile>
#include <QFileInfo>

bool CPdfPrinter::PrintDocument(const QString& file, const QString& pdfJob)
{
    m_error.clear();
    // The first failing test ends the chain. QFile::copy does not overwrite, so an old job is
    // removed first, and finding none is no error.
    if (!QFileInfo(file).isFile())
        m_error = QStringLiteral("source file not found: %1").arg(file);
    else if (!FaxPrinter::looksLikePdf(file))
        m_error = QStringLiteral("%1 is not a PDF file").arg(file);
    else if (QFile::remove(pdfJob), !QFile::copy(file, pdfJob))
        m_error = QStringLiteral("cannot read %1").arg(file);
    if (m_error.isEmpty())
        return true;
    qCWarning(lcDocRaster).noquote() << m_error;
    return false;
}
