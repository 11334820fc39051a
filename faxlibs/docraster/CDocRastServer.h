#pragma once

#include "ConverterTools.h"
#include "DocRastRules.h"

#include <QMutex>
#include <QString>
#include <QStringList>

// Turns a list of documents, presentations, PDF files, TIFF files and
// pictures into one multi-page fax TIFF. Every conversion works in a private
// temporary folder of its own (mode 0700) that is removed when it ends, so
// conversions in one process or in several never share a file.
class CDocRastServer
{
public:
    static CDocRastServer& instance();

    bool Init();
    void Close();
    bool isReady() const;

    // Result: pages in target, or 0 on failure. target must be a ".tif" or
    // ".tiff" file that is none of the sources; it is replaced only by a
    // complete conversion, and removed when the conversion fails.
    int PrintDocRastFile(const QString& sources, const QString& target);

private:
    int MergeAll(const QStringList& paths, const QString& target, const QString& workFolder,
                 const ConverterTools& tools);
    int ConvertOne(const QString& source, const QString& swap, const QString& workFolder,
                   const ConverterTools& tools);
    bool PrintToJob(DocRastRules::SourceKind kind, const QString& source, const QString& pdfJob,
                    const QString& workFolder, const ConverterTools& tools);
    static bool Publish(const QString& merged, const QString& target);

    mutable QMutex m_mutex;
    bool m_ready = false;
};
