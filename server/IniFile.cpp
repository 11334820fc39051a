/*
 * Reads INI text into a flat list of entries in file order, each with its section name, and
 * answers lookups by scanning that list. load decodes the file and hands it to parse, which
 * replaces everything held before. The typed getters go through value and return the fallback when
 * the text does not convert.
 */
#include "IniFile.h"

#include <QFile>

namespace kestrel {

bool IniFile::load(const QString& path, QString* error)
{
    m_path = path;
    QFile file(path);
    if (!file.exists()) {
        parse({});
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // The entries of an earlier load stay in place here, though the path is already the new
        // one.
        if (error)
            *error = file.errorString();
        return false;
    }
    parse(QString::fromUtf8(file.readAll()));
    return true;
}

void IniFile::parse(const QString& text)
{
    m_sections.clear();
    m_entries.clear();
    QString section;
    QString body = text;
    // trimmed does not remove this mark, and a first line starting with it would not be seen as a
    // section.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    for (QString line : body.split(QLatin1Char('\n'))) {
        // Also drops the CR that splitting at LF leaves behind.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!m_sections.contains(section))
                m_sections.append(section);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it. The first "=" divides the line, so
        // "a=b=c" gives key "a" and value "b=c"; an entry ahead of any section line gets an empty
        // section name.
        if (eq <= 0)
            continue;
        m_entries.append({section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

QMap<QString, QString> IniFile::keyValues() const
{
    QMap<QString, QString> values;
    for (const Entry& e : m_entries) {
        const QString key = e.section + QLatin1Char('/') + e.key;
        if (!values.contains(key)) // the first occurrence wins, as in value()
            values.insert(key, e.value);
    }
    return values;
}

bool IniFile::hasSection(const QString& section) const
{
    return m_sections.contains(section);
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    for (const Entry& e : m_entries) {
        if (e.section == section && e.key == key)
            return true;
    }
    return false;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    // The first occurrence wins, as a Windows settings reader finds it.
    for (const Entry& e : m_entries) {
        if (e.section == section && e.key == key)
            return e.value;
    }
    return fallback;
}

int IniFile::intValue(const QString& section, const QString& key, int fallback) const
{
    bool ok = false;
    // A missing, empty or partly numeric value such as "12x" fails to convert and gives the
    // fallback.
    const int v = value(section, key).toInt(&ok);
    return ok ? v : fallback;
}

bool IniFile::boolValue(const QString& section, const QString& key, bool fallback) const
{
    const QString v = value(section, key).toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no"))
        return false;
    return fallback;
}

} // namespace kestrel
