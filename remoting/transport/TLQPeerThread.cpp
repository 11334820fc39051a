#include "TLQPeerThread.h"

#include "LQSocket.h"
#include "LQTransportLog.h"
#include "TLQLink.h"
#include "TLQTCPServer.h"

#include <ProcessMemory.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <utility>

namespace {
// A link that held more than this for one frame leaves freed memory worth giving back.
constexpr qsizetype LargeFrameBytes = 512 * 1024;
// How long a thread whose connection ended waits for the next one.
constexpr int IdleWaitMs = 10000;
} // namespace

TLQPeerThread::TLQPeerThread(TLQTCPServer* server, int fd) : m_server(server), m_link(makeLink(fd))
{
    setObjectName(QStringLiteral("TLQPeerThread"));
}

TLQPeerThread::~TLQPeerThread() = default;

std::shared_ptr<TLQLink> TLQPeerThread::makeLink(int fd) const
{
    auto link = std::make_shared<TLQLink>(fd, m_server->MaxLineLength, m_server->MaxFrameSize);
    link->SetSerial(m_server->m_accepted.fetch_add(1) + 1);
    link->SetReadTimeout(m_server->ReadTimeoutMs);
    link->SetFirstByteTimeout(m_server->FirstByteTimeoutMs);
    if (m_server->AnonymousLimits)
        link->StartAnonymous(m_server->AnonymousMaxFrameSize, m_server->LoginTimeoutMs);
    return link;
}

std::shared_ptr<TLQLink> TLQPeerThread::Link() const
{
    QMutexLocker locker(&m_lock);
    return m_link;
}

bool TLQPeerThread::Take(int fd)
{
    QMutexLocker locker(&m_lock);
    if (!m_waiting || m_stop || m_link)
        return false;
    m_link = makeLink(fd);
    m_ending.store(false);
    m_handed.wakeOne();
    return true;
}

void TLQPeerThread::Stop()
{
    QMutexLocker locker(&m_lock);
    m_stop = true;
    m_handed.wakeOne();
}

std::shared_ptr<TLQLink> TLQPeerThread::next()
{
    QMutexLocker locker(&m_lock);
    m_link.reset();
    m_waiting = true;
    QDeadlineTimer deadline(IdleWaitMs);
    while (!m_link && !m_stop && m_handed.wait(&m_lock, deadline)) {
    }
    m_waiting = false;
    return m_link;
}

void TLQPeerThread::run()
{
    std::shared_ptr<TLQLink> link = Link();
    while (link) {
        serve(link);
        link = next();
    }
    m_done.store(true);
}

void TLQPeerThread::serve(const std::shared_ptr<TLQLink>& link)
{
    TLQThreadObj* threadObj = nullptr;
    try {
        threadObj = m_server->PeerConnected(link);
    } catch (const std::exception& e) {
        qCWarning(lcTransport) << "setting up the connection of" << link->PeerAddress()
                               << "failed:" << e.what();
        link->Shutdown();
    }
    if (threadObj) {
        QByteArray text;
        while (link->ReadMessage(text))
            m_server->PeerExecute(threadObj, *link, std::exchange(text, QByteArray()));
    }
    m_ending.store(true);
    const auto teardown = [&] {
        if (threadObj)
            m_server->PeerDisconnected(threadObj, *link);
        link->DropReadBuffers();
        // What the connection's objects left to be deleted goes now, as it would with the end
        // of a thread of its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // A crowd of peers that never logged in, or one that sent a big frame, must not leave its
    // memory with the process: what their teardown frees goes back to the system.
    const bool large = link->PeakReadBytes() > LargeFrameBytes;
    if (large || link->IsAnonymous())
        kestrel::ProcessMemory::returnFreed(teardown, large);
    else
        teardown();
}
