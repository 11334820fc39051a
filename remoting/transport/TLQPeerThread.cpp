#include "TLQPeerThread.h"

#include "LQSocket.h"
#include "LQTransportLog.h"
#include "TLQLink.h"
#include "TLQTCPServer.h"

TLQPeerThread::TLQPeerThread(TLQTCPServer* server, int fd) : m_server(server), m_fd(fd)
{
    setObjectName(QStringLiteral("TLQPeerThread"));
}

TLQPeerThread::~TLQPeerThread()
{
    if (m_fd >= 0)
        LQSocket::Close(m_fd);
}

void TLQPeerThread::run()
{
    auto link = std::make_shared<TLQLink>(m_fd, m_server->MaxLineLength, m_server->MaxFrameSize);
    m_fd = -1; // the link owns it now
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
            m_server->PeerExecute(threadObj, *link, text);
        m_ending.store(true);
        m_server->PeerDisconnected(threadObj, *link);
    }
    m_done.store(true);
}
