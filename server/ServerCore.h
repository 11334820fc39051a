#pragma once

#include "ActivityLog.h"
#include "ConnectionList.h"

#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QTimer>

namespace kestrel {

class TDataModule2;

// What the server's rules need of the transport, per connection (Client ID).
class ClientLinks
{
public:
    virtual ~ClientLinks() = default;
    // The transport's connection-list lock, taken after the core's own lock while an
    // event or a broadcast runs, so that no connection is freed meanwhile.
    virtual QRecursiveMutex* listLock() { return nullptr; }
    // The connection's data module while the connection lives, else nullptr. The caller
    // holds the list lock (ServerCore::lock) while it uses the module.
    virtual TDataModule2* module(int clientId) = 0;
    virtual QString address(int clientId) = 0;
    // Every connection the transport holds, whether or not its connect event was handled.
    virtual QList<int> liveConnections() const = 0;
    // Calls to the client. They may run later, off the calling thread, but one client's in
    // the order made; false when the connection is gone. A client that cannot take its
    // Client ID is disconnected.
    virtual bool setClientID(int clientId) = 0;
    // One message to each of the connections, encoded once for all of them.
    virtual void receiveMsg(const QList<int>& clientIds, const QString& message) = 0;
    virtual bool closeClient(int clientId) = 0;
    virtual void disconnect(int clientId) = 0;
};

// The server's connection events, online-user broadcast, message relay and
// disconnects, as the main window runs them, apart from any window: the window (or the
// headless loop) calls these on the main thread.
class ServerCore : public QObject
{
    Q_OBJECT
public:
    // The event codes of the connection threads.
    enum Event
    {
        Connected = 0,
        LoggedIn = 1,
        Disconnected = 2,
        MessageToRelay = 3,
        TooManyConnections = 4
    };

    ServerCore(ClientLinks& links, ActivityLog& log, QObject* parent = nullptr);

    ConnectionList& connections() { return m_list; }
    // Delay of the online-list broadcast after the first login or logout that changes the
    // list (1 s); the changes that follow meanwhile go out with it.
    void setBroadcastDelay(int ms) { m_broadcast.setInterval(ms); }

    // On the main thread, for each event of a connection.
    void clientEvent(int clientId, int code);
    void broadcastOnlineList();
    void disconnectSelected(const QList<int>& clientIds);
    // Every live connection, also one whose connect event is still on its way.
    void disconnectAll();

    bool broadcastPending() const { return m_broadcast.isActive(); }
    // The window's lock, taken before the transport's list lock; the backup check holds it
    // while it decides.
    QMutex& formLock() { return m_formLock; }

signals:
    void statusChanged(const QString& text);

private:
    void onlineListChanged();

    ClientLinks& m_links;
    ActivityLog& m_log;
    ConnectionList m_list;
    QTimer m_broadcast;
    QMutex m_formLock;
    // Connections the administrator ended whose disconnect event has not come yet: a
    // connect event of theirs that was still on its way adds no row.
    QSet<int> m_ending;
};

} // namespace kestrel
