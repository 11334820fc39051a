/*
 * Wraps the POSIX socket calls so that server threads can be stopped while they wait for input.
 * Accepting and reading go through waitReadable, which polls in short slices and checks the stop
 * flag between them; readLine in turn is built on readExact. Writing and closing take no flag.
 */
#include "FakeSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakefax {

int listenLoopback(quint16 port, quint16* boundPort)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    const int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(s, 16) < 0) {
        ::close(s);
        return -1;
    }
    // With port 0 the system picks the port at bind, so the number is read back from the socket.
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    if (boundPort)
        *boundPort = ntohs(a.sin_port);
    return s;
}

bool waitReadable(int socket, int timeoutMs, const std::atomic<bool>& stop)
{
    int waited = 0;
    while (!stop.load()) {
        pollfd p{socket, POLLIN, 0};
        // The 50 ms slices bound how long a set stop flag goes unnoticed. A timeout of 100 means
        // two empty polls; a negative one waits without limit.
        const int rc = ::poll(&p, 1, 50);
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return false;
        waited += 50;
        if (timeoutMs >= 0 && waited >= timeoutMs)
            return false;
    }
    return false;
}

bool readExact(int socket, char* buffer, int n, const std::atomic<bool>& stop)
{
    int got = 0;
    while (got < n) {
        if (!waitReadable(socket, -1, stop))
            return false;
        const ssize_t r = ::recv(socket, buffer + got, size_t(n - got), 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += int(r);
    }
    return true;
}

bool writeAll(int socket, const char* data, qsizetype n)
{
    qsizetype sent = 0;
    while (sent < n) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and by
        // default end the process. One send may take only part of the data, hence the loop.
        const ssize_t r = ::send(socket, data + sent, size_t(n - sent), MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        sent += r;
    }
    return true;
}

bool readLine(int socket, QByteArray* line, const std::atomic<bool>& stop)
{
    line->clear();
    char c;
    // Read byte by byte, so that nothing after the line end is taken from the socket and lost to
    // the next call.
    while (readExact(socket, &c, 1, stop)) {
        if (c == '\n') {
            if (line->endsWith('\r'))
                line->chop(1);
            return true;
        }
        // Bounds the memory that a line without an end can take.
        if (line->size() > 4096)
            return false;
        line->append(c);
    }
    return false;
}

int acceptOne(int listenSocket, int timeoutMs, const std::atomic<bool>& stop)
{
    if (!waitReadable(listenSocket, timeoutMs, stop))
        return -1;
    return ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
}

void closeSocket(int socket)
{
    if (socket >= 0) {
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }
}

} // namespace fakefax
