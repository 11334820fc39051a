#pragma once

#include "ConverterTools.h"

#include <QString>

// Turns an office file into PDF with LibreOffice running headless. Each
// converter keeps a throw-away user profile and the program's temporary files
// inside the caller's private work folder, so it never meets the user's own
// LibreOffice session or another conversion. The source is copied under a
// fixed plain name first: its own name never reaches the program's command
// line, where a leading '-' or a URL scheme would change its meaning.
class OfficeConverter
{
public:
    explicit OfficeConverter(QString workFolder, ConverterTools tools = ConverterTools::current());

    bool available() const { return !m_tools.officeProgram.isEmpty(); }

    // exportFilter: "writer_pdf_Export", "calc_pdf_Export", "impress_pdf_Export", or
    // empty for the filter of the loaded document's kind; lastPage > 0 (with a
    // named filter) limits the PDF to pages 1..lastPage. importFilter is optional.
    bool convertToPdf(const QString& source, const QString& pdfTarget, const QString& exportFilter,
                      int lastPage = 0, const QString& importFilter = {});
    // The document as LibreOffice's flat XML text document (.fodt): one XML file that a
    // caller can change before converting it further.
    bool convertToFlatText(const QString& source, const QString& fodtTarget);

    QString errorString() const { return m_error; }

    // The suffix under which a source is handed over: lower case letters and
    // digits only, so that the program still recognises the file type.
    static QString plainSuffix(const QString& source);
    static QString convertToArgument(const QString& exportFilter, int lastPage);

private:
    bool fail(const QString& message);
    // One run of LibreOffice: source converted with --convert-to convertTo; the result
    // (named after suffix) must start with signature to count.
    bool convert(const QString& source, const QString& target, const QString& convertTo,
                 const QString& suffix, const QByteArray& signature, const QString& importFilter);

    QString m_workFolder;
    ConverterTools m_tools;
    QString m_error;
};
