/*
 * Waits on the listening socket and a wake descriptor together, hands each accepted and prepared
 * connection to the server, and has the server expire overdue calls about every 200 ms. Stop only
 * signals; the loop ends when it next looks at the wake descriptor.
 */
#include "TLQAcceptThread.h"

#include "LQSocket.h"
#include "LQTransportLog.h"
#include "TLQTCPServer.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int ExpiryCheckMs = 200;
}

TLQAcceptThread::TLQAcceptThread(TLQTCPServer* server, int listenFd)
    : m_server(server), m_listenFd(listenFd), m_wakeFd(::eventfd(0, EFD_CLOEXEC))
{
    setObjectName(QStringLiteral("TLQAcceptThread"));
    m_sinceExpiry.start();
}

TLQAcceptThread::~TLQAcceptThread()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void TLQAcceptThread::Stop()
{
    const quint64 one = 1;
    // The loop never reads this descriptor, so it stays readable once written, and a Stop that
    // comes before run reaches poll still takes effect.
    if (::write(m_wakeFd, &one, sizeof(one)) < 0)
        qCWarning(lcTransport) << "could not wake the accept thread";
}

void TLQAcceptThread::run()
{
    while (true) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        // Wakes now and then to end the calls to clients whose time is up.
        const int rc = ::poll(fds, 2, ExpiryCheckMs);
        if (rc == 0) {
            m_server->expireCalls();
            continue;
        }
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
                // With no descriptors left the connection stays queued and poll reports it again
                // at once; the pause keeps the loop from spinning.
                QThread::msleep(50);
            }
            continue;
        }
        LQSocket::PrepareLink(fd);
        m_server->acceptPeer(fd);
        // Under a steady stream of connections poll never times out, so expiry is checked here
        // too.
        if (m_sinceExpiry.hasExpired(ExpiryCheckMs)) {
            m_server->expireCalls();
            m_sinceExpiry.start();
        }
    }
}
