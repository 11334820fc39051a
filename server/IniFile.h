#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace kestrel {

// A settings file as the server's INI files are written: "[section]" lines and
// "key=value" lines, UTF-8 (section and key names are Chinese and stay as they are),
// CR LF or LF, an optional byte-order mark. Names are compared exactly, values trimmed.
class IniFile
{
public:
    // False with a message when the file exists but cannot be read; a missing file gives
    // an empty settings file (every key takes its default).
    bool load(const QString& path, QString* error = nullptr);
    void parse(const QString& text);

    QString path() const { return m_path; }
    bool hasSection(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    int intValue(const QString& section, const QString& key, int fallback) const;
    // "1", "true", "yes" (any case) are true; "0", "false", "no" false; else fallback.
    bool boolValue(const QString& section, const QString& key, bool fallback) const;
    // Every value keyed "section/key" (as QSettings lists them), first occurrence.
    QMap<QString, QString> keyValues() const;

private:
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };
    QString m_path;
    QList<QString> m_sections;
    QList<Entry> m_entries;
};

} // namespace kestrel
