/*
 * Checks the decisions of the telephony code that can be tried without a switch, a socket or a
 * database. Each test calls one rule directly with plain values: how settings fall back to
 * defaults, how the channel table orders and finds its lines, who may give commands for an
 * extension, and what goes into a call record or a search pattern. The tests share no state, so
 * they can run in any order.
 */
#include "CallRecordStore.h"
#include "CallerLookup.h"
#include "ChannelTable.h"
#include "TelephonyService.h"
#include "TelephonySettings.h"
#include "TextScrambler.h"

#include <QTest>

using namespace kestrel::telephony;
using Ini = QMap<QString, QString>;

class tst_TelephonyRules : public QObject
{
    Q_OBJECT

private slots:
    void settings_data();
    void settings();
    void channelOrder();
    void lineCall();
    void commandSender_data();
    void commandSender();
    void recordedExtension_data();
    void recordedExtension();
    void duration();
    void listPattern();
};

void tst_TelephonyRules::settings_data()
{
    // The keys of the map have the form section/key; this is the section that turns telephony on.
    const QString s = QStringLiteral("Ordx交换机配置/");
    QTest::addColumn<Ini>("ini");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Telephony is off, yet the port and user name still have their defaults.
    QTest::newRow("no section: telephony off")
        << Ini{{"服务器配置/财务接口版本", "1"}} << false << "" << 5003 << "qelvo"
        << "";
    // Telephony depends on the section, not on what it holds.
    QTest::newRow("empty section: telephony on")
        << Ini{{"服务器配置/财务接口版本", "1"}, {"Ordx交换机配置/", ""}} << true << "" << 5003
        << "qelvo"
        << "";
    QTest::newRow("section with defaults")
        << Ini{{s + "交换机IP", "10.0.0.9"}} << true << "10.0.0.9" << 5003 << "qelvo"
        << "";
    // The password is stored scrambled and must come back as plain text.
    QTest::newRow("all keys") << Ini{{s + "交换机IP", "127.0.0.1"},
                                     {s + "端口", "6001"},
                                     {s + "用户名", "ops"},
                                     {s + "密码", kestrel::ScrambleSettingText("s3cret")}}
                              << true << "127.0.0.1" << 6001 << "ops"
                              << "s3cret";
    // A port that is not a number gives the default 5003 and leaves telephony on.
    QTest::newRow("bad port falls back") << Ini{{s + "端口", "x"}} << true << "" << 5003 << "qelvo"
                                         << "";
}

void tst_TelephonyRules::settings()
{
    QFETCH(Ini, ini);
    QFETCH(bool, enabled);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    // An empty section lists no keys; the row marks it with an empty key name.
    const bool sectionListed = ini.contains(QStringLiteral("Ordx交换机配置/"));
    // The marker is taken out again, so the reader sees the map as an empty section leaves it and
    // learns of the section only through the flag.
    ini.remove(QStringLiteral("Ordx交换机配置/"));
    const TelephonySettings t = readTelephonySettings(ini, sectionListed);
    QCOMPARE(t.enabled, enabled);
    QCOMPARE(t.switchHost, host);
    QCOMPARE(t.switchPort, port);
    QCOMPARE(t.userName, user);
    QCOMPARE(t.password, password);
    // No row sets these two ports, so the same values must come out every time.
    QCOMPARE(t.noticePort, quint16(8848));
    QCOMPARE(t.commandPort, quint16(8849));
}

// Lookups take the first entry; every state change moves its entry to the end; a second
// enumeration keeps one entry per line.
void tst_TelephonyRules::channelOrder()
{
    ChannelTable t;
    for (qint16 id : {1, 2, 3}) {
        TxCTIData e;
        e.lineId = id;
        e.extension = QString::number(800 + id);
        t.addLine(e);
    }
    QVERIFY(t.setLineState(1, 1, "555", 2, 4, 9));
    // An unknown line is refused, not added: the size is still 3 further down.
    QVERIFY(!t.setLineState(42, 1, "555", 2, 4, 9));
    QCOMPARE(t.entries().last().lineId, qint16(1));
    QCOMPARE(t.entries().last().otherNumber, QString("555"));
    QCOMPARE(t.entries().last().otherLine, qint16(9));
    TxCTIData again;
    again.lineId = 2;
    again.extension = "902";
    t.addLine(again);
    QCOMPARE(t.size(), 3);
    QCOMPARE(t.extensionOf(2), QString("902"));
    QCOMPARE(t.extensionOf(42), QString());
    const QList<ChannelRecord> records = t.channelRecords();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.last().lineId, qint16(1));
    QCOMPARE(records.last().state, quint8(2));
}

// A call is stored under the extension but loaded and cleared by line ID, so the table has to link
// the two. Both e.lineId and e.extension must therefore be set before addLine().
void tst_TelephonyRules::lineCall()
{
    ChannelTable t;
    TxCTIData e;
    e.lineId = 4;
    e.extension = "804";
    t.addLine(e);
    const QDateTime start = QDateTime::currentDateTime();
    QVERIFY(t.setLineCall("555", "804", "REC", start));
    // No line has this extension, so nothing is stored and the call kept for 804 stays as it was.
    QVERIFY(!t.setLineCall("555", "999", "REC", start));
    LineCall c = t.loadLineCall(4);
    QCOMPARE(c.extension, QString("804"));
    QCOMPARE(c.recordId, QString("REC"));
    QCOMPARE(c.number, QString("555"));
    QCOMPARE(c.start, start);
    // Clearing empties the record ID and the number, and the start becomes the time passed in.
    t.clearLineCall(4, start.addSecs(5));
    c = t.loadLineCall(4);
    QVERIFY(c.recordId.isEmpty());
    QVERIFY(c.number.isEmpty());
    QCOMPARE(c.start, start.addSecs(5));
    // An unknown line gives an empty call, not an error.
    QVERIFY(t.loadLineCall(5).extension.isEmpty());
}

// "known" means that the address belongs to some client, "allowed" that a client at this address
// also has the extension. The first can hold without the second, but not the other way round.
void tst_TelephonyRules::commandSender_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("own extension") << "192.168.1.20"
                                   << "801" << true << true;
    // A socket that serves both IPv4 and IPv6 reports an IPv4 sender in this form; it must equal
    // the plain address in the client list.
    QTest::newRow("IPv4-mapped sender") << "::ffff:192.168.1.20"
                                        << "801" << true << true;
    // Two clients share this address, and 805 belongs to the later one, so the search may not stop
    // at the first client with the right address.
    QTest::newRow("second connection of the machine") << "192.168.1.20"
                                                      << "805" << true << true;
    // 802 is in the list, but at 192.168.1.21.
    QTest::newRow("another user's extension") << "192.168.1.20"
                                              << "802" << true << false;
    QTest::newRow("unknown address") << "192.168.1.99"
                                     << "801" << false << false;
    // One client has an empty extension, but at another address, so this request is not allowed
    // either.
    QTest::newRow("empty extension") << "192.168.1.20"
                                     << "" << true << false;
}

void tst_TelephonyRules::commandSender()
{
    QFETCH(QString, sender);
    QFETCH(QString, extension);
    QFETCH(bool, known);
    QFETCH(bool, allowed);
    const QList<TelephonyClient> clients{{1, "张三", "U1", "801", "192.168.1.20"},
                                         {2, "李四", "U2", "802", "192.168.1.21"},
                                         {3, "张三", "U1", "805", "192.168.1.20"},
                                         {4, "王五", "U3", "", "192.168.1.22"}};
    QCOMPARE(TelephonyService::isClientAddress(clients, QHostAddress(sender)), known);
    QCOMPARE(TelephonyService::clientAt(clients, QHostAddress(sender), extension).has_value(),
             allowed);
}

// Only 17 and 19 at the start rule an extension out, and the two digits alone are enough. A
// leading 1 does no harm, as 18 shows, and an empty extension is not recorded.
void tst_TelephonyRules::recordedExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("ordinary") << "801" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("17...") << "1701" << false;
    QTest::newRow("19...") << "19" << false;
    QTest::newRow("1 then 8") << "18" << true;
}

void tst_TelephonyRules::recordedExtension()
{
    QFETCH(QString, extension);
    QFETCH(bool, recorded);
    QCOMPARE(CallRecordStore::isRecordedExtension(extension), recorded);
}

void tst_TelephonyRules::duration()
{
    // The 900 ms make the rounding visible: the start is taken as 10:00:00.000, so even a call of
    // no length counts 900 ms.
    const QDateTime start(QDate(2026, 3, 5), QTime(10, 0, 0, 900));
    // The start counts from its whole second.
    QCOMPARE(CallRecordStore::durationMs(start, start), qint64(900));
    // 61 seconds and the 900 ms dropped from the start give 61900.
    QCOMPARE(CallRecordStore::durationMs(start, start.addSecs(61)), qint64(61900));
    // Without a valid start there is nothing to measure, and the duration is 0.
    QCOMPARE(CallRecordStore::durationMs(QDateTime(), start), qint64(0));
    // A customer without an owner gets the fixed ID 37; an ID that is set passes through
    // unchanged.
    QCOMPARE(CallRecordStore::ownerIdOrDefault(""), QString("37"));
    QCOMPARE(CallRecordStore::ownerIdOrDefault("U1"), QString("U1"));
    const QString id = CallRecordStore::newRecordId();
    QCOMPARE(id.size(), 36);
    QVERIFY(!id.contains('{'));
}

// The commas on both sides make the pattern fit whole entries only: 8001 does not match inside
// 18001. In the second case %, _ and the backslash each get a backslash in front, so that LIKE
// takes them as plain characters.
void tst_TelephonyRules::listPattern()
{
    QCOMPARE(CallerLookup::listItemPattern("8001"), QString("%,8001,%"));
    QCOMPARE(CallerLookup::listItemPattern("1%_\\"), QString("%,1\\%\\_\\\\,%"));
}

QTEST_GUILESS_MAIN(tst_TelephonyRules)
#include "tst_Rules.moc"
