/*
 * Carries requests and answers over one TCP link to the fax server. init() stores the target,
 * connect() opens the socket and exchanges the opening heads, and each request() sends one message
 * and reads one answer. Socket, link id and link state are shared by these steps, and a failure
 * that could leave the byte stream out of step closes the socket. The answer is then shaped like a
 * drop notice, and connect() must be called again before the next request.
 */
#include "TcpChannel.h"

#include "ApiLogFile.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace faxgate {

// Only stores the values and drops an earlier link; the network is first touched by connect(). The
// log may be null, otherwise it must stay valid as long as the channel writes to it.
int TcpChannel::init(const QByteArray& address, int port, int waitSeconds, ApiLogFile* log)
{
    close();
    m_address = address;
    m_port = port;
    m_waitSeconds = std::max(1, waitSeconds);
    m_log = log;
    m_linkState = LINK_UNLINKED;
    return 0;
}

void TcpChannel::log(const char* format, ...) const
{
    if (!m_log || !m_log->isOpen())
        return;
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    m_log->write(text.toUtf8());
}

bool TcpChannel::resolveAddress(const QByteArray& address, in_addr* out)
{
    const QByteArray firstPart = address.left(address.indexOf('.'));
    if (std::atoi(firstPart.constData()) != 0)
        return inet_pton(AF_INET, address.constData(), out) == 1;
    addrinfo hints{};
    // Limited to IPv4, because connect() uses an IPv4 socket and the result is read as
    // sockaddr_in.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

TcpChannel::Wait TcpChannel::waitFor(short events)
{
    pollfd p{m_socket, events, 0};
    int rc;
    do {
        // poll takes milliseconds, so 60 seconds become 60000. A signal restarts the wait with its
        // full length.
        rc = ::poll(&p, 1, m_waitSeconds * 1000);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0)
        return Wait::TimedOut;
    if (rc < 0)
        return Wait::Failed;
    // A peer that hung up is still "ready": the read or write that follows reports it.
    return Wait::Ready;
}

TcpChannel::ReadOutcome TcpChannel::readFull(char* buffer, int length, bool logShortReads)
{
    ReadOutcome out;
    // TCP may deliver a head in pieces, for example 5 and then 7 of 12 bytes, so reading goes on
    // until the length is reached. On failure out.bytes tells how much had arrived, which the
    // callers log.
    while (out.bytes < length) {
        if (out.bytes > 0) {
            // Each further piece gets a full wait of its own, so the time-out limits the silence
            // between pieces, not the whole read.
            const Wait w = waitFor(POLLIN);
            if (w == Wait::TimedOut) {
                out.kind = ReadOutcome::TimedOut;
                return out;
            }
        }
        const ssize_t n = ::recv(m_socket, buffer + out.bytes, size_t(length - out.bytes), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.kind = ReadOutcome::Error;
            // Saved at once, because later calls such as logging may change errno.
            out.error = errno;
            return out;
        }
        if (n == 0) {
            out.kind = ReadOutcome::Closed;
            return out;
        }
        out.bytes += int(n);
        if (logShortReads && out.bytes < length)
            log("Meet recv uncomplete msg, continue to recv\r\n");
    }
    return out;
}

int TcpChannel::connect()
{
    close();
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return CONNECT_FAILED;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(m_port));
    if (!resolveAddress(m_address, &peer.sin_addr)) {
        close();
        return CONNECT_FAILED;
    }
    // Connect without blocking so that an unreachable server costs at most the wait time-out.
    const int flags = fcntl(m_socket, F_GETFL);
    fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(m_socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    if (rc < 0 && errno == EINPROGRESS) {
        // A time-out here gives CONNECT_FAILED; CONNECT_TIMEOUT is kept for a server that took the
        // connection but did not answer the opening head in time.
        if (waitFor(POLLOUT) != Wait::Ready) {
            close();
            return CONNECT_FAILED;
        }
        int error = 0;
        socklen_t len = sizeof error;
        // A writable socket only means that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &len);
        rc = error == 0 ? 0 : -1;
    }
    // Back to blocking mode: on a non-blocking socket recv() and send() could fail with EAGAIN,
    // which the code below treats as an error, and the send time-out would have no effect.
    fcntl(m_socket, F_SETFL, flags);
    if (rc < 0) {
        close();
        return CONNECT_FAILED;
    }
    // A server that stops reading must not hold a send beyond the wait either.
    const timeval limit{m_waitSeconds, 0};
    setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const QByteArray hello = encodeMsgHead({0, PHY_CONN_REQUEST, 0});
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // could end the process.
    if (::send(m_socket, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) != hello.size()) {
        close();
        return CONNECT_FAILED;
    }
    const Wait w = waitFor(POLLIN);
    if (w != Wait::Ready) {
        close();
        return w == Wait::TimedOut ? CONNECT_TIMEOUT : CONNECT_FAILED;
    }
    char bytes[kMsgHeadSize];
    const ReadOutcome got = readFull(bytes, kMsgHeadSize, false);
    if (got.kind != ReadOutcome::Complete) {
        close();
        return got.kind == ReadOutcome::TimedOut ? CONNECT_TIMEOUT : CONNECT_FAILED;
    }
    const MsgHead answer = decodeMsgHead(bytes);
    if (answer.physicalType != PHY_CONN_ACCEPT) {
        close();
        return CONNECT_FAILED;
    }
    // Keeps the low 16 bits of the id the server assigned, so 0x12345 becomes 0x2345. sendPacket()
    // puts it into the head of each message.
    m_linkId = static_cast<quint16>(answer.linkId & 0xffff);
    m_linkState = LINK_LINKED;
    return CONNECT_LINKED;
}

// Gives a local failure the same form as a drop notice from the server, so isDropNotice() is true
// in both cases. It does not close the socket; callers do that themselves.
void TcpChannel::markLost(TcpAnswer& answer) const
{
    answer.head = {m_linkId, PHY_CONN_UNAVAILBLE, 0};
    answer.logic = {};
    answer.data.clear();
}

int TcpChannel::sendPacket(const LogicHead& logic, const QByteArray& data, TcpAnswer& answer)
{
    QByteArray message;
    try {
        message = encodeMessage(m_linkId, logic, data);
    } catch (const std::bad_alloc&) {
        log("Failed to allocate new memory when receive the data from the socket\r\n");
        close();
        markLost(answer);
        return TCP_NO_MEMORY;
    }
    qsizetype sent = 0;
    // send() may accept only part of a message, so the rest is offered again from where it
    // stopped. When the time-out set in connect() expires, send() fails and the call ends as
    // TCP_FAILED.
    while (sent < message.size()) {
        const ssize_t n = ::send(m_socket, message.constData() + sent,
                                 size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (sent == 0)
                log("Failed to call Send(),WSAGetLastError() = %d\r\n", errno);
            else
                log("Meet retlen != sndlen, retlen = %d,sndlen = %d\r\n", int(sent),
                    int(message.size()));
            // After a partial message the server would take the next request for the rest of this
            // one, so the link cannot be used further.
            close();
            markLost(answer);
            return TCP_FAILED;
        }
        sent += n;
    }
    return TCP_SUCCESS;
}

// Common end of failed reads. The position in the byte stream is no longer known, so the link is
// closed instead of being reused for another answer.
int TcpChannel::failReceive(TcpAnswer& answer, int result)
{
    log("Meet recv() error,ret != TCP_SUCCESS,ret = %d\r\n", result);
    close();
    markLost(answer);
    return result;
}

int TcpChannel::receivePacket(TcpAnswer& answer)
{
    answer = TcpAnswer{};
    char head[kMsgHeadSize];
    ReadOutcome got = readFull(head, kMsgHeadSize, false);
    if (got.kind != ReadOutcome::Complete) {
        if (got.kind == ReadOutcome::Error)
            log("Failed to call recv(),WSAGetLastError() = %d\r\n", got.error);
        else if (got.bytes == 0 && got.kind == ReadOutcome::Closed)
            log("Failed to call recv() retLen = 0,WSAGetLastError() = %d\r\n", 0);
        else
            log("Meet recv uncomplete TcpMsgHead,recv size = %d\r\n", got.bytes);
        return failReceive(answer, TCP_FAILED);
    }
    answer.head = decodeMsgHead(head);
    // A head without a body, such as a drop notice, is a complete message and counts as success.
    // Callers must therefore look at isData() or isDropNotice() as well as the result.
    if (answer.head.length <= 0)
        return TCP_SUCCESS;

    char logic[kLogicHeadSize];
    got = readFull(logic, kLogicHeadSize, false);
    if (got.kind != ReadOutcome::Complete) {
        log("Meet recv uncomplete TcpMsgLogicHead,retSize = %d\r\n", got.bytes);
        return failReceive(answer, TCP_MALFORMED);
    }
    answer.logic = decodeLogicHead(logic);
    // The length in the head includes the 16-byte logic head: 54 - 16 = 38 must match a dataLength
    // of 38. The 64-bit type keeps the subtraction and abs() from overflowing on extreme values.
    const qint64 fromHead = std::abs(qint64(answer.head.length) - kLogicHeadSize);
    const qint64 fromLogic = std::abs(qint64(answer.logic.dataLength));
    if (fromHead != fromLogic) {
        log("Meet Recv Wrong Msg, the Meg Length is inconsisitent...\r\n");
        return failReceive(answer, TCP_MALFORMED);
    }
    if (answer.logic.dataLength <= 0)
        return TCP_SUCCESS;
    // Must stay before the resize, which would otherwise allocate whatever length the server
    // states.
    if (answer.logic.dataLength > kMaxAnswerDataLength) {
        log("Meet Recv too long Msg, the Msg Length = %d\r\n", answer.logic.dataLength);
        return failReceive(answer, TCP_MALFORMED);
    }
    answer.data.resize(answer.logic.dataLength);
    got = readFull(answer.data.data(), answer.logic.dataLength, true);
    switch (got.kind) {
    case ReadOutcome::Complete:
        return TCP_SUCCESS;
    case ReadOutcome::Error:
        log("Meet recv() socket error...\r\n");
        return failReceive(answer, TCP_FAILED);
    case ReadOutcome::Closed:
        log("Meet recv() retlen == 0...\r\n");
        return failReceive(answer, TCP_FAILED);
    case ReadOutcome::TimedOut:
        log("Meet select() for recv timeout...\r\n");
        return failReceive(answer, TCP_TIMEOUT);
    }
    return TCP_SUCCESS;
}

int TcpChannel::request(const LogicHead& logic, const QByteArray& data, TcpAnswer& answer)
{
    // Clears the caller's answer first, so nothing of an earlier reply can be mistaken for this
    // one.
    answer = TcpAnswer{};
    if (m_socket < 0) {
        markLost(answer);
        return TCP_FAILED;
    }
    Wait w = waitFor(POLLOUT);
    // Nothing has been sent yet, so the stream is still in step: the link stays open and the
    // answer stays empty instead of being marked lost. The same holds for a failed wait below.
    if (w == Wait::TimedOut) {
        log("Meet select() for send timeout...\r\n");
        return TCP_TIMEOUT;
    }
    if (w == Wait::Failed) {
        log("Failed to call Select() for send,WSAGetLastError() = %d\r\n", errno);
        return TCP_WAIT_FAILED;
    }
    if (const int sent = sendPacket(logic, data, answer); sent != TCP_SUCCESS)
        return sent;
    w = waitFor(POLLIN);
    if (w == Wait::TimedOut) {
        log("Meet select() for send timeout...\r\n");
        // The request is already out, and its answer may still arrive late. Closing keeps that
        // answer from being read as the reply to the next request.
        close();
        markLost(answer);
        return TCP_TIMEOUT;
    }
    if (w == Wait::Failed) {
        log("Failed to call select() for recv,WSAGetLastError() = %d\r\n", errno);
        close();
        markLost(answer);
        return TCP_FAILED;
    }
    return receivePacket(answer);
}

void TcpChannel::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    // The value -1 marks the channel as closed, so repeated calls do nothing more and request()
    // refuses to send. m_linkId keeps its value, which lets markLost() still report it after a
    // close.
    m_socket = -1;
    m_linkState = LINK_UNLINKED;
}

} // namespace faxgate
