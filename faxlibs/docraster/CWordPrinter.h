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
    // Plain text is read as UTF-8, the encoding of this system's text files. A document
    // (DocumentKind) has its margins below DocRastRules::MinimumMarginPt raised first;
    // when that step fails the document is printed as it is.
    bool PrintDocument(const QString& file, Kind kind, const QString& pdfJob);
    void Finish();
    QString errorString() const { return m_error; }

private:
    // A flat copy of file in the work folder with its narrow margins raised; empty when
    // none is narrow or the copy cannot be made.
    QString withRaisedMargins(const QString& file);

    QString m_workFolder;
    std::unique_ptr<OfficeConverter> m_office;
    QString m_error;
};
