#pragma once

#include <QMutex>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <map>

namespace kestrel {

// Runs the server's calls to its clients off the main thread: calls to one client run one
// after another in the order they were posted, calls to different clients side by side. A
// client that never answers then holds up only its own calls, for the call's time bound,
// never the window, the connection list or the other clients. Each call carries the bytes
// it will write; what waits for one client (its queued calls and the one being written) is
// bounded, so a client that stops reading cannot make the server hold more and more.
class ClientCallQueue
{
public:
    // maxWaitingBytes: the bound per client; 0 for none.
    explicit ClientCallQueue(int maxThreads = 64, qint64 maxWaitingBytes = 0);
    ~ClientCallQueue();
    ClientCallQueue(const ClientCallQueue&) = delete;
    ClientCallQueue& operator=(const ClientCallQueue&) = delete;

    // False, with nothing queued, when the call would take the client past the bound.
    bool post(int clientId, qint64 bytes, std::function<void()> call);
    // Drops the client's calls that have not begun (the one being written runs to its end).
    void discard(int clientId);
    // The bytes of the client's calls that have not finished.
    qint64 waitingBytes(int clientId) const;
    qint64 maxWaitingBytes() const { return m_maxWaitingBytes; }
    // Blocks until every posted call has run.
    void waitForDone();

private:
    struct Call
    {
        std::function<void()> run;
        qint64 bytes = 0;
    };
    struct Client
    {
        std::deque<Call> calls; // the first one is being run by a worker
        qint64 bytes = 0;
    };
    void drain(int clientId);

    const qint64 m_maxWaitingBytes;
    mutable QMutex m_lock;
    std::map<int, Client> m_clients;
    QThreadPool m_pool;
};

} // namespace kestrel
