/*
 * Takes SOCKS requests on one port and tunnels them to loopback, on a single thread. run() accepts
 * a client, serve() reads the version byte and hands the rest of the handshake to serveVersion4()
 * or serveVersion5(), then connects to the target and stays in relay() until a side closes; the
 * next client waits meanwhile. Results leave through atomic counters, and the last user id under
 * m_mutex. An eventfd, polled along with the sockets, stops the thread.
 */
#include "FakeSocksProxy.h"

#include <LQSocket.h>

#include <QByteArray>
#include <QHostAddress>
#include <QMutexLocker>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
QByteArray readExact(int fd, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A zero size, as from an empty version 5 field, reads nothing.
    if (size > 0)
        LQSocket::ReceiveExact(fd, bytes.data(), size, 5000);
    return bytes;
}

// A NUL-terminated field of a version 4 request.
QByteArray readZeroTerminated(int fd)
{
    QByteArray text;
    while (true) {
        const char c = readExact(fd, 1).at(0);
        // A field without a NUL ends once 256 bytes are stored, so it cannot grow without bound.
        if (c == 0 || text.size() > 255)
            return text;
        text.append(c);
    }
}

void send(int fd, const QByteArray& bytes)
{
    LQSocket::SendAll(fd, bytes.constData(), bytes.size());
}

bool isLoopback(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}
} // namespace

FakeSocksProxy::FakeSocksProxy(const QString& user, const QString& password)
    : m_user(user), m_password(password)
{
    m_listenFd = LQSocket::Listen(QHostAddress::LocalHost, 0, 4);
    m_port = LQSocket::LocalPort(m_listenFd);
    m_wakeFd = ::eventfd(0, 0);
    // Started last, since run() uses both descriptors at once.
    m_thread = std::thread([this] { run(); });
}

// Nothing reads the eventfd, so one write keeps it readable and stops first relay() and then
// run(). The descriptors are closed only after the join, when the thread no longer polls them.
FakeSocksProxy::~FakeSocksProxy()
{
    const quint64 one = 1;
    [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof(one));
    m_thread.join();
    ::close(m_wakeFd);
    LQSocket::Close(m_listenFd);
}

QString FakeSocksProxy::lastUserId() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastUserId;
}

void FakeSocksProxy::run()
{
    while (true) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || fds[1].revents)
            return;
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        // An exception from a handshake or relay ends that client only; leaving the thread
        // function, it would terminate the process.
        try {
            serve(client);
        } catch (...) {
        }
        LQSocket::Close(client);
    }
}

// The version is noted even when the request is refused. A first byte other than 4 or 5 counts as
// a refusal and gets no answer.
void FakeSocksProxy::serve(int client)
{
    const char version = readExact(client, 1).at(0);
    QString host;
    quint16 port = 0;
    bool ok = false;
    if (version == 4) {
        bool named = false;
        ok = serveVersion4(client, named, host, port);
        m_lastVersion = named ? 0x4A : 4;
    } else if (version == 5) {
        ok = serveVersion5(client, host, port);
        m_lastVersion = 5;
    }
    if (!ok) {
        ++m_refusals;
        return;
    }
    int target = -1;
    try {
        // The handshake has let through only loopback hosts, so the port alone picks the target.
        target = LQSocket::ConnectTcp(QStringLiteral("127.0.0.1"), port, 5000);
    } catch (...) {
        ++m_refusals;
        send(client, version == 4 ? QByteArray("\x00\x5B\0\0\0\0\0\0", 8)
                                  : QByteArray("\x05\x05\x00\x01\0\0\0\0\0\0", 10));
        return;
    }
    ++m_tunnels;
    send(client, version == 4 ? QByteArray("\x00\x5A\0\0\0\0\0\0", 8)
                              : QByteArray("\x05\x00\x00\x01\x7F\x00\x00\x01\x00\x00", 10));
    relay(client, target);
    LQSocket::Close(target);
}

bool FakeSocksProxy::serveVersion4(int client, bool& named, QString& host, quint16& port)
{
    const QByteArray head = readExact(client, 7); // command, port, address
    // Network order, high byte first: 0x1F 0x90 gives 0x1F90, which is 8080. The casts keep a byte
    // above 0x7F from being sign-extended.
    port = quint16((quint8(head[1]) << 8) | quint8(head[2]));
    const QByteArray userId = readZeroTerminated(client);
    {
        QMutexLocker lock(&m_mutex);
        m_lastUserId = QString::fromUtf8(userId);
    }
    // 0.0.0.x (x not 0) announces a host name after the user id.
    named = head[3] == 0 && head[4] == 0 && head[5] == 0 && head[6] != 0;
    host = named ? QString::fromUtf8(readZeroTerminated(client))
                 : QStringLiteral("%1.%2.%3.%4")
                       .arg(quint8(head[3]))
                       .arg(quint8(head[4]))
                       .arg(quint8(head[5]))
                       .arg(quint8(head[6]));
    // head[0] is the command, and 1 is CONNECT. Without a configured user any user id passes.
    if (head[0] != 1 || !isLoopback(host) || (!m_user.isEmpty() && userId != m_user.toUtf8())) {
        send(client, QByteArray("\x00\x5B\0\0\0\0\0\0", 8));
        return false;
    }
    return true;
}

bool FakeSocksProxy::serveVersion5(int client, QString& host, quint16& port)
{
    const QByteArray methods = readExact(client, quint8(readExact(client, 1).at(0)));
    // Method 0 is no authentication, 2 is user name and password. With a user set, a client that
    // offers only 0 is refused.
    const char wanted = m_user.isEmpty() ? 0 : 2;
    if (!methods.contains(wanted)) {
        send(client, QByteArray("\x05\xFF", 2));
        return false;
    }
    send(client, QByteArray("\x05", 1) + QByteArray(1, wanted));
    if (wanted == 2) {
        readExact(client, 1); // sub-negotiation version
        const QByteArray user = readExact(client, quint8(readExact(client, 1).at(0)));
        const QByteArray pass = readExact(client, quint8(readExact(client, 1).at(0)));
        {
            QMutexLocker lock(&m_mutex);
            m_lastUserId = QString::fromUtf8(user);
        }
        if (QString::fromUtf8(user) != m_user || QString::fromUtf8(pass) != m_password) {
            send(client, QByteArray("\x01\x01", 2));
            return false;
        }
        send(client, QByteArray("\x01\x00", 2));
    }
    const QByteArray head = readExact(client, 4);
    // Type 1 is an IPv4 address, 3 a name with a length byte before it. Another type leaves host
    // empty, which isLoopback() refuses below.
    if (head.at(3) == 1) {
        const QByteArray a = readExact(client, 4);
        host = QStringLiteral("%1.%2.%3.%4")
                   .arg(quint8(a[0]))
                   .arg(quint8(a[1]))
                   .arg(quint8(a[2]))
                   .arg(quint8(a[3]));
    } else if (head.at(3) == 3) {
        host = QString::fromUtf8(readExact(client, quint8(readExact(client, 1).at(0))));
    }
    const QByteArray portBytes = readExact(client, 2);
    port = quint16((quint8(portBytes[0]) << 8) | quint8(portBytes[1]));
    if (head.at(1) != 1 || !isLoopback(host)) {
        send(client, QByteArray("\x05\x02\x00\x01\0\0\0\0\0\0", 10));
        return false;
    }
    return true;
}

// Moves one chunk per poll, the client's first when both sides are ready. The end of one direction
// ends the whole tunnel.
void FakeSocksProxy::relay(int client, int target)
{
    char buffer[65536];
    while (true) {
        pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 3, -1) <= 0 || fds[2].revents)
            return;
        const int from = fds[0].revents ? client : target;
        const int to = from == client ? target : client;
        const qsizetype got = LQSocket::Receive(from, buffer, sizeof(buffer));
        if (got <= 0)
            return;
        LQSocket::SendAll(to, buffer, got);
    }
}
