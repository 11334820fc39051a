#include "TLQAcceptThread.h"

#include "LQSocket.h"
#include "LQTransportLog.h"
#include "TLQTCPServer.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

TLQAcceptThread::TLQAcceptThread(TLQTCPServer* server, int listenFd)
    : m_server(server), m_listenFd(listenFd), m_wakeFd(::eventfd(0, EFD_CLOEXEC))
{
    setObjectName(QStringLiteral("TLQAcceptThread"));
}

TLQAcceptThread::~TLQAcceptThread()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void TLQAcceptThread::Stop()
{
    const quint64 one = 1;
    if (::write(m_wakeFd, &one, sizeof(one)) < 0)
        qCWarning(lcTransport) << "could not wake the accept thread";
}

void TLQAcceptThread::run()
{
    while (true) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            qCWarning(lcTransport) << "accept poll failed:" << LQSocket::SystemError(errno);
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                qCWarning(lcTransport) << "accept:" << LQSocket::SystemError(errno);
                QThread::msleep(50);
            }
            continue;
        }
        LQSocket::PrepareLink(fd);
        m_server->acceptPeer(fd);
    }
}
