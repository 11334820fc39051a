/*
 * Checks the builders that turn a command's arguments into a frame or an error, comparing frames
 * byte for byte and errors by id, number and text. The two large tables hold the results of calls
 * already made, so the builders run while a table is filled and the slot of the same name only
 * compares. Expected frames have their fields written by hand but take sync and checksum from the
 * SwitchPacket functions. A SwitchRequest ends in one of three ways here: a frame, an error, or
 * callerOverflow with neither.
 */
#include "SwitchPacket.h"
#include "SwitchRequests.h"

#include <QtTest>

using namespace SwitchPacket;
namespace R = SwitchRequests;

namespace {

// A frame from its bytes at offset 6 onwards (typeCode, line, length, body), zero-padded
// to its length, with sync and checksum added.
QByteArray frame(const char* hexFrom6, int length)
{
    // Only six bytes of the 12-byte head are kept, since the hex text supplies typeCode, line and
    // length itself. The length is thus typed twice: 1000 in the hex has to agree with 16 as the
    // second argument, and nothing here reconciles them.
    QByteArray f = BuildPackHead().left(6) + QByteArray::fromHex(hexFrom6);
    f.resize(length, '\0');
    FillPackSum(f);
    return f;
}

} // namespace

class tst_SwitchRequests : public QObject
{
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<SwitchRequest>("request");
        QTest::addColumn<QByteArray>("expected");

        // typeCode line length | sub word14 | ...
        QTest::newRow("query user info")
            << R::cmdQueryUserInfo(7) << frame("1800 0700 1000 8000", 16);
        QTest::newRow("conference") << R::cmdIntoConference(7) << frame("1800 0700 1000 8100", 16);
        QTest::newRow("divert") << R::cmdCallDivert(7) << frame("1800 0700 1000 8200", 16);
        QTest::newRow("hold") << R::cmdCallHold(7) << frame("1800 0700 1000 8300", 16);
        QTest::newRow("cancel") << R::cmdCallCancel(7) << frame("1800 0700 1000 8400", 16);
        // ff03 is 1023, the highest line number taken; 1024 is refused in the error rows.
        QTest::newRow("line state") << R::cmdGetTisStatus(1023) << frame("1800 ff03 1000 8500", 16);
        QTest::newRow("off hook") << R::cmdOffHook(0) << frame("1800 0000 1000 8600", 16);
        QTest::newRow("on hook") << R::cmdOnHook(3) << frame("1800 0300 1000 8700", 16);
        // The digit count is at 16 and one code per digit follows from 18: 8 is 08, # is 0c, 1 is
        // 01 and A is 0d. These are codes, not ASCII.
        QTest::newRow("dial 8#1A")
            << R::cmdDial(0, "8#1A") << frame("1800 0000 2800 1200 0000 0400 080c010d", 40);
        // Twenty digits (0x14) are the most allowed and end at offset 38 of 40. A zero digit goes
        // out as 0a, so no dialled digit looks like the zero padding.
        QTest::newRow("dial 20 digits")
            << R::cmdDial(1023, "12345678901234567890")
            << frame("1800 ff03 2800 1200 0000 1400 0102030405060708090a0102030405060708090a", 40);
        QTest::newRow("dial *0BCD")
            << R::cmdDial(2, "*0BCD") << frame("1800 0200 2800 1200 0000 0500 0b0a0e0f10", 40);
        // Voice ids travel as ASCII text from offset 16, here 33 32 for 32, with word 14 set to 6.
        QTest::newRow("ivr play 32")
            << R::cmdIVRPlayReq(4, "32") << frame("1900 0400 2800 0500 0600 3332", 40);
        // The range check works on the rounded value, 32, which is still allowed, while the text
        // is sent as given, fraction included. Halves go to the even neighbour: 32.5 to 32, 33.5
        // to 34.
        QTest::newRow("ivr play 32.5 is 32")
            << R::cmdIVRPlayReq(4, "32.5") << frame("1900 0400 2800 0500 0600 33322e35", 40);
        QTest::newRow("ivr play keeps text")
            << R::cmdIVRPlayReq(4, " 7 ") << frame("1900 0400 2800 0500 0600 203720", 40);
        QTest::newRow("ivr remove")
            << R::cmdIVRRemoveLine(4) << frame("1900 0400 1000 0700 0600", 16);
        QTest::newRow("ivr stop") << R::cmdIVRStopPlay(4) << frame("1900 0400 1000 0800 0600", 16);
        // Unlike in cmdDial, the phone number goes out as ASCII, 38 30 30 31, without a digit
        // count.
        QTest::newRow("ivr divert")
            << R::cmdIVRCallDivert(4, "8001") << frame("1900 0400 2800 0600 0600 38303031", 40);
        // The array starts at typeCode, so its length 14 (0e00) becomes 20 (1400) once the six
        // bytes of sync, checksum and byte 5 stand in front. The line in the frame is the array's
        // 5; the 9 passed in does not show up in it.
        QTest::newRow("remote command")
            << R::rCommand(9, QByteArray::fromHex("1600 0500 0e00 0100 0000 0700 0300"))
            << frame("1600 0500 1400 0100 0000 0700 0300", 20);
        // Gives the same bytes as the row above: target 7 at 16, class 3 at 18.
        QTest::newRow("service class set")
            << R::cmdSetSrvCls(5, 7, 3) << frame("1600 0500 1400 0100 0000 0700 0300", 20);
        // Of the arguments only the line, 2, reaches the frame; 7 and 3 leave no trace in it.
        QTest::newRow("sms request")
            << R::cmdSMSRequest(2, 7, 3) << frame("2100 0200 1400 0100", 20);
        // Offset 16 holds the third argument, 3, and 18 the byte count less one, so two letters
        // give 1. The text starts at 20 and has room for 200 bytes, which makes up the 220 (dc00).
        QTest::newRow("sms data") << R::cmdSMSSendData(2, 7, 3, "hi")
                                  << frame("2100 0200 dc00 0200 0000 0300 0100 6869", 220);
        // The count is of GBK bytes, not characters: two characters are four bytes, written as 3.
        QTest::newRow("sms data chinese")
            << R::cmdSMSSendData(2, 7, 3, "你好")
            << frame("2100 0200 dc00 0200 0000 0300 0300 c4e3bac3", 220);
        // No bytes at all gives 0 - 1 = -1, stored as ffff.
        QTest::newRow("sms empty")
            << R::cmdSMSSendData(2, 7, 3, "") << frame("2100 0200 dc00 0200 0000 0300 ffff", 220);
        QTest::newRow("other line")
            << R::cmdGetOtherIDTisStatu(0, 1, 12) << frame("2200 0000 1400 0100 0100 0c00", 20);
        // Set, get and cancel differ in the word at 12 (1, 2 and 3). The second argument, 4, goes
        // to 14, the target 2 to 16, and the time follows from 18 as ASCII digits.
        QTest::newRow("set wake-up")
            << R::cmdSetMorningCall(1, 4, 2, "20261217070000")
            << frame("2300 0100 2800 0100 0400 0200 3230323631323137303730303030", 40);
        // Keeps the length of 40 although there is no time to send; its place stays zero.
        QTest::newRow("get wake-up")
            << R::cmdGetMorningCall(1, 4, 2) << frame("2300 0100 2800 0200 0400 0200", 40);
        QTest::newRow("cancel wake-up")
            << R::cmdCancelMorningCall(1, 4, 2) << frame("2300 0100 2800 0300 0400 0200", 40);
        QTest::newRow("no disturb on")
            << R::cmdSetNoDisturb(3, true) << frame("1800 0300 1400 9500 0100 0100", 20);
        QTest::newRow("no disturb off")
            << R::cmdSetNoDisturb(3, false) << frame("1800 0300 1400 9500 0100 0000", 20);
        QTest::newRow("reset trunk")
            << R::cmdResetLSTrunk(3, 9) << frame("1800 0300 1400 9600 0100 0900", 20);
        QTest::newRow("service class info")
            << R::cmdGetSrvClsInfo(3, 31) << frame("2400 0300 1400 0100 0100 1f00", 20);
        QTest::newRow("version ignores its line")
            << R::cmdGetVersionInfo(9) << frame("0400 0000 0c00", 12);
        // The flag is turned round in the frame: true (closed) writes 0 at 18 and false (open)
        // writes 1.
        QTest::newRow("seat ring closed")
            << R::cmdSetSeatOffRing(3, 4, true) << frame("1800 0300 1400 9700 0000 0400 0000", 20);
        QTest::newRow("seat ring open")
            << R::cmdSetSeatOffRing(3, 4, false) << frame("1800 0300 1400 9700 0000 0400 0100", 20);
        // The address loses its outer blanks and starts at 22 in a space of 22 bytes, so the last
        // argument lands at 44; two more zero bytes complete the 48.
        QTest::newRow("connect pbx")
            << R::cmdConnectControlPBX(1, 2, 3, " 10.0.0.9 ", 4)
            << frame("2700 0000 3000 0100 0000 0100 0200 0300 31302e302e302e39"
                     "0000000000000000000000000000 0400",
                     48);
        QTest::newRow("connect pbx chinese")
            << R::cmdConnectControlPBX(1, 2, 3, "总机", 4)
            << frame("2700 0000 3000 0100 0000 0100 0200 0300 d7dcbbfa"
                     "000000000000000000000000000000000000 0400",
                     48);
        QTest::newRow("disconnect pbx")
            << R::cmdDisconnectControlPBX(1, 2) << frame("2700 0000 1400 0200 0000 0100 0200", 20);
        QTest::newRow("host link")
            << R::cmdGetControlHostLink(1, 2) << frame("2700 0000 1400 0600 0000 0100 0200", 20);
        // The length argument decides how much is sent: of six bytes only the first three go out,
        // from offset 22.
        QTest::newRow("pbx data") << R::cmdSendDataToRemotePBX(1, 2, 3, "abcdef")
                                  << frame("2700 0000 4401 0b00 0000 0100 0200 0300 616263", 324);
        // 299 (2b01) is the longest length accepted. The field keeps 299 even though just two
        // bytes are given, and the rest of the data is zero.
        QTest::newRow("pbx data shorter than its length")
            << R::cmdSendDataToRemotePBX(1, 2, 299, "ab")
            << frame("2700 0000 4401 0b00 0000 0100 0200 2b01 6162", 324);
    }

    void frames()
    {
        QFETCH(SwitchRequest, request);
        QFETCH(QByteArray, expected);
        // Comes first because a refused request has an empty frame, and the error's text tells
        // more than a mismatch of bytes would.
        QVERIFY2(!request.error, qPrintable(request.error ? request.error->text : QString()));
        QCOMPARE(request.frame.toHex(' '), expected.toHex(' '));
        QVERIFY(CheckPackSum(request.frame));
    }

    // Each row pairs a refused call with what it must report. The id is the line passed in, also
    // when the target or the text is at fault; for the two PBX builders it is the second argument.
    void argumentErrors_data()
    {
        QTest::addColumn<SwitchRequest>("request");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");

        QTest::newRow("query user info")
            << R::cmdQueryUserInfo(1024) << 1024 << 18801
            << "[ query user base information]The Line's [1024]overflows";
        QTest::newRow("conference") << R::cmdIntoConference(-1) << -1 << 18811
                                    << "[Conference ]The Line's ID[-1] Overflows";
        QTest::newRow("divert") << R::cmdCallDivert(1024) << 1024 << 18821
                                << "[Call Diverting ]The Line's ID [1024] Overflows";
        QTest::newRow("hold") << R::cmdCallHold(1024) << 1024 << 18831
                              << "[cmdCallHold ]The Line's ID [1024] Overflows";
        QTest::newRow("cancel") << R::cmdCallCancel(1024) << 1024 << 18841
                                << "[Call Cancel ]The Line's ID [1024] Overflows";
        QTest::newRow("line state") << R::cmdGetTisStatus(1024) << 1024 << 18851
                                    << "[cmdGetTisStatus] The Line's ID [1024] Overflows";
        QTest::newRow("off hook") << R::cmdOffHook(1024) << 1024 << 1886
                                  << "[OffHook ]the Line's ID [1024] overflows";
        QTest::newRow("on hook") << R::cmdOnHook(1024) << 1024 << 1887
                                 << "[OnHook ]The Line's ID [1024] overFlows";
        QTest::newRow("dial line")
            << R::cmdDial(1024, "1") << 1024 << 18121 << "[cmdDial ]The Line's ID [1024] Overflows";
        QTest::newRow("dial empty")
            << R::cmdDial(0, "") << 0 << 18122 << "[cmdDial ]Called Party number [] length is 0";
        QTest::newRow("dial 21 digits")
            << R::cmdDial(0, "123456789012345678901") << 0 << 18124
            << "[cmdDial ]Called party number [123456789012345678901] is more than 20";
        // Capital A to D can be dialled, but a small letter is not converted, and blanks and
        // dashes are not dropped either: one such character refuses the whole number.
        QTest::newRow("dial lower-case")
            << R::cmdDial(0, "8a") << 0 << 0 << "[cmdDial ]phone [8a]  is inValid!";
        QTest::newRow("dial leading blank")
            << R::cmdDial(0, " 81") << 0 << 0 << "[cmdDial ]phone [ 81]  is inValid!";
        QTest::newRow("dial dash")
            << R::cmdDial(0, "800-1") << 0 << 0 << "[cmdDial ]phone [800-1]  is inValid!";
        QTest::newRow("ivr play line") << R::cmdIVRPlayReq(1024, "1") << 1024 << 19501
                                       << "[IVR Play request]The Line's ID [1024] overflows";
        QTest::newRow("ivr play empty")
            << R::cmdIVRPlayReq(1, "") << 1 << 19502 << "[IVR Play request]voiceID[] is NULL";
        // abc fails as not being a number (19503), while 33 and -1 below are numbers and fail on
        // the range (19504).
        QTest::newRow("ivr play letters") << R::cmdIVRPlayReq(1, "abc") << 1 << 19503
                                          << "[IVR Play request]voiceID[abc] is not digit";
        QTest::newRow("ivr play 33") << R::cmdIVRPlayReq(1, "33") << 1 << 19504
                                     << "[IVR Play request]voiceID[33]should be between 0 and 32!";
        QTest::newRow("ivr play 33.5 rounds to 34")
            << R::cmdIVRPlayReq(1, "33.5") << 1 << 19504
            << "[IVR Play request]voiceID[33.5]should be between 0 and 32!";
        QTest::newRow("ivr play -1") << R::cmdIVRPlayReq(1, "-1") << 1 << 19504
                                     << "[IVR Play request]voiceID[-1]should be between 0 and 32!";
        QTest::newRow("ivr remove") << R::cmdIVRRemoveLine(1024) << 1024 << 19701
                                    << "[IVR RemoveLine request ]the Line's ID[1024] overflow";
        QTest::newRow("ivr stop") << R::cmdIVRStopPlay(1024) << 1024 << 19801
                                  << "[IVR Play request]The line's ID[1024]overflows";
        QTest::newRow("ivr divert line") << R::cmdIVRCallDivert(1024, "1") << 1024 << 19601
                                         << "[IVR 呼叫转移请求]the line's ID[1024]Overflows";
        QTest::newRow("ivr divert empty") << R::cmdIVRCallDivert(1, "") << 1 << 19602
                                          << "[IVR 呼叫转移请求]call Diverting phone[] length is 0";
        QTest::newRow("ivr divert letters")
            << R::cmdIVRCallDivert(1, "80a") << 1 << 19603
            << "[IVR 呼叫转移请求]Call Diverting phone[80a]should be number(0-9)";
        QTest::newRow("ivr divert 21 digits")
            << R::cmdIVRCallDivert(1, "123456789012345678901") << 1 << 19604
            << "[IVR 呼叫转移请求]call Diverting phone[123456789012345678901] length is more "
               "than 20";
        // The array is all zeros, so its own length field is too small as well. The expected text
        // is about the line, which means the line has to be checked before the length.
        QTest::newRow("remote command line") << R::rCommand(1024, QByteArray(14, 0)) << 1024 << 0
                                             << "[rCommand]the line's ID[1024] overflows";
        // 2000 is 32 in little-endian order, but the array has only 12 bytes; copying by that
        // length would read past its end.
        QTest::newRow("remote command length beyond its array")
            << R::rCommand(1, QByteArray::fromHex("1600 0500 2000 0100 0000 0700")) << 1 << 0
            << "[rCommand]the request length[32] is invalid";
        QTest::newRow("remote command length below its head")
            << R::rCommand(1, QByteArray::fromHex("1600 0500 0800 0100 0000 0700")) << 1 << 0
            << "[rCommand]the request length[8] is invalid";
        QTest::newRow("service class line") << R::cmdSetSrvCls(1024, 1, 1) << 1024 << 0
                                            << "[cmdSetSrvCls]the line's ID [1024] overflows";
        QTest::newRow("service class target")
            << R::cmdSetSrvCls(1, 1024, 1) << 1 << 0
            << "[cmdSetSrvCls]Destination dstID[1024] overflows when seting service class";
        QTest::newRow("service class 32")
            << R::cmdSetSrvCls(1, 1, 32) << 1 << 0
            << "[cmdSetSrvCls]the service class is up to 31 and current service class is "
               "32,it's overflow!";
        QTest::newRow("other line asker") << R::cmdGetOtherIDTisStatu(1024, 1, 0) << 1024 << 2201
                                          << "[getOtherIDInfo]the line's ID[1024] overflows";
        // Asker and target errors share the number 2201, so only id and text tell them apart; the
        // wake-up commands use 2301 and 2302 for the same two cases.
        QTest::newRow("other line target") << R::cmdGetOtherIDTisStatu(0, 1, -1) << 0 << 2201
                                           << "[getOtherIDInfo]Destination dstID[-1] overflows";
        QTest::newRow("set wake-up line")
            << R::cmdSetMorningCall(1024, 1, 1, "20261217070000") << 1024 << 2301
            << "[setMorningCallTime]Source ID[1024] overflows";
        QTest::newRow("set wake-up target")
            << R::cmdSetMorningCall(1, 1, 1024, "20261217070000") << 1 << 2302
            << "[setMorningCallTime]Destination dstID[1024] overflows";
        QTest::newRow("set wake-up 13 digits")
            << R::cmdSetMorningCall(1, 1, 1, "2026121707000") << 1 << 2303
            << "[setMorningCallTime]the time format of Morning Call is InValid!";
        // Has the fourteen characters a time needs, so its length is right and it can only fail
        // for not being a number.
        QTest::newRow("set wake-up not a number")
            << R::cmdSetMorningCall(1, 1, 1, "2026-12-17 7:0") << 1 << 2303
            << "[setMorningCallTime]the time format of Morning Call is InValid!";
        QTest::newRow("get wake-up line") << R::cmdGetMorningCall(1024, 1, 1) << 1024 << 2301
                                          << "[getMorningCallTime]Source ID [1024] overflows";
        QTest::newRow("get wake-up target")
            << R::cmdGetMorningCall(1, 1, 1024) << 1 << 2302
            << "[getMorningCallTime] Destination  dstID[1024] overflows";
        // Cancelling reports under the label and numbers of the get command. The texts are
        // compared exactly, down to their blanks, so the differing spaces in the two target rows
        // matter.
        QTest::newRow("cancel wake-up line") << R::cmdCancelMorningCall(1024, 1, 1) << 1024 << 2301
                                             << "[getMorningCallTime]Source ID [1024] overflows";
        QTest::newRow("cancel wake-up target")
            << R::cmdCancelMorningCall(1, 1, 1024) << 1 << 2302
            << "[getMorningCallTime]Destination dstID [1024] overflows";
        // Reports 1887, which the on hook row expects too, so the number alone does not tell which
        // command was refused.
        QTest::newRow("no disturb") << R::cmdSetNoDisturb(1024, true) << 1024 << 1887
                                    << "[cmdSetNoDisturb ]The Line's ID [1024] overFlows";
        QTest::newRow("reset trunk line") << R::cmdResetLSTrunk(1024, 1) << 1024 << 18961
                                          << "[cmdResetLSTrunk ]The Line's ID [1024] overFlows";
        QTest::newRow("reset trunk target") << R::cmdResetLSTrunk(1, 1024) << 1 << 18962
                                            << "[cmdResetLSTrunk ]The LSTrunk ID [1024] overFlows";
        QTest::newRow("service class info line")
            << R::cmdGetSrvClsInfo(1024, 1) << 1024 << 2401
            << "[cmdGetSrvClsInfo ]The Line's ID [1024] overFlows";
        QTest::newRow("service class info 32") << R::cmdGetSrvClsInfo(1, 32) << 1 << 2401
                                               << "[cmdGetSrvClsInfo ]The SrvCls  [32] overFlows";
        QTest::newRow("seat ring line") << R::cmdSetSeatOffRing(1024, 1, true) << 1024 << 0
                                        << "[cmdSetSeatOffRing]the line's ID [1024] overflows";
        QTest::newRow("seat ring target") << R::cmdSetSeatOffRing(1, 1024, true) << 1 << 0
                                          << "[cmdSetSeatOffRing]Destination dstID[1024] overflows";
        QTest::newRow("connect pbx address")
            << R::cmdConnectControlPBX(1, 2, 3, "123456789012345678901", 4) << 2 << 28124
            << "[cmdConnectControlPBX]connectAddress [123456789012345678901] is more than 20";
        // Twelve characters are fewer than 20, but in GBK they are 24 bytes: the limit counts
        // bytes.
        QTest::newRow("connect pbx address beyond its bytes")
            << R::cmdConnectControlPBX(1, 2, 3, QString(12, QChar(u'总')), 4) << 2 << 28124
            << "[cmdConnectControlPBX]connectAddress [" + QString(12, QChar(u'总')) +
                   "] is more than 20";
        // One above the longest accepted length. The array really has 300 bytes, so the refusal
        // rests on the limit and not on missing data.
        QTest::newRow("pbx data 300")
            << R::cmdSendDataToRemotePBX(1, 2, 300, QByteArray(300, 'x')) << 2 << -1
            << "[cmdSendDataToRemotePBX] dataLength is invalid,length=300";
        QTest::newRow("pbx data -1") << R::cmdSendDataToRemotePBX(1, 2, -1, {}) << 2 << -1
                                     << "[cmdSendDataToRemotePBX] dataLength is invalid,length=-1";
    }

    void argumentErrors()
    {
        QFETCH(SwitchRequest, request);
        QFETCH(int, id);
        QFETCH(int, number);
        QFETCH(QString, text);
        // Must hold before the lines below use error->, since reading through an empty optional is
        // undefined.
        QVERIFY(request.error.has_value());
        QVERIFY(request.frame.isEmpty());
        QCOMPARE(request.error->id, qint16(id));
        QCOMPARE(request.error->number, number);
        QCOMPARE(request.error->text, text);
    }

    void voiceIdBeyondSixteenBitsGoesBackToTheCaller()
    {
        // 40000 is a number but exceeds the 16-bit limit of 32767. It is kept apart from the range
        // error that 33 gets, so a caller has to look at callerOverflow as well: the absence of an
        // error does not mean there is a frame.
        const SwitchRequest r = R::cmdIVRPlayReq(1, "40000");
        QVERIFY(r.callerOverflow);
        QVERIFY(!r.error);
        QVERIFY(r.frame.isEmpty());
    }

    void smsDataIsCutAtTwoHundredBytes_data()
    {
        const QString ni(QChar(u'你'));
        const QByteArray niGbk("\xc4\xe3");
        QTest::addColumn<QString>("data");
        // The value stored at offset 18, one less than the bytes sent: 200 bytes give 199.
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("250 letters")
            << QString(250, QLatin1Char('z')) << 199 << QByteArray(200, 'z');
        QTest::newRow("100 characters fill it") << ni.repeated(100) << 199 << niGbk.repeated(100);
        // One letter and 100 characters are 201 bytes. Cutting at 200 would halve the last
        // character, so 1 + 99 * 2 = 199 bytes go out, the count is 198 and the field's last byte
        // stays zero.
        QTest::newRow("no half character at the end")
            << "z" + ni.repeated(100) << 198 << "z" + niGbk.repeated(99);
    }

    void smsDataIsCutAtTwoHundredBytes()
    {
        QFETCH(QString, data);
        QFETCH(int, count);
        QFETCH(QByteArray, sent);
        const SwitchRequest r = R::cmdSMSSendData(1, 7, 2, data);
        QCOMPARE(readI16(r.frame, 18), qint16(count));
        // Compares the whole field, with sent padded by zeros to 200, so stray bytes after the
        // text would fail too.
        QCOMPARE(r.frame.mid(20, 200).toHex(), sent.leftJustified(200, '\0').toHex());
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        // The accepted forms agree with the voice id rows above, where blanks around 7, a fraction
        // and a minus sign all count as part of a number.
        QTest::newRow("digits") << "32" << true;
        QTest::newRow("blanks around") << " 7 " << true;
        QTest::newRow("sign") << "-1" << true;
        QTest::newRow("decimal") << "1.5" << true;
        QTest::newRow("exponent") << "1e3" << true;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("inner blank") << "1 2" << false;
        QTest::newRow("empty") << "" << false;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(R::readsAsNumber(text), number);
    }

    void loginFrame_data()
    {
        QTest::addColumn<qint16>("loginType");
        QTest::addColumn<QByteArray>("digits");
        QTest::newRow("0") << qint16(0) << QByteArray("00");
        // The type is written with at least two digits: 5 becomes 05, while 100 keeps all three.
        QTest::newRow("5") << qint16(5) << QByteArray("05");
        QTest::newRow("15") << qint16(15) << QByteArray("15");
        QTest::newRow("100") << qint16(100) << QByteArray("100");
    }

    void loginFrame()
    {
        QFETCH(qint16, loginType);
        QFETCH(QByteArray, digits);
        const QByteArray f = R::BuildLoginPack(" operator ", "secret ", loginType);
        QCOMPARE(f.size(), 64);
        QCOMPARE(typeCode(f), qint16(Login));
        QCOMPARE(totalLength(f), quint16(64));
        // The fields follow each other without gaps: name at 12 and password at 33 with 21 bytes
        // each, login type at 54 with 7, up to 61. Three zero bytes bring the frame to 64. Blanks
        // around both texts are dropped before they are written.
        QCOMPARE(f.mid(12, 21), QByteArray("operator").leftJustified(21, '\0'));
        QCOMPARE(f.mid(33, 21), QByteArray("secret").leftJustified(21, '\0'));
        QCOMPARE(f.mid(54, 7), digits.leftJustified(7, '\0'));
        QCOMPARE(f.mid(61), QByteArray(3, '\0'));
        QVERIFY(CheckPackSum(f));
    }

    void loginFrameCarriesAChineseNameInGbk()
    {
        // Ten Chinese characters are the 20 GBK bytes the field holds before its zero.
        const QByteArray f = R::BuildLoginPack(QString(10, QChar(u'张')), "x", 15);
        QCOMPARE(f.mid(12, 21).toHex(), QByteArray("\xd5\xc5").repeated(10).append('\0').toHex());
        // Eleven characters are 22 bytes, too long for the field. The refusal is an empty result,
        // not a name cut short as SMS text is, so a caller has to test for it before sending.
        QVERIFY(R::BuildLoginPack(QString(11, QChar(u'张')), "x", 15).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_SwitchRequests)
#include "tst_SwitchRequests.moc"
