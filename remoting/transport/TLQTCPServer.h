#pragma once

#include "TLQFrameReader.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>

#include <atomic>
#include <functional>
#include <list>
#include <memory>

class QThread;
class TLQLink;
class TLQThreadObj;
class TLQAcceptThread;
class TLQPeerThread;

// The server half of the transport: listens on Port, gives every accepted connection its own
// thread, its TLQThreadObj with a business data module made by DataModuleClass, and a Client ID
// (32-bit, unique among the live connections). The connection's thread runs the connect hook,
// every request of that client and the disconnect hook.
//
// OnConnect, OnDisConnect and OnMaxConnection are emitted on the connection's thread; the
// object is valid during a direct call only (after OnDisConnect it is freed), so a receiver in
// another thread should keep the Client ID and find the object again with FindConnection under
// ConnectionListLock(). Set the fields before SetActive(true).
//
// Server-to-client calls: under ConnectionListLock(), FindConnection(id), then the proxy of its
// data module (TLQRemoteDataModule::LQRIO1->ClientInfo()). Such a call waits at most the
// message module's CallTimeout and fails at once when the client leaves: the leaving
// connection's thread wakes it before it takes the list lock to free the connection.
class TLQTCPServer : public QObject
{
    Q_OBJECT
public:
    using DataModuleFactory = std::function<std::unique_ptr<QObject>()>;

    explicit TLQTCPServer(QObject* parent = nullptr);
    ~TLQTCPServer() override;

    int Port = 13008;
    QHostAddress BindAddress = QHostAddress::Any;
    // Above this many live connections OnMaxConnection fires before OnConnect; 0: no limit.
    int MaxConnection = 0;
    // Hard cap on connection threads: a connection beyond it is closed at once.
    int ThreadPoolSize = 1000;
    int ListenBacklog = 1000;
    // Makes the business data module of a new connection, on the connection's thread.
    DataModuleFactory DataModuleClass;
    qsizetype MaxLineLength = TLQFrameReader::DefaultMaxLineLength;
    qsizetype MaxFrameSize = TLQFrameReader::DefaultMaxFrameSize;
    // A frame that has begun and then stops arriving for this long ends its link (< 0: never).
    int ReadTimeoutMs = 30000;
    // A connection that sends no byte this long after it was accepted is ended (< 0: never).
    int FirstByteTimeoutMs = -1;
    // Anonymous connections (not yet promoted by TLQThreadObj::Promote, i.e. not logged in):
    // smaller frames, a time limit, and caps per peer address and in all. A new connection
    // is never turned away for the caps: the oldest anonymous one of its own address (when
    // that address holds its share), else of the address holding the most, makes room.
    // Off: every connection gets the full limits at once.
    bool AnonymousLimits = false;
    qsizetype AnonymousMaxFrameSize = 1024 * 1024;
    int LoginTimeoutMs = 60000;
    int MaxAnonymousPerAddress = 32;
    int MaxAnonymousConnections = 256;

    // Starts or stops listening. Stopping ends every connection and waits for their threads:
    // do not call it while holding ConnectionListLock().
    void SetActive(bool value);
    bool Active() const;
    // The port actually listened on (useful with Port 0).
    quint16 ListeningPort() const { return m_listeningPort; }

    // Guards the table of live connections; a connection is freed only under it.
    QRecursiveMutex& ConnectionListLock() const { return m_listLock; }
    // Caller holds ConnectionListLock(). Null when no live connection has this ID.
    TLQThreadObj* FindConnection(quint32 clientId) const;
    // Caller holds ConnectionListLock().
    QList<TLQThreadObj*> Connections() const;
    int ConnectionCount() const;
    // How many connections were taken from the listening socket so far.
    quint64 AcceptedCount() const { return m_accepted.load(); }

signals:
    void OnConnect(TLQThreadObj* threadObj, quint32 clientId);
    void OnDisConnect(TLQThreadObj* threadObj, quint32 clientId);
    void OnMaxConnection(TLQThreadObj* threadObj, quint32 clientId);

private:
    friend class TLQAcceptThread;
    friend class TLQPeerThread;

    void acceptPeer(int fd);
    // Caller holds m_threadsLock: ends the oldest anonymous connection that must make room
    // for a new one from address, if the caps are reached.
    void makeRoomFor(const QString& address);
    // Returns how many ended connection threads were let go.
    int reapFinished();
    // Completes the calls to clients whose time is up (accept thread).
    void expireCalls();
    TLQThreadObj* PeerConnected(const std::shared_ptr<TLQLink>& link);
    void PeerExecute(TLQThreadObj* threadObj, TLQLink& link, QByteArray text);
    void PeerDisconnected(TLQThreadObj* threadObj, TLQLink& link);
    quint32 newClientId() const;

    mutable QRecursiveMutex m_listLock;
    QHash<quint32, TLQThreadObj*> m_connections;
    QMutex m_threadsLock;
    std::list<std::unique_ptr<TLQPeerThread>> m_threads;
    std::unique_ptr<TLQAcceptThread> m_acceptThread;
    int m_listenFd = -1;
    quint16 m_listeningPort = 0;
    int m_endedSinceTrim = 0; // accept thread only
    std::atomic<quint64> m_accepted{0};
};
