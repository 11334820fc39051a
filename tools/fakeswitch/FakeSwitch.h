#pragma once

#include "ReceiveAssembler.h"
#include "SwitchAnswers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

// One line (extension, trunk, voice channel) of the fake switch.
struct FakeLine
{
    qint16 id = 0;
    qint16 userType = userType_DTEL1;
    QString phone;
    QString userName;
    quint8 state = TIS_IDLE;
    quint8 srvCls = 0;
    // The other party of the line's current call, -1 when there is none.
    qint16 partyId = -1;
    qint16 partyUserType = 0;
    QString partyPhone;
    bool noDisturb = false;
    bool diverting = false;
};

// A Zorvik switch of our own on 127.0.0.1: it takes the control's logins and requests,
// answers them the way the switch does, and reports line states that a test or a person at
// the console scripts (ringLine, answerLine, hangUpLine, ...). UDP broadcasts go to
// 127.0.0.1 only.
class FakeSwitch : public QObject
{
    Q_OBJECT

public:
    explicit FakeSwitch(QObject* parent = nullptr);
    ~FakeSwitch() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    void close();

    // Accounts and login answers.
    void addAccount(const QString& userName, const QString& password);
    // Takes any name and password (still judging login type and double logins): for runs by
    // hand against a control with whatever login it has.
    void setOpenLogin(bool open) { m_openLogin = open; }
    // Login sub-types the switch knows; empty (the default) accepts all.
    void setAcceptedLoginTypes(const QSet<qint16>& types) { m_loginTypes = types; }
    // Answers every login with this code instead of judging it (empty: judge).
    void setForcedLoginResult(const QString& code) { m_forcedLoginResult = code; }
    int loggedInCount() const;
    int clientCount() const { return int(m_clients.size()); }

    // Lines.
    void addLine(const FakeLine& line);
    void addExtension(qint16 id, const QString& phone, const QString& userName = {});
    void addTrunk(qint16 id, const QString& phone = {});
    FakeLine line(qint16 id) const { return m_lines.value(id); }
    QList<FakeLine> lines() const { return m_lines.values(); }
    void setVersion(const QString& text) { m_version = text; }

    // Requests the control sent, oldest first.
    QList<QByteArray> received() const { return m_received; }
    QList<QByteArray> receivedOf(qint16 typeCode, int subTypeCode = -1) const;
    // The number a dial request (24/18) carries, in digits, "*", "#" and A-D.
    static QString dialledNumber(const QByteArray& frame);
    void clearReceived() { m_received.clear(); }

    // Scripting: everything goes to every logged-in connection.
    void sendFrame(QByteArray frame);
    void sendRaw(const QByteArray& bytes);
    void sendLinkTest();
    // Link tests every interval milliseconds while someone is logged in; 0 stops them.
    void setLinkTestInterval(int milliseconds);
    void reportLineState(const LineStateRecord& record);
    // An outside caller (through trunk fromTrunk when given) rings extension lineId.
    void ringLine(qint16 lineId, const QString& callerPhone, qint16 fromTrunk = -1);
    // The extension's handset is picked up (line state TIS_DIAL): the state in which the
    // application server dials for a client.
    void pickUpLine(qint16 lineId) { setLineState(lineId, TIS_DIAL); }
    void answerLine(qint16 lineId);
    void hangUpLine(qint16 lineId);
    void setLineState(qint16 lineId, quint8 state);
    void dropConnections();

    // UDP broadcasts of short line states to 127.0.0.1:port.
    void setUdpTargetPort(quint16 port) { m_udpTargetPort = port; }
    quint16 udpTargetPort() const { return m_udpTargetPort; }
    void broadcastDatagram(const QByteArray& datagram);
    void broadcastShortState(qint16 lineId, qint16 status, qint16 assID = 0, qint16 ioFlag = 0,
                             qint16 mixData = 0);

signals:
    void requestReceived(const QByteArray& frame);
    void loggedIn(const QString& userName);

private:
    struct Client
    {
        QTcpSocket* socket = nullptr;
        ReceiveAssembler assembler;
        QString user;
    };

    void onNewConnection();
    void onClientData(QTcpSocket* socket);
    void onClientGone(QTcpSocket* socket);
    void handleRequest(Client& client, const QByteArray& frame);
    void handleLogin(Client& client, const QByteArray& frame);
    void handleCallControl(Client& client, const QByteArray& frame);
    void handleDial(Client& client, qint16 lineId, const QByteArray& frame);
    void handleOtherLine(Client& client, const QByteArray& frame);
    void reply(Client& client, QByteArray frame);
    void report(const FakeLine& line, qint16 ioFlag = 0);
    void connectParties(qint16 a, qint16 b);
    Client* clientOf(QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    QUdpSocket* m_udp = nullptr;
    QTimer* m_linkTest = nullptr;
    std::vector<std::unique_ptr<Client>> m_clients;
    QHash<QString, QString> m_accounts;
    QSet<qint16> m_loginTypes;
    QString m_forcedLoginResult;
    bool m_openLogin = false;
    QMap<qint16, FakeLine> m_lines;
    QString m_version = QStringLiteral("Zorvik fake switch 1.0");
    QList<QByteArray> m_received;
    quint16 m_udpTargetPort = 5009;
};
