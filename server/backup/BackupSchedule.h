#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace kestrel {

// BackUpConfig.ini, section [备份配置]: when the last backup ran and where the files go.
struct BackupSchedule
{
    static const QString kSection;   // 备份配置
    static const QString kDateKey;   // 备份日期
    static const QString kTimeKey;   // 备份时间
    static const QString kFolderKey; // 备份目录
    static const QString kDefaultFolder;

    QDate date;     // of the last backup
    QTime time;     // of the last backup
    QString folder; // used as the file name's prefix unchanged

    // Reads the file (a missing file or key takes its default: today, now, the default
    // folder); a date or time that does not parse is read as today or now.
    static BackupSchedule load(const QString& path, const QDateTime& now);
    static BackupSchedule parse(const QString& text, const QDateTime& now);

    // Writes the date and time back into path, keeping every other line of the file.
    bool storeLastBackup(const QString& path, QString* error = nullptr) const;
};

// True when a backup is due at now for a last backup at storedDate / storedTime: the same
// day with the time of day earlier than the stored time, or any later day.
bool IsBackupDue(const QDateTime& now, const QDate& storedDate, const QTime& storedTime);

// The folder, the database name, "-", the date as yyyy-MM-dd and ".dat". The folder is a
// prefix as the administrator wrote it; path separators in the database name become "_"
// so that a name can never point the file elsewhere.
QString BackupFileName(const QString& folder, const QString& databaseName, const QDate& date);

// Replaces (or adds) key=value in section of an INI text, keeping all other lines.
QString SetIniValue(const QString& text, const QString& section, const QString& key,
                    const QString& value);

} // namespace kestrel
