#include "ServerCore.h"

#include "ServerLog.h"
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

bool ServerCore::setUpConnection(TDataModule2& module, const QString& address)
{
    QString error;
    bool opened = false;
    {
        // When a whole office connects at once, a few database log-ins at a time finish
        // sooner than all of them together, which on a small machine outlast the
        // database's connect time-out.
        m_databaseLogins.acquire();
        const QSemaphoreReleaser slot(m_databaseLogins);
        opened = module.openDatabase(&error);
    }
    if (opened)
        return true;
    m_log.write(QDateTime::currentDateTime(), address,
                QStringLiteral("数据库连接失败: %1").arg(error.simplified()),
                ConnectionList::kUnknownUser);
    qCWarning(lcServer) << "connection" << module.clientId() << "closed: database:" << error;
    return false;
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
        if (!m_links.setClientID(clientId))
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
        m_broadcast.start();
        break;
    case Disconnected:
        if (const auto row = m_list.remove(clientId))
            m_log.write(now, row->address, QStringLiteral("退出"), row->userName);
        m_broadcast.start();
        break;
    case MessageToRelay:
        if (const auto message = module->takeMessage()) {
            const QString text = message->encode();
            for (int target : m_list.relayTargets(message->recipientList())) {
                if (!m_links.receiveMsg(target, text))
                    qCInfo(lcServer) << "message not delivered to connection" << target;
            }
        }
        break;
    case TooManyConnections:
        m_links.closeClient(clientId);
        break;
    default:
        break;
    }
    emit statusChanged(m_list.statusText());
}

void ServerCore::broadcastOnlineList()
{
    m_broadcast.stop();
    QMutexLocker lock(&m_formLock);
    ListLock listLock(m_links.listLock());
    const QString text = TCommBlock{QStringLiteral("00"), {}, {}, m_list.onlineList()}.encode();
    for (const ConnectionList::Row& row : m_list.rows()) {
        // Who is online is for the users; a connection that has not logged in learns nothing.
        if (row.status != ConnectionList::kLoggedIn)
            continue;
        if (!m_links.receiveMsg(row.clientId, text))
            qCInfo(lcServer) << "online list not delivered to connection" << row.clientId;
    }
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
        m_list.remove(id);
    }
    emit statusChanged(m_list.statusText());
}

void ServerCore::disconnectAll(const QList<int>& liveClientIds)
{
    QMutexLocker lock(&m_formLock);
    ListLock listLock(m_links.listLock());
    for (int id : liveClientIds) {
        m_links.closeClient(id);
        m_links.disconnect(id);
    }
    m_list.clear();
    emit statusChanged(m_list.statusText());
}

} // namespace kestrel
