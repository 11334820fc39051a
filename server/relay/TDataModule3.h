#pragma once

#include "RelayLink.h"
#include "RelaySettings.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace kestrel {

// The relay tunnel. One link to the relay server carries the messages of every remote
// client, each tagged with its session id; for each session the relay announces, a local
// link to the server's own listener makes the remote client look like a local one. Every
// 30 s the relay link is kept alive, or, when it is down, the sessions are dropped and it
// is connected and logged in again. All links live on the thread of this object, so the
// session list needs no lock and whole messages are written one after the other.
class TDataModule3 : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimerIntervalMs = 30000;
    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kLocalConnectTimeoutMs = 30000;

    // listenerPort: the server's own configured listener port; the local links go to
    // 127.0.0.1 on it. No connection is made before the first tick.
    TDataModule3(const RelaySettings& settings, quint16 listenerPort, QObject* parent = nullptr);
    ~TDataModule3() override;

    bool relayConnected() const { return m_relay.isConnected(); }
    QList<QByteArray> sessionIds() const { return m_sessions.keys(); }
    QTimer& timer() { return m_timer1; }

public slots:
    // Keep-alive when the relay link stands; otherwise drop the sessions, reconnect, log in.
    void Timer1Timer();

signals:
    // 0 account refused, 1 connected, 2 connection failed; RelayProtocol::RelayStatusText
    // gives the text the main window shows.
    void RelayStatus(int status);
    void sessionOpened(const QByteArray& sessionId);
    void sessionClosed(const QByteArray& sessionId);

private:
    void LQTCPClient1Read(const QByteArray& text);
    void ForwardToRelay(RelayLink* link, const QByteArray& message);
    void openSession(const QByteArray& sessionId);
    void closeSession(const QByteArray& sessionId);
    void freeAllSessions();

    RelaySettings m_settings;
    quint16 m_listenerPort;
    RelayLink m_relay;
    QTimer m_timer1;
    QHash<QByteArray, QPointer<RelayLink>> m_sessions;
};

} // namespace kestrel
