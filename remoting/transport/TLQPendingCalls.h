#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// The calls of one link that wait for their answers, keyed by call GUID. The reader files an
// answer and wakes the waiting threads at once; an answer that no call waits for (a late answer
// to a call that timed out, or a GUID never asked) is refused, so the list cannot grow without
// bound.
class TLQPendingCalls
{
public:
    enum class Outcome
    {
        Answered,
        Closed,
        TimedOut
    };

    // Completes a call that nobody waits for: on the thread that files its answer, ends the
    // link, or finds its deadline passed.
    using Completion = std::function<void(Outcome outcome, const QByteArray& payload)>;

    // Must come before the request is written, so an early answer finds its call.
    void Register(const QByteArray& guid);
    // A call that holds no thread while it waits: completion runs once, with the answer, or
    // Closed when the link ends, or TimedOut once Expire() finds the deadline passed.
    void RegisterAsync(const QByteArray& guid, Completion completion, QDeadlineTimer deadline);
    // Completes the asynchronous calls whose deadline has passed.
    void Expire();
    // Completes an asynchronous call as Closed now (its request could not be sent).
    void Fail(const QByteArray& guid);
    void Unregister(const QByteArray& guid);
    // False when no call waits for guid.
    bool Deliver(const QByteArray& guid, QByteArray payload);
    // Waits for the answer of a registered call; the call is unregistered on return.
    // timeoutMs < 0 waits until the answer comes or the link closes.
    Outcome Wait(const QByteArray& guid, int timeoutMs, QByteArray& payload);
    // The link ended: every waiting call returns Closed.
    void Close();
    int WaitingCount() const;

private:
    // A call first waits awake for a short while before it sleeps: answers on a loopback or
    // office network often come within a fraction of a millisecond, and putting a thread to
    // sleep and waking it again costs as much as the whole round trip on a virtual machine.
    static constexpr qint64 kSpinNs = 300000;
    void spinFor(const QByteArray& guid, QMutexLocker<QMutex>& locker);
    std::atomic<qint64> m_lastAnswerNs{0};

    struct Slot
    {
        bool answered = false;
        QByteArray payload;
        Completion completion; // set for an asynchronous call
        QDeadlineTimer deadline;
    };
    mutable QMutex m_lock;
    QWaitCondition m_arrived;
    QHash<QByteArray, Slot> m_slots;
    bool m_closed = false;
};
