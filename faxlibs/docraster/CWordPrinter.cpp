/*
 * Prints text documents to PDF through an OfficeConverter that exists from Start until Finish. For
 * a DocumentKind file, PrintDocument first asks withRaisedMargins for a changed copy in the work
 * folder and prints that copy, or the original when there is none. Only a failure to start or
 * print reaches m_error; margin trouble is just logged.
 */
#include "CWordPrinter.h"

#include "DocRastRules.h"
#include "DocRasterLog.h"
#include "OfficeConverter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

CWordPrinter::CWordPrinter() = default;
// Defined where OfficeConverter is complete, as unique_ptr requires for deleting it.
CWordPrinter::~CWordPrinter() = default;

bool CWordPrinter::Start(const QString& workFolder, const ConverterTools& tools)
{
    m_workFolder = workFolder;
    m_office = std::make_unique<OfficeConverter>(workFolder, tools);
    m_error.clear();
    if (!m_office->available()) {
        m_error = QStringLiteral("LibreOffice is not installed");
        return false;
    }
    return true;
}

bool CWordPrinter::PrintDocument(const QString& file, Kind kind, const QString& pdfJob)
{
    if (!m_office) {
        m_error = QStringLiteral("the word processor is not started");
        return false;
    }
    const QString importFilter =
        kind == PlainTextKind ? QStringLiteral("Text (encoded):UTF8,LF,,,") : QString();
    const QString raised = kind == DocumentKind ? withRaisedMargins(file) : QString();
    const bool printed = m_office->convertToPdf(raised.isEmpty() ? file : raised, pdfJob, QString(),
                                                0, importFilter);
    // The copy has a fixed name in the work folder, so it is removed whether or not printing
    // succeeded.
    if (!raised.isEmpty())
        QFile::remove(raised);
    if (!printed) {
        m_error = m_office->errorString();
        return false;
    }
    return true;
}

QString CWordPrinter::withRaisedMargins(const QString& file)
{
    // LibreOffice offers no switch for page margins on its command line, so the document
    // goes through its flat XML form, where the page layouts can be changed as text.
    const QDir work(m_workFolder);
    const QString flat = work.filePath(QStringLiteral("margins-source.fodt"));
    const QString raised = work.filePath(QStringLiteral("margins-raised.fodt"));
    if (!m_office->convertToFlatText(file, flat)) {
        qCDebug(lcDocRaster) << "margins left as they are:" << m_office->errorString();
        return {};
    }
    QFile in(flat);
    // A flat file that cannot be opened counts as an empty document instead of stopping the print.
    const QByteArray document = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    in.close();
    QFile::remove(flat);
    const QByteArray changed = DocRastRules::raiseNarrowMargins(document);
    // An empty path tells PrintDocument to print the original file.
    if (changed.isNull())
        return {};
    QSaveFile out(raised);
    // A short write or failed commit leaves no raised copy, so a truncated document is never
    // printed.
    if (!out.open(QIODevice::WriteOnly) || out.write(changed) != changed.size() || !out.commit()) {
        qCWarning(lcDocRaster) << "margins left as they are: cannot write" << raised;
        return {};
    }
    return raised;
}

void CWordPrinter::Finish()
{
    m_office.reset();
}
