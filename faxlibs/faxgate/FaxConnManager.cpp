/*
 * Hands out numbered connection slots, reusing the first free one before adding another; slots are
 * never removed, so a handle keeps naming the same object.
 */
#include "FaxConnManager.h"

namespace faxgate {

FaxConnManager& FaxConnManager::instance()
{
    static FaxConnManager manager;
    return manager;
}

int FaxConnManager::acquireSlot()
{
    for (const auto& c : m_connections) {
        if (c->state() == FaxConnection::CONN_FREE) {
            // Marked at once, so that the next acquireSlot() passes over this slot before its
            // login.
            c->setState(FaxConnection::CONN_OPENING);
            return c->slotIndex();
        }
    }
    try {
        auto c = std::make_unique<FaxConnection>(count());
        c->setState(FaxConnection::CONN_OPENING);
        m_connections.push_back(std::move(c));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return count() - 1;
}

FaxConnection* FaxConnManager::connection(int handle) const
{
    if (handle < 0 || handle >= count())
        return nullptr;
    return m_connections[size_t(handle)].get();
}

} // namespace faxgate
