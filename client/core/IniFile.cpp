/*
 * Keeps the file as a list of raw lines, not as parsed keys, so that unknown lines and their order
 * survive a write. Reads and writes first call reload, then find the section header and the key
 * below it by line index; writeString changes or inserts its line and saves the whole list. An
 * index holds only until the next reload or insert.
 */
#include "IniFile.h"

#include "ClientError.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool isSectionHeader(const QString& line) // trimmed line
{
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

QString sectionName(const QString& line) // trimmed header
{
    return line.mid(1, line.size() - 2).trimmed();
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

void IniFile::reload() const
{
    m_lines.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return; // a missing file reads as empty
    }
    QString text = QString::fromUtf8(file.readAll());
    // With the mark left in, a header on the first line would not start with "[" and its section
    // would not be found; save writes no mark back.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    m_lines = text.split(QLatin1Char('\n'));
    for (QString& line : m_lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    // The break after the last line leaves an empty piece: "a\r\n" gives "a" and "". Kept, it
    // would add a blank line on every write.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) {
        m_lines.removeLast();
    }
}

int IniFile::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString line = m_lines[i].trimmed();
        if (isSectionHeader(line) &&
            sectionName(line).compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    // Stops at the next header, so a key of the same name in a later section is not taken; of
    // duplicates the first counts.
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QString line = m_lines[i].trimmed();
        if (isSectionHeader(line)) {
            break;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    reload();
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    if (line < 0) {
        return defaultValue;
    }
    // Cut at the first "=": "k = a=b" reads as "a=b".
    const QString& text = m_lines[line];
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    reload();
    const int header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A line break in a value would start a new key on reading; values are single lines.
    QString single = value;
    single.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key.trimmed() + QLatin1Char('=') + single;
    reload();
    int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) {
            m_lines.append(QString());
        }
        m_lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        m_lines.append(entry);
    } else if (const int line = findKey(header, key); line >= 0) {
        m_lines[line] = entry;
    } else {
        // after the section's last non-blank line
        int last = header;
        for (int i = header + 1; i < m_lines.size(); ++i) {
            const QString trimmed = m_lines[i].trimmed();
            if (isSectionHeader(trimmed)) {
                break;
            }
            if (!trimmed.isEmpty()) {
                last = i;
            }
        }
        // For "[A]", "x=1", "", "[B]" last is 1 and the entry goes in at 2, so the blank line
        // still parts the sections.
        m_lines.insert(last + 1, entry);
    }
    save();
}

void IniFile::save() const
{
    // QSaveFile writes to a temporary file and replaces the old one in commit. A failed write
    // makes commit fail too, so it is checked there, and the old file stays.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ClientError(QStringLiteral("无法写入文件") + m_path);
    }
    QByteArray bytes;
    for (const QString& line : m_lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    file.write(bytes);
    if (!file.commit()) {
        throw ClientError(QStringLiteral("无法写入文件") + m_path);
    }
}
