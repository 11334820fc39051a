/*
 * Matches answers to outstanding calls by GUID, in one table of slots under one lock. A slot
 * either belongs to a thread blocked in Wait or carries a completion, which Deliver, Fail, Expire
 * or Close moves out under the lock, so only one of them can run it. Completions run after the
 * lock is released, so they may use this object again.
 */
#include "TLQPendingCalls.h"

#include <QElapsedTimer>
#include <QThread>

#include <QDeadlineTimer>

#include <utility>

// Has to come before the request is sent: Deliver refuses an answer whose GUID has no slot.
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

void TLQPendingCalls::RegisterAsync(const QByteArray& guid, Completion completion,
                                    QDeadlineTimer deadline)
{
    {
        QMutexLocker locker(&m_lock);
        if (!m_closed) {
            m_slots.insert(guid, Slot{false, {}, std::move(completion), deadline});
            return;
        }
    }
    completion(Outcome::Closed, {});
}

// Leaves a slot without a completion alone, and does nothing when the answer or the time-out came
// first.
void TLQPendingCalls::Fail(const QByteArray& guid)
{
    Completion completion;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_slots.find(guid);
        if (it == m_slots.end() || !it->completion)
            return;
        completion = std::move(it->completion);
        m_slots.erase(it);
    }
    completion(Outcome::Closed, {});
}

// Covers asynchronous calls only; a blocked thread keeps its own deadline in Wait.
void TLQPendingCalls::Expire()
{
    QList<Completion> expired;
    {
        QMutexLocker locker(&m_lock);
        for (auto it = m_slots.begin(); it != m_slots.end();) {
            if (it->completion && it->deadline.hasExpired()) {
                expired.append(std::move(it->completion));
                it = m_slots.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Completion& completion : std::as_const(expired))
        completion(Outcome::TimedOut, {});
}

bool TLQPendingCalls::Deliver(const QByteArray& guid, QByteArray payload)
{
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_slots.find(guid);
        if (it == m_slots.end() || it->answered)
            return false;
        if (it->completion) {
            Completion completion = std::move(it->completion);
            m_slots.erase(it);
            locker.unlock();
            completion(Outcome::Answered, payload);
            return true;
        }
        it->answered = true;
        it->payload = std::move(payload);
    }
    // Woken once the lock is free, so the caller does not wake only to block on it again.
    m_arrived.wakeAll();
    return true;
}

// Entered and left with the lock held; it is released only around the yield, so that Deliver can
// file the answer. The slot is looked up anew each round because the table may have changed
// meanwhile.
void TLQPendingCalls::spinFor(const QByteArray& guid, QMutexLocker<QMutex>& locker)
{
    // Only while answers come that fast: on a busy link every spin would be lost time.
    if (m_lastAnswerNs.load(std::memory_order_relaxed) > kSpinNs)
        return;
    QElapsedTimer spin;
    spin.start();
    while (spin.nsecsElapsed() < kSpinNs) {
        const auto it = m_slots.find(guid);
        if (it == m_slots.end() || it->answered || m_closed)
            return;
        locker.unlock();
        QThread::yieldCurrentThread();
        locker.relock();
    }
}

TLQPendingCalls::Outcome TLQPendingCalls::Wait(const QByteArray& guid, int timeoutMs,
                                               QByteArray& payload)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever
                                                : QDeadlineTimer(timeoutMs));
    QElapsedTimer waited;
    waited.start();
    QMutexLocker locker(&m_lock);
    spinFor(guid, locker);
    while (true) {
        const auto it = m_slots.find(guid);
        // Tested before m_closed, so an answer filed before the close is still returned.
        if (it != m_slots.end() && it->answered) {
            payload = std::move(it->payload);
            m_slots.erase(it);
            // An answer slower than kSpinNs turns the spinning off for later calls; a faster one
            // turns it on again.
            m_lastAnswerNs.store(waited.nsecsElapsed(), std::memory_order_relaxed);
            return Outcome::Answered;
        }
        if (m_closed || it == m_slots.end()) {
            m_slots.remove(guid);
            return Outcome::Closed;
        }
        if (!m_arrived.wait(&m_lock, deadline)) {
            // Deliver may file the answer just as the wait times out; looking again under the lock
            // keeps it from being lost.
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
    QList<Completion> closed;
    {
        QMutexLocker locker(&m_lock);
        m_closed = true;
        for (auto it = m_slots.begin(); it != m_slots.end();) {
            if (it->completion) {
                closed.append(std::move(it->completion));
                it = m_slots.erase(it);
            } else {
                // The slot of a waiting thread stays; that thread wakes, sees m_closed and removes
                // it.
                ++it;
            }
        }
        m_arrived.wakeAll();
    }
    for (const Completion& completion : std::as_const(closed))
        completion(Outcome::Closed, {});
}

// Counts both kinds of call, including an answered one not yet collected.
int TLQPendingCalls::WaitingCount() const
{
    QMutexLocker locker(&m_lock);
    return m_slots.size();
}
