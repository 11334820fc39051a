#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A settings file in the INI layout of both programs (ConfigServer.ini, ConfigClient.ini,
// UserCtrl.dll, ...), read and written as UTF-8 text with section and key names kept
// exactly as they stand (QSettings would percent-encode the Chinese names, which other
// programs and older files do not understand). CR LF or LF; an optional byte-order mark.
//
// Lookups compare section and key names exactly; comment lines and the order of sections
// and keys survive a rewrite. A value is the text after the first "=", trimmed; an
// optional pair of double quotes around it is removed.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // Reads the file; a missing file is an empty one (its first save creates it). False
    // with a message when the file exists but cannot be read.
    bool load(QString* error = nullptr);
    bool load(const QString& path, QString* error);
    // Writes the file at once (through a temporary file, so a failed write keeps the old
    // one). False with a message on failure.
    bool save(QString* error = nullptr) const;

    QString path() const { return m_path; }
    QString fileName() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    void parse(const QString& text);
    QString toText() const;

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    int intValue(const QString& section, const QString& key, int defaultValue) const;
    // "1", "true", "yes", "on" (any case) are true; "0", "false", "no", "off" false; other
    // or missing values give defaultValue.
    bool boolValue(const QString& section, const QString& key, bool defaultValue) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    void setIntValue(const QString& section, const QString& key, int value);
    void setBoolValue(const QString& section, const QString& key, bool value);
    bool removeKey(const QString& section, const QString& key);

    // For holders that share one file on disk (the grids' layouts, the style dialog): read
    // the file afresh and write straight through, so that no holder overwrites another's
    // keys with an old copy.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    bool hasKey(const QString& section, const QString& key) const;
    void writeString(const QString& section, const QString& key, const QString& value);

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool hasSection(const QString& section) const;
    // Every value keyed "section/key" (as QSettings lists them), first occurrence.
    QMap<QString, QString> keyValues() const;

private:
    struct Line
    {
        QString key; // empty for a comment or blank line
        QString value;
        QString raw; // comment or blank lines as they stood
    };
    struct Section
    {
        QString name; // empty for lines before the first section header
        QList<Line> lines;
    };

    const Line* find(const QString& section, const QString& key) const;
    Section& sectionFor(const QString& name);

    QString m_path;
    QList<Section> m_sections;
};
