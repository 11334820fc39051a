#pragma once

// A bare remoting client of the application server on 127.0.0.1: its own transport,
// invoker and proxy, and the client-side callbacks the server makes (Client ID, messages,
// close) recorded under a lock, since they arrive on the transport's thread.

#include <ILQAPPServer.h>
#include <ILQClientInfo.h>
#include <TLQInvokeRegistry.h>
#include <TLQInvoker.h>
#include <TLQRIO.h>
#include <TLQTCPClient.h>

#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace loopback {

struct ClientState
{
    QMutex lock;
    qint32 clientId = 0;
    QStringList messages;
    int closed = 0;
    // While set, a message the server sends holds the client's reader: a client that hung
    // and reads nothing more.
    std::atomic<bool> hung{false};
};

class ClientInfoImpl : public TLQInvokable, public ILQClientInfo
{
public:
    explicit ClientInfoImpl(ClientState* state) : m_state(state) {}
    void CloseClient() override
    {
        QMutexLocker l(&m_state->lock);
        ++m_state->closed;
    }
    void ReceiveMsg(const QString& Msg) override
    {
        while (m_state->hung)
            QThread::msleep(10);
        QMutexLocker l(&m_state->lock);
        m_state->messages.append(Msg);
    }
    void SetClientID(qint32 ClientID) override
    {
        QMutexLocker l(&m_state->lock);
        m_state->clientId = ClientID;
    }

private:
    ClientState* m_state;
};

struct Client
{
    ClientState state;
    TLQInvokeRegistry registry;
    TLQTCPClient transport;
    TLQInvoker invoker;
    TLQRIO rio;

    // Connects to 127.0.0.1:port (waiting up to five seconds); each call then waits at most
    // callTimeout ms for its answer.
    Client(quint16 port, int callTimeout)
    {
        ILQAPPServer::Register(registry);
        ILQClientInfo::Register(registry);
        registry.RegisterInvokableClass([this] { return std::make_unique<ClientInfoImpl>(&state); },
                                        {ILQClientInfo::Info().IID});
        invoker.Registry = &registry;
        rio.Registry = &registry;
        rio.Conveyance = &transport;
        transport.Invoker = &invoker;
        transport.Host = QStringLiteral("127.0.0.1");
        transport.Port = port;
        transport.CallTimeout = callTimeout;
        transport.Connect(5000);
    }
    ILQAPPServer& server() { return rio.AppServer(); }
    QString id()
    {
        QMutexLocker l(&state.lock);
        return QString::number(state.clientId);
    }
    QStringList messages()
    {
        QMutexLocker l(&state.lock);
        return state.messages;
    }
};

} // namespace loopback
