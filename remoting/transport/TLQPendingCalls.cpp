#include "TLQPendingCalls.h"

#include <QDeadlineTimer>

void TLQPendingCalls::Register(const QByteArray& guid)
{
    QMutexLocker locker(&m_lock);
    m_slots.insert(guid, Slot{});
}

void TLQPendingCalls::Unregister(const QByteArray& guid)
{
    QMutexLocker locker(&m_lock);
    m_slots.remove(guid);
}

bool TLQPendingCalls::Deliver(const QByteArray& guid, const QByteArray& payload)
{
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_slots.find(guid);
        if (it == m_slots.end() || it->answered)
            return false;
        it->answered = true;
        it->payload = payload;
    }
    // Woken once the lock is free, so the caller does not wake only to block on it again.
    m_arrived.wakeAll();
    return true;
}

TLQPendingCalls::Outcome TLQPendingCalls::Wait(const QByteArray& guid, int timeoutMs,
                                               QByteArray& payload)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever
                                                : QDeadlineTimer(timeoutMs));
    QMutexLocker locker(&m_lock);
    while (true) {
        const auto it = m_slots.find(guid);
        if (it != m_slots.end() && it->answered) {
            payload = std::move(it->payload);
            m_slots.erase(it);
            return Outcome::Answered;
        }
        if (m_closed || it == m_slots.end()) {
            m_slots.remove(guid);
            return Outcome::Closed;
        }
        if (!m_arrived.wait(&m_lock, deadline)) {
            const auto late = m_slots.find(guid);
            if (late != m_slots.end() && late->answered)
                continue;
            m_slots.remove(guid);
            return Outcome::TimedOut;
        }
    }
}

void TLQPendingCalls::Close()
{
    QMutexLocker locker(&m_lock);
    m_closed = true;
    m_arrived.wakeAll();
}

int TLQPendingCalls::WaitingCount() const
{
    QMutexLocker locker(&m_lock);
    return m_slots.size();
}
