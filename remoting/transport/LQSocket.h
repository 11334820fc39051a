#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

struct iovec;

// Thin blocking socket calls under the transport. Every link is read by one thread with
// blocking reads and written by any thread under the link's write lock, so the transport uses
// plain descriptors rather than event-loop sockets bound to one thread.
namespace LQSocket {

// How long one blocked write may wait for the peer to take data before the link counts as dead.
inline constexpr int SendTimeoutMs = 30000;

// Connects to host:port (a name is resolved first); timeoutMs < 0 waits as long as the system
// does. Returns the connected descriptor or throws ELQConnectionError with the system's text.
int ConnectTcp(const QString& host, quint16 port, int timeoutMs);

// Options every link gets: no Nagle delay, a bounded blocked write, close-on-exec.
void PrepareLink(int fd);

// Writes everything or throws ELQConnectionError.
void SendAll(int fd, const char* data, qsizetype size);
// The same for parts written one after the other, in as few calls as the socket allows.
void SendAll(int fd, iovec* parts, int count);

// One blocking read: > 0 bytes read, 0 at the end of the stream, -1 on an error.
qsizetype Receive(int fd, char* buffer, qsizetype size);

// Reads exactly size bytes within timeoutMs (< 0: no limit) or throws ELQConnectionError.
void ReceiveExact(int fd, char* buffer, qsizetype size, int timeoutMs);

// A listening descriptor on address:port with the given backlog; throws on failure.
int Listen(const QHostAddress& address, quint16 port, int backlog);
quint16 LocalPort(int fd);
QString PeerAddress(int fd);

void Close(int fd);
void ShutdownBoth(int fd);

QString SystemError(int error);

} // namespace LQSocket
