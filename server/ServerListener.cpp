/*
 * Ties the TCP server to ServerCore in both directions. Connect, disconnect and over-limit events
 * are handled on the thread that raises them and queued to the core's thread as clientEvent calls.
 * The core's calls to a client are encoded first, put into m_calls by post and written by send on
 * a writer thread, and the answer completes them later. Connections are looked up by ID under the
 * server's connection-list lock, since one may end between any two steps. start must set the
 * limits, the call queue and the session pools before it activates the server.
 */
#include "ServerListener.h"

#include "ServerLog.h"
#include "SessionPool.h"
#include "TLQAPPServer.h"
#include "TLQServerDataModule.h"

#include <ILQAPPServer.h>
#include <ILQClientInfo.h>
#include <LQEnvelope.h>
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
    // The static local runs the registration once per process, however many listeners are made,
    // and C++ makes a second thread wait until it is complete.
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
      m_core(std::make_unique<ServerCore>(*this, log)),
      m_calls(std::make_unique<ClientCallQueue>(kCallWriters, m_limits.maxWaitingBytes))
{
    registerInterfaces();
    TLQAPPServer::SetCore(m_core.get());
    // Makes the module of a new connection with ID 0; connected puts in the real one. m_context is
    // read at that moment, so the pools that start adds to it reach these modules.
    m_server->DataModuleClass = [this]() -> std::unique_ptr<QObject> {
        return std::make_unique<TLQServerDataModule>(0, m_context);
    };
    connect(m_server.get(), &TLQTCPServer::OnConnect, this, &ServerListener::connected,
            Qt::DirectConnection);
    // The direct connection runs this lambda on the emitting thread, and the inner one is queued
    // to the core's thread. With the core as context object, Qt drops the call if the core is
    // destroyed first.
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
    // The order matters: the server stops, then the calls that still use this object finish, and
    // only then is the core withdrawn from TLQAPPServer.
    stop();
    m_calls->waitForDone();
    TLQAPPServer::SetCore(nullptr);
}

bool ServerListener::start(int port, QString* error, bool loopbackOnly, const QString& address)
{
    m_server->Port = port;
    // loopbackOnly wins over address, which is then not even parsed; with neither, BindAddress
    // keeps its present value.
    if (loopbackOnly) {
        m_server->BindAddress = QHostAddress::LocalHost;
    } else if (!address.isEmpty() && !m_server->BindAddress.setAddress(address)) {
        *error = QStringLiteral("监听地址无效：%1").arg(address);
        return false;
    }
    m_server->AnonymousLimits = true;
    m_server->MaxAnonymousPerAddress = m_limits.maxAnonymousPerAddress;
    m_server->MaxAnonymousConnections = m_limits.maxAnonymous;
    m_server->LoginTimeoutMs = m_limits.loginTimeoutMs;
    m_server->AnonymousMaxFrameSize = m_limits.anonymousMaxFrameBytes;
    m_server->ReadTimeoutMs = m_limits.readTimeoutMs;
    m_server->FirstByteTimeoutMs = m_limits.firstByteTimeoutMs;
    // Nothing is posted before the listener runs, so the queue takes the bound of the limits.
    m_calls = std::make_unique<ClientCallQueue>(kCallWriters, m_limits.maxWaitingBytes);
    // Every anonymous connection may wait for its login while the logged-in ones work.
    m_server->ThreadPoolSize = qMax(m_server->ThreadPoolSize, m_limits.maxAnonymous + 1000);
    // The database sessions of all connections: a few for the work before login, which no
    // crowd of anonymous peers can take from the logged-in users, and the pool those share.
    if (!m_context.preLogin)
        m_context.preLogin = std::make_shared<SessionPool>(
            m_context.database, m_context.catalogue,
            SessionPool::Options{QStringLiteral("kestrel-prelogin"), m_limits.preLoginSessions,
                                 m_limits.sessionWaitMs, m_context.writeRules});
    // A pool already in the context, whether it came with it or was made by an earlier start, is
    // kept, and later limits do not resize it.
    if (!m_context.sessions)
        m_context.sessions = std::make_shared<SessionPool>(
            m_context.database, m_context.catalogue,
            SessionPool::Options{QStringLiteral("kestrel-session"), m_limits.databaseSessions,
                                 m_limits.sessionWaitMs, m_context.writeRules});
    try {
        m_server->SetActive(true);
    } catch (const std::exception& e) {
        *error =
            QStringLiteral("无法在端口 %1 上监听：%2").arg(port).arg(QString::fromUtf8(e.what()));
        return false;
    }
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

quint64 ServerListener::acceptedCount() const
{
    return m_server->AcceptedCount();
}

void ServerListener::connected(TLQThreadObj* threadObj, quint32 clientId)
{
    auto* dataModule = threadObj->DataModuleAs<TLQServerDataModule>();
    if (!dataModule)
        return;
    dataModule->Data.setClientId(int(clientId));
    // Login runs on the connection's own thread, the one that reads its frames.
    dataModule->Data.setOnLoggedIn([threadObj] { threadObj->Promote(); });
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
    // The mutex is recursive, so a caller that already holds it can come in here. The pointer
    // stays good only while that caller keeps the lock, as this inner one ends with the return.
    QMutexLocker lock(&m_server->ConnectionListLock());
    TLQThreadObj* obj = m_server->FindConnection(quint32(clientId));
    auto* dataModule = obj ? obj->DataModuleAs<TLQServerDataModule>() : nullptr;
    return dataModule ? &dataModule->Data : nullptr;
}

QString ServerListener::address(int clientId)
{
    QMutexLocker lock(&m_server->ConnectionListLock());
    TLQThreadObj* obj = m_server->FindConnection(quint32(clientId));
    return obj ? obj->PeerAddress() : QString();
}

namespace {
// Gives the reason a call failed, or empty text, which send takes as success. A time-out or a
// closed connection needs no payload; an answer is parsed, and one that cannot be read counts as a
// failure with the exception's message.
QString outcomeText(TLQPendingCalls::Outcome outcome, const QByteArray& payload)
{
    switch (outcome) {
    case TLQPendingCalls::Outcome::Closed:
        return QStringLiteral("the connection ended");
    case TLQPendingCalls::Outcome::TimedOut:
        return QStringLiteral("no answer in time");
    case TLQPendingCalls::Outcome::Answered:
        break;
    }
    try {
        const LQEnvelope::TLQResponse answer = LQEnvelope::ReadResponse(payload);
        return answer.fault ? answer.faultString : QString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Takes the request a proxy call makes instead of sending it.
class RequestCapture : public ILQConveyance
{
public:
    QByteArray request;
    bool Execute(const QByteArray& text, QByteArray&) override
    {
        request = text;
        return false;
    }
};

// The request of one call to a client, made once and then written to each client as it is.
QByteArray encodeCall(const std::function<void(ILQClientInfo&)>& call)
{
    // The proxy encodes against the same global registry that registerInterfaces filled, so the
    // interface must be registered first. The outcome of the proxy call means nothing here; only
    // the captured bytes are used.
    RequestCapture capture;
    TLQRIO rio;
    rio.Conveyance = &capture;
    rio.Registry = &TLQInvokeRegistry::Global();
    call(rio.ClientInfo());
    return capture.request;
}
} // namespace

// A momentary answer: the connection can end as soon as the lock is released, which is why send
// looks it up again.
bool ServerListener::isLive(int clientId) const
{
    QMutexLocker lock(&m_server->ConnectionListLock());
    const TLQThreadObj* obj = m_server->FindConnection(quint32(clientId));
    return obj && obj->Connected();
}

// False means that nothing was queued and done will not be called, either because the connection
// is gone or because the queue refused the bytes, in which case the client is dropped. what is
// kept as a bare pointer until the call completes, so it must be a string literal or live as long.
bool ServerListener::post(int clientId, const char* what, const QByteArray& request,
                          std::function<void(bool)> done)
{
    if (!isLive(clientId))
        return false;
    const bool queued =
        m_calls->post(clientId, request.size(), [=, this] { send(clientId, what, request, done); });
    if (!queued)
        dropBackedUp(clientId, request.size());
    return queued;
}

// The request is written here and the answer (or the end of the connection, or the
// time-out) completes it later. The list lock is held only to find the connection, and no
// thread waits for the answer.
void ServerListener::send(int clientId, const char* what, const QByteArray& request,
                          const std::function<void(bool)>& done)
{
    // Captures by value, since it may run long after send has returned. done may be empty, as it
    // is for ReceiveMsg and CloseClient.
    auto complete = [clientId, what, done](TLQPendingCalls::Outcome outcome,
                                           const QByteArray& payload) {
        const QString failure = outcomeText(outcome, payload);
        if (!failure.isEmpty())
            qCInfo(lcServer).noquote() << what << "to client" << clientId << "failed:" << failure;
        if (done)
            done(failure.isEmpty());
    };
    std::unique_ptr<ILQConveyance> conveyance;
    {
        QMutexLocker lock(&m_server->ConnectionListLock());
        TLQThreadObj* obj = m_server->FindConnection(quint32(clientId));
        auto* dataModule = obj ? obj->DataModuleAs<TLQRemoteDataModule>() : nullptr;
        if (!dataModule) {
            // The connection ended while the call was queued; completing it as closed still tells
            // done.
            complete(TLQPendingCalls::Outcome::Closed, {});
            return;
        }
        conveyance = dataModule->LQExectueModule1->AsyncConveyance(complete);
    }
    // Written after the list lock is released, so a slow client holds up one writer and not the
    // whole connection list. none only fills the response parameter; the answer goes to complete.
    QByteArray none;
    conveyance->Execute(request, none);
}

void ServerListener::dropBackedUp(int clientId, qint64 bytes)
{
    // Measured before discard is called, so the log shows what was waiting.
    const qint64 waiting = m_calls->waitingBytes(clientId);
    const TDataModule2* data = module(clientId);
    const QString user = data && data->isLoggedIn() ? data->userName() : QString();
    const QString where = address(clientId);
    qCWarning(lcServer).noquote() << "connection" << clientId << "from" << where << user
                                  << "dropped: it does not take what is sent to it (" << waiting
                                  << "bytes waiting," << bytes << "more, at most"
                                  << m_calls->maxWaitingBytes() << ")";
    m_log.write(
        QDateTime::currentDateTime(), where,
        QStringLiteral("待发送数据超过 %1 字节，连接已断开").arg(m_calls->maxWaitingBytes()),
        user.isEmpty() ? ConnectionList::kUnknownUser : user);
    m_calls->discard(clientId);
    // At once, not after its calls: a write stuck on this client returns now.
    endConnection(clientId);
}

bool ServerListener::setClientID(int clientId)
{
    const QByteArray request =
        encodeCall([clientId](ILQClientInfo& c) { c.SetClientID(qint32(clientId)); });
    // The return value tells only that the call was posted. The answer reaches the lambda later,
    // and a time-out or a closed connection arrives there as answered being false.
    return post(clientId, "SetClientID", request, [this, clientId](bool answered) {
        if (answered)
            return;
        // A client that cannot take its ID cannot work; its disconnect event removes its row.
        qCInfo(lcServer) << "connection" << clientId << "closed: no answer to its Client ID";
        endConnection(clientId);
    });
}

void ServerListener::receiveMsg(const QList<int>& clientIds, const QString& message)
{
    if (clientIds.isEmpty())
        return;
    // However many recipients, the message is held once: every queued call shares these bytes.
    const QByteArray request = encodeCall([&](ILQClientInfo& c) { c.ReceiveMsg(message); });
    for (int id : clientIds) {
        if (!post(id, "ReceiveMsg", request))
            qCInfo(lcServer) << "message not delivered to connection" << id;
    }
}

bool ServerListener::closeClient(int clientId)
{
    return post(clientId, "CloseClient", encodeCall([](ILQClientInfo& c) { c.CloseClient(); }));
}

// Posted with a size of 0, so it adds nothing to the waiting bytes, and straight to m_calls,
// without the live check and the dropping that post would do.
void ServerListener::disconnect(int clientId)
{
    // After the calls already posted to this client, so a close notice goes out first.
    m_calls->post(clientId, 0, [this, clientId] { endConnection(clientId); });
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

qint64 ServerListener::waitingBytes(int clientId) const
{
    return m_calls->waitingBytes(clientId);
}

// A snapshot taken under the lock; disconnectAll holds that lock around this call and its loop, so
// none of the listed connections is freed meanwhile.
QList<int> ServerListener::liveConnections() const
{
    QMutexLocker lock(&m_server->ConnectionListLock());
    QList<int> ids;
    for (TLQThreadObj* obj : m_server->Connections())
        ids.append(int(obj->ClientID()));
    return ids;
}

} // namespace kestrel
