/*
 * Runs the telephony service over loopback UDP between a fake switch on one side and a client's
 * socket on the other, with a real database behind it. Each test makes something happen on a
 * switch line or sends a command datagram, then checks what comes out: datagrams at the client's
 * port, rows in Cust_Tel_Record, messages the switch received, and lines the fake host collected.
 * init() builds the whole chain anew, in an order set by the ports: the switch and the client must
 * be bound before the settings can name them. Nothing is answered synchronously, so the checks
 * poll with a timeout, and silence is shown by a short wait that yields nothing.
 */
#include "TelephonyFixture.h"

#include "SwitchAnswers.h"
#include "TelephonyDatagram.h"

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace kestrel::telephony;

namespace {

const QHostAddress kClientAddress(QStringLiteral("127.0.0.1"));
const QHostAddress kOtherAddress(QStringLiteral("127.0.0.2"));
// The middle entry of customer C1's number list, so a match means that the list was searched and
// not just its start.
const QString kCustomerPhone = QStringLiteral("13800000001");
// Both numbers belong to the one blacklisted customer C2, which lets two lines ring at once with
// different callers.
const QString kBlackPhone = QStringLiteral("13900000009");
const QString kBlackPhone2 = QStringLiteral("13900000010");

} // namespace

// QVERIFY2 leaves only this function on failure: the test is marked as failed, but the caller
// carries on with its next statement.
void TelephonyServiceTests::exec(const QString& sql)
{
    QSqlQuery q(database());
    QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
}

// The condition is pasted into the SQL as it stands, without the word "where". A query that fails
// gives -1, so an SQL error cannot pass for "no records" in a comparison with 0.
int TelephonyServiceTests::callRecordCount(const QString& where)
{
    QSqlQuery q(database());
    const QString sql =
        "select count(*) from Cust_Tel_Record" + (where.isEmpty() ? "" : " where " + where);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Polls the socket until enough datagrams have come or the time is up. The result may be shorter
// than count after a timeout, or longer, because everything pending is read in one go; callers
// therefore check the size first. Tests that expect silence ask for one datagram with a short
// timeout and want an empty list.
QList<QByteArray> TelephonyServiceTests::waitForDatagrams(QUdpSocket* socket, int count,
                                                          int timeoutMs)
{
    QList<QByteArray> out;
    QDeadlineTimer deadline(timeoutMs);
    while (out.size() < count && !deadline.hasExpired()) {
        while (socket->hasPendingDatagrams())
            out << socket->receiveDatagram().data();
        // qWait runs the event loop, so objects living on this thread keep working between two
        // polls.
        if (out.size() < count)
            QTest::qWait(10);
    }
    return out;
}

// Qt Test calls this before each test function and again before each data row, so every row starts
// with fresh data, a fresh switch and a newly logged-in service.
void TelephonyServiceTests::init()
{
    const QSqlDatabase db = database();
    QVERIFY(db.isOpen());
    for (const char* table : {"Cust_Tel_Record", "Cust_Bond_Man", "Customers"})
        exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    // Only the two users inserted below are removed; other rows of the table stay.
    exec("delete from User_Sale_Man where User_Sale_Man_ID in ('U1', 'U2')");
    exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) values ('U1', '张三')");
    exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) values ('U2', '李四')");
    // C1 belongs to U2 while the client at extension 801 is U1, so a call record shows whether it
    // took the user at the phone or the customer's owner.
    exec("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, Cust_IsBlack, User_Sale_Man_ID) "
         "values ('C1', '东方贸易', '02155550000,13800000001,01066667777', 0, 'U2')");
    exec("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, Cust_IsBlack, User_Sale_Man_ID) "
         "values ('C2', '黑名单公司', '13900000009,13900000010', 1, 'U2')");
    // C3 has an empty phone field and its number only in Cust_Back. It is found by that second
    // column, and the empty field must not match an empty caller number.
    exec("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, Cust_Back, Cust_IsBlack) "
         "values ('C3', '短信客户', '', '13700000007', 0)");
    // The number 1234 is the bait for the wildcard rows: 12% and 123_ would both match it if they
    // reached LIKE unescaped.
    exec("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, Cust_IsBlack) "
         "values ('C4', '通配客户', '1234', 0)");
    exec("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, Cust_Bond_Man_Name, "
         "Cust_Bond_Man_Mobile, Cust_Bond_Man_PhoneHome) "
         "values ('B1', 'C1', '王经理', '13600000006', '02188889999')");

    m_switch = std::make_unique<FakeSwitch>();
    m_switch->addExtension(1, "801", "张三");
    m_switch->addExtension(2, "802", "李四");
    // The extension begins with 17, the kind whose calls are not recorded.
    m_switch->addExtension(3, "1701", "值班");
    m_switch->addTrunk(9);
    m_switch->addTrunk(10);
    m_switch->addAccount("ops", "pw-1");
    // Port 0 lets the system pick a free port, which port() reports for the settings below.
    QVERIFY(m_switch->listen(0));

    m_client = std::make_unique<QUdpSocket>();
    // Bound before the settings are filled, because its port becomes the notice port to which the
    // service sends.
    QVERIFY(m_client->bind(kClientAddress, 0));

    m_host = std::make_unique<FakeTelephonyHost>();
    m_host->db = database();
    // The only client: connection handle 11, user U1 at extension 801. Nobody sits at 802, which
    // several tests rely on.
    m_host->clients = {{11, "张三", "U1", "801", "127.0.0.1"}};

    TelephonySettings settings;
    settings.enabled = true;
    settings.switchHost = "127.0.0.1";
    settings.switchPort = m_switch->port();
    settings.userName = "ops";
    settings.password = "pw-1";
    settings.noticePort = m_client->localPort();
    // With 0 the system chooses the command port too; tests must ask commandPort() for the real
    // one.
    settings.commandPort = 0;
    settings.commandBindAddress = kClientAddress;
    m_service = std::make_unique<TelephonyService>(m_host.get(), settings);
    QVERIFY(m_service->start());
    // start() returns before the login is done, and the lines become known only later. Waiting for
    // all five, three extensions and two trunks, keeps a test from ringing a line the service has
    // not listed yet.
    QTRY_VERIFY(m_service->switchLoggedIn());
    QTRY_COMPARE(m_service->channels().size(), 5);
    QCOMPARE(m_host->statuses.last(), QStringLiteral("登录Ordx交换机成功！"));
}

// Takes things down in the reverse of their dependence: the service is stopped and destroyed
// first, since it was given a plain pointer to the host, which goes last. The check covers a
// service that init() did not get to make.
void TelephonyServiceTests::cleanup()
{
    if (m_service)
        m_service->stop();
    m_service.reset();
    m_client.reset();
    m_switch.reset();
    m_host.reset();
}

// Kind 10 stands for a customer, 11 for a contact person and 0 for nobody. A contact's row also
// names the customer the contact belongs to.
void TelephonyServiceTests::callerLookup_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<bool>("black");
    QTest::newRow("first of the list") << "02155550000" << 10 << "C1"
                                       << "" << false;
    QTest::newRow("second of the list") << kCustomerPhone << 10 << "C1"
                                        << "" << false;
    QTest::newRow("last of the list") << "01066667777" << 10 << "C1"
                                      << "" << false;
    QTest::newRow("whole field") << "1234" << 10 << "C4"
                                 << "" << false;
    // 5555 occurs inside 02155550000, but only a whole list entry counts as a match.
    QTest::newRow("part of a number") << "5555" << 0 << ""
                                      << "" << false;
    QTest::newRow("SMS mobile") << "13700000007" << 10 << "C3"
                                << "" << false;
    QTest::newRow("blacklisted") << kBlackPhone2 << 10 << "C2"
                                 << "" << true;
    QTest::newRow("contact mobile") << "13600000006" << 11 << "C1"
                                    << "B1" << false;
    QTest::newRow("contact home") << "02188889999" << 11 << "C1"
                                  << "B1" << false;
    QTest::newRow("unknown") << "999" << 0 << ""
                             << "" << false;
    // An empty number finds nobody, although C3's phone field is empty as well.
    QTest::newRow("empty") << "" << 0 << ""
                           << "" << false;
    // Wildcards and quotes in a number are plain characters.
    QTest::newRow("LIKE wildcard") << "12%" << 0 << ""
                                   << "" << false;
    QTest::newRow("underscore") << "123_" << 0 << ""
                                << "" << false;
    QTest::newRow("quote") << "1' or '1'='1" << 0 << ""
                           << "" << false;
}

// find() must return true even when nobody matches: the row for 999 expects kind 0 and no error. A
// false result is left for lookups that failed.
void TelephonyServiceTests::callerLookup()
{
    QFETCH(QString, number);
    QFETCH(int, kind);
    QFETCH(QString, customer);
    QFETCH(QString, contact);
    QFETCH(bool, black);
    CallerInfo caller;
    QString error;
    QVERIFY2(CallerLookup::find(database(), number, &caller, &error), qPrintable(error));
    QCOMPARE(caller.kind, kind);
    QCOMPARE(caller.customerId, customer);
    QCOMPARE(caller.contactId, contact);
    QCOMPARE(caller.blacklisted, black);
    // C1 and C2 were inserted with owner U2; C3 and C4 have none, and their owner must come back
    // empty.
    if (kind)
        QCOMPARE(caller.ownerId, customer == "C1" || customer == "C2" ? QString("U2") : QString());
}

// A customer rings extension 801, the user answers and hangs up: two notices (ring and
// answer) at the client's port and one answered-call record with its duration.
void TelephonyServiceTests::answeredCallNoticedAndRecorded()
{
    m_switch->ringLine(1, kCustomerPhone, 9);
    QList<QByteArray> notices = waitForDatagrams(m_client.get(), 1);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(int(datagramType(notices[0]).value()), int(CustomerCall));
    const TelCallRecord r = decodeCallRecord(datagramBody(notices[0]));
    // The notice carries the handle of the client at extension 801, as set in init().
    QCOMPARE(r.connectionHandle, 11);
    QCOMPARE(r.customerId, QString("C1"));
    QCOMPARE(r.contactId, QString());
    QCOMPARE(r.phone, kCustomerPhone);
    QCOMPARE(m_host->activity.size(), 1);
    QCOMPARE(m_host->activity[0], "127.0.0.1|张三|张三有来电:" + kCustomerPhone);
    // Ringing alone writes no row; the record appears once the call is answered.
    QCOMPARE(callRecordCount(), 0);

    m_switch->answerLine(1);
    notices = waitForDatagrams(m_client.get(), 1);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(int(datagramType(notices[0]).value()), int(CustomerCall));
    QTRY_COMPARE(callRecordCount(), 1);
    // Lets the call last a measurable time, because the duration is checked to be above 0.
    QTest::qWait(50);
    m_switch->hangUpLine(1);
    // The hang-up fills in the duration of the row written at the answer. The count stays 1, so a
    // second row would fail here or at the last q.next().
    QTRY_VERIFY(callRecordCount("Cust_Tel_Record_CoTime > 0") == 1);

    QSqlQuery q(database());
    QVERIFY(q.exec("select Cust_ID, Cust_Bond_Man_ID, User_Sale_Man_ID, Cust_Tel_Record_Type, "
                   "Cust_Tel_Record_Phone, Cust_Tel_Record_ChildPhone, Cust_Tel_Record_Text1, "
                   "Cust_Tel_Record_Readed, Cust_Tel_Record_Date, Cust_Tel_Record_ID, "
                   "Cust_Keep_ID from Cust_Tel_Record"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("C1"));
    QCOMPARE(q.value(1).toString(), QString());
    QCOMPARE(q.value(2).toString(), QString("U1")); // the user at the extension
    QCOMPARE(q.value(3).toString(), QString("已接电话"));
    QCOMPARE(q.value(4).toString(), kCustomerPhone);
    QCOMPARE(q.value(5).toString(), QString("801"));
    QCOMPARE(q.value(6).toString(), QString("通话"));
    QCOMPARE(q.value(7).toInt(), 0);
    QVERIFY(QDateTime::fromString(q.value(8).toString(), "yyyy-MM-dd HH:mm:ss").isValid());
    // The record ID is a UUID without braces, which makes 36 characters.
    QCOMPARE(q.value(9).toString().size(), 36);
    QVERIFY(!q.next());
    // No further notice after the hang-up.
    QVERIFY(waitForDatagrams(m_client.get(), 1, 200).isEmpty());
}

// A missed call gets its row only after the hang-up, with a null duration instead of 0. The caller
// is a contact person, so the notice and the row name both the customer C1 and the contact B1.
void TelephonyServiceTests::unansweredCallRecordedWithoutDuration()
{
    m_switch->ringLine(1, "13600000006", 9); // a contact person
    const QList<QByteArray> notices = waitForDatagrams(m_client.get(), 1);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(int(datagramType(notices[0]).value()), int(ContactCall));
    const TelCallRecord r = decodeCallRecord(datagramBody(notices[0]));
    QCOMPARE(r.customerId, QString("C1"));
    QCOMPARE(r.contactId, QString("B1"));
    m_switch->hangUpLine(1);
    QTRY_COMPARE(callRecordCount("Cust_Tel_Record_Type = '未接电话' and "
                                 "Cust_Tel_Record_Text1 = '空闲时'"),
                 1);
    QCOMPARE(callRecordCount("Cust_Tel_Record_CoTime is null"), 1);
    QCOMPARE(callRecordCount("Cust_Bond_Man_ID = 'B1'"), 1);

    // A call on an extension beginning with 17 is never recorded.
    m_switch->ringLine(3, kCustomerPhone, 10);
    m_switch->answerLine(3);
    m_switch->hangUpLine(3);
    QTRY_COMPARE(m_switch->line(3).state, quint8(TIS_IDLE));
    // Once the line is idle, a record that should not exist gets another 200 ms to show up. The
    // count must still be 1, the row of the missed call above.
    QTest::qWait(200);
    QCOMPARE(callRecordCount(), 1);
}

void TelephonyServiceTests::unknownCallerOnUnusedExtension()
{
    // Nobody is logged in at 802: an unknown caller there sends nothing.
    m_switch->ringLine(2, "88888888", 9);
    QVERIFY(waitForDatagrams(m_client.get(), 1, 300).isEmpty());
    // At 801 the user gets a type 12 notice holding only the number.
    m_switch->ringLine(1, "77777777", 10);
    const QList<QByteArray> notices = waitForDatagrams(m_client.get(), 1);
    QCOMPARE(notices.size(), 1);
    // The whole datagram is compared, so the handle must be 0 here, although the client's own
    // handle is 11.
    QCOMPARE(notices[0], callDatagram(UnknownCall, {0, "", "", "77777777", ""}));
    // Neither of the two unknown callers counts as user activity.
    QVERIFY(m_host->activity.isEmpty());
}

// Two blacklisted callers ring two lines within the same second: each line is taken off
// hook at once and hung up by its own timer.
void TelephonyServiceTests::blacklistedCallersHungUpPerLine()
{
    m_switch->ringLine(1, kBlackPhone, 9);
    // Sets the second call apart from the first, so the two hang-ups fall due at different moments
    // and a single timer shared by the lines would not do.
    QTest::qWait(300);
    m_switch->ringLine(2, kBlackPhone2, 10);
    QTRY_COMPARE(m_switch->receivedOf(24, 134).size(), 2);
    // These messages come from timers and not straight from the ring, hence the longer limit of 4
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_switch->receivedOf(24, 135).size(), 2, 4000);
    QTRY_COMPARE(m_switch->line(1).state, quint8(TIS_IDLE));
    QTRY_COMPARE(m_switch->line(2).state, quint8(TIS_IDLE));
}

// The answer is 1 when the number is dialled and 0 when a known client is refused. A sender whose
// address belongs to no client gets nothing, not even a refusal.
void TelephonyServiceTests::dialCommand_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("pickedUp");
    QTest::addColumn<int>("answer"); // -1: no answer at all
    QTest::newRow("own extension, off hook") << "127.0.0.1"
                                             << "801" << true << 1;
    // The extension is the sender's own, but its line is not in the dial state, so the request is
    // refused.
    QTest::newRow("own extension, on hook") << "127.0.0.1"
                                            << "801" << false << 0;
    QTest::newRow("another user's extension") << "127.0.0.1"
                                              << "802" << true << 0;
    QTest::newRow("address of no client") << "127.0.0.2"
                                          << "801" << true << -1;
}

// Sends one dial request and checks three effects together: the answer at the sender's address,
// the dial message at the switch, and the line in the host's log. The last two may appear only
// when the answer is 1.
void TelephonyServiceTests::dialCommand()
{
    QFETCH(QString, from);
    QFETCH(QString, extension);
    QFETCH(bool, pickedUp);
    QFETCH(int, answer);
    if (pickedUp) {
        m_switch->pickUpLine(extension == "801" ? 1 : 2);
        // The service learns of the lifted receiver through the switch. A request sent before its
        // channel table shows TIS_DIAL would be judged by the old state.
        QTRY_COMPARE(m_service->channels().lineByExtension(extension)->state, quint8(TIS_DIAL));
    }
    // Taken after the pick-up, so that only lines logged because of the request count.
    const int logged = int(m_host->log.size());

    // A listener at the other address too, to see that it gets no answer either.
    QUdpSocket other;
    QVERIFY(other.bind(QHostAddress(from), m_client->localPort()) || from == "127.0.0.1");
    QUdpSocket sender;
    // The sender's own port does not matter: answers go to the notice port at the sender's
    // address.
    QVERIFY(sender.bind(QHostAddress(from), 0));
    // ignoreMessage also demands the message: the test fails if no matching warning is printed.
    if (answer < 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropped"));
    sender.writeDatagram(callDatagram(DialRequest, {0, "", "", "12345", extension}),
                         QHostAddress::LocalHost, m_service->commandPort());
    QUdpSocket* answers = from == "127.0.0.1" ? m_client.get() : &other;
    const QList<QByteArray> got = waitForDatagrams(answers, 1, answer < 0 ? 400 : 3000);
    if (answer < 0) {
        QVERIFY(got.isEmpty());
    } else {
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0], integerDatagram(DialResult, answer));
    }
    // Gives a dial message that should not have been sent time to reach the switch.
    QTest::qWait(100);
    const QList<QByteArray> dials = m_switch->receivedOf(24, 18);
    QCOMPARE(dials.size(), answer == 1 ? 1 : 0);
    if (answer == 1) {
        QCOMPARE(FakeSwitch::dialledNumber(dials[0]), QString("12345"));
        QVERIFY(m_host->log.last().endsWith(":分机:801,分机id:1,状态为TIS_DIAL"));
    } else {
        QCOMPARE(m_host->log.size(), logged);
    }
}

// Sends each query as a bare type byte with no body. The answers are compared by position, so they
// must come back in the order of the requests.
void TelephonyServiceTests::queriesAnswerOnlyClients()
{
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress::LocalHost, 0));
    const quint16 port = m_service->commandPort();
    sender.writeDatagram(QByteArray(1, char(TelephonyOnRequest)), QHostAddress::LocalHost, port);
    sender.writeDatagram(QByteArray(1, char(FinanceKindRequest)), QHostAddress::LocalHost, port);
    sender.writeDatagram(QByteArray(1, char(DatabaseKindRequest)), QHostAddress::LocalHost, port);
    sender.writeDatagram(QByteArray(1, char(ChannelTableRequest)), QHostAddress::LocalHost, port);
    const QList<QByteArray> got = waitForDatagrams(m_client.get(), 4);
    QCOMPARE(got.size(), 4);
    QCOMPARE(got[0], integerDatagram(TelephonyOnAnswer, 1));
    // The 2 here and the 3 below are the values FakeTelephonyHost returns, which shows that the
    // service asks its host for them.
    QCOMPARE(got[1], integerDatagram(FinanceKindAnswer, 2));
    QCOMPARE(got[2], integerDatagram(DatabaseKindAnswer, 3));
    QCOMPARE(decodeChannelTable(got[3]).size(), 5);

    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress("127.0.0.2"), 0));
    QUdpSocket strangerListener;
    // Listens where an answer to the stranger would arrive: at its address, on the notice port.
    QVERIFY(strangerListener.bind(QHostAddress("127.0.0.2"), m_client->localPort()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropped"));
    stranger.writeDatagram(QByteArray(1, char(ChannelTableRequest)), QHostAddress::LocalHost, port);
    QVERIFY(waitForDatagrams(&strangerListener, 1, 400).isEmpty());
}

// A call record that cannot be written is reported as an error, and later calls are
// still handled.
void TelephonyServiceTests::failedCallRecordIsLogged()
{
    // With the table renamed, writing the record fails while the customer lookup still works.
    exec("alter table Cust_Tel_Record rename to Cust_Tel_Record_Away");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("could not be written"));
    m_switch->ringLine(1, kCustomerPhone, 9);
    m_switch->answerLine(1);
    QTRY_VERIFY(!m_host->log.isEmpty() && m_host->log.last().contains("通话记录写入失败"));
    QVERIFY(m_host->log.last().contains(kCustomerPhone));
    // The name has to be back before the second call, and before the next init(), which empties
    // the table under this name.
    exec("alter table Cust_Tel_Record_Away rename to Cust_Tel_Record");
    m_switch->hangUpLine(1);
    // The second call may start only when the first has ended on the switch.
    QTRY_COMPARE(m_switch->line(1).state, quint8(TIS_IDLE));
    m_switch->ringLine(1, kCustomerPhone, 9);
    m_switch->answerLine(1);
    // Exactly one row: the failed call left none, and the second was written as usual.
    QTRY_COMPARE(callRecordCount(), 1);
}
