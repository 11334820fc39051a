#include "ServerListener.h"

#include "ServerLog.h"
#include "TLQAPPServer.h"
#include "TLQServerDataModule.h"

#include <ILQAPPServer.h>
#include <ILQClientInfo.h>
#include <TLQExectueModule.h>
#include <TLQInvokeRegistry.h>
#include <TLQRIO.h>
#include <TLQRemoteDataModule.h>
#include <TLQTCPServer.h>
#include <TLQThreadObj.h>

#include <QAtomicInt>

namespace kestrel {

namespace {
void registerInterfaces()
{
    static const bool done = [] {
        TLQInvokeRegistry& registry = TLQInvokeRegistry::Global();
        ILQAPPServer::Register(registry);
        ILQClientInfo::Register(registry);
        registry.RegisterInvokable<TLQAPPServer, ILQAPPServer>();
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

ServerListener::ServerListener(const ServerContext& context, ActivityLog& log, QObject* parent)
    : QObject(parent), m_context(context), m_log(log), m_server(std::make_unique<TLQTCPServer>()),
      m_core(std::make_unique<ServerCore>(*this, log)), m_calls(std::make_unique<ClientCallQueue>())
{
    registerInterfaces();
    TLQAPPServer::SetCore(m_core.get());
    m_server->DataModuleClass = [this]() -> std::unique_ptr<QObject> {
        return std::make_unique<TLQServerDataModule>(0, m_context);
    };
    connect(m_server.get(), &TLQTCPServer::OnConnect, this, &ServerListener::connected,
            Qt::DirectConnection);
    connect(
        m_server.get(), &TLQTCPServer::OnDisConnect, this,
        [this](TLQThreadObj*, quint32 id) {
            ServerCore* core = m_core.get();
            QMetaObject::invokeMethod(
                core, [core, id] { core->clientEvent(int(id), ServerCore::Disconnected); },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(
        m_server.get(), &TLQTCPServer::OnMaxConnection, this,
        [this](TLQThreadObj*, quint32 id) {
            ServerCore* core = m_core.get();
            QMetaObject::invokeMethod(
                core, [core, id] { core->clientEvent(int(id), ServerCore::TooManyConnections); },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

ServerListener::~ServerListener()
{
    stop();
    m_calls->waitForDone();
    TLQAPPServer::SetCore(nullptr);
}

bool ServerListener::start(int port, QString* error, bool loopbackOnly)
{
    m_server->Port = port;
    if (loopbackOnly)
        m_server->BindAddress = QHostAddress::LocalHost;
    m_server->SetActive(true);
    if (!m_server->Active()) {
        *error = QStringLiteral("无法在端口 %1 上监听").arg(port);
        return false;
    }
    return true;
}

void ServerListener::stop()
{
    if (m_server && m_server->Active())
        m_server->SetActive(false);
}

int ServerListener::port() const
{
    return m_server->ListeningPort();
}

int ServerListener::connectionCount() const
{
    return m_server->ConnectionCount();
}

void ServerListener::connected(TLQThreadObj* threadObj, quint32 clientId)
{
    auto* dataModule = threadObj->DataModuleAs<TLQServerDataModule>();
    if (!dataModule)
        return;
    // On the connection's own thread: its database connection belongs to this thread.
    dataModule->Data.setClientId(int(clientId));
    if (!m_core->setUpConnection(dataModule->Data, threadObj->PeerAddress())) {
        threadObj->Disconnect();
        return;
    }
    ServerCore* core = m_core.get();
    QMetaObject::invokeMethod(
        core, [core, clientId] { core->clientEvent(int(clientId), ServerCore::Connected); },
        Qt::QueuedConnection);
}

QRecursiveMutex* ServerListener::listLock()
{
    return &m_server->ConnectionListLock();
}

TDataModule2* ServerListener::module(int clientId)
{
    QMutexLocker lock(&m_server->ConnectionListLock());
    TLQThreadObj* obj = m_server->FindConnection(quint32(clientId));
    auto* dataModule = obj ? obj->DataModuleAs<TLQServerDataModule>() : nullptr;
    if (!dataModule || !dataModule->Data.isDatabaseOpen())
        return nullptr;
    return &dataModule->Data;
}

QString ServerListener::address(int clientId)
{
    QMutexLocker lock(&m_server->ConnectionListLock());
    TLQThreadObj* obj = m_server->FindConnection(quint32(clientId));
    return obj ? obj->PeerAddress() : QString();
}

namespace {
// One call to a client. The list lock is held only to find the connection; the call itself
// waits without it, so a client that is slow to answer holds up no one else.
template <class F>
bool callClient(TLQTCPServer& server, int clientId, F&& call)
{
    std::unique_ptr<ILQConveyance> conveyance;
    TLQInvokeRegistry* registry = nullptr;
    {
        QMutexLocker lock(&server.ConnectionListLock());
        TLQThreadObj* obj = server.FindConnection(quint32(clientId));
        auto* dataModule = obj ? obj->DataModuleAs<TLQRemoteDataModule>() : nullptr;
        if (!dataModule)
            return false;
        conveyance = dataModule->LQExectueModule1->DetachedConveyance();
        registry = dataModule->LQRIO1->Registry;
    }
    TLQRIO rio;
    rio.Conveyance = conveyance.get();
    rio.Registry = registry;
    try {
        call(rio.ClientInfo());
        return true;
    } catch (const std::exception& e) {
        qCInfo(lcServer) << "call to client" << clientId << "failed:" << e.what();
        return false;
    }
}
} // namespace

bool ServerListener::isLive(int clientId) const
{
    QMutexLocker lock(&m_server->ConnectionListLock());
    return m_server->FindConnection(quint32(clientId)) != nullptr;
}

bool ServerListener::setClientID(int clientId)
{
    if (!isLive(clientId))
        return false;
    m_calls->post(clientId, [this, clientId] {
        if (callClient(*m_server, clientId,
                       [clientId](ILQClientInfo& c) { c.SetClientID(qint32(clientId)); }))
            return;
        // A client that cannot take its ID cannot work; its disconnect event removes its row.
        qCInfo(lcServer) << "connection" << clientId << "closed: no answer to its Client ID";
        endConnection(clientId);
    });
    return true;
}

bool ServerListener::receiveMsg(int clientId, const QString& message)
{
    if (!isLive(clientId))
        return false;
    m_calls->post(clientId, [this, clientId, message] {
        callClient(*m_server, clientId, [&](ILQClientInfo& c) { c.ReceiveMsg(message); });
    });
    return true;
}

bool ServerListener::closeClient(int clientId)
{
    if (!isLive(clientId))
        return false;
    m_calls->post(clientId, [this, clientId] {
        callClient(*m_server, clientId, [](ILQClientInfo& c) { c.CloseClient(); });
    });
    return true;
}

void ServerListener::disconnect(int clientId)
{
    // After the calls already posted to this client, so a close notice goes out first.
    m_calls->post(clientId, [this, clientId] { endConnection(clientId); });
}

void ServerListener::endConnection(int clientId)
{
    QMutexLocker lock(&m_server->ConnectionListLock());
    if (TLQThreadObj* obj = m_server->FindConnection(quint32(clientId)))
        obj->Disconnect();
}

void ServerListener::waitForClientCalls()
{
    m_calls->waitForDone();
}

QList<int> ServerListener::liveConnections() const
{
    QMutexLocker lock(&m_server->ConnectionListLock());
    QList<int> ids;
    for (TLQThreadObj* obj : m_server->Connections())
        ids.append(int(obj->ClientID()));
    return ids;
}

} // namespace kestrel
