#pragma once

#include "ILQConveyance.h"
#include "ILQRequestDispatcher.h"
#include "TLQFrameReader.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class TLQLink;
class TListenThread;

// The client half of the transport: one TCP connection (optionally through a SOCKS 5 proxy)
// read by its own reader thread. Calls from this side go through Execute and wait for their
// answers; calls from the peer are run by Invoker on the reader thread and answered there.
// Set the connection fields before Connect; they are not read while a connection stands.
// Connect (after a dropped link) and the destructor wait for the old reader thread, so a served
// call or an OnRead handler must hand its work to the main thread without waiting for it.
class TLQTCPClient : public QObject, public ILQConveyance
{
    Q_OBJECT
public:
    explicit TLQTCPClient(QObject* parent = nullptr);
    ~TLQTCPClient() override;

    QString Host;
    int Port = 13008;
    bool ProxyUsed = false;
    QString ProxyHost;
    int ProxyPort = 808;
    QString ProxyUserName;
    QString ProxyPassword;
    // Runs the requests that arrive from the peer; none: they are not answered.
    ILQRequestDispatcher* Invoker = nullptr;
    // Not empty: every received message goes to OnRead, requests and responses included.
    QString PassThroughTag;
    // Milliseconds a call waits for its answer; < 0: until it comes or the link drops (a long
    // query or a large update may legitimately take minutes).
    int CallTimeout = -1;
    qsizetype MaxLineLength = TLQFrameReader::DefaultMaxLineLength;
    qsizetype MaxFrameSize = TLQFrameReader::DefaultMaxFrameSize;

    // Nothing when connected already; otherwise connects (timeoutMs < 0: the system's wait)
    // and starts the reader. Throws ELQConnectionError when the connection cannot be made.
    void Connect(int timeoutMs = -1);
    // Closes the socket; the reader ends by itself.
    void Disconnect();
    bool Connected() const;

    void SendText(const QByteArray& text);
    QByteArray SendRequest(const QByteArray& data);
    void SendResponse(const QByteArray& callId, const QByteArray& data);
    bool Execute(const QByteArray& request, QByteArray& response) override;
    bool ExecutePieces(const TLQOutgoingText& request, QByteArray& response) override;
    // Reader thread: runs one request of the peer and answers it under callId.
    void ServeRequest(const QByteArray& callId, QByteArray soapText);

signals:
    // Raw notices (and, with PassThroughTag, every message) as the whole trimmed text, kind
    // line first. Emitted on the reader thread; a receiver in another thread gets it queued.
    void OnRead(TLQTCPClient* sender, const QByteArray& data);

private:
    friend class TListenThread;
    std::shared_ptr<TLQLink> currentLink() const;
    std::shared_ptr<TLQLink> requireLink() const;
    void handleMessage(TLQLink& link, QByteArray text);
    void raiseRead(const QByteArray& text);
    void joinReader();

    mutable QMutex m_stateLock;
    std::shared_ptr<TLQLink> m_link;
    std::unique_ptr<TListenThread> m_reader;
    QMutex m_onReadLock;
};
