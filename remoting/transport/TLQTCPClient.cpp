/*
 * Runs the client end of one connection. Connect opens a socket, wraps it in a TLQLink and starts
 * a TListenThread on it; that thread passes the messages it reads to handleMessage, which files
 * answers, serves requests of the peer or emits OnRead. The link and the reader are shared between
 * threads under m_stateLock, while calls and sends work on their own shared_ptr copy outside the
 * lock, so a link replaced meanwhile stays alive until they return.
 */
#include "TLQTCPClient.h"

#include "ELQError.h"
#include "LQFrame.h"
#include "LQSocket.h"
#include "LQSocks5.h"
#include "LQTransportLog.h"
#include "TLQLink.h"
#include "TListenThread.h"

#include <utility>

TLQTCPClient::TLQTCPClient(QObject* parent) : QObject(parent) {}

TLQTCPClient::~TLQTCPClient()
{
    // The link is shut down before the join: the reader loops until ReadMessage fails, so waiting
    // first could last as long as the peer stays connected.
    Disconnect();
    joinReader();
}

std::shared_ptr<TLQLink> TLQTCPClient::currentLink() const
{
    QMutexLocker locker(&m_stateLock);
    return m_link;
}

std::shared_ptr<TLQLink> TLQTCPClient::requireLink() const
{
    std::shared_ptr<TLQLink> link = currentLink();
    // The check holds for this moment; the link can still drop before the caller uses it.
    if (!link || !link->IsOpen())
        throw ELQConnectionError(TLQLink::NotConnectedError());
    return link;
}

void TLQTCPClient::joinReader()
{
    std::unique_ptr<TListenThread> reader;
    {
        // The reader is moved out under the lock but waited for outside it, because ServeRequest
        // on that thread takes the same lock through currentLink.
        QMutexLocker locker(&m_stateLock);
        if (m_reader && m_reader.get() == QThread::currentThread())
            return; // a handler on the reader thread; it ends by itself
        reader = std::move(m_reader);
    }
    if (reader)
        reader->wait();
}

void TLQTCPClient::Connect(int timeoutMs)
{
    if (Connected())
        return;
    // Not connected can still mean a dropped link with its old reader, which is joined before
    // m_reader is overwritten.
    Disconnect();
    joinReader();
    int fd = -1;
    if (ProxyUsed) {
        fd = LQSocket::ConnectTcp(ProxyHost, quint16(ProxyPort), timeoutMs);
        // The descriptor is a bare int here, so nothing else would close it when the handshake
        // throws.
        try {
            LQSocks5::Handshake(fd, Host, quint16(Port), ProxyUserName, ProxyPassword, timeoutMs);
        } catch (...) {
            LQSocket::Close(fd);
            throw;
        }
    } else {
        fd = LQSocket::ConnectTcp(Host, quint16(Port), timeoutMs);
    }
    auto link = std::make_shared<TLQLink>(fd, MaxLineLength, MaxFrameSize);
    auto reader = std::make_unique<TListenThread>(this, link);
    {
        // The link is stored before the reader starts: the first message may be a request, and
        // ServeRequest looks the link up in m_link.
        QMutexLocker locker(&m_stateLock);
        m_link = link;
        m_reader = std::move(reader);
        m_reader->start();
    }
    qCDebug(lcTransport) << "connected to" << Host << Port << (ProxyUsed ? "through proxy" : "");
}

void TLQTCPClient::Disconnect()
{
    if (std::shared_ptr<TLQLink> link = currentLink())
        link->Shutdown();
}

bool TLQTCPClient::Connected() const
{
    const std::shared_ptr<TLQLink> link = currentLink();
    return link && link->IsOpen();
}

void TLQTCPClient::SendText(const QByteArray& text)
{
    requireLink()->SendText(text);
}

QByteArray TLQTCPClient::SendRequest(const QByteArray& data)
{
    return requireLink()->SendRequest(data);
}

void TLQTCPClient::SendResponse(const QByteArray& callId, const QByteArray& data)
{
    requireLink()->SendResponse(callId, data);
}

bool TLQTCPClient::Execute(const QByteArray& request, QByteArray& response)
{
    const std::shared_ptr<TLQLink> link = requireLink();
    link->Call(request, response, CallTimeout);
    return true;
}

bool TLQTCPClient::ExecutePieces(const TLQOutgoingText& request, QByteArray& response)
{
    const std::shared_ptr<TLQLink> link = requireLink();
    link->Call(request, response, CallTimeout);
    return true;
}

void TLQTCPClient::ServeRequest(const QByteArray& callId, QByteArray soapText)
{
    if (!Invoker)
        return;
    const std::shared_ptr<TLQLink> link = currentLink();
    if (!link)
        return;
    TLQCallContext context;
    context.PeerAddress = link->PeerAddress();
    QByteArray response;
    // An exception leaving the thread's run() would end the process, so a failed request is logged
    // and reading goes on.
    try {
        Invoker->DispatchRequest(std::move(soapText), response, context);
        TLQOutgoingText answer(response);
        answer.VouchNoMarkerLine(); // the dispatcher's promise
        link->SendResponse(callId, answer);
    } catch (const std::exception& e) {
        qCWarning(lcTransport) << "serving a request failed:" << e.what();
    }
}

void TLQTCPClient::handleMessage(TLQLink& link, QByteArray text)
{
    if (!PassThroughTag.isEmpty()) {
        raiseRead(text);
        return;
    }
    // The text is taken apart in place and only the payload goes on: an answer of megabytes
    // is held once, by the waiting caller that parses it while this thread reads on.
    LQFrame::TLQMessage message = LQFrame::Classify(std::move(text));
    switch (message.kind) {
    case LQFrame::TLQMessage::Kind::Response:
        link.FileResponse(message.guid, std::move(message.payload));
        break;
    case LQFrame::TLQMessage::Kind::Request:
        ServeRequest(message.guid, std::move(message.payload));
        break;
    case LQFrame::TLQMessage::Kind::Notice:
        raiseRead(message.text);
        break;
    }
}

void TLQTCPClient::raiseRead(const QByteArray& text)
{
    // Held during the emit, so directly connected receivers get one message at a time.
    QMutexLocker locker(&m_onReadLock);
    emit OnRead(this, text);
}
