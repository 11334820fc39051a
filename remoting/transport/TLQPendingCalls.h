#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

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

    // Must come before the request is written, so an early answer finds its call.
    void Register(const QByteArray& guid);
    void Unregister(const QByteArray& guid);
    // False when no call waits for guid.
    bool Deliver(const QByteArray& guid, const QByteArray& payload);
    // Waits for the answer of a registered call; the call is unregistered on return.
    // timeoutMs < 0 waits until the answer comes or the link closes.
    Outcome Wait(const QByteArray& guid, int timeoutMs, QByteArray& payload);
    // The link ended: every waiting call returns Closed.
    void Close();
    int WaitingCount() const;

private:
    struct Slot
    {
        bool answered = false;
        QByteArray payload;
    };
    mutable QMutex m_lock;
    QWaitCondition m_arrived;
    QHash<QByteArray, Slot> m_slots;
    bool m_closed = false;
};
