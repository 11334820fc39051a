/*
 * Keeps a date and time that readings replace and ticks move on. Announcements carry ClockTime
 * rather than the stored value, so a test clock also decides what listeners receive.
 */
#include "ServerClock.h"

ServerClock::ServerClock(QObject* parent) : QObject(parent), m_time(QDateTime::currentDateTime()) {}

QDateTime ServerClock::ClockTime() const
{
    return m_testClock ? m_testClock() : m_time;
}

void ServerClock::setServerTime(const QDateTime& serverTime)
{
    if (!serverTime.isValid()) {
        return;
    }
    m_time = serverTime;
    emit changed(ClockTime());
}

void ServerClock::advance(int seconds)
{
    m_time = m_time.addSecs(seconds);
    emit changed(ClockTime());
}

void ServerClock::setTestClock(TestClock clock)
{
    m_testClock = std::move(clock);
    emit changed(ClockTime());
}
