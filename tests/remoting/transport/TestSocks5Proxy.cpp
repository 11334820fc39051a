#include "TestSocks5Proxy.h"

#include "LQSocket.h"

#include <QByteArray>
#include <QHostAddress>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
QByteArray readExact(int fd, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    LQSocket::ReceiveExact(fd, bytes.data(), size, 5000);
    return bytes;
}
void send(int fd, const QByteArray& bytes)
{
    LQSocket::SendAll(fd, bytes.constData(), bytes.size());
}
} // namespace

TestSocks5Proxy::TestSocks5Proxy(const QString& userName, const QString& password)
    : m_userName(userName), m_password(password)
{
    m_listenFd = LQSocket::Listen(QHostAddress::LocalHost, 0, 4);
    m_port = LQSocket::LocalPort(m_listenFd);
    m_wakeFd = ::eventfd(0, 0);
    m_thread = std::thread([this] { run(); });
}

TestSocks5Proxy::~TestSocks5Proxy()
{
    const quint64 one = 1;
    [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof(one));
    m_thread.join();
    ::close(m_wakeFd);
    LQSocket::Close(m_listenFd);
}

void TestSocks5Proxy::run()
{
    while (true) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || fds[1].revents)
            return;
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        try {
            serve(client);
        } catch (...) {
        }
        LQSocket::Close(client);
    }
}

void TestSocks5Proxy::serve(int client)
{
    const QByteArray greeting = readExact(client, 2);
    const QByteArray methods = readExact(client, quint8(greeting.at(1)));
    if (greeting.at(0) != 5 || !methods.contains(char(2))) {
        ++m_refusals;
        send(client, QByteArray("\x05\xFF", 2));
        return;
    }
    send(client, QByteArray("\x05\x02", 2));
    readExact(client, 1); // sub-negotiation version
    const QByteArray user = readExact(client, quint8(readExact(client, 1).at(0)));
    const QByteArray pass = readExact(client, quint8(readExact(client, 1).at(0)));
    if (QString::fromUtf8(user) != m_userName || QString::fromUtf8(pass) != m_password) {
        ++m_refusals;
        send(client, QByteArray("\x01\x01", 2));
        return;
    }
    send(client, QByteArray("\x01\x00", 2));
    const QByteArray head = readExact(client, 4);
    QString host;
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
    const quint16 port = quint16((quint8(portBytes[0]) << 8) | quint8(portBytes[1]));
    if (host != QStringLiteral("127.0.0.1") && host != QStringLiteral("localhost")) {
        send(client, QByteArray("\x05\x02\x00\x01\0\0\0\0\0\0", 10));
        return;
    }
    int target = -1;
    try {
        target = LQSocket::ConnectTcp(QStringLiteral("127.0.0.1"), port, 5000);
    } catch (...) {
        send(client, QByteArray("\x05\x05\x00\x01\0\0\0\0\0\0", 10));
        return;
    }
    ++m_tunnels;
    send(client, QByteArray("\x05\x00\x00\x01\x7F\x00\x00\x01\x00\x00", 10));
    char buffer[65536];
    while (true) {
        pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 3, -1) <= 0 || fds[2].revents)
            break;
        const int from = fds[0].revents ? client : target;
        const int to = from == client ? target : client;
        const qsizetype got = LQSocket::Receive(from, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        LQSocket::SendAll(to, buffer, got);
    }
    LQSocket::Close(target);
}
