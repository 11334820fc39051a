#pragma once

#include "ConverterTools.h"

#include <QString>
#include <memory>

class OfficeConverter;

// Prints the first LastPage pages of a workbook as a PDF print job, through
// LibreOffice Calc started headless for each workbook.
class CExcelPrinter
{
public:
    static constexpr int LastPage = 30;

    CExcelPrinter();
    ~CExcelPrinter();

    bool Start(const QString& workFolder, const ConverterTools& tools);
    bool PrintWorkbook(const QString& file, const QString& pdfJob);
    void Finish();
    QString errorString() const { return m_error; }

private:
    std::unique_ptr<OfficeConverter> m_office;
    QString m_error;
};
