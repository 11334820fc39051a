#include "ServerCore.h"

#include "TDataModule2.h"

#include <TCommBlock.h>

namespace kestrel {

namespace {
// Holds the transport's list lock (when there is one) for a scope.
class ListLock
{
public:
    explicit ListLock(QRecursiveMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~ListLock()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    QRecursiveMutex* m_mutex;
};
} // namespace

ServerCore::ServerCore(ClientLinks& links, ActivityLog& log, QObject* parent)
    : QObject(parent), m_links(links), m_log(log), m_list(this)
{
    m_broadcast.setSingleShot(true);
    m_broadcast.setInterval(1000);
    connect(&m_broadcast, &QTimer::timeout, this, &ServerCore::broadcastOnlineList);
}

void ServerCore::clientEvent(int clientId, int code)
{
    QMutexLocker lock(&m_formLock);
    ListLock listLock(m_links.listLock());
    const QDateTime now = QDateTime::currentDateTime();
    TDataModule2* module = code == Disconnected ? nullptr : m_links.module(clientId);
    if (code != Disconnected && !module)
        return; // the connection went away before its event was handled
    switch (code) {
    case Connected: {
        if (m_ending.contains(clientId) || !m_links.setClientID(clientId))
            break;
        const QString address = m_links.address(clientId);
        m_list.add(clientId, address, now);
        m_log.write(now, address, ConnectionList::kLoggingIn, ConnectionList::kUnknownUser);
        break;
    }
    case LoggedIn:
        if (m_list.markLoggedIn(clientId, module->userName(), module->extension(), module->userId(),
                                now))
            m_log.write(now, m_list.rows()[m_list.indexOf(clientId)].address,
                        ConnectionList::kLoggedIn, module->userName());
        onlineListChanged();
        break;
    case Disconnected:
        m_ending.remove(clientId);
        if (const auto row = m_list.remove(clientId)) {
            m_log.write(now, row->address, QStringLiteral("退出"), row->userName);
            // Who is online changes only with a user who had logged in; the comings and
            // goings of connections before login hold back nobody's list.
            if (row->status == ConnectionList::kLoggedIn)
                onlineListChanged();
        }
        break;
    case MessageToRelay:
        if (const auto message = module->takeMessage())
            m_links.receiveMsg(m_list.relayTargets(message->recipientList()), message->encode());
        break;
    case TooManyConnections:
        m_links.closeClient(clientId);
        break;
    default:
        break;
    }
    emit statusChanged(m_list.statusText());
}

void ServerCore::onlineListChanged()
{
    // A running timer is left to run: changes coming one after another, however fast, must
    // not put the list off for ever.
    if (!m_broadcast.isActive())
        m_broadcast.start();
}

void ServerCore::broadcastOnlineList()
{
    m_broadcast.stop();
    QMutexLocker lock(&m_formLock);
    ListLock listLock(m_links.listLock());
    const QString text = TCommBlock{QStringLiteral("00"), {}, {}, m_list.onlineList()}.encode();
    QList<int> users;
    for (const ConnectionList::Row& row : m_list.rows()) {
        // Who is online is for the users; a connection that has not logged in learns nothing.
        if (row.status == ConnectionList::kLoggedIn)
            users.append(row.clientId);
    }
    m_links.receiveMsg(users, text);
}

void ServerCore::disconnectSelected(const QList<int>& clientIds)
{
    QMutexLocker lock(&m_formLock);
    ListLock listLock(m_links.listLock());
    for (int id : clientIds) {
        if (m_list.indexOf(id) < 0)
            continue;
        m_links.closeClient(id);
        m_links.disconnect(id);
        if (const auto row = m_list.remove(id); row && row->status == ConnectionList::kLoggedIn)
            onlineListChanged(); // their disconnect events find no row
    }
    emit statusChanged(m_list.statusText());
}

void ServerCore::disconnectAll()
{
    QMutexLocker lock(&m_formLock);
    ListLock listLock(m_links.listLock());
    for (int id : m_links.liveConnections()) {
        m_ending.insert(id);
        m_links.closeClient(id);
        m_links.disconnect(id);
    }
    m_list.clear();
    onlineListChanged();
    emit statusChanged(m_list.statusText());
}

} // namespace kestrel
