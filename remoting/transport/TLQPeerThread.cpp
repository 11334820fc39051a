#include "TLQPeerThread.h"

#include "LQSocket.h"
#include "LQTransportLog.h"
#include "TLQLink.h"
#include "TLQTCPServer.h"

#include <ProcessMemory.h>

#include <utility>

namespace {
// A link that held more than this for one frame leaves freed memory worth giving back.
constexpr qsizetype LargeFrameBytes = 512 * 1024;
} // namespace

TLQPeerThread::TLQPeerThread(TLQTCPServer* server, int fd)
    : m_server(server),
      m_link(std::make_shared<TLQLink>(fd, server->MaxLineLength, server->MaxFrameSize))
{
    setObjectName(QStringLiteral("TLQPeerThread"));
    m_link->SetReadTimeout(server->ReadTimeoutMs);
    m_link->SetFirstByteTimeout(server->FirstByteTimeoutMs);
    if (server->AnonymousLimits)
        m_link->StartAnonymous(server->AnonymousMaxFrameSize, server->LoginTimeoutMs);
}

TLQPeerThread::~TLQPeerThread() = default;

void TLQPeerThread::run()
{
    const std::shared_ptr<TLQLink> link = m_link;
    TLQThreadObj* threadObj = nullptr;
    try {
        threadObj = m_server->PeerConnected(link);
    } catch (const std::exception& e) {
        qCWarning(lcTransport) << "setting up the connection of" << link->PeerAddress()
                               << "failed:" << e.what();
        link->Shutdown();
        m_ending.store(true);
    }
    if (threadObj) {
        QByteArray text;
        while (link->ReadMessage(text))
            m_server->PeerExecute(threadObj, *link, std::exchange(text, QByteArray()));
        m_ending.store(true);
    }
    const auto teardown = [&] {
        if (threadObj)
            m_server->PeerDisconnected(threadObj, *link);
        link->DropReadBuffers();
    };
    // A crowd of peers that never logged in, or one that sent a big frame, must not leave its
    // memory with the process: what their teardown frees goes back to the system.
    const bool large = link->PeakReadBytes() > LargeFrameBytes;
    if (large || link->IsAnonymous())
        kestrel::ProcessMemory::returnFreed(teardown, large);
    else
        teardown();
    m_done.store(true);
}
