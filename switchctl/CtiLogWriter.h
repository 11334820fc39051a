#pragma once

#include "VocalineOcxExport.h"

#include <QString>

// Appends the control's English diagnostic lines to files in one log folder. The folder
// is chosen by the host (never the program's folder, which may not be writable).
class VOCALINEOCX_EXPORT CtiLogWriter
{
public:
    explicit CtiLogWriter(QString folder = defaultFolder());

    static QString defaultFolder();
    // The diagnostics level that debug.ini in the folder asks for ([DEBUG] debugPacket);
    // 0 when the file or key is missing or the value is not a number.
    static qint16 readDiagnosticsLevel(const QString& folder);
    static QString ReadIniString(const QString& file, const QString& section, const QString& key,
                                 const QString& defaultValue);
    // "[yyyy-MM-dd HH:mm:ss](number):text"
    static QString formatLine(qint32 number, const QString& text);

    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    QString filePath(const QString& fileName) const;

    // A failure to write is swallowed: diagnostics must never disturb the switch link.
    void WriteCtiLog(const QString& fileName, qint32 number, const QString& text,
                     bool enabled = true) const;

private:
    QString m_folder;
};
