/*
 * Carries many remote sessions over one relay link and gives each session a local link to the
 * server's listener. Messages from the relay are classified and then open a session, close it or
 * go to its local link; what a local link receives goes back to the relay tagged with its session
 * id. The caller must run tick repeatedly, because nothing else here connects the relay link. The
 * session hash is shared with other threads and is touched only under its lock.
 */
#include "RelayTunnel.h"

#include "RelayLog.h"
#include "RelayProtocol.h"

#include <QHostAddress>

namespace kestrel {

using RelayProtocol::Message;

RelayTunnel::RelayTunnel(const RelaySettings& settings, quint16 listenerPort, QObject* parent)
    : QObject(parent), m_settings(settings), m_listenerPort(listenerPort),
      m_relay(new RelayLink(this))
{
    // The proxy is set on the relay link alone and before tick first connects it; the session
    // links go to the local host and get none.
    if (m_settings.proxyUsed)
        m_relay->setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, m_settings.proxyHost,
                                        quint16(m_settings.proxyPort), m_settings.proxyUser,
                                        m_settings.proxyPassword));
    connect(m_relay, &RelayLink::messageReceived, this, &RelayTunnel::LQTCPClient1Read);
    // The login goes out on each connected signal, so a link that tick has reconnected logs in
    // again without further steps.
    connect(m_relay, &RelayLink::connected, this, [this] {
        noteLinkState();
        m_relay->sendText(RelayProtocol::ServerLogin(m_settings.user, m_settings.password));
    });
    connect(m_relay, &RelayLink::disconnected, this, &RelayTunnel::noteLinkState);
    connect(m_relay, &RelayLink::failed, this, [this](const QString& reason) {
        noteLinkState();
        qCWarning(lcRelay).noquote()
            << "relay server" << m_settings.relayHost << "unreachable:" << reason;
    });
}

RelayTunnel::~RelayTunnel()
{
    shutdown();
}

// Copies the link's state into the atomic that relayConnected reads, so other threads need not
// touch the link itself.
void RelayTunnel::noteLinkState()
{
    m_connected.store(m_relay->isConnected());
}

int RelayTunnel::tick()
{
    if (m_relay->isConnected()) {
        m_relay->sendText(RelayProtocol::KeepAlive);
        return RelayProtocol::StatusConnected;
    }
    // The old sessions belonged to the lost connection. They go before the new one starts, so its
    // announcements meet an empty list.
    freeAllSessions();
    m_relay->connectTo(m_settings.relayHost, quint16(m_settings.relayPort), kConnectTimeoutMs);
    noteLinkState();
    // Returned for the pass that starts a connection, whatever comes of it; an accepted login is
    // reported later through relayStatus.
    return RelayProtocol::StatusConnectFailed;
}

void RelayTunnel::shutdown()
{
    freeAllSessions();
    m_relay->close();
    noteLinkState();
}

QList<QByteArray> RelayTunnel::sessionIds() const
{
    QMutexLocker lock(&m_sessionLock);
    return m_sessions.keys();
}

// Gives null for an unknown id. The lock ends on return, so the pointer is for use on the tunnel's
// thread, where closeSession disposes of the links.
RelayLink* RelayTunnel::sessionLink(const QByteArray& sessionId) const
{
    QMutexLocker lock(&m_sessionLock);
    return m_sessions.value(sessionId);
}

void RelayTunnel::LQTCPClient1Read(const QByteArray& text)
{
    const Message m = RelayProtocol::Classify(text);
    switch (m.kind) {
    case Message::Kind::ServerLoginAnswer:
        if (m.code == RelayProtocol::AcceptedCode) {
            emit relayStatus(RelayProtocol::StatusConnected);
        } else {
            qCWarning(lcRelay) << "relay account refused";
            m_relay->close();
            noteLinkState();
            emit relayStatus(RelayProtocol::StatusAccountRefused);
        }
        break;
    case Message::Kind::SessionAnnounced:
        openSession(m.sessionId);
        break;
    case Message::Kind::Data:
        // Data for a session that is not in the list is dropped.
        if (RelayLink* link = sessionLink(m.sessionId))
            link->sendText(m.payload);
        break;
    case Message::Kind::SessionClosed:
        closeSession(m.sessionId);
        break;
    case Message::Kind::Ignored:
        break;
    }
}

void RelayTunnel::openSession(const QByteArray& sessionId)
{
    if (sessionId.isEmpty())
        return;
    // A repeated announcement replaces the session's link: the relay has started it anew.
    closeSession(sessionId);
    auto* link = new RelayLink(this);
    connect(link, &RelayLink::messageReceived, this,
            [this, link](const QByteArray& message) { ForwardToRelay(link, message); });
    connect(link, &RelayLink::failed, this, [sessionId](const QString& reason) {
        qCWarning(lcRelay).noquote()
            << "local link of session" << sessionId << "cannot reach the listener:" << reason;
    });
    {
        // The link is listed before it connects, because ForwardToRelay finds the session id
        // through this list.
        QMutexLocker lock(&m_sessionLock);
        m_sessions.insert(sessionId, link);
    }
    link->connectTo(QHostAddress(QHostAddress::LocalHost).toString(), m_listenerPort,
                    kLocalConnectTimeoutMs);
    emit sessionOpened(sessionId);
}

void RelayTunnel::closeSession(const QByteArray& sessionId)
{
    QPointer<RelayLink> link;
    {
        // The lock covers only the removal. It is released before sessionClosed is emitted, so a
        // directly connected slot can call sessionIds without a deadlock. An unknown id ends here
        // with no signal.
        QMutexLocker lock(&m_sessionLock);
        link = m_sessions.take(sessionId);
    }
    if (!link)
        return;
    link->close();
    link->deleteLater();
    emit sessionClosed(sessionId);
}

void RelayTunnel::freeAllSessions()
{
    // Walks a copy of the ids, since closeSession removes entries from the hash.
    for (const QByteArray& id : sessionIds())
        closeSession(id);
}

void RelayTunnel::ForwardToRelay(RelayLink* link, const QByteArray& message)
{
    QByteArray sessionId;
    {
        QMutexLocker lock(&m_sessionLock);
        for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
            if (it.value() == link) {
                sessionId = it.key();
                break;
            }
        }
    }
    // A link no longer listed has no id, and its message is dropped.
    if (!sessionId.isEmpty())
        m_relay->sendText(RelayProtocol::Tunnelled(message, sessionId));
}

} // namespace kestrel
