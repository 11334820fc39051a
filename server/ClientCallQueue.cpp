#include "ClientCallQueue.h"

namespace kestrel {

ClientCallQueue::ClientCallQueue(int maxThreads, qint64 maxWaitingBytes)
    : m_maxWaitingBytes(maxWaitingBytes)
{
    m_pool.setMaxThreadCount(maxThreads);
    // Idle workers go soon, so the thread count returns to its baseline after a burst.
    m_pool.setExpiryTimeout(2000);
}

ClientCallQueue::~ClientCallQueue()
{
    waitForDone();
}

bool ClientCallQueue::post(int clientId, qint64 bytes, std::function<void()> call)
{
    bool start = false;
    {
        QMutexLocker lock(&m_lock);
        Client& client = m_clients[clientId];
        if (m_maxWaitingBytes > 0 && client.bytes + bytes > m_maxWaitingBytes) {
            if (client.calls.empty())
                m_clients.erase(clientId);
            return false;
        }
        start = client.calls.empty(); // otherwise a worker is draining this client already
        client.calls.push_back({std::move(call), bytes});
        client.bytes += bytes;
    }
    if (start)
        m_pool.start([this, clientId] { drain(clientId); });
    return true;
}

void ClientCallQueue::discard(int clientId)
{
    QMutexLocker lock(&m_lock);
    const auto it = m_clients.find(clientId);
    if (it == m_clients.end())
        return;
    std::deque<Call>& calls = it->second.calls;
    while (calls.size() > 1) {
        it->second.bytes -= calls.back().bytes;
        calls.pop_back();
    }
}

qint64 ClientCallQueue::waitingBytes(int clientId) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_clients.find(clientId);
    return it == m_clients.end() ? 0 : it->second.bytes;
}

void ClientCallQueue::drain(int clientId)
{
    while (true) {
        std::function<void()> call;
        {
            QMutexLocker lock(&m_lock);
            call = m_clients[clientId].calls.front().run;
        }
        try {
            call();
        } catch (...) {
            // The posting side reports its own failures; a stray one must not end the worker.
        }
        call = nullptr; // what the call held goes before the bytes count as gone
        QMutexLocker lock(&m_lock);
        auto it = m_clients.find(clientId);
        it->second.bytes -= it->second.calls.front().bytes;
        it->second.calls.pop_front();
        if (it->second.calls.empty()) {
            m_clients.erase(it);
            return;
        }
    }
}

void ClientCallQueue::waitForDone()
{
    m_pool.waitForDone();
}

} // namespace kestrel
