// The rules of the fax-server link that need no server: heads, fields, packet cutting, the
// job record, the FTP access data, file names and the rotating connection log.
#include "ApiLogFile.h"
#include "FaxRecords.h"
#include "FaxWire.h"
#include "TcpChannel.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>

using namespace faxgate;

// Pins down byte layouts and edge cases by comparing results with literal bytes, offsets and
// strings, so a change in the wire format or the log format shows up as a failed comparison. Qt
// Test runs the private slots one by one; a slot whose name ends in _data fills a table, and its
// partner runs once per row, reading the columns with QFETCH. The slots share no state: each
// builds its own records, and the log tests work in their own temporary directories. A failed
// QCOMPARE or QVERIFY leaves the current function at once, so later checks in it are skipped for
// that row.
class tst_FaxGateRules : public QObject
{
    Q_OBJECT

private slots:
    void headsAreLittleEndian();
    void textFieldsAreZeroFilledAndBounded();
    void recipientListCutting_data();
    void recipientListCutting();
    void filePacketPositions();
    void faxNumberCheck_data();
    void faxNumberCheck();
    void tifCheckAndRemoteName_data();
    void tifCheckAndRemoteName();
    void jobRecordTakesTheFieldsAtTheirOffsets();
    void jobRecordSendTime_data();
    void jobRecordSendTime();
    void initAdvancedJobInfoDefaults();
    void ftpAccessInfoLosesItsFiller_data();
    void ftpAccessInfoLosesItsFiller();
    void bareFileName_data();
    void bareFileName();
    void addressResolution();
    void logLineFormatAndAppend();
    void logRotatesIntoBackup();
};

// A message is a 12-byte head, a 16-byte logic head and then the payload. The length in the first
// head counts what follows it: 16 + 3 payload bytes = 19, or 0x13.
void tst_FaxGateRules::headsAreLittleEndian()
{
    LogicHead logic;
    logic.endFlag = 1;
    logic.position = PKT_LAST;
    logic.messageType = REQ_SEND_CLITASK;
    const QByteArray message = encodeMessage(0x0102, logic, QByteArray("abc"));
    QCOMPARE(message.size(), 28 + 3);
    // The explicit length is needed because the literal contains zero bytes; without it QByteArray
    // would stop at the first one.
    const QByteArray expectedHead("\x02\x01\x00\x00"
                                  "\x03\x00\x00\x00"
                                  "\x13\x00\x00\x00",
                                  12);
    QCOMPARE(message.left(12), expectedHead);
    // The end flag and the position are single bytes at offsets 2 and 3 of the logic head, and its
    // last word holds the payload size without the heads.
    const QByteArray expectedLogic("\x00\x00\x01\x02"
                                   "\x00\x00\x00\x00"
                                   "\x07\x00\x00\x00"
                                   "\x03\x00\x00\x00",
                                   16);
    QCOMPARE(message.mid(12, 16), expectedLogic);
    QCOMPARE(message.mid(28), QByteArray("abc"));

    const MsgHead head = decodeMsgHead(message.constData());
    QCOMPARE(head.linkId, 0x0102u);
    QCOMPARE(head.length, 19);
    const LogicHead back = decodeLogicHead(message.constData() + 12);
    QCOMPARE(back.messageType, quint32(REQ_SEND_CLITASK));
    QCOMPARE(back.dataLength, 3);
    QCOMPARE(int(back.position), int(PKT_LAST));

    // A signed value must survive the trip through the unsigned writer: -2 is stored as 0xfffffffe
    // and read back as -2.
    QByteArray negative(4, '\0');
    putU32(negative, 0, quint32(-2));
    QCOMPARE(getI32(negative, 0), -2);
}

void tst_FaxGateRules::textFieldsAreZeroFilledAndBounded()
{
    QByteArray record(12, 'x');
    // The text has 12 characters for a 12-byte field, so the last one gives way to the terminator
    // and 11 remain.
    putText(record, 0, 12, "twelve-chars");
    QCOMPARE(record, QByteArray("twelve-char\0", 12));
    // The shorter text must also wipe what the previous one left behind; otherwise old characters
    // would travel after the terminator.
    putText(record, 0, 12, "ab");
    QCOMPARE(record, QByteArray("ab\0\0\0\0\0\0\0\0\0\0", 12));
    QCOMPARE(getText(record, 0, 12), QByteArray("ab"));
    // A field without a terminator is read to its end and never beyond.
    const QByteArray unterminated("abcdefgh");
    QCOMPARE(getText(unterminated, 2, 4), QByteArray("cdef"));
    // The field claims 10 bytes from offset 6, but the record has only 8, so the read is clipped
    // to the last two.
    QCOMPARE(getText(unterminated, 6, 10), QByteArray("gh"));
}

// In the position column 3 marks a sole packet, 0 the first, 1 a middle one and 2 the last. With
// endFlagOnAll each packet carries end flag 1; without it just the final one does.
void tst_FaxGateRules::recipientListCutting_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("perPacket");
    QTest::addColumn<bool>("endFlagOnAll");
    // count, position and end flag of every packet
    QTest::addColumn<QString>("expected");
    // An empty list still yields one packet, with no records in it but marked as sole and final.
    QTest::newRow("none") << 0 << 40 << false << "0/3/1";
    QTest::newRow("one") << 1 << 40 << false << "1/3/1";
    QTest::newRow("exactly 40") << 40 << 40 << false << "40/3/1";
    QTest::newRow("41") << 41 << 40 << false << "40/0/0 1/2/1";
    // An exact multiple of the packet size gets no empty trailing packet: 80 records make two
    // packets of 40, and the second is already the last.
    QTest::newRow("exactly 80") << 80 << 40 << false << "40/0/0 40/2/1";
    QTest::newRow("81") << 81 << 40 << false << "40/0/0 40/1/0 1/2/1";
    QTest::newRow("exactly 8 records") << 8 << 8 << true << "8/3/1";
    QTest::newRow("9 records") << 9 << 8 << true << "8/0/1 1/2/1";
    QTest::newRow("exactly 16 records") << 16 << 8 << true << "8/0/1 8/2/1";
    QTest::newRow("17 records") << 17 << 8 << true << "8/0/1 8/1/1 1/2/1";
}

void tst_FaxGateRules::recipientListCutting()
{
    QFETCH(int, records);
    QFETCH(int, perPacket);
    QFETCH(bool, endFlagOnAll);
    QFETCH(QString, expected);
    QStringList got;
    int next = 0;
    for (const PacketCut& cut : cutRecipientList(records, perPacket, endFlagOnAll)) {
        // Each packet must start where the one before ended. For 81 records the starts are 0, 40
        // and 80, and the sum after the loop proves that no record was lost or sent twice.
        QCOMPARE(cut.firstRecord, next);
        next += cut.recordCount;
        got << QStringLiteral("%1/%2/%3").arg(cut.recordCount).arg(cut.position).arg(cut.endFlag);
    }
    QCOMPARE(next, records);
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

// The position follows from the byte count alone: a full 8192 bytes means more is to come,
// anything shorter ends the file. A file of exactly 16384 bytes cut this way gives two middle
// packets, so it takes an empty third one to mark the end.
void tst_FaxGateRules::filePacketPositions()
{
    QCOMPARE(int(filePacketPosition(8192)), int(PKT_MIDDLE));
    QCOMPARE(int(filePacketPosition(8191)), int(PKT_LAST));
    QCOMPARE(int(filePacketPosition(0)), int(PKT_LAST));
}

void tst_FaxGateRules::faxNumberCheck_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("digits and dash") << QByteArray("0571-8888") << true;
    // An empty number passes the check, so code that needs a number has to test for emptiness
    // itself.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("blank") << QByteArray("0571 8888") << false;
    QTest::newRow("plus") << QByteArray("+86571") << false;
    QTest::newRow("letter") << QByteArray("0571a") << false;
}

void tst_FaxGateRules::faxNumberCheck()
{
    QFETCH(QByteArray, number);
    QFETCH(bool, valid);
    QCOMPARE(isValidFaxNumber(number), valid);
}

void tst_FaxGateRules::tifCheckAndRemoteName_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("isTif");
    QTest::addColumn<QByteArray>("remote");
    QTest::newRow("lower") << QByteArray("/tmp/fax.tif") << true << QByteArray("SendFax\\J1.tif");
    // The remote name is built from the job number and the extension as written in the local path;
    // only the check ignores case.
    QTest::newRow("upper keeps its case")
        << QByteArray("/tmp/FAX.TIF") << true << QByteArray("SendFax\\J1.TIF");
    QTest::newRow("mixed") << QByteArray("a.TiF") << true << QByteArray("SendFax\\J1.TiF");
    QTest::newRow("tiff") << QByteArray("fax.tiff") << false << QByteArray();
    QTest::newRow("pdf") << QByteArray("fax.pdf") << false << QByteArray();
    QTest::newRow("too short") << QByteArray("tif") << false << QByteArray();
}

void tst_FaxGateRules::tifCheckAndRemoteName()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, isTif);
    QFETCH(QByteArray, remote);
    QCOMPARE(hasTifExtension(path), isTif);
    // The remote name is asked for only when the extension is accepted, so the empty value in the
    // rejected rows is never compared.
    if (isTif)
        QCOMPARE(remoteFaxName("J1", path), remote);
}

// Gives most fields a value of their own so that a swapped or shifted offset is noticed. The
// offsets in the sent record differ from the numbers in the member names: option56 lands at 204
// and option160 at 308.
void tst_FaxGateRules::jobRecordTakesTheFieldsAtTheirOffsets()
{
    AdvancedJobInfo info = defaultJobInfo(time(nullptr));
    info.jobKind = 7; // not 1 or 2: sent as 1
    info.option4 = 0x11223344;
    qstrncpy(info.text8, "subject", sizeof info.text8);
    info.option36 = 9; // beyond 3: sent as 0
    info.option56 = 56;
    qstrncpy(info.text60, "note", sizeof info.text60);
    info.option160 = 160;
    info.option408 = 408;
    info.option412 = 412;
    qstrncpy(info.text428, "abc", sizeof info.text428);
    qstrncpy(info.text432, "tail", sizeof info.text432);
    JobRecordInput in;
    in.jobNumber = "J000042";
    in.remoteFile = "SendFax\\J000042.tif";
    in.recipientKind = kRecipientKindPhFax;
    in.recipientCount = 41;
    in.promptVoiceFlag = 1;
    in.now = makeUTime(time(nullptr));
    const QByteArray r = buildServerJobRecord(info, in);
    QCOMPARE(r.size(), 400);
    QCOMPARE(getText(r, 0, 16), QByteArray("J000042"));
    QCOMPARE(getText(r, 16, 28), QByteArray("subject"));
    QCOMPARE(getU32(r, 44), 0x11223344u);
    QCOMPARE(getText(r, 48, 120), QByteArray("SendFax\\J000042.tif"));
    QCOMPARE(getU32(r, 168), 1u);
    QCOMPARE(getU32(r, 172), 1u);
    QCOMPARE(getU32(r, 176), 0u);
    QCOMPARE(getU32(r, 196), 41u);
    // The test never sets this value; 18 comes from the defaults, as do the -1 values further
    // down.
    QCOMPARE(getU32(r, 200), 18u);
    QCOMPARE(getU32(r, 204), 56u);
    QCOMPARE(getText(r, 208, 100), QByteArray("note"));
    QCOMPARE(getU32(r, 308), 160u);
    QCOMPARE(getU32(r, 312), 1u);
    QCOMPARE(getU32(r, 316), 408u);
    QCOMPARE(getI32(r, 320), 412);
    QCOMPARE(getI32(r, 324), -1);
    QCOMPARE(getI32(r, 332), -1);
    QCOMPARE(getText(r, 336, 4), QByteArray("abc"));
    // The last field runs from 340 for 60 bytes and so ends exactly at the record size of 400.
    QCOMPARE(getText(r, 340, 60), QByteArray("tail"));

    // The highest accepted values pass unchanged, while the 7 and 9 used above were replaced by 1
    // and 0.
    info.jobKind = 2;
    info.option36 = 3;
    const QByteArray kept = buildServerJobRecord(info, in);
    QCOMPARE(getU32(kept, 168), 2u);
    QCOMPARE(getU32(kept, 176), 3u);
}

void tst_FaxGateRules::jobRecordSendTime_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<bool>("sendNow");
    QTest::newRow("an hour ahead") << 3600 << false;
    QTest::newRow("an hour ago") << -3600 << true;
    QTest::newRow("now") << 0 << true;
}

// A wanted time that is not later than the current one turns into "send now": the flag at 180
// becomes 1 and the record carries the current time instead of the wanted one. Equal times count
// as now.
void tst_FaxGateRules::jobRecordSendTime()
{
    QFETCH(int, offsetSeconds);
    QFETCH(bool, sendNow);
    // The clock is read once and used for both times; with two readings the row with offset 0
    // could straddle a second and change its outcome.
    const time_t now = time(nullptr);
    AdvancedJobInfo info = defaultJobInfo(now);
    info.wantedSendTime = makeUTime(now + offsetSeconds);
    JobRecordInput in;
    in.jobNumber = "J1";
    in.now = makeUTime(now);
    const QByteArray r = buildServerJobRecord(info, in);
    QCOMPARE(getU32(r, 180), sendNow ? 1u : 0u);
    const FaxTime expected = sendNow ? in.now : info.wantedSendTime;
    QCOMPARE(getU16(r, 184), expected.year);
    QCOMPARE(getU16(r, 186), expected.month);
    QCOMPARE(getU16(r, 188), expected.day);
    QCOMPARE(getU16(r, 190), expected.hour);
    QCOMPARE(getU16(r, 192), expected.minute);
    QCOMPARE(getU16(r, 194), expected.second);
}

void tst_FaxGateRules::initAdvancedJobInfoDefaults()
{
    AdvancedJobInfo info;
    // Filling the structure with a non-zero pattern first makes sure the zeros and defaults
    // checked below were really written by the call.
    memset(&info, 0x5a, sizeof info);
    QCOMPARE(InitAdvancedJobInfo(&info), 0);
    QCOMPARE(info.jobKind, 1u);
    QCOMPARE(info.option52, 18u);
    QCOMPARE(info.option412, -1);
    QCOMPARE(info.option424, -1);
    QCOMPARE(info.promptVoice, 0u);
    QCOMPARE(info.text432[0], '\0');
    const QDateTime now = QDateTime::currentDateTime();
    QCOMPARE(int(info.wantedSendTime.year), now.date().year());

    FaxTime t{};
    // QDateTime without a time zone means local time, so the conversion has to give local fields
    // too. The year is the full one and the month counts from 1, unlike in struct tm.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 5, 7));
    MakeUTime(time_t(when.toSecsSinceEpoch()), &t);
    QCOMPARE(t.year, 2024);
    QCOMPARE(t.month, 2);
    QCOMPARE(t.day, 29);
    QCOMPARE(t.hour, 23);
    QCOMPARE(t.minute, 5);
    QCOMPARE(t.second, 7);
}

// The filler is cut out at the given position: "fa#~xftp" with "#~" at 2 becomes "faxftp". A
// position that is negative or past the end of the text leaves the text as it is.
void tst_FaxGateRules::ftpAccessInfoLosesItsFiller_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("filler");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("inside") << 2 << QByteArray("#~") << QByteArray("fa#~xftp")
                            << QByteArray("faxftp");
    QTest::newRow("at start") << 0 << QByteArray("zz") << QByteArray("zzuser")
                              << QByteArray("user");
    QTest::newRow("at end") << 4 << QByteArray("!") << QByteArray("user!") << QByteArray("user");
    QTest::newRow("position beyond")
        << 40 << QByteArray("!") << QByteArray("user") << QByteArray("user");
    QTest::newRow("negative") << -1 << QByteArray("!") << QByteArray("us!er")
                              << QByteArray("us!er");
}

void tst_FaxGateRules::ftpAccessInfoLosesItsFiller()
{
    QFETCH(int, position);
    QFETCH(QByteArray, filler);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, expected);
    // The 104-byte record holds the position at 0, the filler at 4, the user at 20, the password
    // at 60 and the port at 100. One position and one filler serve both user and password.
    QByteArray record(104, '\0');
    putU32(record, 0, quint32(position));
    putText(record, 4, 16, filler);
    putText(record, 20, 40, user);
    putText(record, 60, 40, user);
    putU32(record, 100, 2121);
    const FtpAccess access = parseFtpAccessInfo(record);
    QCOMPARE(access.user, expected);
    QCOMPARE(access.password, expected);
    QCOMPARE(access.port, 2121u);
}

// Only the part after the last slash or backslash is kept, whichever comes later. If that part is
// empty, "." or "..", the result is an empty string, which callers must treat as no usable name.
void tst_FaxGateRules::bareFileName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("bare");
    QTest::newRow("plain") << QByteArray("fax1.tif") << "fax1.tif";
    QTest::newRow("server folder") << QByteArray("RecvFax\\fax1.tif") << "fax1.tif";
    QTest::newRow("climbing backslashes") << QByteArray("..\\..\\etc\\evil.tif") << "evil.tif";
    QTest::newRow("climbing slashes") << QByteArray("../../.bashrc") << ".bashrc";
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << "passwd";
    QTest::newRow("mixed") << QByteArray("a/b\\c.tif") << "c.tif";
    QTest::newRow("dot dot") << QByteArray("..") << QString();
    QTest::newRow("ends in dot dot") << QByteArray("x\\..") << QString();
    QTest::newRow("dot") << QByteArray("RecvFax\\.") << QString();
    QTest::newRow("folder only") << QByteArray("RecvFax\\") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("chinese") << QByteArray("传真\\来件.tif") << QStringLiteral("来件.tif");
}

void tst_FaxGateRules::bareFileName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, bare);
    // The namespace has to be spelled out, because the test slot of the same name hides the
    // function inside this class.
    QCOMPARE(faxgate::bareFileName(name), bare);
}

void tst_FaxGateRules::addressResolution()
{
    in_addr a{};
    QVERIFY(TcpChannel::resolveAddress("127.0.0.1", &a));
    // s_addr is in network byte order, so it is turned round before the comparison with
    // 0x7f000001, which is 127.0.0.1.
    QCOMPARE(ntohl(a.s_addr), 0x7f000001u);
    QVERIFY(TcpChannel::resolveAddress("localhost", &a));
    QCOMPARE(ntohl(a.s_addr), 0x7f000001u);
    // A first part that is a number makes it a dotted address, converted as it stands.
    QVERIFY(!TcpChannel::resolveAddress("127.0.0.999", &a));
    // The top-level name "invalid" is reserved and is never given to a real host, so the lookup
    // has to fail on any properly configured network.
    QVERIFY(!TcpChannel::resolveAddress("no-such-host.invalid", &a));
}

void tst_FaxGateRules::logLineFormatAndAppend()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("UApilog3.txt"));
    QCOMPARE(ApiLogFile::backupNameFor(name), dir.filePath(QStringLiteral("UApilog3.bak")));
    {
        ApiLogFile log;
        QVERIFY(log.open(name, 512));
        log.write("first\r\n");
        // A second open on the same object succeeds and adds a line of its own, whereas the first
        // open writes none.
        QVERIFY(log.open(name, 512)); // already open: says so in the log
    }
    {
        // The first object is gone by now, so this one opens an existing file and must append to
        // it, not empty it.
        ApiLogFile log;
        QVERIFY(log.open(name, 512));
        log.writef("Meet retlen != sndlen, retlen = %d,sndlen = %d\r\n", 3, 40);
    }
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Three lines each end in a line feed, so the split gives a fourth, empty piece. The file is
    // opened without text mode, which keeps the carriage returns visible.
    QCOMPARE(lines.size(), 4);
    // Date and time parts are written without leading zeros, as in 2024/2/9:8:5:7, and two tabs
    // separate the stamp from the text.
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2}:\\d{1,2}:\\d{1,2}:\\d{1,2}\t\t"));
    QVERIFY(stamp.match(QString::fromLatin1(lines[0])).hasMatch());
    QVERIFY(lines[0].endsWith("\t\tfirst\r"));
    QVERIFY(lines[1].endsWith("\t\tthe log file has been opened\r"));
    QVERIFY(lines[2].endsWith("\t\tMeet retlen != sndlen, retlen = 3,sndlen = 40\r"));
    QCOMPARE(lines[3], QByteArray());
}

void tst_FaxGateRules::logRotatesIntoBackup()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("UApilog0.txt"));
    const QString backup = dir.filePath(QStringLiteral("UApilog0.bak"));
    {
        // A backup from earlier is put in place so that the rotation has to replace it.
        QFile old(backup);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older backup\n");
    }
    ApiLogFile log;
    QVERIFY(log.open(name, 1)); // 1 KB
    const QByteArray filler(100, 'x');
    int lines = 0;
    // The size is read from disk on each round, so the loop relies on every write reaching the
    // file at once. A line takes about 125 to 130 bytes with its stamp, so the limit is reached
    // after eight or nine lines.
    while (QFileInfo(name).size() < 1024) {
        log.write("line " + QByteArray::number(lines++) + " " + filler + "\r\n");
    }
    const qint64 fullSize = QFileInfo(name).size();
    // The limit is checked before writing: this line finds the file full, the whole file becomes
    // the backup, and the line goes into a new one. A log can therefore exceed its limit by part
    // of a line.
    log.write("after the limit\r\n");
    log.close();

    QFile fresh(name);
    QVERIFY(fresh.open(QIODevice::ReadOnly));
    const QByteArray freshText = fresh.readAll();
    QVERIFY(freshText.endsWith("\t\tafter the limit\r\n"));
    QCOMPARE(freshText.count('\n'), 1);
    QFile bak(backup);
    QVERIFY(bak.open(QIODevice::ReadOnly));
    const QByteArray bakText = bak.readAll();
    QCOMPARE(bakText.size(), fullSize);
    QVERIFY(bakText.contains("line 0 "));
    QVERIFY(!bakText.contains("an older backup"));
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_FaxGateRules)
#include "tst_FaxGateRules.moc"
