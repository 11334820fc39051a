/*
 * Holds a settings file in memory as a list of sections, each a list of lines in file order, and
 * turns it into text again. load() fills the list through parse() and save() writes what toText()
 * makes of it. In between, the value getters go through find() and the setters through
 * sectionFor(), working on m_sections alone, so their changes reach the disk only with save().
 * readString(), hasKey() and writeString() go to the disk on each call instead.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

namespace {
// Section and key names match without regard to case, as the settings files always have.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

bool IniFile::load(QString* error)
{
    // Cleared before anything can fail, so after a missing or unreadable file the lookups give
    // their defaults and not the values of a file loaded earlier.
    m_sections.clear();
    QFile file(m_path);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("无法读取配置文件“%1”：%2").arg(m_path, file.errorString());
        }
        return false;
    }
    QByteArray bytes = file.readAll();
    // Left in place, the byte-order mark would become part of the first line, and a "[section]"
    // there would not be seen as a header.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    parse(QString::fromUtf8(bytes));
    return true;
}

bool IniFile::load(const QString& path, QString* error)
{
    m_path = path;
    return load(error);
}

bool IniFile::save(QString* error) const
{
    // QSaveFile collects the text in a temporary file and replaces the real one in commit(). An
    // error during write() is remembered and makes commit() fail, so checking commit() covers
    // both.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) {
            *error = QStringLiteral("无法写入配置文件“%1”：%2").arg(m_path, file.errorString());
        }
        return false;
    }
    file.write(toText().toUtf8());
    if (!file.commit()) {
        if (error) {
            *error = QStringLiteral("无法写入配置文件“%1”：%2").arg(m_path, file.errorString());
        }
        return false;
    }
    return true;
}

void IniFile::parse(const QString& text)
{
    m_sections.clear();
    // The unnamed section comes first, so that m_sections.last() below exists from the first line
    // on and lines before any header have a home.
    m_sections.append(Section{});
    const QStringList lines =
        (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        // split() yields an empty piece after a final line break. Since toText() ends each line
        // with CR LF, keeping that piece would add a blank line with every load and save.
        if (i == lines.size() - 1 && line.isEmpty()) {
            break; // the newline after the last line
        }
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // "[ Main ]" gives the name "Main". A header that occurs twice makes two sections;
            // they are not merged, so the file's order survives.
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines that are no key are kept as they stand. eq is -1 without a "=" and 0 when the line
        // starts with one; the last test catches a name of blanks only, as in "  =x".
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')) || eq <= 0 || line.left(eq).trimmed().isEmpty()) {
            m_sections.last().lines.append(Line{{}, {}, line});
            continue;
        }
        QString value = line.mid(eq + 1).trimmed();
        // At least two characters are needed, or a single quote would count as both the opening
        // and the closing one.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        m_sections.last().lines.append(Line{line.left(eq).trimmed(), value, {}});
    }
}

// Only lines without a key come back from raw. A key line is rebuilt from its parts, so "a =  1"
// is written as "a=1", and line ends become CR LF whatever the file had.
QString IniFile::toText() const
{
    QString text;
    for (const Section& section : m_sections) {
        if (!section.name.isEmpty()) {
            text += QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        }
        for (const Line& line : section.lines) {
            if (line.key.isEmpty()) {
                text += line.raw;
            } else {
                text += line.key + QLatin1Char('=') + line.value;
            }
            text += QStringLiteral("\r\n");
        }
    }
    return text;
}

// Walks on past a matching section that lacks the key, so a second section of the same name is
// searched too; the first hit wins. The pointer leads into m_sections and must not be kept across
// a change or a load.
const IniFile::Line* IniFile::find(const QString& section, const QString& key) const
{
    for (const Section& s : m_sections) {
        if (!sameName(s.name, section)) {
            continue;
        }
        for (const Line& line : s.lines) {
            if (!line.key.isEmpty() && sameName(line.key, key)) {
                return &line;
            }
        }
    }
    return nullptr;
}

// Returns the first section of that name, appending an empty one when there is none. The reference
// goes stale when m_sections grows again.
IniFile::Section& IniFile::sectionFor(const QString& name)
{
    for (Section& s : m_sections) {
        if (sameName(s.name, name)) {
            return s;
        }
    }
    m_sections.append(Section{name, {}});
    return m_sections.last();
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const
{
    const Line* line = find(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int v = value(section, key).trimmed().toInt(&ok);
    // toInt() also fails on empty text and on numbers beyond the int range, so "99999999999" gives
    // defaultValue as "abc" does.
    return ok ? v : defaultValue;
}

bool IniFile::boolValue(const QString& section, const QString& key, bool defaultValue) const
{
    const QString v = value(section, key).trimmed().toLower();
    if (v == u"1" || v == u"true" || v == u"yes" || v == u"on") {
        return true;
    }
    if (v == u"0" || v == u"false" || v == u"no" || v == u"off") {
        return false;
    }
    return defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // Nothing has been parsed yet, for instance after loading a missing file. The unnamed section
    // is written without a header, so it has to be first: behind "[A]" its keys would read back as
    // keys of A.
    if (m_sections.isEmpty()) {
        m_sections.append(Section{});
    }
    Section& s = sectionFor(section);
    // A line break in a value would start a new key when the file is read again.
    QString stored = value;
    stored.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    // An existing key is changed in place and keeps its spelling and position.
    for (Line& line : s.lines) {
        if (!line.key.isEmpty() && sameName(line.key, key)) {
            line.value = stored;
            return;
        }
    }
    // New keys go after the section's last key, before trailing blank lines.
    qsizetype at = s.lines.size();
    // With the lines a=1, b=2 and a blank one, at goes from 3 to 2 and the new key lands above the
    // blank line. A comment stops the walk, because its raw text is not empty.
    while (at > 0 && s.lines[at - 1].key.isEmpty() && s.lines[at - 1].raw.trimmed().isEmpty()) {
        --at;
    }
    s.lines.insert(at, Line{key, stored, {}});
}

void IniFile::setIntValue(const QString& section, const QString& key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBoolValue(const QString& section, const QString& key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::removeKey(const QString& section, const QString& key)
{
    for (Section& s : m_sections) {
        if (s.name != section) {
            continue;
        }
        for (qsizetype i = 0; i < s.lines.size(); ++i) {
            if (!s.lines[i].key.isEmpty() && s.lines[i].key == key) {
                s.lines.removeAt(i);
                return true;
            }
        }
    }
    return false;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section& s : m_sections) {
        // The unnamed section is left out, and a repeated header is listed once, at its first
        // place.
        if (!s.name.isEmpty() && !names.contains(s.name)) {
            names << s.name;
        }
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    for (const Section& s : m_sections) {
        if (s.name != section) {
            continue;
        }
        for (const Line& line : s.lines) {
            if (!line.key.isEmpty() && !names.contains(line.key)) {
                names << line.key;
            }
        }
    }
    return names;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    // A separate object does the reading, so this one's sections stay untouched and its unsaved
    // changes are not seen. When the file cannot be read, fresh is empty and defaultValue comes
    // back.
    IniFile fresh(m_path);
    fresh.load();
    return fresh.value(section, key, defaultValue);
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    IniFile fresh(m_path);
    fresh.load();
    return fresh.contains(section, key);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Reloading picks up what other holders have written since; it also drops changes made here
    // with setValue() and not yet saved.
    load();
    setValue(section, key, value);
    save();
}

bool IniFile::hasSection(const QString& section) const
{
    for (const Section& s : m_sections) {
        if (!s.name.isEmpty() && sameName(s.name, section)) {
            return true;
        }
    }
    return false;
}

QMap<QString, QString> IniFile::keyValues() const
{
    QMap<QString, QString> values;
    for (const Section& s : m_sections) {
        for (const Line& line : s.lines) {
            if (line.key.isEmpty()) {
                continue;
            }
            // Keys before the first header have an empty section name and are listed as "/key".
            const QString key = s.name + QLatin1Char('/') + line.key;
            if (!values.contains(key)) { // the first occurrence wins, as in value()
                values.insert(key, line.value);
            }
        }
    }
    return values;
}
