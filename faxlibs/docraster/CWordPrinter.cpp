#include "CWordPrinter.h"

#include "OfficeConverter.h"

CWordPrinter::CWordPrinter() = default;
CWordPrinter::~CWordPrinter() = default;

bool CWordPrinter::Start(const QString& workFolder, const ConverterTools& tools)
{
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
    if (!m_office->convertToPdf(file, pdfJob, QString(), 0, importFilter)) {
        m_error = m_office->errorString();
        return false;
    }
    return true;
}

void CWordPrinter::Finish()
{
    m_office.reset();
}
