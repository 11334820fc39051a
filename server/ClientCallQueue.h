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
// never the window, the connection list or the other clients.
class ClientCallQueue
{
public:
    explicit ClientCallQueue(int maxThreads = 64);
    ~ClientCallQueue();
    ClientCallQueue(const ClientCallQueue&) = delete;
    ClientCallQueue& operator=(const ClientCallQueue&) = delete;

    void post(int clientId, std::function<void()> call);
    // Blocks until every posted call has run.
    void waitForDone();

private:
    void drain(int clientId);

    QMutex m_lock;
    std::map<int, std::deque<std::function<void()>>> m_queues;
    QThreadPool m_pool;
};

} // namespace kestrel
