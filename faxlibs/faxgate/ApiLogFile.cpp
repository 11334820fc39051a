/*
 * Appends time-stamped lines to a diagnostic log file and stops it growing without end by moving a
 * full file to a single backup. open() sets the names and the limit; write() then tests the size
 * before adding a line and rotates first when the limit is reached. open(), write() and close()
 * hold m_mutex while they work, so openFile() and rotateIfFull() rely on the lock of their caller.
 */
#include "ApiLogFile.h"

#include "FaxGateLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdarg>

namespace faxgate {

// A dot counts as the start of an extension only after the last slash: "logs/a.txt" gives
// "logs/a.bak", but "logs.d/a" gives "logs.d/a.bak".
QString ApiLogFile::backupNameFor(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash)
        return fileName + QStringLiteral(".bak");
    return fileName.left(dot + 1) + QStringLiteral("bak");
}

QByteArray ApiLogFile::timeStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1/%2/%3:%4:%5:%6\t\t")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .toLatin1();
}

bool ApiLogFile::open(const QString& fileName, int limitKb)
{
    std::lock_guard lock(m_mutex);
    // A log that is already open keeps its file and limit; the new arguments are ignored.
    if (m_open) {
        m_file.seek(m_file.size());
        m_file.write(timeStamp() + "the log file has been opened\r\n");
        m_file.flush();
        return true;
    }
    m_fileName = fileName;
    m_backupName = backupNameFor(fileName);
    // Widened before the multiplication, so a large limitKb cannot overflow int.
    m_limitBytes = qint64(limitKb) * 1024;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    if (!openFile())
        return false;
    m_open = true;
    if (!rotateIfFull()) {
        m_open = false;
        return false;
    }
    return true;
}

bool ApiLogFile::openFile()
{
    m_file.setFileName(m_fileName);
    if (!m_file.open(QIODevice::ReadWrite)) {
        qCWarning(lcFaxGate, "Open File %s Failed, Please contact your administrator",
                  qPrintable(m_fileName));
        return false;
    }
    // Diagnostics of a fax account are for its user and the administrator only.
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool ApiLogFile::rotateIfFull()
{
    if (m_file.size() < m_limitBytes)
        return true;
    m_file.close();
    // QFile::rename() does not overwrite an existing file, so the old backup has to go first.
    QFile::remove(m_backupName);
    QFile::rename(m_fileName, m_backupName);
    if (!openFile()) {
        m_open = false;
        return false;
    }
    // Matters when the rename failed: openFile() then finds the full file again, and it must start
    // empty.
    m_file.resize(0);
    return true;
}

void ApiLogFile::close()
{
    std::lock_guard lock(m_mutex);
    if (m_open)
        m_file.close();
    m_open = false;
}

void ApiLogFile::write(const QByteArray& message)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || !rotateIfFull())
        return;
    m_file.seek(m_file.size());
    const QByteArray line = timeStamp() + message;
    if (m_file.write(line) != line.size() || !m_file.flush())
        qCWarning(lcFaxGate, "Meet Exception when write to Log, Log File Name = %s",
                  qPrintable(m_fileName));
}

void ApiLogFile::writef(const char* format, ...)
{
    if (!m_open)
        return;
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    write(text.toUtf8());
}

} // namespace faxgate
