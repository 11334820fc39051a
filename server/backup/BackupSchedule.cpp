/*
 * Reads and writes the backup settings in an INI file and derives from them whether a backup is
 * due and what its file is called. Loading turns the text into a BackupSchedule, with defaults for
 * what is missing; storing edits the two time entries in the text and leaves the rest alone. The
 * current time is passed in by the caller, so the results depend on the arguments and the file
 * alone.
 */
#include "BackupSchedule.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace kestrel {

const QString BackupSchedule::kSection = QStringLiteral("备份配置");
const QString BackupSchedule::kDateKey = QStringLiteral("备份日期");
const QString BackupSchedule::kTimeKey = QStringLiteral("备份时间");
const QString BackupSchedule::kFolderKey = QStringLiteral("备份目录");
const QString BackupSchedule::kDefaultFolder = QStringLiteral("/var/backups/kestrel/");

namespace {

// A header without its closing bracket gives an empty name, so the lines below it belong to no
// wanted section. Spaces inside the brackets are dropped: "[ a ]" gives "a".
QString sectionName(const QString& trimmedLine)
{
    if (trimmedLine.startsWith(QLatin1Char('[')) && trimmedLine.endsWith(QLatin1Char(']')))
        return trimmedLine.mid(1, trimmedLine.size() - 2).trimmed();
    return {};
}

QDate parseDate(const QString& text)
{
    // The first format is the one storeLastBackup writes; the others accept entries typed by hand
    // with single digits or slashes.
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

QTime parseTime(const QString& text)
{
    // Tried in order until one fits the whole text: "9:05" fails the first two and fits H:mm.
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "H:mm", "HH:mm:ss.zzz"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return {};
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in place would keep the first line from starting with "[", and its
    // section would not be found.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

BackupSchedule BackupSchedule::parse(const QString& text, const QDateTime& now)
{
    BackupSchedule s;
    // With no stored values the last backup counts as made now, so the first one falls due on the
    // next day.
    s.date = now.date();
    s.time = now.time();
    s.folder = kDefaultFolder;
    QString section;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            section = sectionName(line);
            continue;
        }
        // Skips blank lines, lines without "=" and lines with an empty key. The split is at the
        // first "=", so a value may contain more of them.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (section != kSection || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == kDateKey) {
            const QDate d = parseDate(value);
            s.date = d.isValid() ? d : now.date();
        } else if (key == kTimeKey) {
            const QTime t = parseTime(value);
            s.time = t.isValid() ? t : now.time();
        } else if (key == kFolderKey) {
            // An empty value stays empty and does not bring back the default folder.
            s.folder = value;
        }
    }
    return s;
}

BackupSchedule BackupSchedule::load(const QString& path, const QDateTime& now)
{
    return parse(readText(path), now);
}

QString SetIniValue(const QString& text, const QString& section, const QString& key,
                    const QString& value)
{
    // Text ending in a newline splits into a last empty piece. Removing it keeps the newline added
    // on return from growing the file by a blank line at each save.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Splitting at "\n" leaves the "\r" on the existing lines, so a new line needs its own to
    // match.
    const bool crlf = text.contains(QLatin1String("\r\n"));
    const QString entry =
        key + QLatin1Char('=') + value + (crlf ? QStringLiteral("\r") : QString());
    QString current;
    qsizetype sectionEnd = -1; // index after the last line of the wanted section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            current = sectionName(line);
            if (current == section)
                sectionEnd = i + 1;
            continue;
        }
        if (current != section)
            continue;
        // Blank lines do not move the insertion point. With a header, one entry, a blank line and
        // another header, sectionEnd is 2 and a new key lands above the blank line.
        if (!line.isEmpty())
            sectionEnd = i + 1;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key) {
            lines[i] = entry;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
    }
    if (sectionEnd < 0) {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']') +
                     (crlf ? QStringLiteral("\r") : QString()));
        lines.append(entry);
    } else {
        lines.insert(sectionEnd, entry);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool BackupSchedule::storeLastBackup(const QString& path, QString* error) const
{
    // Read again from disk so that edits made since loading survive. A missing file reads as empty
    // text and is created with just this section.
    QString text = readText(path);
    text = SetIniValue(text, kSection, kDateKey, date.toString(QStringLiteral("yyyy-MM-dd")));
    text = SetIniValue(text, kSection, kTimeKey, time.toString(QStringLiteral("HH:mm:ss")));
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous
    // settings intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool IsBackupDue(const QDateTime& now, const QDate& storedDate, const QTime& storedTime)
{
    const QDate today = now.date();
    // With Monday 14:00 stored, Monday 13:00 is due, Monday 15:00 is not, and Tuesday is due from
    // 00:00. A clock set back to an earlier day makes nothing due.
    return (today == storedDate && now.time() < storedTime) || today > storedDate;
}

QString BackupFileName(const QString& folder, const QString& databaseName, const QDate& date)
{
    QString name = databaseName;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return folder + name + QLatin1Char('-') + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".dat");
}

} // namespace kestrel
