#pragma once

#include <QString>
#include <QStringList>

// A settings file of the client in the INI layout ("[section]", "key=value" lines), UTF-8
// text. Section and key names are kept exactly as written, Chinese ones included, and are
// found without regard to letter case. The file on the disk is the truth: every read and
// write starts from it, so that several holders of the file (the grids, the style
// dialog) never write back each other's stale copies. Every write goes to the disk at
// once; the first write creates the file. Lines the class does not understand stay.
class IniFile
{
public:
    explicit IniFile(const QString& path);

    QString fileName() const { return m_path; }

    // The value, or defaultValue when the section or key is missing.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    bool hasKey(const QString& section, const QString& key) const;
    // Raises ClientError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    void reload() const;
    int findSection(const QString& section) const; // line of the "[section]" header, -1
    int findKey(int sectionLine, const QString& key) const;
    void save() const;

    QString m_path;
    mutable QStringList m_lines;
};
