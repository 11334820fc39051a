#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <RelayLink.h>

namespace kestrel {

// Speaks both ends of the relay: the application server logs in with the server login tag
// and receives an announcement for every client; a client logs in with the relay login tag
// and then talks remoting frames that travel to the server tagged with its session id.
// Listens on 127.0.0.1 only. One account serves both ends.
class FakeRelayServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeRelayServer(QObject* parent = nullptr);
    ~FakeRelayServer() override;

    void setAccount(const QString& user, const QString& password);
    // port 0: any free port.
    bool listen(quint16 port = 0);
    quint16 port() const;

    bool serverLoggedIn() const { return m_server != nullptr; }
    int keepAlives() const { return m_keepAlives; }
    QList<QByteArray> sessions() const { return m_clients.keys(); }
    // Cuts the server's link as a network failure would; the remote clients are told with
    // the close tag and let go, as when the server's link breaks by itself.
    void dropServerLink();

signals:
    void serverLogin(bool accepted);
    void clientLogin(bool accepted);
    void keepAliveReceived();
    void sessionAnnounced(const QByteArray& sessionId);
    void sessionEnded(const QByteArray& sessionId);

private:
    void onNewConnection();
    void onMessage(RelayLink* peer, const QByteArray& text);
    void onPeerGone(RelayLink* peer);
    void fromServer(const QByteArray& text);
    void fromClient(RelayLink* client, const QByteArray& text);
    bool accountMatches(const QByteArray& text) const;
    void releaseClients();

    QTcpServer m_listener;
    QString m_user;
    QString m_password;
    QPointer<RelayLink> m_server;
    QHash<QByteArray, QPointer<RelayLink>> m_clients; // session id -> client link
    quint64 m_nextSession = 1;
    int m_keepAlives = 0;
};

} // namespace kestrel
