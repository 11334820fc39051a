#pragma once

#include "ConverterTools.h"

#include <QString>

// Stands where a fax printer driver would: takes a PDF print job and writes
// its pages as a fax TIFF. Pages are rendered by Ghostscript (-dSAFER) in
// small batches, so a long document never lies on disk as raw images at once.
class FaxPrinter
{
public:
    static constexpr int RenderDpi = 204;
    static constexpr int PagesPerBatch = 16;

    FaxPrinter(QString workFolder, ConverterTools tools = ConverterTools::current());

    bool available() const { return !m_tools.ghostscriptProgram.isEmpty(); }

    // Renders pages 1..lastPage (lastPage 0: all) of pdf into tiffTarget.
    // Result: pages written; 0 on failure.
    int printPdf(const QString& pdf, const QString& tiffTarget, int lastPage);

    QString errorString() const { return m_error; }

    // True when the file starts like a PDF file (its header within the first kilobyte).
    static bool looksLikePdf(const QString& path);

private:
    int fail(const QString& message);

    QString m_workFolder;
    ConverterTools m_tools;
    QString m_error;
};
