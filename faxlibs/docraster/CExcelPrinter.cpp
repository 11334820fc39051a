/*
 * Prints a workbook to PDF through an OfficeConverter that exists from Start until Finish, leaving
 * the reason for a failure in m_error.
 */
#include "CExcelPrinter.h"

#include "OfficeConverter.h"

CExcelPrinter::CExcelPrinter() = default;
// Defined here because unique_ptr needs the complete OfficeConverter to delete it, and the header
// only declares that type.
CExcelPrinter::~CExcelPrinter() = default;

bool CExcelPrinter::Start(const QString& workFolder, const ConverterTools& tools)
{
    m_office = std::make_unique<OfficeConverter>(workFolder, tools);
    m_error.clear();
    if (!m_office->available()) {
        m_error = QStringLiteral("LibreOffice is not installed");
        return false;
    }
    return true;
}

bool CExcelPrinter::PrintWorkbook(const QString& file, const QString& pdfJob)
{
    if (!m_office) {
        m_error = QStringLiteral("the spreadsheet program is not started");
        return false;
    }
    if (!m_office->convertToPdf(file, pdfJob, QStringLiteral("calc_pdf_Export"), LastPage)) {
        m_error = m_office->errorString();
        return false;
    }
    return true;
}

void CExcelPrinter::Finish()
{
    m_office.reset();
}
