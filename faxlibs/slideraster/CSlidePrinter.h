#pragma once

#include "ConverterTools.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class OfficeConverter;

// Prints a presentation: every slide up to the last one printed becomes one
// page of a PDF print job, which the fax side renders. The presentation
// program is LibreOffice, started headless for each print.
class CSlidePrinter
{
public:
    static constexpr int LastSlide = 99;

    CSlidePrinter();
    ~CSlidePrinter();
    CSlidePrinter(const CSlidePrinter&) = delete;
    CSlidePrinter& operator=(const CSlidePrinter&) = delete;

    // Starts the printer. Its files go below workFolder, or, when none is
    // given, into a private temporary folder of its own that Quit removes.
    bool Init(const QString& workFolder = {},
              const ConverterTools& tools = ConverterTools::current());
    // Prints into the printer's own job file (printedFile()).
    bool Print(const QString& source);
    // Prints into the given PDF file.
    bool Print(const QString& source, const QString& pdfTarget);
    void Quit();

    bool started() const { return m_started; }
    // The latest print job of Print(source); empty when there is none.
    QString printedFile() const { return m_printed; }
    QString errorString() const { return m_error; }

private:
    std::unique_ptr<QTemporaryDir> m_ownFolder;
    std::unique_ptr<OfficeConverter> m_office;
    QString m_workFolder;
    QString m_printed;
    QString m_error;
    bool m_started = false;
};
