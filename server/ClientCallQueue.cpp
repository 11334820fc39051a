#include "ClientCallQueue.h"

namespace kestrel {

ClientCallQueue::ClientCallQueue(int maxThreads)
{
    m_pool.setMaxThreadCount(maxThreads);
    // Idle workers go soon, so the thread count returns to its baseline after a burst.
    m_pool.setExpiryTimeout(2000);
}

ClientCallQueue::~ClientCallQueue()
{
    waitForDone();
}

void ClientCallQueue::post(int clientId, std::function<void()> call)
{
    bool start = false;
    {
        QMutexLocker lock(&m_lock);
        std::deque<std::function<void()>>& queue = m_queues[clientId];
        start = queue.empty(); // otherwise a worker is draining this client already
        queue.push_back(std::move(call));
    }
    if (start)
        m_pool.start([this, clientId] { drain(clientId); });
}

void ClientCallQueue::drain(int clientId)
{
    while (true) {
        std::function<void()> call;
        {
            QMutexLocker lock(&m_lock);
            call = m_queues[clientId].front();
        }
        try {
            call();
        } catch (...) {
            // The posting side reports its own failures; a stray one must not end the worker.
        }
        QMutexLocker lock(&m_lock);
        auto it = m_queues.find(clientId);
        it->second.pop_front();
        if (it->second.empty()) {
            m_queues.erase(it);
            return;
        }
    }
}

void ClientCallQueue::waitForDone()
{
    m_pool.waitForDone();
}

} // namespace kestrel
