#pragma once

#include "RelaySettings.h"

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <QTimer>

namespace kestrel {

class RelayTunnel;

// The relay tunnel. One link to the relay server carries the messages of every remote
// client, each tagged with its session id; for each session the relay announces, a local
// link to the server's own listener makes the remote client look like a local one. Every
// 30 s the relay link is kept alive, or, when it is down, the sessions are dropped and it
// is connected and logged in again.
//
// The timer and the signals belong to the thread that made this module (the server's main
// thread); the links run on a thread of their own (RelayTunnel), so that a remote client's
// answer still gets through while the main thread waits for it.
class TDataModule3 : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimerIntervalMs = 30000;

    // listenerPort: the server's own configured listener port; the local links go to
    // 127.0.0.1 on it. No connection is made before the first tick.
    TDataModule3(const RelaySettings& settings, quint16 listenerPort, QObject* parent = nullptr);
    ~TDataModule3() override;

    bool relayConnected() const;
    QList<QByteArray> sessionIds() const;
    QTimer& timer() { return m_timer1; }

public slots:
    // Keep-alive when the relay link stands; otherwise drop the sessions, reconnect, log in.
    // The sessions are gone and the status is reported when it returns.
    void Timer1Timer();

signals:
    // 0 account refused, 1 connected, 2 connection failed; RelayProtocol::RelayStatusText
    // gives the text the main window shows.
    void RelayStatus(int status);
    void sessionOpened(const QByteArray& sessionId);
    void sessionClosed(const QByteArray& sessionId);

private:
    // Runs f on the tunnel's thread and waits for it.
    template <typename F>
    void onTunnelThread(F&& f);

    QTimer m_timer1;
    QThread m_thread;
    QObject* m_anchor; // lives on m_thread: the context of the calls made there
    RelayTunnel* m_tunnel = nullptr;
};

} // namespace kestrel
