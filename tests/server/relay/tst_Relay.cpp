/*
 * Checks the relay tunnel from its parts up to whole sessions: telling message kinds apart, status
 * texts, settings and framing first, then TDataModule3 between a fake relay and an echoing
 * listener. In the session tests a text goes from the remote client through relay and tunnel to
 * the listener, and its echo takes the same way back. Sockets here advance only while the test's
 * event loop runs, so results are awaited with QTRY macros or spy waits. The tunnel's timer slot
 * is called by hand, as its own interval is too long for a test.
 */
#include <FakeRelayServer.h>
#include <RelayFrame.h>
#include <RelayLink.h>
#include <RelayProtocol.h>
#include <RelaySettings.h>
#include <TDataModule3.h>
#include <TextScrambler.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace kestrel;
using RelayProtocol::Message;

namespace {

// Stands in for the server's listener: answers every message with the same text.
class EchoListener : public QObject
{
public:
    EchoListener()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++accepted;
                auto* link = new RelayLink(s, this);
                // With the link itself as context, the handler goes away together with the link it
                // captured.
                connect(link, &RelayLink::messageReceived, link,
                        [link](const QByteArray& text) { link->sendText(text); });
                connect(link, &RelayLink::disconnected, this, [this] { ++ended; });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Connections taken and connections ended since the start. Tests compare them to see that the
    // tunnel opens one link for each session and lets go of it.
    int accepted = 0;
    int ended = 0;

private:
    QTcpServer m_server;
};

// A remote client as it reaches the relay: logs in, then talks frames.
struct RemoteClient
{
    RelayLink link;
    QList<QByteArray> received;
    explicit RemoteClient(quint16 relayPort, const QString& password = QStringLiteral("pw"))
    {
        // The handler captures this, so the object has to stay where it was built.
        QObject::connect(&link, &RelayLink::messageReceived,
                         [this](const QByteArray& t) { received << t; });
        link.connectTo(QStringLiteral("127.0.0.1"), relayPort);
        // Sent without waiting for the connection to stand. As the login is the first text out,
        // its answer is expected as received[0] and echoes follow from index 1.
        link.sendText(RelayProtocol::ClientLogin(QStringLiteral("acct"), password, "{KEY}"));
    }
};

// The default password fits the account that the tests set up on the fake relay; another one leads
// to a refused login.
RelaySettings settingsFor(quint16 relayPort, const QString& password = QStringLiteral("pw"))
{
    RelaySettings s;
    s.enabled = true;
    s.relayHost = QStringLiteral("127.0.0.1");
    s.relayPort = relayPort;
    s.user = QStringLiteral("acct");
    s.password = password;
    return s;
}

} // namespace

class TestRelay : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls each slot ending in _data first and runs the slot of the same name once per
    // row.
    void classify_data();
    void classify();
    void statusText_data();
    void statusText();
    void settingsFromSection();
    void frameRoundTrip();
    void loginAcceptedAndRefused_data();
    void loginAcceptedAndRefused();
    void sessionRoundTripAndClose();
    void keepAliveAfterDroppedLink();
};

// The rows spell out the format. A login answer is a tag, a comma and a code; an announcement is a
// tag, a comma and the session id. Data ends with the id and the marker on lines of their own, a
// close message with the id and the close tag. The kind is stored as int, which needs no metatype
// declaration.
void TestRelay::classify_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("sessionId");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("code");
    const QByteArray login = RelayProtocol::ServerLoginTag;
    const QByteArray announce = RelayProtocol::RelayLoginTag;
    const QByteArray marker = RelayProtocol::DataMarker;
    const QByteArray close = RelayProtocol::CloseTag;
    QTest::newRow("login accepted") << login + ",2" << int(Message::Kind::ServerLoginAnswer)
                                    << QByteArray() << QByteArray() << QByteArray("2");
    QTest::newRow("login refused") << login + ",1" << int(Message::Kind::ServerLoginAnswer)
                                   << QByteArray() << QByteArray() << QByteArray("1");
    QTest::newRow("announcement") << announce + ",17" << int(Message::Kind::SessionAnnounced)
                                  << QByteArray("17") << QByteArray() << QByteArray();
    // Only the ending, line break, 17, line break and marker, is cut off; line breaks within the
    // payload stay.
    QTest::newRow("data") << "Request: x\r\n{G}\r\nbody\r\n17\r\n" + marker
                          << int(Message::Kind::Data) << QByteArray("17")
                          << QByteArray("Request: x\r\n{G}\r\nbody") << QByteArray();
    // The marker at the end outweighs the tag at the start: this is data for session 17, not an
    // announcement of session 9.
    QTest::newRow("payload beginning with the announcement tag")
        << announce + ",9\r\n17\r\n" + marker << int(Message::Kind::Data) << QByteArray("17")
        << announce + ",9" << QByteArray();
    // A close tag closes a session only as the last line; here the marker follows it, so it
    // belongs to the payload.
    QTest::newRow("payload ending with the close tag")
        << "x\r\n" + close + "\r\n17\r\n" + marker << int(Message::Kind::Data) << QByteArray("17")
        << "x\r\n" + close << QByteArray();
    QTest::newRow("close") << "17\r\n" + close << int(Message::Kind::SessionClosed)
                           << QByteArray("17") << QByteArray() << QByteArray();
    // The close tag must fill its line, and below, a marker without a session id before it is no
    // data message either. Both are ignored.
    QTest::newRow("tag inside a line") << "x " + close << int(Message::Kind::Ignored)
                                       << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("marker alone") << marker << int(Message::Kind::Ignored) << QByteArray()
                                  << QByteArray() << QByteArray();
}

// Fields that a kind doesn't use are compared too and must be empty.
void TestRelay::classify()
{
    QFETCH(QByteArray, text);
    QFETCH(int, kind);
    QFETCH(QByteArray, sessionId);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, code);
    const Message m = RelayProtocol::Classify(text);
    QCOMPARE(int(m.kind), kind);
    QCOMPARE(m.sessionId, sessionId);
    QCOMPARE(m.payload, payload);
    QCOMPARE(m.code, code);
}

void TestRelay::statusText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("连接中转服务器失败！中转帐号无效！");
    QTest::newRow("1") << 1 << QStringLiteral("连接中转服务器成功！");
    QTest::newRow("2") << 2 << QStringLiteral("连接中转服务器失败！");
    // A status without a text of its own gives an empty string.
    QTest::newRow("3") << 3 << QString();
}

void TestRelay::statusText()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QCOMPARE(RelayProtocol::RelayStatusText(status), text);
}

// Both passwords are stored scrambled and must come out readable, also when not ASCII. The section
// names no ports and no proxy switch, so the defaults show: 8080, 808 and no proxy. An empty
// section leaves the relay disabled.
void TestRelay::settingsFromSection()
{
    QHash<QString, QString> values;
    values.insert(QStringLiteral("是否使用中转"), QStringLiteral("1"));
    values.insert(QStringLiteral("中转服务器"), QStringLiteral("relay.example"));
    values.insert(QStringLiteral("用户名"), QStringLiteral("acct"));
    values.insert(QStringLiteral("密码"), ScrambleSettingText(QStringLiteral("秘密")));
    values.insert(QStringLiteral("代理密码"), ScrambleSettingText(QStringLiteral("p2")));
    const RelaySettings s = RelaySettings::fromSection(values);
    QVERIFY(s.enabled);
    QCOMPARE(s.relayHost, QStringLiteral("relay.example"));
    QCOMPARE(s.relayPort, 8080);
    QCOMPARE(s.password, QStringLiteral("秘密"));
    QCOMPARE(s.proxyPassword, QStringLiteral("p2"));
    QVERIFY(!s.proxyUsed);
    QCOMPARE(s.proxyPort, 808);
    QVERIFY(!RelaySettings::fromSection({}).enabled);
}

void TestRelay::frameRoundTrip()
{
    RelayFrame::Reader reader;
    // A line break inside a message doesn't end its frame, while spaces around a message are lost:
    // "  three " arrives as "three".
    const QByteArray frames = RelayFrame::Compose("one\r\ntwo") + RelayFrame::Compose("  three ");
    for (char c : frames) // byte by byte: frames may arrive in any pieces
        QVERIFY(reader.feed(QByteArray(1, c)));
    // Both messages are complete by now and wait in the reader, which hands them out in order of
    // arrival.
    QVERIFY(reader.hasMessage());
    QCOMPARE(reader.takeMessage(), QByteArray("one\r\ntwo"));
    QCOMPARE(reader.takeMessage(), QByteArray("three"));
    QVERIFY(!reader.hasMessage());
}

void TestRelay::loginAcceptedAndRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::newRow("accepted") << "pw" << int(RelayProtocol::StatusConnected);
    QTest::newRow("refused") << "wrong" << int(RelayProtocol::StatusAccountRefused);
}

void TestRelay::loginAcceptedAndRefused()
{
    QFETCH(QString, password);
    QFETCH(int, status);
    FakeRelayServer relay;
    relay.setAccount(QStringLiteral("acct"), QStringLiteral("pw"));
    QVERIFY(relay.listen());
    // No client logs in during this test, so no session needs the listener port, given here as 1.
    TDataModule3 tunnel(settingsFor(relay.port(), password), 1);
    QSignalSpy statuses(&tunnel, &TDataModule3::RelayStatus);
    QVERIFY(!tunnel.relayConnected()); // nothing before the first tick
    tunnel.Timer1Timer();
    // The first tick finds no link and reports the failure before it returns; the result of the
    // login follows once the event loop runs. Taking the entry out leaves that later status as the
    // first in the spy.
    QCOMPARE(statuses.takeFirst().at(0).toInt(), int(RelayProtocol::StatusConnectFailed));
    QVERIFY(statuses.wait(5000));
    QCOMPARE(statuses.takeFirst().at(0).toInt(), status);
    QCOMPARE(relay.serverLoggedIn(), status == RelayProtocol::StatusConnected);
    QCOMPARE(tunnel.relayConnected(), status == RelayProtocol::StatusConnected);
}

void TestRelay::sessionRoundTripAndClose()
{
    EchoListener listener;
    FakeRelayServer relay;
    relay.setAccount(QStringLiteral("acct"), QStringLiteral("pw"));
    QVERIFY(relay.listen());
    TDataModule3 tunnel(settingsFor(relay.port()), listener.port());
    QSignalSpy statuses(&tunnel, &TDataModule3::RelayStatus);
    QSignalSpy opened(&tunnel, &TDataModule3::sessionOpened);
    QSignalSpy closed(&tunnel, &TDataModule3::sessionClosed);
    tunnel.Timer1Timer();
    QTRY_VERIFY(relay.serverLoggedIn());

    // The refused client gets its answer but must open no session; the single accepted connection
    // checked below belongs to the client after it.
    RemoteClient refused(relay.port(), QStringLiteral("bad"));
    QTRY_VERIFY(!refused.received.isEmpty());
    QCOMPARE(refused.received.first(), RelayProtocol::ClientLoginAnswer(false));

    RemoteClient client(relay.port());
    // A spy's wait counts only signals that arrive after it starts, so don't run the event loop
    // between creating the client and this line.
    QVERIFY(opened.wait(5000));
    QTRY_COMPARE(listener.accepted, 1);
    QCOMPARE(client.received.value(0), RelayProtocol::ClientLoginAnswer(true));

    // Payloads holding every tag travel unchanged both ways.
    const QByteArrayList payloads = {"Request: From Hal-Vorn Remoting client\r\n{GUID}\r\n<soap/>",
                                     QByteArray(RelayProtocol::RelayLoginTag) + ",5\r\nx\r\n" +
                                         RelayProtocol::CloseTag,
                                     QByteArray("a\r\n") + RelayProtocol::ServerLoginTag +
                                         ",2\r\n1\r\n" + RelayProtocol::DataMarker,
                                     QByteArray("长文本").repeated(20000)};
    // All four go out without waiting for echoes, so order is tested too. The third ends like a
    // complete data message for session 1, and only the ending added on the way may be removed.
    // The last is 9 bytes times 20000, or 180000 bytes, more than one TCP segment can carry.
    for (const QByteArray& p : payloads)
        client.link.sendText(p);
    // The login answer plus one echo for each payload: 5 texts.
    QTRY_COMPARE(client.received.size(), 1 + payloads.size());
    for (int i = 0; i < payloads.size(); ++i)
        QCOMPARE(client.received.at(1 + i), payloads.at(i));

    // The client leaves: the relay closes the session, the listener sees its link end.
    client.link.close();
    QVERIFY(closed.wait(5000));
    // The id reported at closing must be the one announced at opening.
    QCOMPARE(closed.first().first().toByteArray(), opened.first().first().toByteArray());
    QTRY_COMPARE(listener.ended, 1);
    QVERIFY(tunnel.sessionIds().isEmpty());
}

void TestRelay::keepAliveAfterDroppedLink()
{
    EchoListener listener;
    FakeRelayServer relay;
    relay.setAccount(QStringLiteral("acct"), QStringLiteral("pw"));
    QVERIFY(relay.listen());
    TDataModule3 tunnel(settingsFor(relay.port()), listener.port());
    // The timer already runs after construction, without a call to start it.
    QCOMPARE(tunnel.timer().interval(), 30000);
    QVERIFY(tunnel.timer().isActive());
    QSignalSpy statuses(&tunnel, &TDataModule3::RelayStatus);
    tunnel.Timer1Timer();
    QTRY_VERIFY(relay.serverLoggedIn());
    RemoteClient client(relay.port());
    QTRY_COMPARE(tunnel.sessionIds().size(), 1);
    QTRY_COMPARE(listener.accepted, 1);

    tunnel.Timer1Timer(); // link up: keep-alive
    QTRY_COMPARE(relay.keepAlives(), 1);

    relay.dropServerLink();
    QTRY_VERIFY(!tunnel.relayConnected());
    // Drops the statuses of the first login, so that the first entry is the one from the next
    // tick.
    statuses.clear();
    tunnel.Timer1Timer(); // link down: sessions freed, reconnected, logged in again
    // Checked without running the event loop: the tick itself must report the lost link and free
    // its sessions. The listener sees its connection end only later.
    QCOMPARE(statuses.first().first().toInt(), int(RelayProtocol::StatusConnectFailed));
    QVERIFY(tunnel.sessionIds().isEmpty());
    QTRY_COMPARE(listener.ended, 1);
    QTRY_VERIFY(relay.serverLoggedIn());
    QTRY_VERIFY(tunnel.relayConnected());
    statuses.clear();
    tunnel.Timer1Timer();
    // Two in total: one before the drop and one now. The ticks that connected sent none.
    QTRY_COMPARE(relay.keepAlives(), 2);
    QCOMPARE(statuses.first().first().toInt(), int(RelayProtocol::StatusConnected));
    QVERIFY(tunnel.timer().isActive());
}

QTEST_GUILESS_MAIN(TestRelay)
#include "tst_Relay.moc"
