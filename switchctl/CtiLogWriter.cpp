/*
 * Appends time-stamped diagnostic lines to files in one folder and reads the level setting from
 * debug.ini. WriteCtiLog is the way in for a line: it creates the folder if needed, resolves the
 * name through filePath and writes what formatLine builds. The reading side is static and takes
 * its folder as an argument, so it works without an instance.
 */
#include "CtiLogWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

CtiLogWriter::CtiLogWriter(QString folder) : m_folder(std::move(folder)) {}

QString CtiLogWriter::defaultFolder()
{
    // Both branches get the same suffix. With no data location and USER unset, a temporary path of
    // /tmp gives /tmp/kestrel-user/Kestrel/VocalineOcx.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a home the per-user temporary folder is the place, never the filesystem root.
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/kestrel-") +
               qEnvironmentVariable("USER", QStringLiteral("user"));
    return base + QStringLiteral("/Kestrel/VocalineOcx");
}

QString CtiLogWriter::ReadIniString(const QString& file, const QString& section, const QString& key,
                                    const QString& defaultValue)
{
    if (!QFileInfo::exists(file))
        return defaultValue;
    QSettings ini(file, QSettings::IniFormat);
    const QString value = ini.value(section + QLatin1Char('/') + key).toString();
    // A key that is present but empty counts as missing, so the caller gets its default.
    return value.isEmpty() ? defaultValue : value;
}

qint16 CtiLogWriter::readDiagnosticsLevel(const QString& folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("debug.ini"));
    bool ok = false;
    const int level =
        ReadIniString(file, QStringLiteral("DEBUG"), QStringLiteral("debugPacket"), "0")
            .trimmed()
            .toInt(&ok);
    // The range test comes before the cast because a larger number would otherwise wrap: 70000
    // parses well but yields 0, while " 99 " is trimmed and yields 99.
    return ok && level >= -32768 && level <= 32767 ? static_cast<qint16>(level) : 0;
}

QString CtiLogWriter::formatLine(qint32 number, const QString& text)
{
    return QLatin1Char('[') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral("](") + QString::number(number) + QStringLiteral("):") + text;
}

QString CtiLogWriter::filePath(const QString& fileName) const
{
    return QDir(m_folder).filePath(fileName);
}

void CtiLogWriter::WriteCtiLog(const QString& fileName, qint32 number, const QString& text,
                               bool enabled) const
{
    if (!enabled || m_folder.isEmpty())
        return;
    if (!QFileInfo::exists(m_folder)) {
        // A folder we make ourselves is the user's own: the logs name lines and callers.
        if (!QDir().mkpath(m_folder))
            return;
        // Reached only for a folder created just now; one that already exists keeps its
        // permissions.
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile file(filePath(fileName));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write((formatLine(number, text) + QLatin1Char('\n')).toUtf8());
}
