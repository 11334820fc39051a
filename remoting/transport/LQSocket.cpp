/*
 * Wraps the POSIX TCP calls for both ends of a link. ConnectTcp resolves a host and tries its
 * addresses in turn, while Listen opens the server side. The sockets they return are in blocking
 * mode, which the send and receive loops build on. Connecting, listening, sending and ReceiveExact
 * throw ELQConnectionError on failure; Receive, LocalPort and PeerAddress report it through their
 * return value. Descriptors are plain ints that the caller has to close.
 */
#include "LQSocket.h"

#include "ELQError.h"

#include <QDeadlineTimer>
#include <QHostInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace LQSocket {

namespace {

// Fills length with the size of the address family actually used, which connect and bind need.
// Ports and IPv4 addresses are converted to network byte order; IPv6 bytes already have it.
sockaddr_storage toSockaddr(const QHostAddress& address, quint16 port, socklen_t& length)
{
    sockaddr_storage storage{};
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, 16);
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    return storage;
}

QList<QHostAddress> resolve(const QString& host)
{
    QHostAddress literal;
    // A literal address skips the name lookup, which blocks and is not covered by the connect
    // timeout.
    if (literal.setAddress(host))
        return {literal};
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError)
        throw ELQConnectionError(info.errorString());
    QList<QHostAddress> addresses = info.addresses();
    // IPv4 first: the suite's networks are IPv4.
    std::stable_sort(addresses.begin(), addresses.end(), [](const auto& a, const auto& b) {
        // The sort is stable, so the resolver's order survives within each family: v6a, v4a, v6b,
        // v4b becomes v4a, v4b, v6a, v6b.
        return a.protocol() == QAbstractSocket::IPv4Protocol &&
               b.protocol() != QAbstractSocket::IPv4Protocol;
    });
    return addresses;
}

// Connects in non-blocking mode so that poll can limit the wait, which a negative timeoutMs makes
// endless. The descriptor is closed on each path that throws after it was opened.
int connectOne(const QHostAddress& address, quint16 port, int timeoutMs)
{
    socklen_t length = 0;
    const sockaddr_storage target = toSockaddr(address, port, length);
    const int fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw ELQConnectionError(SystemError(errno));
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), length);
    if (rc < 0 && errno != EINPROGRESS) {
        // errno is saved first because close may overwrite it.
        const int error = errno;
        ::close(fd);
        throw ELQConnectionError(SystemError(error));
    }
    if (rc < 0) {
        pollfd p{fd, POLLOUT, 0};
        do {
            rc = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
        } while (rc < 0 && errno == EINTR);
        if (rc == 0) {
            ::close(fd);
            throw ELQConnectionError(SystemError(ETIMEDOUT));
        }
        // Writable only means that the attempt has finished; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t errorLength = sizeof(error);
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength);
        if (rc < 0 || error != 0) {
            ::close(fd);
            throw ELQConnectionError(SystemError(error ? error : errno));
        }
    }
    // Back to blocking mode: SendAll would otherwise throw on EAGAIN as soon as the send buffer is
    // full.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    PrepareLink(fd);
    return fd;
}

} // namespace

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Returns the first connection that succeeds; if none does, the error of the last address is
// thrown. The timeout applies to each address, so three silent hosts at 5000 ms can take about 15
// seconds.
int ConnectTcp(const QString& host, quint16 port, int timeoutMs)
{
    const QList<QHostAddress> addresses = resolve(host);
    if (addresses.isEmpty())
        throw ELQConnectionError(QStringLiteral("Host not found: %1").arg(host));
    QString lastError;
    for (const QHostAddress& address : addresses) {
        try {
            return connectOne(address, port, timeoutMs);
        } catch (const ELQConnectionError& e) {
            lastError = e.Message();
        }
    }
    throw ELQConnectionError(lastError);
}

void PrepareLink(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // Splits milliseconds into seconds and microseconds: 1500 would give 1 and 500000. When a
    // blocked send makes no progress for that long it fails, and SendAll throws instead of hanging
    // on a stalled peer.
    timeval timeout{SendTimeoutMs / 1000, (SendTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void SendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed link into an EPIPE error; the default SIGPIPE
        // would end the process.
        const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            throw ELQConnectionError(SystemError(errno));
        }
        data += sent;
        size -= sent;
    }
}

// Sends the parts in order as one stream. The array is used up on the way, as its pointers and
// lengths are changed, so the caller cannot send it again. A count above the system's iovec limit
// makes sendmsg fail.
void SendAll(int fd, iovec* parts, int count)
{
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            throw ELQConnectionError(SystemError(errno));
        }
        // Skips the parts sent whole, then shortens the one cut in the middle: with parts of 10
        // and 20 bytes and 15 sent, the first is dropped and the second resumes at byte 5 with 15
        // left.
        while (count > 0 && size_t(sent) >= parts->iov_len) {
            sent -= ssize_t(parts->iov_len);
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + sent;
            parts->iov_len -= size_t(sent);
        }
    }
}

// Returns what one recv delivers, possibly less than size; 0 means the peer closed its side, and a
// negative value leaves the reason in errno.
qsizetype Receive(int fd, char* buffer, qsizetype size)
{
    while (true) {
        const ssize_t got = ::recv(fd, buffer, static_cast<size_t>(size), 0);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

void ReceiveExact(int fd, char* buffer, qsizetype size, int timeoutMs)
{
    // One deadline covers the whole block, so a peer that trickles single bytes cannot extend the
    // wait. Bytes read before a timeout are gone from the stream.
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever
                                                : QDeadlineTimer(timeoutMs));
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        const int rc = ::poll(&p, 1, left < 0 ? -1 : static_cast<int>(left));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc == 0)
            throw ELQConnectionError(SystemError(ETIMEDOUT));
        const qsizetype got = Receive(fd, buffer, size);
        if (got == 0)
            throw ELQConnectionError(SystemError(ECONNRESET));
        if (got < 0)
            throw ELQConnectionError(SystemError(errno));
        buffer += got;
        size -= got;
    }
}

int Listen(const QHostAddress& address, quint16 port, int backlog)
{
    socklen_t length = 0;
    const sockaddr_storage local = toSockaddr(address, port, length);
    const int fd = ::socket(local.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw ELQConnectionError(SystemError(errno));
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), length) < 0 ||
        ::listen(fd, backlog) < 0) {
        const int error = errno;
        ::close(fd);
        throw ELQConnectionError(SystemError(error));
    }
    return fd;
}

// Gives the port the system picked when Listen was called with port 0; 0 here means failure.
quint16 LocalPort(int fd)
{
    sockaddr_storage local{};
    socklen_t length = sizeof(local);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) < 0)
        return 0;
    if (local.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
}

QString PeerAddress(int fd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) < 0)
        return {};
    QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
    // An IPv4 client on an IPv6 socket shows up as a mapped address; unwrapping it gives the same
    // text as on an IPv4 socket.
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const quint32 v4 = address.toIPv4Address(&mapped);
        if (mapped)
            address = QHostAddress(v4);
    }
    return address.toString();
}

void Close(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Wakes a thread blocked in Receive, yet keeps the descriptor number reserved until Close, so that
// it cannot be reused under that thread.
void ShutdownBoth(int fd)
{
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace LQSocket
