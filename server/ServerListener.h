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

// The TCP listener with one data module per connection, tied to the server's rules. A new
// connection is anonymous: small frames, a login time limit, caps per address and in all,
// and its few queries run on the pre-login sessions. Its login lifts those limits; its calls
// then take a session of the shared pool each, and no connection holds one of its own. Its
// events reach ServerCore on the main
// thread; the server's calls to it are written off that thread and complete when the
// client answers or its time is up, holding no thread meanwhile.
class ServerListener : public QObject, public ClientLinks
{
    Q_OBJECT
public:
    ServerListener(const ServerContext& context, ActivityLog& log, QObject* parent = nullptr);
    ~ServerListener() override;

    ServerCore& core() { return *m_core; }
    // Before start(): the bounds of connections and the number of shared database sessions
    // (start() makes those sessions).
    void setLimits(const ConnectionLimits& limits) { m_limits = limits; }
    // Listens on port, on every interface unless address names one (loopbackOnly: 127.0.0.1).
    bool start(int port, QString* error, bool loopbackOnly = false,
               const QString& address = QString());
    void stop();
    int port() const;
    int connectionCount() const;
    // Connections taken from the listening socket so far (ended ones included).
    quint64 acceptedCount() const;

    // Blocks until the calls to clients posted so far have run.
    void waitForClientCalls();

    // ClientLinks. The calls to a client are posted to run off this thread, one client's in
    // order; true means the connection lived and the call was posted. A connection whose
    // calls waiting to be written would pass the bound of the settings is dropped.
    QRecursiveMutex* listLock() override;
    TDataModule2* module(int clientId) override;
    QString address(int clientId) override;
    QList<int> liveConnections() const override;
    bool setClientID(int clientId) override;
    void receiveMsg(const QList<int>& clientIds, const QString& message) override;
    bool closeClient(int clientId) override;
    void disconnect(int clientId) override;
    // The bytes of the calls to the client not yet written.
    qint64 waitingBytes(int clientId) const;

private:
    // Threads that write the calls to clients (they wait for nobody's answer).
    static constexpr int kCallWriters = 8;
    void connected(TLQThreadObj* threadObj, quint32 clientId);
    bool isLive(int clientId) const;
    void endConnection(int clientId);
    // Queues one encoded call to the client; done (when given) learns whether it was answered.
    bool post(int clientId, const char* what, const QByteArray& request,
              std::function<void(bool)> done = {});
    void send(int clientId, const char* what, const QByteArray& request,
              const std::function<void(bool)>& done);
    void dropBackedUp(int clientId, qint64 bytes);

    ServerContext m_context;
    ConnectionLimits m_limits;
    ActivityLog& m_log;
    std::unique_ptr<TLQTCPServer> m_server;
    std::unique_ptr<ServerCore> m_core;
    std::unique_ptr<ClientCallQueue> m_calls;
};

} // namespace kestrel
