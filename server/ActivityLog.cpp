/*
 * Appends event lines to a log file that stays open between writes, moves it aside by size and can
 * echo to standard output. Writing, opening, closing and setting the rotation take one mutex,
 * while openFile and rotateIfFull take none and rely on their caller holding it. A line is
 * formatted before the lock; rotation, append, flush and echo then happen under it, so lines from
 * several threads never mix.
 */
#include "ActivityLog.h"

#include "ServerLog.h"

#include <cstdio>

namespace kestrel {

ActivityLog::~ActivityLog()
{
    close();
}

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

void ActivityLog::setRotation(qint64 maxBytes, int keptFiles)
{
    QMutexLocker lock(&m_mutex);
    m_maxBytes = maxBytes;
    // At least one old file is kept, because a rotation moves the current file to .1 in any case.
    m_keptFiles = qMax(1, keptFiles);
}

bool ActivityLog::open(const QString& path, QString* error)
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
    m_file.setFileName(path);
    return openFile(error);
}

// Leaves the file closed on failure, which write takes as the sign to skip it.
bool ActivityLog::openFile(QString* error)
{
    // Created owner-only; a file left readable by an older run is closed up as well.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly) ||
        !m_file.setPermissions(kOwnerOnly)) {
        if (error)
            *error = m_file.errorString();
        m_file.close();
        return false;
    }
    return true;
}

void ActivityLog::rotateIfFull(qint64 incoming)
{
    // An empty file is not rotated, so a single line longer than the limit still gets written.
    // With a limit of 1000 and a size of 950, 50 more bytes stay and 51 rotate.
    if (m_maxBytes <= 0 || m_file.size() == 0 || m_file.size() + incoming <= m_maxBytes)
        return;
    const QString path = m_file.fileName();
    m_file.close();
    // QFile::rename does not overwrite, so the oldest goes first and the rest move from the
    // highest number down. With 3 kept: .3 is removed, .2 becomes .3, .1 becomes .2.
    QFile::remove(path + QLatin1Char('.') + QString::number(m_keptFiles));
    for (int n = m_keptFiles - 1; n >= 1; --n)
        QFile::rename(path + QLatin1Char('.') + QString::number(n),
                      path + QLatin1Char('.') + QString::number(n + 1));
    QFile::rename(path, path + QStringLiteral(".1"));
    QString error;
    if (!openFile(&error))
        qCWarning(lcServer) << "ActiveLog.log not reopened after rotation:" << error;
}

void ActivityLog::close()
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
}

QString ActivityLog::timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ActivityLog::line(const QDateTime& time, const QString& address, const QString& user,
                          const QString& status)
{
    return timeText(time) + QLatin1Char(',') + address + QLatin1Char(',') + user +
           QLatin1Char(',') + status;
}

void ActivityLog::write(const QDateTime& time, const QString& address, const QString& status,
                        const QString& user)
{
    const QString text = line(time, address, user, status);
    QMutexLocker lock(&m_mutex);
    if (m_file.isOpen()) {
        // Encoded first, since the rotation compares bytes, not characters.
        const QByteArray bytes = (text + QLatin1String("\r\n")).toUtf8();
        rotateIfFull(bytes.size());
        m_file.write(bytes);
        m_file.flush();
    }
    if (m_echo) {
        std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
}

void ActivityLog::note(const QString& text)
{
    qCInfo(lcServer).noquote() << text;
    QMutexLocker lock(&m_mutex);
    if (m_echo) {
        std::fputs(
            (timeText(QDateTime::currentDateTime()) + QLatin1Char(' ') + text + QLatin1Char('\n'))
                .toUtf8()
                .constData(),
            stdout);
        std::fflush(stdout);
    }
}

} // namespace kestrel
