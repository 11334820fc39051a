#pragma once

#include <QString>

// Hands a PDF file to the fax printer as its print job: a copy under a plain
// name in the work folder, after checking that it is a PDF file at all.
class CPdfPrinter
{
public:
    static constexpr int LastPage = 31;

    bool PrintDocument(const QString& file, const QString& pdfJob);
    QString errorString() const { return m_error; }

private:
    QString m_error;
};
