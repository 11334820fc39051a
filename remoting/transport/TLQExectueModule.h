#pragma once

#include "ILQConveyance.h"
#include "ILQRequestDispatcher.h"
#include "TLQPendingCalls.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <memory>

class QThread;
class TLQLink;
class TLQRIO;
class TLQThreadObj;

// The message module of one server connection, a child of the connection's business data
// module. It answers the client's requests through Invoker and carries the server's calls to
// the client (ClientRIO's conveyance is this module). A server-to-client call waits at most
// CallTimeout, so a client that never answers cannot hold the calling thread or its locks.
class TLQExectueModule : public QObject, public ILQConveyance
{
    Q_OBJECT
public:
    static constexpr int DefaultCallTimeout = 30000;

    explicit TLQExectueModule(QObject* parent = nullptr);
    ~TLQExectueModule() override;

    // The proxy through which the server calls this client (set by the data module that owns
    // both; the transport does not use it).
    TLQRIO* ClientRIO = nullptr;
    ILQRequestDispatcher* Invoker = nullptr;
    int CallTimeout = DefaultCallTimeout;

    // Set by the transport on connect.
    void Bind(std::shared_ptr<TLQLink> link, TLQThreadObj* threadObj, quint32 clientId,
              QThread* readerThread);
    TLQThreadObj* ThreadObj() const { return m_threadObj; }
    bool Connected() const;

    void ServeRequest(const QByteArray& callId, QByteArray soapText);
    QByteArray SendRequest(const QByteArray& data);
    void SendResponse(const QByteArray& callId, const QByteArray& data);
    void SendText(const QByteArray& text);
    // One server-to-client call; throws ELQConnectionError when the client is gone, the link
    // drops while waiting or CallTimeout passes. No lock of the connection is held while waiting.
    // Never call it on the connection's own thread (inside a served request): only that thread
    // reads the answer, so such a call is refused at once.
    bool Execute(const QByteArray& request, QByteArray& response) override;
    bool ExecutePieces(const TLQOutgoingText& request, QByteArray& response) override;
    // A conveyance for calls to this client that stays usable after the connection-list lock
    // is let go: it keeps the link alive, and once the connection has ended its calls fail
    // at once instead of touching a freed module.
    std::unique_ptr<ILQConveyance> DetachedConveyance() const;
    // A conveyance whose calls hold no thread while the client answers: Execute writes the
    // request and returns false at once (no response yet); completion later gets the answer's
    // payload, or Closed, or TimedOut after CallTimeout.
    std::unique_ptr<ILQConveyance> AsyncConveyance(TLQPendingCalls::Completion completion) const;

signals:
    // Messages that are neither request nor response, emitted on the connection's thread.
    void OnRead(TLQThreadObj* threadObj, const QByteArray& data);

private:
    friend class TLQTCPServer;
    std::shared_ptr<TLQLink> link() const;
    void raiseRead(const QByteArray& data);

    mutable QMutex m_bindLock;
    std::shared_ptr<TLQLink> m_link;
    TLQThreadObj* m_threadObj = nullptr;
    quint32 m_clientId = 0;
    QThread* m_readerThread = nullptr;
};
