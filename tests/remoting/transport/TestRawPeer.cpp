#include "TestRawPeer.h"

#include "LQFrame.h"
#include "LQSocket.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

TestRawPeer::TestRawPeer()
{
    m_listenFd = LQSocket::Listen(QHostAddress::LocalHost, 0, 4);
    m_port = LQSocket::LocalPort(m_listenFd);
}

TestRawPeer::~TestRawPeer()
{
    Close();
    LQSocket::Close(m_listenFd);
}

bool TestRawPeer::Accept()
{
    pollfd p{m_listenFd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0)
        return false;
    m_fd = ::accept(m_listenFd, nullptr, nullptr);
    return m_fd >= 0;
}

bool TestRawPeer::ConnectTo(quint16 port, const char* source)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
        ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        LQSocket::Close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

void TestRawPeer::Send(const QByteArray& bytes)
{
    LQSocket::SendAll(m_fd, bytes.constData(), bytes.size());
}

QByteArray TestRawPeer::ReadMessage(int timeoutMs)
{
    char buffer[65536];
    while (!m_reader.HasMessage()) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        const qsizetype got = LQSocket::Receive(m_fd, buffer, sizeof(buffer));
        if (got <= 0)
            return {};
        m_reader.Feed(buffer, got);
    }
    return m_reader.TakeMessage();
}

bool TestRawPeer::Silent(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 0;
}

bool TestRawPeer::PeerClosed(int timeoutMs)
{
    char buffer[65536];
    while (true) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        const qsizetype got = LQSocket::Receive(m_fd, buffer, sizeof(buffer));
        if (got <= 0)
            return true;
    }
}

void TestRawPeer::Close()
{
    if (m_fd >= 0) {
        LQSocket::ShutdownBoth(m_fd);
        LQSocket::Close(m_fd);
        m_fd = -1;
    }
}

QByteArray TestRawPeer::Frame(const QByteArray& text)
{
    return LQFrame::ComposeFrame(text);
}
