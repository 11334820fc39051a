#include "TLQLink.h"

#include "ELQError.h"
#include "LQFrame.h"
#include "LQSocket.h"
#include "LQTransportLog.h"

#include <cerrno>
#include <poll.h>
#include <sys/uio.h>
#include <utility>

namespace {
constexpr qsizetype ReadChunk = 256 * 1024;
// An anonymous peer gets a small read buffer: a crowd of them must cost little.
constexpr qsizetype AnonymousReadChunk = 16 * 1024;
constexpr qsizetype WriteChunk = 256 * 1024;
} // namespace

TLQLink::TLQLink(int fd, qsizetype maxLineLength, qsizetype maxFrameSize)
    : m_fd(fd), m_peerAddress(LQSocket::PeerAddress(fd)), m_reader(maxLineLength, maxFrameSize),
      m_fullLineLength(maxLineLength), m_fullFrameSize(maxFrameSize)
{
}

void TLQLink::StartAnonymous(qsizetype maxFrameSize, int loginTimeoutMs)
{
    m_reader.SetLimits(qMin(m_fullLineLength, maxFrameSize), maxFrameSize);
    m_loginDeadline = loginTimeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                         : QDeadlineTimer(loginTimeoutMs);
    m_anonymous.store(true);
}

void TLQLink::SetFirstByteTimeout(int ms)
{
    m_firstByteDeadline =
        ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(ms));
}

bool TLQLink::Promote()
{
    if (!m_anonymous.exchange(false))
        return false;
    m_reader.SetLimits(m_fullLineLength, m_fullFrameSize);
    m_loginDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    return true;
}

void TLQLink::DropReadBuffers()
{
    m_reader = TLQFrameReader(m_fullLineLength, m_fullFrameSize);
}

bool TLQLink::waitReadable()
{
    while (true) {
        const bool inFrame = m_reader.InFrame() && m_readTimeoutMs >= 0;
        qint64 wait = inFrame ? m_readTimeoutMs : -1;
        const auto within = [&wait](const QDeadlineTimer& deadline) {
            if (deadline.isForever())
                return;
            const qint64 left = deadline.remainingTime();
            wait = wait < 0 ? left : qMin(wait, left);
        };
        const bool anonymous = IsAnonymous() && !m_loginDeadline.isForever();
        if (anonymous)
            within(m_loginDeadline);
        within(m_firstByteDeadline);
        if (wait < 0)
            return true; // nothing to time: the blocking read itself waits
        pollfd p{m_fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, int(wait));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc != 0)
            return true;
        if (!m_firstByteDeadline.isForever() && m_firstByteDeadline.hasExpired())
            qCInfo(lcTransport) << "link from" << m_peerAddress << "ended: it sent nothing";
        else if (anonymous && m_loginDeadline.hasExpired())
            qCInfo(lcTransport) << "link from" << m_peerAddress << "ended: no login in time";
        else
            qCInfo(lcTransport) << "link from" << m_peerAddress
                                << "ended: a frame stopped arriving";
        Shutdown();
        return false;
    }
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

namespace {
// Gathers the small parts of a frame in the link's staging buffer and hands long ones to the
// socket from where they lie, together with what was gathered before them, in one call.
class FrameWriter
{
public:
    FrameWriter(int fd, QByteArray& stage) : m_fd(fd), m_stage(stage) { m_stage.resize(0); }
    ~FrameWriter()
    {
        // A link keeps the buffer of its usual small frames, not that of a rare large one.
        if (m_stage.capacity() > KeptStageBytes)
            m_stage = QByteArray();
    }
    void put(const char* data, qsizetype size)
    {
        if (size >= DirectBytes) {
            flush(data, size);
            return;
        }
        if (m_stage.size() + size > WriteChunk)
            flush(nullptr, 0);
        m_stage.append(data, size);
    }
    void flush(const char* data, qsizetype size)
    {
        iovec parts[2];
        int count = 0;
        if (!m_stage.isEmpty())
            parts[count++] = {m_stage.data(), size_t(m_stage.size())};
        if (size > 0)
            parts[count++] = {const_cast<char*>(data), size_t(size)};
        LQSocket::SendAll(m_fd, parts, count);
        m_stage.resize(0);
    }

private:
    static constexpr qsizetype DirectBytes = 16 * 1024;
    static constexpr qsizetype KeptStageBytes = 64 * 1024;
    int m_fd;
    QByteArray& m_stage;
};

} // namespace

void TLQLink::writeFrame(const TLQOutgoingText& text)
{
    // The end marker alone delimits a frame: a text holding it as a line would be cut short
    // on the other side and its rest read as a new frame. Text from the SOAP writer cannot
    // hold one and is not looked through again.
    if (!text.VouchedNoMarkerLine() && text.ContainsMarkerLine())
        throw ELQError(QStringLiteral("消息中有一行与结束标记相同，无法发送!"));
    qsizetype begin = 0;
    qsizetype end = 0;
    text.TrimmedRange(begin, end);
    QMutexLocker locker(&m_writeLock);
    if (!IsOpen())
        throw ELQConnectionError(NotConnectedError());
    try {
        // A small frame leaves in one write, headers and body together.
        FrameWriter out(m_fd, m_writeStage);
        out.put(LQFrame::FrameHead, sizeof(LQFrame::FrameHead) - 1);
        text.Write(begin, end, [&out](const char* data, qsizetype size) { out.put(data, size); });
        out.put(LQFrame::FrameTail, sizeof(LQFrame::FrameTail) - 1);
        out.flush(nullptr, 0);
    } catch (const ELQConnectionError& e) {
        // A partly written frame spoils the stream for good.
        locker.unlock();
        qCWarning(lcTransport) << "write to" << m_peerAddress << "failed:" << e.Message();
        Shutdown();
        throw ELQConnectionError(NotConnectedError());
    }
}

TLQOutgoingText TLQLink::message(const char* kind, const QByteArray& guid)
{
    // A GUID line is ours or one the peer sent, which cannot have been the end marker.
    TLQOutgoingText text(QByteArray(kind) + LQFrame::Crlf + guid + LQFrame::Crlf);
    text.VouchNoMarkerLine();
    return text;
}

void TLQLink::SendText(const QByteArray& text)
{
    writeFrame(TLQOutgoingText(text));
}

QByteArray TLQLink::SendRequest(const QByteArray& data)
{
    const QByteArray guid = LQFrame::NewCallGuid();
    TLQOutgoingText text = message(LQFrame::RequestKind, guid);
    text.Append(data);
    writeFrame(text);
    return guid;
}

void TLQLink::SendResponse(const QByteArray& callId, const QByteArray& data)
{
    SendResponse(callId, TLQOutgoingText(data));
}

void TLQLink::SendResponse(const QByteArray& callId, const TLQOutgoingText& data)
{
    TLQOutgoingText text = message(LQFrame::ResponseKind, callId);
    text.Append(data);
    writeFrame(text);
}

void TLQLink::Call(const QByteArray& request, QByteArray& response, int timeoutMs)
{
    Call(TLQOutgoingText(request), response, timeoutMs);
}

void TLQLink::Call(const TLQOutgoingText& request, QByteArray& response, int timeoutMs)
{
    if (!IsOpen())
        throw ELQConnectionError(NotConnectedError());
    const QByteArray guid = LQFrame::NewCallGuid();
    m_pending.Register(guid);
    try {
        TLQOutgoingText text = message(LQFrame::RequestKind, guid);
        text.Append(request);
        writeFrame(text);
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

void TLQLink::CallAsync(const QByteArray& request, int timeoutMs,
                        TLQPendingCalls::Completion completion)
{
    const QByteArray guid = LQFrame::NewCallGuid();
    m_pending.RegisterAsync(guid, std::move(completion),
                            timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                          : QDeadlineTimer(timeoutMs));
    try {
        TLQOutgoingText text = message(LQFrame::RequestKind, guid);
        text.Append(request);
        writeFrame(text);
    } catch (const std::exception& e) {
        qCInfo(lcTransport) << "call to" << m_peerAddress << "not sent:" << e.what();
        m_pending.Fail(guid);
    }
}

bool TLQLink::ReadMessage(QByteArray& text)
{
    while (!m_reader.HasMessage()) {
        // The buffer is asked for only once there is something to read, so a peer that
        // keeps silent holds none.
        if (!waitReadable())
            return false;
        qsizetype room = 0;
        char* space = m_reader.ReadSpace(IsAnonymous() ? AnonymousReadChunk : ReadChunk, room);
        const qsizetype got = LQSocket::Receive(m_fd, space, room);
        if (got <= 0) {
            Shutdown();
            return false;
        }
        m_firstByteDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
        if (!m_reader.Commit(got)) {
            qCWarning(lcTransport) << "link from" << m_peerAddress << "ended:" << m_reader.Error();
            Shutdown();
            return false;
        }
    }
    text = m_reader.TakeMessage();
    return true;
}

bool TLQLink::FileResponse(const QByteArray& guid, QByteArray payload)
{
    const bool taken = m_pending.Deliver(guid, std::move(payload));
    if (!taken)
        qCDebug(lcTransport) << "answer" << guid << "from" << m_peerAddress
                             << "matches no waiting call; dropped";
    return taken;
}
