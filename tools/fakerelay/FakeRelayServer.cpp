/*
 * Relays messages between one application server link and any number of client links. A new link
 * has no role until its login is accepted: onMessage then files it as m_server or under a session
 * id in m_clients, and its later messages go to fromServer or fromClient. Clients depend on the
 * server link, so when it goes, by replacement, dropServerLink or a disconnect, releaseClients
 * lets them go too.
 */
#include "FakeRelayServer.h"

#include <RelayFrame.h>
#include <RelayLink.h>
#include <RelayProtocol.h>

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcFakeRelay, "kestrel.tools.fakerelay")

namespace kestrel {

FakeRelayServer::FakeRelayServer(QObject* parent) : QObject(parent)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &FakeRelayServer::onNewConnection);
}

FakeRelayServer::~FakeRelayServer() = default;

void FakeRelayServer::setAccount(const QString& user, const QString& password)
{
    m_user = user;
    m_password = password;
}

bool FakeRelayServer::listen(quint16 port)
{
    return m_listener.listen(QHostAddress::LocalHost, port);
}

quint16 FakeRelayServer::port() const
{
    return m_listener.serverPort();
}

void FakeRelayServer::dropServerLink()
{
    if (m_server) {
        RelayLink* server = m_server;
        // m_server is cleared before the close, so a disconnect reported during it reaches
        // onPeerGone as a link without a role and the clients are released once.
        m_server = nullptr;
        server->close();
        server->deleteLater();
        releaseClients();
    }
}

void FakeRelayServer::releaseClients()
{
    // The remote clients lose their way in: tell them and let them go.
    for (const QPointer<RelayLink>& client : std::as_const(m_clients)) {
        if (client) {
            client->sendText(RelayProtocol::CloseTag);
            client->close();
        }
    }
    m_clients.clear();
}

void FakeRelayServer::onNewConnection()
{
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        auto* peer = new RelayLink(socket, this);
        connect(peer, &RelayLink::messageReceived, this,
                [this, peer](const QByteArray& text) { onMessage(peer, text); });
        connect(peer, &RelayLink::disconnected, this, [this, peer] { onPeerGone(peer); });
    }
}

bool FakeRelayServer::accountMatches(const QByteArray& text) const
{
    // Field 1 is the user and field 2 the password; field 0 is not compared, and fewer than three
    // fields never match.
    const QByteArrayList fields = text.split(',');
    return fields.size() >= 3 && QString::fromUtf8(fields.at(1)) == m_user &&
           QString::fromUtf8(RelayFrame::Trim(fields.at(2))) == m_password;
}

void FakeRelayServer::onMessage(RelayLink* peer, const QByteArray& text)
{
    // Known links are sorted out before the login tags are tested, so traffic from a logged-in
    // peer is never taken for a login.
    if (peer == m_server) {
        fromServer(text);
        return;
    }
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (it.value() == peer) {
            fromClient(peer, text);
            return;
        }
    }
    // A link that has not logged in yet: the server's or a client's login.
    if (text.startsWith(RelayProtocol::ServerLoginTag)) {
        const bool accepted = accountMatches(text);
        peer->sendText(RelayProtocol::ServerLoginAnswer(accepted));
        if (accepted) {
            // The old server and its clients go before the new link is stored; the other way
            // round, dropServerLink would close the link that just logged in.
            dropServerLink();
            m_server = peer;
        }
        emit serverLogin(accepted);
    } else if (text.startsWith(RelayProtocol::RelayLoginTag)) {
        // The right account is not enough: without a server there is nobody to announce the
        // session to, so the client is denied.
        const bool accepted = accountMatches(text) && m_server;
        peer->sendText(RelayProtocol::ClientLoginAnswer(accepted));
        emit clientLogin(accepted);
        if (!accepted) {
            peer->close();
            return;
        }
        const QByteArray sessionId = QByteArray::number(m_nextSession++);
        m_clients.insert(sessionId, peer);
        m_server->sendText(RelayProtocol::Announcement(sessionId));
        emit sessionAnnounced(sessionId);
    } else {
        qCWarning(lcFakeRelay) << "message before login dropped";
    }
}

void FakeRelayServer::fromServer(const QByteArray& text)
{
    if (RelayFrame::Trim(text) == RelayFrame::Trim(RelayProtocol::KeepAlive)) {
        ++m_keepAlives;
        emit keepAliveReceived();
        return;
    }
    const RelayProtocol::Message m = RelayProtocol::Classify(text);
    if (m.kind != RelayProtocol::Message::Kind::Data)
        return;
    // An unknown or ended session gives a null pointer, and the payload is dropped.
    if (RelayLink* client = m_clients.value(m.sessionId))
        client->sendText(m.payload);
}

void FakeRelayServer::fromClient(RelayLink* client, const QByteArray& text)
{
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (it.value() == client && m_server) {
            m_server->sendText(RelayProtocol::Tunnelled(text, it.key()));
            return;
        }
    }
}

void FakeRelayServer::onPeerGone(RelayLink* peer)
{
    if (peer == m_server) {
        m_server = nullptr;
        releaseClients();
        peer->deleteLater();
        return;
    }
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it.value() == peer) {
            // The key is copied because erase destroys it, and the loop must stop afterwards since
            // erase also invalidates the iterator.
            const QByteArray sessionId = it.key();
            m_clients.erase(it);
            if (m_server)
                m_server->sendText(RelayProtocol::Closed(sessionId));
            emit sessionEnded(sessionId);
            break;
        }
    }
    peer->deleteLater();
}

} // namespace kestrel
