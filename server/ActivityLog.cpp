#include "ActivityLog.h"

#include "ServerLog.h"

#include <cstdio>

namespace kestrel {

ActivityLog::~ActivityLog()
{
    close();
}

bool ActivityLog::open(const QString& path, QString* error)
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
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
        m_file.write((text + QLatin1String("\r\n")).toUtf8());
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
