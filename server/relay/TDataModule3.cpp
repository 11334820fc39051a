#include "TDataModule3.h"

#include "RelayLog.h"
#include "RelayProtocol.h"

#include <QHostAddress>

namespace kestrel {

using RelayProtocol::Message;

TDataModule3::TDataModule3(const RelaySettings& settings, quint16 listenerPort, QObject* parent)
    : QObject(parent), m_settings(settings), m_listenerPort(listenerPort)
{
    if (m_settings.proxyUsed)
        m_relay.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, m_settings.proxyHost,
                                       quint16(m_settings.proxyPort), m_settings.proxyUser,
                                       m_settings.proxyPassword));
    connect(&m_relay, &RelayLink::messageReceived, this, &TDataModule3::LQTCPClient1Read);
    connect(&m_relay, &RelayLink::connected, this, [this] {
        m_relay.sendText(RelayProtocol::ServerLogin(m_settings.user, m_settings.password));
    });
    connect(&m_relay, &RelayLink::failed, this, [this](const QString& reason) {
        qCWarning(lcRelay).noquote()
            << "relay server" << m_settings.relayHost << "unreachable:" << reason;
    });
    m_timer1.setInterval(kTimerIntervalMs);
    connect(&m_timer1, &QTimer::timeout, this, &TDataModule3::Timer1Timer);
    m_timer1.start();
}

TDataModule3::~TDataModule3()
{
    m_timer1.stop();
    freeAllSessions();
    m_relay.close();
}

void TDataModule3::Timer1Timer()
{
    const bool wasActive = m_timer1.isActive();
    m_timer1.stop();
    if (m_relay.isConnected()) {
        m_relay.sendText(RelayProtocol::KeepAlive);
        emit RelayStatus(RelayProtocol::StatusConnected);
    } else {
        emit RelayStatus(RelayProtocol::StatusConnectFailed);
        freeAllSessions();
        m_relay.connectTo(m_settings.relayHost, quint16(m_settings.relayPort), kConnectTimeoutMs);
    }
    if (wasActive)
        m_timer1.start();
}

void TDataModule3::LQTCPClient1Read(const QByteArray& text)
{
    const Message m = RelayProtocol::Classify(text);
    switch (m.kind) {
    case Message::Kind::ServerLoginAnswer:
        if (m.code == RelayProtocol::AcceptedCode) {
            emit RelayStatus(RelayProtocol::StatusConnected);
        } else {
            qCWarning(lcRelay) << "relay account refused";
            m_relay.close();
            emit RelayStatus(RelayProtocol::StatusAccountRefused);
        }
        break;
    case Message::Kind::SessionAnnounced:
        openSession(m.sessionId);
        break;
    case Message::Kind::Data:
        if (RelayLink* link = m_sessions.value(m.sessionId))
            link->sendText(m.payload);
        break;
    case Message::Kind::SessionClosed:
        closeSession(m.sessionId);
        break;
    case Message::Kind::Ignored:
        break;
    }
}

void TDataModule3::openSession(const QByteArray& sessionId)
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
    m_sessions.insert(sessionId, link);
    link->connectTo(QHostAddress(QHostAddress::LocalHost).toString(), m_listenerPort,
                    kLocalConnectTimeoutMs);
    emit sessionOpened(sessionId);
}

void TDataModule3::closeSession(const QByteArray& sessionId)
{
    const QPointer<RelayLink> link = m_sessions.take(sessionId);
    if (!link)
        return;
    link->close();
    link->deleteLater();
    emit sessionClosed(sessionId);
}

void TDataModule3::freeAllSessions()
{
    const QList<QByteArray> ids = m_sessions.keys();
    for (const QByteArray& id : ids)
        closeSession(id);
}

void TDataModule3::ForwardToRelay(RelayLink* link, const QByteArray& message)
{
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (it.value() == link) {
            m_relay.sendText(RelayProtocol::Tunnelled(message, it.key()));
            return;
        }
    }
}

} // namespace kestrel
