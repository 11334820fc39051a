/*
 * Runs a CTISrv control against a FakeSwitch in the same process and checks the events the control
 * raises and the frames the switch receives. init() builds a new log folder, property store and
 * listening switch before each test, control() makes controls wired to those three, and an
 * EventRecorder attached to a control turns its events into strings such as "loginOK(0)". Both
 * ends share one thread, so nothing crosses the sockets until a test runs the event loop; that is
 * why answers are awaited with the QTRY_ macros, while results due at once are compared directly.
 * Controls are locals of the test functions and so are gone before cleanup() frees the store they
 * point to.
 */
#include "CTISrv.h"
#include "CtiPropertyStore.h"
#include "EventRecorder.h"
#include "FakeSwitch.h"
#include "SwitchPacket.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <functional>

using Action = std::function<void(CTISrv&)>;
// Lets requests_data() use a callable as a column type, so that a table row can hold the request
// it makes.
Q_DECLARE_METATYPE(Action)

namespace {

const QString Operator = QStringLiteral("operator");
const QString Secret = QStringLiteral("s3cret-pw");
// Watchdog interval for the tests that must see it fire. Their other times are multiples of it:
// link tests at a sixth (100), quiet waits of two or three periods, and a limit of five periods
// (3000 ms) for a new login.
constexpr int ShortWatchdog = 600;

// Binding to port 0 makes the system pick an unused port. The probe closes when it goes out of
// scope, which leaves the number for the control to bind.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// The server listens just long enough to be given a port. Once it is destroyed nobody listens
// there, so a connect to that port is refused.
quint16 closedTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A file that can't be opened reads as an empty string, so a log that was never written counts as
// one without the text looked for.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The control against our fake switch on 127.0.0.1: login, supervision, requests and
// line events end to end.
class tst_CTISrvLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_logs;
    // Controls hold a raw pointer to this store, and two controls made in one test share it.
    std::unique_ptr<MemoryPropertyStore> m_store;
    std::unique_ptr<FakeSwitch> m_switch;

    // Returns a control that is set up but not logged in; the caller owns it. Needs init() to have
    // run, because the port is known only once the switch listens. Login type 15 is the value that
    // the expected frames and error texts in the tables refer to.
    std::unique_ptr<CTISrv> control()
    {
        auto cti = std::make_unique<CTISrv>(m_store.get());
        cti->setLogFolder(m_logs->path());
        cti->setRemoteHostIP(QStringLiteral("127.0.0.1"));
        cti->setRemotePort(m_switch->port());
        cti->setLoginType(15);
        cti->setUdpBindAddress(QStringLiteral("127.0.0.1"));
        return cti;
    }

    // Logs in and waits for the answer.
    void loginOk(CTISrv& cti, EventRecorder& rec)
    {
        // The recorder must be attached before this call. An earlier loginOK in it would satisfy
        // the wait too, so tests that log in twice count the events instead.
        cti.login(Operator, Secret);
        QTRY_VERIFY(rec.names.contains("loginOK"));
    }

private slots:
    // QtTest calls this before each test function and again before each data row, so received
    // frames, stored properties and logs don't carry over.
    void init()
    {
        m_logs = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MemoryPropertyStore>();
        // Put in the store as well as set by control(), so the folder can already be read there
        // while a control is being constructed.
        m_store->setValue("logFolder", m_logs->path());
        m_switch = std::make_unique<FakeSwitch>();
        QVERIFY(m_switch->listen());
        m_switch->addAccount(Operator, Secret);
        m_switch->addExtension(1, "8001", "前台");
        m_switch->addExtension(2, "8002", "销售");
        m_switch->addTrunk(9);
    }

    // Frees in the reverse order of init(), so the temporary folder is deleted last, after the
    // objects that were set up with it.
    void cleanup()
    {
        m_switch.reset();
        m_store.reset();
        m_logs.reset();
    }

    // Socket state 7 is the open link and 0 the closed one. The "during" columns hold what a
    // handler reads while the event is being raised, the "after" columns what the test reads once
    // the event loop has returned.
    void loginResults_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("socketDuringEvent");
        QTest::addColumn<bool>("watchdogDuringEvent");
        QTest::addColumn<int>("socketAfter");
        QTest::addColumn<bool>("watchdogAfter");
        // The watchdog runs before each login, so the order of event, watchdog and close
        // shows in what the handler sees.
        QTest::newRow("1000") << "1000"
                              << "loginOK(0)" << 7 << true << 7 << true;
        // For 1001 and 1002 the event comes first: the handler still sees 7 and a running
        // watchdog, and both are gone afterwards.
        QTest::newRow("1001") << "1001"
                              << "loginErr(0,1001,UserName is not exist!)" << 7 << true << 0
                              << false;
        QTest::newRow("1002") << "1002"
                              << "loginErr(0,1002,the Password is error)" << 7 << true << 0
                              << false;
        // For 1003 the socket is closed before the event, but the watchdog keeps running, so the
        // login is tried again later.
        QTest::newRow("1003") << "1003"
                              << "loginErr(0,1003,The user has been logined!)" << 0 << true << 0
                              << true;
        // For 1004, and for a code the control doesn't know, socket and watchdog are both stopped
        // before the event is raised.
        QTest::newRow("1004") << "1004"
                              << "loginErr(0,1004,Unknown the loginType[15])" << 0 << false << 0
                              << false;
        QTest::newRow("other")
            << "1234"
            << "loginErr(0,1234,[loginResProcess]Unknow error when logining!(1234))" << 0 << false
            << 0 << false;
    }

    // Forces the switch's answer and samples the control from inside the event handler. With 1001
    // the handler stores 7 and true, while the reads after the wait give 0 and false.
    void loginResults()
    {
        QFETCH(QString, code);
        QFETCH(QString, event);
        QFETCH(int, socketDuringEvent);
        QFETCH(bool, watchdogDuringEvent);
        QFETCH(int, socketAfter);
        QFETCH(bool, watchdogAfter);
        m_switch->setForcedLoginResult(code);
        auto cti = control();
        EventRecorder rec(cti.get());
        // No row expects -1, so a handler that never ran can't pass for one that saw a closed
        // socket.
        int socketSeen = -1;
        bool watchdogSeen = false;
        rec.onEvent = [&](const QString&, const QVariantList&) {
            socketSeen = cti->sockStatu();
            watchdogSeen = cti->isLinkWatchdogActive();
        };
        // Started by hand so that a false in the table means the control stopped the watchdog, not
        // that it had never been started.
        cti->RestartLinkWatchdog();
        cti->login(Operator, Secret);
        QTRY_COMPARE(rec.events.size(), 1);
        QCOMPARE(rec.events.first(), event);
        QCOMPARE(socketSeen, socketDuringEvent);
        QCOMPARE(watchdogSeen, watchdogDuringEvent);
        QCOMPARE(int(cti->sockStatu()), socketAfter);
        QCOMPARE(cti->isLinkWatchdogActive(), watchdogAfter);
    }

    // The name fills 21 bytes from offset 12, right behind the 12-byte header. The login type
    // travels as text, "15", in 7 bytes from offset 54. After an accepted login the control also
    // reports the name and password it was given.
    void loginFrameCarriesNameAndType()
    {
        auto cti = control();
        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        const QByteArray frame = m_switch->receivedOf(SwitchPacket::Login).first();
        QCOMPARE(SwitchPacket::readText(frame, 12, 21), Operator);
        QCOMPARE(SwitchPacket::readText(frame, 54, 7), QString("15"));
        QCOMPARE(cti->userName(), Operator);
        QCOMPARE(cti->password(), Secret);
    }

    // Here the fake switch decides from its accounts and accepted types, with no forced answer.
    // 1003 needs two links at once and has its own test below.
    void switchJudgesLogins_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("knowsType");
        QTest::addColumn<QString>("code");
        QTest::newRow("accepted") << Operator << Secret << true << "1000";
        QTest::newRow("unknown user") << "nobody" << Secret << true << "1001";
        QTest::newRow("wrong password") << Operator << "guess" << true << "1002";
        QTest::newRow("unknown login type") << Operator << Secret << false << "1004";
    }

    void switchJudgesLogins()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, knowsType);
        QFETCH(QString, code);
        // control() logs in with type 15, so a switch that accepts just type 3 must refuse it.
        m_switch->setAcceptedLoginTypes(knowsType ? QSet<qint16>{15} : QSet<qint16>{3});
        auto cti = control();
        EventRecorder rec(cti.get());
        cti->login(user, password);
        QTRY_COMPARE(rec.events.size(), 1);
        // loginOK has no code to compare. In loginErr the code is the second argument, after the
        // leading 0.
        if (code == "1000")
            QCOMPARE(rec.names.first(), QString("loginOK"));
        else
            QCOMPARE(rec.arguments.first().at(1).toString(), code);
    }

    void secondLinkOfTheSameUserIsRefusedWith1003()
    {
        auto first = control();
        EventRecorder rec1(first.get());
        loginOk(*first, rec1);
        auto second = control();
        EventRecorder rec2(second.get());
        // Long enough that the retry after 1003 can't fall inside the test and add a second event.
        second->setLinkWatchdogInterval(60000);
        second->login(Operator, Secret);
        QTRY_COMPARE(rec2.events.size(), 1);
        QCOMPARE(rec2.events.first(), QString("loginErr(0,1003,The user has been logined!)"));
        QVERIFY(second->isLinkWatchdogActive()); // it will try again
    }

    // These logins are refused by the control itself, before it connects. Length is checked twice:
    // in characters (at most 20) and in encoded bytes (at most 21).
    void loginChecksItsArguments_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("event");
        QTest::newRow("21-character name")
            << QString(21, 'u') << Secret
            << "errorOccur(-1,-1,[login]The  user's Name length is  more than 20)";
        QTest::newRow("21-character password")
            << Operator << QString(21, 'p')
            << "errorOccur(-1,-1,[login]the password's length is  more than 20)";
        // Eleven characters pass the limit of 20, but each takes two bytes in GBK, so the name
        // needs 22 bytes and the field has 21.
        QTest::newRow("name beyond its 21 bytes")
            << QString(11, QChar(u'张')) << Secret
            << "errorOccur(-1,-1,[login]The user's Name is longer than 21 bytes)";
    }

    void loginChecksItsArguments()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, event);
        auto cti = control();
        // A refused login must not replace the stored user name, so a known value is set first and
        // compared afterwards.
        cti->setUserName("kept");
        EventRecorder rec(cti.get());
        cti->login(user, password);
        // Compared without waiting: the error is raised inside login(), before it returns.
        QCOMPARE(rec.events, QStringList{event});
        QCOMPARE(cti->userName(), QString("kept"));
        QCOMPARE(int(cti->sockStatu()), 0);
        // Runs the event loop for a moment, so that a connection opened by mistake would reach the
        // switch and be counted.
        QTest::qWait(50);
        QCOMPARE(m_switch->clientCount(), 0);
    }

    // The longest name allowed: 20 bytes and a closing zero exactly fill the 21-byte field. The
    // switch has no such account, so the login itself fails; what counts is the frame, which has
    // arrived once the answer is there.
    void twentyCharacterNameIsSent()
    {
        auto cti = control();
        EventRecorder rec(cti.get());
        cti->login(QString(20, 'u'), Secret);
        QTRY_COMPARE(rec.events.size(), 1);
        QCOMPARE(SwitchPacket::readText(m_switch->received().first(), 12, 21), QString(20, 'u'));
    }

    // The switch speaks GBK both ways: a Chinese login name, the names of the line walk and
    // the bytes and count of an SMS.
    void chineseTextCrossesTheLinkInGbk()
    {
        const QString name = QStringLiteral("总机");
        m_switch->addAccount(name, Secret);
        auto cti = control();
        EventRecorder rec(cti.get());
        QStringList names;
        rec.onEvent = [&](const QString& event, const QVariantList& args) {
            if (event == "loginOK")
                cti->cmdGetOtherIDTisStatu(0, 1, 1);
            if (event == "otherIDTisInfoArrival")
                names << args.at(7).toString();
        };
        cti->login(name, Secret);
        QTRY_COMPARE(names, QStringList{"前台"});
        // Two characters give four GBK bytes, d7dc and bbfa; the fifth byte compared is the zero
        // that ends the text.
        QCOMPARE(m_switch->receivedOf(SwitchPacket::Login).first().mid(12, 5).toHex(),
                 QByteArray("d7dcbbfa00"));

        cti->cmdSMSSendData(3, 7, 1, "你好");
        QTRY_COMPARE(m_switch->receivedOf(SwitchPacket::Sms, 2).size(), 1);
        const QByteArray sms = m_switch->receivedOf(SwitchPacket::Sms, 2).first();
        QCOMPARE(SwitchPacket::readI16(sms, 18), qint16(3));
        // The text starts at offset 20: c4e3 and bac3 for the two characters, then the closing
        // zero.
        QCOMPARE(sms.mid(20, 5).toHex(), QByteArray("c4e3bac300"));
    }

    // Two login frames but a single client: the second login goes out over the open socket instead
    // of connecting again.
    void loginOnAnOpenLinkReusesIt()
    {
        auto cti = control();
        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        cti->login(Operator, Secret);
        QTRY_COMPARE(rec.only("loginOK").size(), 2);
        QCOMPARE(m_switch->receivedOf(SwitchPacket::Login).size(), 2);
        QCOMPARE(m_switch->clientCount(), 1);
    }

    // A refused connect is reported twice, first as sockError with the number 10061 (the Winsock
    // code for a refused connection), then as loginErr with the same code as text. Of the
    // messages, just the fixed beginnings are compared.
    void failedConnectIsALoginError()
    {
        auto cti = control();
        cti->setRemotePort(closedTcpPort());
        // Keeps the next attempt out of the test; another failure would add events and break the
        // count of two.
        cti->setLinkWatchdogInterval(60000);
        EventRecorder rec(cti.get());
        cti->login(Operator, Secret);
        QTRY_COMPARE(rec.events.size(), 2);
        QCOMPARE(rec.names, (QStringList{"sockError", "loginErr"}));
        QCOMPARE(rec.arguments.at(0).at(0).toInt(), -1);
        QCOMPARE(rec.arguments.at(0).at(1).toInt(), 10061);
        QVERIFY(rec.arguments.at(0).at(2).toString().startsWith("[sock error]"));
        QCOMPARE(rec.arguments.at(1).at(0).toInt(), -1);
        QCOMPARE(rec.arguments.at(1).at(1).toString(), QString("10061"));
        QVERIFY(rec.arguments.at(1).at(2).toString().startsWith("[login]"));
        // Nothing here started the watchdog by hand, so it is the login attempt that leaves it
        // running and keeps the retries going.
        QVERIFY(cti->isLinkWatchdogActive());
    }

    // Two phases. Link tests every 100 against a watchdog of 600 hold the link through two whole
    // watchdog periods, so there is still one login. Once they stop, the watchdog has to run out
    // and renew the link.
    void linkTestsKeepTheLinkAndSilenceRenewsIt()
    {
        auto cti = control();
        cti->setLinkWatchdogInterval(ShortWatchdog);
        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        m_switch->setLinkTestInterval(ShortWatchdog / 6);
        QTest::qWait(ShortWatchdog * 2);
        QCOMPARE(m_switch->receivedOf(SwitchPacket::Login).size(), 1);

        // An interval of 0 switches the link tests off. From here the switch stays silent although
        // its socket is still open.
        m_switch->setLinkTestInterval(0);
        QTRY_COMPARE_WITH_TIMEOUT(rec.only("loginOK").size(), 2, ShortWatchdog * 5);
        // The new link may log in before the switch has noticed the old one close (then it
        // answers 1003 once and the watchdog tries again), so count at least two logins.
        QVERIFY(m_switch->receivedOf(SwitchPacket::Login).size() >= 2);
        QTRY_COMPARE(m_switch->clientCount(), 1); // the silent link was closed, a new one opened
        // Closing its own silent link is no error to the control, so no sockError may appear.
        QVERIFY(!rec.names.contains("sockError"));
    }

    // logout() closes the socket at once but leaves the watchdog on, so the control is back after
    // the next period. Compare logoutAfterARefusalStaysOut(), where the refusal has already
    // stopped the watchdog.
    void logoutWithTheWatchdogRunningLogsInAgain()
    {
        auto cti = control();
        cti->setLinkWatchdogInterval(ShortWatchdog);
        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        cti->logout();
        QCOMPARE(int(cti->sockStatu()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(rec.only("loginOK").size(), 2, ShortWatchdog * 5);
    }

    void logoutAfterARefusalStaysOut()
    {
        m_switch->setForcedLoginResult("1001");
        auto cti = control();
        cti->setLinkWatchdogInterval(ShortWatchdog);
        EventRecorder rec(cti.get());
        cti->login(Operator, Secret);
        QTRY_COMPARE(rec.events.size(), 1);
        cti->logout();
        // Three watchdog periods: a watchdog still running would have sent a second login frame by
        // now.
        QTest::qWait(ShortWatchdog * 3);
        QCOMPARE(m_switch->receivedOf(SwitchPacket::Login).size(), 1);
        QCOMPARE(rec.events.size(), 1);
    }

    // When the switch closes the connection, the only sign is the socket state going to 0; no
    // event is raised. The event list is compared right after that, before the watchdog has had
    // its 600 ms to log in again.
    void switchHangingUpRaisesNothing()
    {
        auto cti = control();
        cti->setLinkWatchdogInterval(ShortWatchdog);
        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        m_switch->dropConnections();
        QTRY_COMPARE(int(cti->sockStatu()), 0);
        QCOMPARE(rec.events, QStringList{"loginOK(0)"});
        // The watchdog brings the link back.
        QTRY_COMPARE_WITH_TIMEOUT(rec.only("loginOK").size(), 2, ShortWatchdog * 5);
    }

    // Each row holds a request, the errorOccur text it should raise and the codes of the frame it
    // should send. An empty error means none is expected, and a type code of -1 means that no
    // frame may leave the control.
    void requests_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("subTypeCode");

        QTest::newRow("dial") << Action([](CTISrv& c) { c.cmdDial(1, "8002"); }) << "" << 24 << 18;
        QTest::newRow("dial refused")
            << Action([](CTISrv& c) { c.cmdDial(1, "8a"); })
            << "errorOccur(1,0,[cmdDial ]phone [8a]  is inValid!)" << -1 << -1;
        // A line ID of 1024 is refused as the calling line here and as the destination in "other
        // line refused". The error code differs from request to request, so it is part of the text
        // compared.
        QTest::newRow("dial line 1024")
            << Action([](CTISrv& c) { c.cmdDial(1024, "8002"); })
            << "errorOccur(1024,18121,[cmdDial ]The Line's ID [1024] Overflows)" << -1 << -1;
        QTest::newRow("off hook") << Action([](CTISrv& c) { c.cmdOffHook(1); }) << "" << 24 << 134;
        QTest::newRow("on hook") << Action([](CTISrv& c) { c.cmdOnHook(1); }) << "" << 24 << 135;
        QTest::newRow("on hook refused")
            << Action([](CTISrv& c) { c.cmdOnHook(2000); })
            << "errorOccur(2000,1887,[OnHook ]The Line's ID [2000] overFlows)" << -1 << -1;
        QTest::newRow("hold") << Action([](CTISrv& c) { c.cmdCallHold(1); }) << "" << 24 << 131;
        QTest::newRow("transfer") << Action([](CTISrv& c) { c.cmdCallDivert(1); }) << "" << 24
                                  << 130;
        QTest::newRow("do not disturb")
            << Action([](CTISrv& c) { c.cmdSetNoDisturb(1, true); }) << "" << 24 << 149;
        QTest::newRow("other line")
            << Action([](CTISrv& c) { c.cmdGetOtherIDTisStatu(0, 1, 0); }) << "" << 34 << 1;
        QTest::newRow("other line refused")
            << Action([](CTISrv& c) { c.cmdGetOtherIDTisStatu(0, 1, 1024); })
            << "errorOccur(0,2201,[getOtherIDInfo]Destination dstID[1024] overflows)" << -1 << -1;
        QTest::newRow("voice play")
            << Action([](CTISrv& c) { c.cmdIVRPlayReq(4, "3"); }) << "" << 25 << 5;
        QTest::newRow("voice play refused")
            << Action([](CTISrv& c) { c.cmdIVRPlayReq(4, "33"); })
            << "errorOccur(4,19504,[IVR Play request]voiceID[33]should be between 0 and 32!)" << -1
            << -1;
        QTest::newRow("service class")
            << Action([](CTISrv& c) { c.cmdSetSrvCls(1, 2, 3); }) << "" << 22 << 1;
        // The array has four bytes, yet the error reports a length of 0, so the length being
        // checked is not the size of the array.
        QTest::newRow("remote command refused")
            << Action([](CTISrv& c) { c.rCommand(1, QByteArray(4, 0)); })
            << "errorOccur(1,0,[rCommand]the request length[0] is invalid)" << -1 << -1;
        QTest::newRow("sms") << Action([](CTISrv& c) { c.cmdSMSSendData(3, 7, 1, "你好"); }) << ""
                             << 33 << 2;
        // Refused for the length of 300 passed as an argument; the data itself is empty.
        QTest::newRow("pbx data refused")
            << Action([](CTISrv& c) { c.cmdSendDataToRemotePBX(1, 2, 300, {}); })
            << "errorOccur(2,-1,[cmdSendDataToRemotePBX] dataLength is invalid,length=300)" << -1
            << -1;
        // The one row with neither an error nor a frame: the call must leave no trace on the link.
        QTest::newRow("udp send does nothing")
            << Action([](CTISrv& c) { c.UDPSendData(1, "x"); }) << "" << -1 << -1;
    }

    // Makes the row's request on a fresh login and then looks at what the switch got. For "dial"
    // that is two frames, 24/18 and the version marker; for a refused request it is the marker
    // alone.
    void requests()
    {
        QFETCH(Action, action);
        QFETCH(QString, error);
        QFETCH(int, typeCode);
        QFETCH(int, subTypeCode);
        auto cti = control();
        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        // Drops the login frame, so that the counts below cover just the request and the marker.
        m_switch->clearReceived();
        action(*cti);
        // TCP keeps the order of frames, so waiting for the marker takes the place of a fixed
        // delay, even for rows that expect nothing to be sent.
        cti->cmdGetVersionInfo(0); // a marker: everything before it has reached the switch
        QTRY_VERIFY(!m_switch->receivedOf(SwitchPacket::Version).isEmpty());
        const QList<QByteArray> got = m_switch->received();
        QCOMPARE(rec.only("errorOccur"), error.isEmpty() ? QStringList{} : QStringList{error});
        if (typeCode < 0) {
            QCOMPARE(got.size(), 1);
        } else {
            QCOMPARE(got.size(), 2);
            QCOMPARE(int(SwitchPacket::typeCode(got.first())), typeCode);
            QCOMPARE(int(SwitchPacket::subTypeCode(got.first())), subTypeCode);
        }
    }

    // Without a login there is no socket to write to. The requests must neither raise an event nor
    // be kept and sent later.
    void requestsWithoutALinkAreLostQuietly()
    {
        auto cti = control();
        EventRecorder rec(cti.get());
        cti->cmdDial(1, "8002");
        cti->cmdOnHook(1);
        QTest::qWait(50);
        QVERIFY(rec.events.isEmpty());
        QVERIFY(m_switch->received().isEmpty());
    }

    void answeredTransferredAndHungUp()
    {
        auto cti = control();
        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        rec.clear();
        // Shortens the events to name and line, the first argument, for steps where it matters
        // which lines are told and in what order.
        auto lineEvents = [&rec] {
            QStringList out;
            for (int i = 0; i < rec.names.size(); ++i)
                out << rec.names.at(i) + QLatin1Char(' ') + rec.arguments.at(i).first().toString();
            return out;
        };

        m_switch->ringLine(1, "13800000000", 9);
        QTRY_COMPARE(rec.events.size(), 2);
        QCOMPARE(rec.events, (QStringList{"calledRing(1,4,9,5,13800000000,,0,0,0,)",
                                          "phoneDisplay(1,4,9,5,13800000000,,0)"}));
        rec.clear();

        cti->cmdOffHook(1);
        QTRY_COMPARE(rec.events.size(), 2);
        QCOMPARE(lineEvents(), (QStringList{"connected 1", "connected 9"}));
        QCOMPARE(rec.events.first(), QString("connected(1,4,0,9,5,13800000000,,0,0,0,)"));
        rec.clear();

        cti->cmdCallDivert(1);
        cti->cmdDial(1, "8002");
        QTRY_COMPARE(rec.events.size(), 3);
        QCOMPARE(lineEvents(), (QStringList{"idle 1", "calledRing 2", "phoneDisplay 2"}));
        QCOMPARE(rec.events.at(1), QString("calledRing(2,4,9,5,13800000000,,0,0,0,)"));
        rec.clear();

        cti->cmdOffHook(2);
        // Waits for both connected events before hanging up. The recorder isn't cleared here, so
        // the next count goes on to 4.
        QTRY_COMPARE(rec.events.size(), 2);
        cti->cmdOnHook(2);
        QTRY_COMPARE(rec.events.size(), 4);
        QCOMPARE(lineEvents(), (QStringList{"connected 2", "connected 9", "idle 2", "idle 9"}));
    }

    void dialAnExtension()
    {
        auto cti = control();
        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        rec.clear();
        cti->cmdDial(1, "8002");
        QTRY_COMPARE(rec.events.size(), 3);
        QCOMPARE(rec.events, (QStringList{"backRing(1,4,2,4,8002,销售,0,0,0,)",
                                          "calledRing(2,4,1,4,8001,前台,0,0,0,)",
                                          "phoneDisplay(2,4,1,4,8001,前台,0)"}));
    }

    // Walks the lines by sending the next request from inside the handler of the previous answer.
    // An answer names the next line at or after the one asked for: 0 gives 1, 2 gives 2, 3 gives 9
    // and 10 gives -1, which ends the walk.
    void walkOverAllLinesFromTheHandlers()
    {
        auto cti = control();
        EventRecorder rec(cti.get());
        QList<int> seen;
        rec.onEvent = [&](const QString& name, const QVariantList& args) {
            if (name == "loginOK")
                cti->cmdGetOtherIDTisStatu(0, 1, 0);
            if (name == "otherIDTisInfoArrival") {
                const int dst = args.at(2).toInt();
                seen << dst;
                if (dst != -1)
                    cti->cmdGetOtherIDTisStatu(0, 1, qint16(dst + 1));
            }
        };
        cti->login(Operator, Secret);
        QTRY_VERIFY(seen.contains(-1));
        QCOMPARE(seen, (QList<int>{1, 2, 9, -1}));
        QVERIFY(!cti->isWalkingLines());
        // One for each of the four answers, the closing -1 included.
        QCOMPARE(rec.only("otherIDTisInfoArrival2").size(), 4);
        const QStringList log =
            readAll(QDir(m_logs->path()).filePath("ctiLog.txt")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 4);
        QVERIFY(
            log.at(0).endsWith("(0):Normal:[getOtherIDInfo] ID[0] userType[1] dstID[0] 0line,"));
        QVERIFY(log.at(3).endsWith("dstID[10] 0line,"));
    }

    void udpBroadcasts()
    {
        const quint16 port = freeUdpPort();
        auto cti = control();
        cti->setUDPLocalPort(port);
        cti->setUDPRemoteHost("127.0.0.1");
        EventRecorder rec(cti.get());
        // The switch sends its datagrams to this port, so it has to match the local port given to
        // the control.
        m_switch->setUdpTargetPort(port);

        m_switch->broadcastShortState(3, 2, 9, 1, 6);
        QTest::qWait(100);
        QVERIFY(rec.events.isEmpty()); // not started

        cti->UDPStart();
        QVERIFY(cti->isUdpStarted());
        QCOMPARE(cti->UDPLocalIP(), QString("127.0.0.1"));
        m_switch->broadcastShortState(3, 2, 9, 1, 6);
        // The values sent, 3, 2, 9, 1, 6, come back in another order: 3 first, then 2, 1, 6 and 9
        // from the third place on. The second place holds a 4.
        QTRY_COMPARE(rec.events, QStringList{"UDPDataArrival(3,4,2,1,6,9,0,,)"});
        QCOMPARE(cti->UDPRemoteHostIP(), QString("127.0.0.1"));

        cti->UDPStart(); // already started: keeps its binding
        m_switch->broadcastShortState(1, 1);
        QTRY_COMPARE(rec.events.size(), 2);

        // The new host applies without a restart. Given as a name instead of an address it doesn't
        // match the sender, so the datagram is dropped and the count stays at 2.
        cti->setUDPRemoteHost("localhost");
        m_switch->broadcastShortState(1, 1);
        QTest::qWait(100);
        QCOMPARE(rec.events.size(), 2);

        cti->UDPStop();
        QVERIFY(!cti->isUdpStarted());
    }

    void udpBindFailureIsASocketError()
    {
        // Keeps the port taken until the test ends, so the control's own bind must fail. The error
        // is raised inside UDPStart() and needs no waiting.
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::LocalHost, 0));
        auto cti = control();
        cti->setUDPLocalPort(holder.localPort());
        EventRecorder rec(cti.get());
        cti->UDPStart();
        QCOMPARE(rec.events, QStringList{"sockError(-1,0,winsckUdp error!)"});
        QVERIFY(!cti->isUdpStarted());
    }

    // -7777 is a marker, not a level: for that row the ini file gets a word in place of a number,
    // and the control must then behave as with level 0.
    void diagnosticLogs_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("dump");
        QTest::newRow("off") << 0 << false;
        QTest::newRow("98") << 98 << true;
        QTest::newRow("99") << 99 << true;
        QTest::newRow("not a number") << -7777 << false;
    }

    void diagnosticLogs()
    {
        QFETCH(int, level);
        QFETCH(bool, dump);
        QFile ini(QDir(m_logs->path()).filePath("debug.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(level == -7777
                      ? "[DEBUG]\ndebugPacket=lots\n"
                      : QByteArray("[DEBUG]\ndebugPacket=") + QByteArray::number(level) + "\n");
        // Closed before the control is made, so that the text is on disk when the control looks
        // for its level.
        ini.close();
        auto cti = control();
        QCOMPARE(int(cti->debugPacket()), level == -7777 ? 0 : level);
        // The level in debug.ini stays in force; the value set here goes to the store and doesn't
        // change the running control.
        cti->setDebugPacket(5);
        QCOMPARE(int(cti->debugPacket()), level == -7777 ? 0 : level);
        QCOMPARE(m_store->value("debugPacket", 0).toInt(), 5);

        EventRecorder rec(cti.get());
        loginOk(*cti, rec);
        // Gives the control two incoming frames, a link test and the answer to the request below,
        // so there is received data to dump when the level asks for it.
        m_switch->sendLinkTest();
        cti->cmdGetOtherIDTisStatu(0, 1, 0);
        QTRY_VERIFY(rec.names.contains("otherIDTisInfoArrival"));
        const QString rcv = readAll(QDir(m_logs->path()).filePath("rcvData.log"));
        QCOMPARE(rcv.contains("rcvBuf len("), dump);
        // The switch password never reaches a log.
        QDirIterator it(m_logs->path(), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(!readAll(path).contains(Secret), qPrintable(path));
        }
    }

    // Checks the defaults on an empty store, changes the properties, and then builds a second
    // control on the same store, which can know the new values from there alone.
    void propertiesDefaultsAndStore()
    {
        MemoryPropertyStore empty;
        {
            CTISrv cti(&empty);
            QCOMPARE(cti.RemotePort(), 5003);
            QCOMPARE(cti.UDPLocalPort(), 5009);
            QCOMPARE(cti.UDPRemotePort(), 5009);
            QCOMPARE(cti.password(), QString("qelvo"));
            QCOMPARE(cti.userName(), cti.password());
            QCOMPARE(int(cti.loginType()), 0);
            QCOMPARE(cti.lineID(), QVariant::fromValue<qint16>(0));
            QCOMPARE(int(cti.sockStatu()), 0);
            QVERIFY(!cti.Enabled());
            QVERIFY(!cti.isLinkWatchdogActive());
            QVERIFY(!cti.isUdpStarted());
            QVERIFY(!cti.logFolder().isEmpty());

            cti.setRemoteHostIP("10.1.2.3");
            cti.setRemotePort(6000);
            cti.setUserName("u");
            cti.setPassword("p");
            cti.setLoginType(15);
            cti.setUDPRemoteHost("10.1.2.4");
            cti.setBackColor(0xffffff);
            cti.setLineID(7);
            // Outside design mode the setter returns an error code and the value stays 0. In
            // design mode it returns 0 and the 3 is stored, as the second control confirms.
            QCOMPARE(cti.setTagEx(3), CTISrv::SetNotSupportedAtRuntime);
            QCOMPARE(int(cti.TagEx()), 0);
            cti.setDesignMode(true);
            QCOMPARE(cti.setTagEx(3), 0);
        }
        // The login type is set as a number but stored as text; the second control still reads it
        // back as 15.
        QCOMPARE(empty.value("loginType", {}).typeId(), QMetaType::QString);
        CTISrv again(&empty);
        QCOMPARE(again.remoteHostIP(), QString("10.1.2.3"));
        QCOMPARE(again.RemotePort(), 6000);
        QCOMPARE(again.userName(), QString("u"));
        QCOMPARE(again.password(), QString("p"));
        QCOMPARE(int(again.loginType()), 15);
        QCOMPARE(again.UDPRemoteHost(), QString("10.1.2.4"));
        QCOMPARE(again.BackColor(), 0xffffff);
        QCOMPARE(again.lineID().toInt(), 7);
        QCOMPARE(int(again.TagEx()), 3);
    }

    // The inner scope destroys control and store first, so the file is complete when its
    // permissions are read and a new store opens it. Neither the group nor others may have the
    // read bit.
    void settingsStoreKeepsThePasswordFromOthers()
    {
        const QString file = QDir(m_logs->path()).filePath("control.ini");
        {
            SettingsPropertyStore store(file);
            CTISrv cti(&store);
            cti.setPassword("p4ss");
        }
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        SettingsPropertyStore store(file);
        CTISrv cti(&store);
        QCOMPARE(cti.password(), QString("p4ss"));
    }
};

QTEST_GUILESS_MAIN(tst_CTISrvLink)
#include "tst_CTISrvLink.moc"
