#include "TLQLink.h"

#include "ELQError.h"
#include "LQFrame.h"
#include "LQSocket.h"
#include "LQTransportLog.h"

namespace {
constexpr qsizetype ReadChunk = 256 * 1024;
}

TLQLink::TLQLink(int fd, qsizetype maxLineLength, qsizetype maxFrameSize)
    : m_fd(fd), m_peerAddress(LQSocket::PeerAddress(fd)), m_reader(maxLineLength, maxFrameSize)
{
}

TLQLink::~TLQLink()
{
    LQSocket::ShutdownBoth(m_fd);
    LQSocket::Close(m_fd);
}

QString TLQLink::NotConnectedError()
{
    return QStringLiteral("网络连接已断开!无法发送请求!");
}

QString TLQLink::DroppedError()
{
    return QStringLiteral("网络连接已断开!未收到应答!");
}

QString TLQLink::TimeoutError()
{
    return QStringLiteral("等待应答超时!");
}

void TLQLink::Shutdown()
{
    if (m_open.exchange(false))
        LQSocket::ShutdownBoth(m_fd);
    m_pending.Close();
}

void TLQLink::writeFrame(const QByteArray& text)
{
    // The end marker alone delimits a frame: a text holding it as a line would be cut short
    // on the other side and its rest read as a new frame.
    if (LQFrame::ContainsMarkerLine(text))
        throw ELQError(QStringLiteral("消息中有一行与结束标记相同，无法发送!"));
    const QByteArray frame = LQFrame::ComposeFrame(text);
    QMutexLocker locker(&m_writeLock);
    if (!IsOpen())
        throw ELQConnectionError(NotConnectedError());
    try {
        LQSocket::SendAll(m_fd, frame.constData(), frame.size());
    } catch (const ELQConnectionError& e) {
        // A partly written frame spoils the stream for good.
        locker.unlock();
        qCWarning(lcTransport) << "write to" << m_peerAddress << "failed:" << e.Message();
        Shutdown();
        throw ELQConnectionError(NotConnectedError());
    }
}

void TLQLink::SendText(const QByteArray& text)
{
    writeFrame(text);
}

QByteArray TLQLink::SendRequest(const QByteArray& data)
{
    const QByteArray guid = LQFrame::NewCallGuid();
    writeFrame(LQFrame::ComposeMessage(LQFrame::RequestKind, guid, data));
    return guid;
}

void TLQLink::SendResponse(const QByteArray& callId, const QByteArray& data)
{
    writeFrame(LQFrame::ComposeMessage(LQFrame::ResponseKind, callId, data));
}

void TLQLink::Call(const QByteArray& request, QByteArray& response, int timeoutMs)
{
    if (!IsOpen())
        throw ELQConnectionError(NotConnectedError());
    const QByteArray guid = LQFrame::NewCallGuid();
    m_pending.Register(guid);
    try {
        writeFrame(LQFrame::ComposeMessage(LQFrame::RequestKind, guid, request));
    } catch (...) {
        m_pending.Unregister(guid);
        throw;
    }
    switch (m_pending.Wait(guid, timeoutMs, response)) {
    case TLQPendingCalls::Outcome::Answered:
        return;
    case TLQPendingCalls::Outcome::Closed:
        throw ELQConnectionError(DroppedError());
    case TLQPendingCalls::Outcome::TimedOut:
        qCWarning(lcTransport) << "call to" << m_peerAddress << "timed out after" << timeoutMs
                               << "ms";
        throw ELQConnectionError(TimeoutError());
    }
}

bool TLQLink::ReadMessage(QByteArray& text)
{
    while (!m_reader.HasMessage()) {
        if (m_readBuffer.size() != ReadChunk)
            m_readBuffer.resize(ReadChunk);
        const qsizetype got = LQSocket::Receive(m_fd, m_readBuffer.data(), ReadChunk);
        if (got <= 0) {
            Shutdown();
            return false;
        }
        if (!m_reader.Feed(m_readBuffer.constData(), got)) {
            qCWarning(lcTransport) << "link from" << m_peerAddress << "ended:" << m_reader.Error();
            Shutdown();
            return false;
        }
    }
    text = m_reader.TakeMessage();
    return true;
}

bool TLQLink::FileResponse(const QByteArray& guid, const QByteArray& payload)
{
    const bool taken = m_pending.Deliver(guid, payload);
    if (!taken)
        qCDebug(lcTransport) << "answer" << guid << "from" << m_peerAddress
                             << "matches no waiting call; dropped";
    return taken;
}
