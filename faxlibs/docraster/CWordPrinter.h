#pragma once

#include "ConverterTools.h"

#include <QString>
#include <memory>

class OfficeConverter;

// Prints word-processor documents, plain text and rich text as a PDF print
// job, through LibreOffice Writer started headless for each document.
class CWordPrinter
{
public:
    enum Kind
    {
        DocumentKind = 0,
        PlainTextKind = 1,
        RichTextKind = 2
    };

    CWordPrinter();
    ~CWordPrinter();

    bool Start(const QString& workFolder, const ConverterTools& tools);
    // Plain text is read as UTF-8, the encoding of this system's text files.
    bool PrintDocument(const QString& file, Kind kind, const QString& pdfJob);
    void Finish();
    QString errorString() const { return m_error; }

private:
    std::unique_ptr<OfficeConverter> m_office;
    QString m_error;
};
