#pragma once

#include "RelayLink.h"
#include "RelaySettings.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <atomic>

namespace kestrel {

// The tunnel's links and session list. It lives on a thread of its own: the server's main
// thread calls its clients and waits for their answers, and those answers of remote clients
// come through these links, which must therefore never wait for the main thread. All links
// live on this object's thread, so whole messages are written one after the other; the
// session list and the link state are also read from other threads, under a lock.
class RelayTunnel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kLocalConnectTimeoutMs = 30000;

    // listenerPort: the server's own configured listener port; the local links go to
    // 127.0.0.1 on it. No connection is made before the first tick.
    RelayTunnel(const RelaySettings& settings, quint16 listenerPort, QObject* parent = nullptr);
    ~RelayTunnel() override;

    // On the tunnel's thread: the keep-alive when the relay link stands; otherwise the
    // sessions are dropped and the link is connected and logged in again. Returns the status
    // to show (RelayProtocol::RelayStatus).
    int tick();
    // On the tunnel's thread: drops every session and the relay link.
    void shutdown();

    // Any thread.
    bool relayConnected() const { return m_connected.load(); }
    QList<QByteArray> sessionIds() const;

signals:
    // The relay's answer to the server login (on the tunnel's thread).
    void relayStatus(int status);
    void sessionOpened(const QByteArray& sessionId);
    void sessionClosed(const QByteArray& sessionId);

private:
    void LQTCPClient1Read(const QByteArray& text);
    void ForwardToRelay(RelayLink* link, const QByteArray& message);
    void openSession(const QByteArray& sessionId);
    void closeSession(const QByteArray& sessionId);
    void freeAllSessions();
    RelayLink* sessionLink(const QByteArray& sessionId) const;
    void noteLinkState();

    RelaySettings m_settings;
    quint16 m_listenerPort;
    RelayLink* m_relay;
    std::atomic<bool> m_connected{false};
    mutable QMutex m_sessionLock;
    QHash<QByteArray, QPointer<RelayLink>> m_sessions;
};

} // namespace kestrel
