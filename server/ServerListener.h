#pragma once

#include "ActivityLog.h"
#include "ClientCallQueue.h"
#include "ServerCore.h"
#include "TDataModule2.h"

#include <QObject>
#include <memory>

class TLQTCPServer;
class TLQThreadObj;

namespace kestrel {

// The TCP listener with one data module per connection, tied to the server's rules:
// a new connection opens its database on its own thread (or is closed with the reason
// logged), then its events reach ServerCore on the main thread.
class ServerListener : public QObject, public ClientLinks
{
    Q_OBJECT
public:
    ServerListener(const ServerContext& context, ActivityLog& log, QObject* parent = nullptr);
    ~ServerListener() override;

    ServerCore& core() { return *m_core; }
    bool start(int port, QString* error, bool loopbackOnly = false);
    void stop();
    int port() const;
    int connectionCount() const;

    // Blocks until the calls to clients posted so far have run.
    void waitForClientCalls();

    // ClientLinks. The calls to a client are posted to run off this thread, one client's in
    // order; true means the connection lived and the call was posted.
    QRecursiveMutex* listLock() override;
    TDataModule2* module(int clientId) override;
    QString address(int clientId) override;
    bool setClientID(int clientId) override;
    bool receiveMsg(int clientId, const QString& message) override;
    bool closeClient(int clientId) override;
    void disconnect(int clientId) override;
    QList<int> liveConnections() const;

private:
    void connected(TLQThreadObj* threadObj, quint32 clientId);
    bool isLive(int clientId) const;
    void endConnection(int clientId);

    ServerContext m_context;
    ActivityLog& m_log;
    std::unique_ptr<TLQTCPServer> m_server;
    std::unique_ptr<ServerCore> m_core;
    std::unique_ptr<ClientCallQueue> m_calls;
};

} // namespace kestrel
