/*
 * Feeds hand-made answer frames into CTISrv and checks which signals come out, in which order and
 * with which arguments. In the table tests a _data function supplies the frame or its fields and
 * the expected events, and the test of the same name builds a fresh property store, control and
 * EventRecorder for each row. Signals are expected before the processing call returns, so the
 * recorder is read at once with no event loop. The remaining tests send frames to one control in
 * sequence, write frames byte by byte, or read the log files it leaves.
 */
#include "CTISrv.h"
#include "CtiPropertyStore.h"
#include "EventRecorder.h"
#include "SwitchAnswerFrames.h"
#include "SwitchPacket.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace F = SwitchAnswerFrames;

namespace {

// The values not passed in are fixed and mostly differ from field to field, so an argument taken
// from the wrong field shows in the expected text: 9 can only be assID, 6 mixData and 7
// holdUserID.
LineStateRecord lineRecord(quint8 state, qint16 userType, qint16 ioFlag, qint16 assUserType)
{
    LineStateRecord r;
    r.lineId = 3;
    r.userType = userType;
    r.state = state;
    r.assID = 9;
    r.assUserType = assUserType;
    r.assPhone = QStringLiteral("13800000000");
    r.assUserName = QStringLiteral("王五");
    r.ioFlag = ioFlag;
    r.mixData = 6;
    r.holdUserID = 7;
    r.holdUserType = 5;
    r.holdUserPhone = QStringLiteral("8002");
    return r;
}

} // namespace

// The switch's answers as the host sees them: which signals, in which order, with what.
class tst_CTISrvEvents : public QObject
{
    Q_OBJECT

    QTemporaryDir m_logs;

    // TagEx is set only for report mode 3, in which the control emits raw-frame signals as well;
    // otherwise the key stays absent. Callers hold the store in a local declared before the
    // CTISrv, so it outlives the control that was given its raw pointer.
    std::unique_ptr<MemoryPropertyStore> store(bool reportMode3)
    {
        auto s = std::make_unique<MemoryPropertyStore>();
        // The tests using this store share one log folder, so they must not count log lines;
        // networkManagementDiagnostics makes a folder of its own for that.
        s->setValue("logFolder", m_logs.path());
        if (reportMode3)
            s->setValue("TagEx", 3);
        return s;
    }

private slots:
    // Each row gives a state with the fields that can change its signals. The columns are plain
    // int because QFETCH must name the exact column type; lineStates narrows them when it builds
    // the record.
    void lineStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("ioFlag");
        QTest::addColumn<int>("assUserType");
        QTest::addColumn<bool>("reportMode3");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("0") << 0 << 4 << 0 << 5 << false << QStringList{"outOfService"};
        QTest::newRow("1") << 1 << 4 << 0 << 5 << false << QStringList{"idle"};
        QTest::newRow("2 rings and shows the caller")
            << 2 << 4 << 0 << 5 << false << QStringList{"calledRing", "phoneDisplay"};
        QTest::newRow("3") << 3 << 4 << 0 << 5 << false << QStringList{"backRing"};
        QTest::newRow("4") << 4 << 4 << 0 << 5 << false << QStringList{"dial"};
        // In state 5 user type 4 gets dialedDisplay as well, while user type 5 in the next row
        // gets onCall alone.
        QTest::newRow("5 on an extension")
            << 5 << 4 << 0 << 5 << false << QStringList{"onCall", "dialedDisplay"};
        QTest::newRow("5 on a trunk") << 5 << 5 << 0 << 4 << false << QStringList{"onCall"};
        QTest::newRow("6") << 6 << 4 << 0 << 5 << false << QStringList{"hurryHangUp"};
        // dialedDisplay follows connected only when userType is 4, ioFlag is 1 and assUserType is
        // 5. The next three rows each change one of these values, to ioFlag 0, assUserType 4 and
        // userType 5, and each loses the second signal.
        QTest::newRow("7 outgoing over a trunk")
            << 7 << 4 << 1 << 5 << false << QStringList{"connected", "dialedDisplay"};
        QTest::newRow("7 incoming") << 7 << 4 << 0 << 5 << false << QStringList{"connected"};
        QTest::newRow("7 outgoing to an extension")
            << 7 << 4 << 1 << 4 << false << QStringList{"connected"};
        QTest::newRow("7 on a trunk") << 7 << 5 << 1 << 5 << false << QStringList{"connected"};
        // These states must stay silent: the comparison with an empty list fails on a single
        // signal.
        for (int quiet : {8, 9, 10, 18, 19})
            QTest::addRow("%d", quiet) << quiet << 4 << 0 << 5 << false << QStringList{};
        QTest::newRow("11") << 11 << 4 << 0 << 5 << false << QStringList{"freeing"};
        QTest::newRow("12") << 12 << 4 << 0 << 5 << false << QStringList{"lineError"};
        // Both trunk allocations are announced twice, and the signal whose name ends in 2 has to
        // come first.
        QTest::newRow("13") << 13 << 5 << 0 << 4 << false
                            << QStringList{"inTrunkAllocated2", "inTrunkAllocated"};
        QTest::newRow("14") << 14 << 5 << 1 << 4 << false
                            << QStringList{"outTrunkAllocated2", "outTrunkAllocated"};
        QTest::newRow("15") << 15 << 5 << 1 << 4 << false << QStringList{"outTrunkCall"};
        QTest::newRow("16") << 16 << 5 << 1 << 4 << false << QStringList{"trunkDialPrepare"};
        QTest::newRow("17") << 17 << 5 << 1 << 4 << false << QStringList{"trunkDTMFReceive"};
        // 20 and 255 have no signal of their own and end in channelStatusChange, so a state
        // without a special case still reaches the host. 255 is also the largest value the quint8
        // field can hold.
        QTest::newRow("20") << 20 << 4 << 0 << 5 << false << QStringList{"channelStatusChange"};
        QTest::newRow("255") << 255 << 4 << 0 << 5 << false << QStringList{"channelStatusChange"};
        // Same fields as the row for state 2, but with report mode 3 the raw signal comes before
        // the decoded ones.
        QTest::newRow("raw report first")
            << 2 << 4 << 0 << 5 << true << QStringList{"tisStatuGet", "calledRing", "phoneDisplay"};
    }

    void lineStates()
    {
        QFETCH(int, state);
        QFETCH(int, userType);
        QFETCH(int, ioFlag);
        QFETCH(int, assUserType);
        QFETCH(bool, reportMode3);
        QFETCH(QStringList, events);
        auto s = store(reportMode3);
        CTISrv cti(s.get());
        // The recorder must be connected before the frame goes in, since it cannot see earlier
        // signals.
        EventRecorder rec(&cti);
        cti.zorvikToCTISrvResProcess(F::lineState(
            lineRecord(quint8(state), qint16(userType), qint16(ioFlag), qint16(assUserType))));
        // Only names are compared here; lineStateArguments checks the values.
        QCOMPARE(rec.names, events);
    }

    // Pins the argument order of the line-state signals as text. The values come from lineRecord,
    // so a change there means changing these strings too.
    void lineStateArguments_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("ioFlag");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("ringing") << 2 << 4 << 0
                                 << QStringList{"calledRing(3,4,9,5,13800000000,王五,6,7,5,8002)",
                                                "phoneDisplay(3,4,9,5,13800000000,王五,6)"};
        // connected has ioFlag as its third argument, here 1, while the dialedDisplay that follows
        // leaves it out.
        QTest::newRow("connected outgoing")
            << 7 << 4 << 1
            << QStringList{"connected(3,4,1,9,5,13800000000,王五,6,7,5,8002)",
                           "dialedDisplay(3,4,9,5,13800000000,王五,6)"};
        // The state alone picks the incoming signals: this row has user type 4 and ioFlag 1, the
        // row for 13 in lineStates_data has 5 and 0, and both give the same pair.
        QTest::newRow("trunk allocated")
            << 13 << 4 << 1
            << QStringList{"inTrunkAllocated2(3,4,1,9,5,13800000000,王五)",
                           "inTrunkAllocated(3,4,1,9,5,13800000000,王五)"};
        QTest::newRow("freeing") << 11 << 4 << 0
                                 << QStringList{"freeing(3,4,9,5,13800000000,王五)"};
        // channelStatusChange passes the state itself, 25, as its third argument, because its name
        // does not tell the host which state it was.
        QTest::newRow("other state")
            << 25 << 4 << 0 << QStringList{"channelStatusChange(3,4,25,9,5,13800000000,王五)"};
    }

    void lineStateArguments()
    {
        QFETCH(int, state);
        QFETCH(int, userType);
        QFETCH(int, ioFlag);
        QFETCH(QStringList, events);
        auto s = store(false);
        CTISrv cti(s.get());
        EventRecorder rec(&cti);
        // assUserType is fixed at 5, without which the outgoing row would get no dialedDisplay.
        cti.zorvikToCTISrvResProcess(
            F::lineState(lineRecord(quint8(state), qint16(userType), qint16(ioFlag), 5)));
        QCOMPARE(rec.events, events);
    }

    // The rows with report mode on also fix where the raw signal stands. It comes before the
    // decoded one for base information and the busy prompt, but after it for the short state, so
    // the order cannot be changed for all answers alike.
    void callControlAnswers_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("reportMode3");
        QTest::addColumn<QStringList>("events");
        const QByteArray base = F::baseInfo(2, 4, "8001", "张三", 3, "长途", 120, "功能说明");
        QTest::newRow("base information")
            << base << false << QStringList{"baseInfoArrival(2,4,8001,张三,3,长途,120,功能说明)"};
        // The same frame as above, so the raw signal is the only difference; it carries 422 bytes,
        // shown as a size because EventRecorder does not print byte arrays.
        QTest::newRow("base information raw first")
            << base << true
            << QStringList{"userInfoGet(<422 bytes>)",
                           "baseInfoArrival(2,4,8001,张三,3,长途,120,功能说明)"};
        // The helper is given no line, and the host gets -1 in its place as the third argument.
        QTest::newRow("busy prompt always names line -1")
            << F::busyPrompt(2, 4, "8003", "李四") << true
            << QStringList{"busyPromptGet(<54 bytes>)", "busyPrompt(2,4,-1,8003,李四)"};
        QTest::newRow("short state, raw after")
            << F::shortState(2, 4, 7, 9, 1) << true
            << QStringList{"tisStatu2Arrival(2,4,7,9,1)", "tisStatu2Get(<16 bytes>)"};
        QTest::newRow("short state")
            << F::shortState(2, 4, 7, 9, 1) << false << QStringList{"tisStatu2Arrival(2,4,7,9,1)"};
        QTest::newRow("do not disturb") << F::noDisturb(2, 4, 1, "8001") << false
                                        << QStringList{"noDisturbanceArrival(2,4,1,4,8001)"};
        // 145 and 146 differ only in the signal they choose; the arguments are the same, with 0 as
        // the third.
        QTest::newRow("divert update") << F::divert(145, 2, 4, 9, 5, "139", "王五") << false
                                       << QStringList{"CallDivertUpdate(2,4,0,9,5,139,王五)"};
        QTest::newRow("divert prompt") << F::divert(146, 2, 4, 9, 5, "139", "王五") << false
                                       << QStringList{"CallDivertPrompt(2,4,0,9,5,139,王五)"};
        // Only 2, 4 and 9 are supplied, so the other numbers are expected as 0 and the two texts
        // as empty.
        QTest::newRow("hold") << F::holdUpdate(2, 4, 9) << false
                              << QStringList{"HoldDataUpdate(2,4,0,9,0,,)"};
        QTest::newRow("mix") << F::mixUpdate(2, 4, 77) << false
                             << QStringList{"MixDataUdpate(2,4,0,77)"};
        // Report mode is on to show that this code gives no raw signal either.
        QTest::newRow("divert echo ignored") << F::callControl(130, 2, 4) << true << QStringList{};
        // Overwriting byte 6 with 0x63 gives a type code of 99, the number in the expected text.
        // An unknown code has to end in errorOccur rather than be dropped; the 5 handed to
        // callControl comes back as its first argument.
        QTest::newRow("unknown family")
            << SwitchAnswerFrames::callControl(1, 5, 0).replace(6, 1, "\x63") << false
            << QStringList{"errorOccur(5,-1,[ZorvikToCtiSrvResProcess unKnow TypeCode]0 "
                           "line,unKnow TypeCode(99))"};
    }

    void callControlAnswers()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, reportMode3);
        QFETCH(QStringList, events);
        auto s = store(reportMode3);
        CTISrv cti(s.get());
        EventRecorder rec(&cti);
        cti.zorvikToCTISrvResProcess(frame);
        QCOMPARE(rec.events, events);
    }

    // Covers the answers outside call control. Besides the decoded arguments, the rows fix what an
    // unknown sub-code does in each family: it ends in errorOccur, whose text names the code.
    void serviceAnswers_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("reportMode3");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("version") << F::version(0, "Zorvik V2.1") << false
                                 << QStringList{"versionInfoArrival(0,Zorvik V2.1)"};
        // For voice answers the raw signal follows the decoded one.
        QTest::newRow("voice call in, raw after")
            << F::voiceUnit(1, 4, 6, "8001") << true
            << QStringList{"IVRCallIn(4,6,8001)", "IVRDataArrival(<34 bytes>)"};
        QTest::newRow("voice digits")
            << F::voiceUnit(2, 4, 6, "123") << false << QStringList{"IVRUserDial(4,6,123)"};
        QTest::newRow("voice removed")
            << F::voiceUnit(3, 4, 6) << false << QStringList{"IVRRemoveLine(4,6)"};
        QTest::newRow("voice played")
            << F::voiceUnit(4, 4, 6) << false << QStringList{"IVRPlayEnd(4,6)"};
        QTest::newRow("voice divert ok")
            << F::voiceUnit(9, 4, 6) << false << QStringList{"IVRCallDivOK(4,6)"};
        // 16 and 17 share one failure signal, which passes the code on as its third argument so
        // the host can tell them apart.
        QTest::newRow("voice divert 16")
            << F::voiceUnit(16, 4, 6) << false << QStringList{"IVRCallDivErr(4,6,16)"};
        QTest::newRow("voice divert 17")
            << F::voiceUnit(17, 4, 6) << false << QStringList{"IVRCallDivErr(4,6,17)"};
        QTest::newRow("voice call back")
            << F::voiceUnit(25, 4, 6, "8009") << false << QStringList{"IVRCallBack(4,6,8009)"};
        // Report mode is on, yet an unknown voice code gives the error alone. The unknown SMS code
        // further down still delivers its raw signal after the error, so the two paths must not be
        // merged.
        QTest::newRow("voice unknown, no raw event")
            << F::voiceUnit(10, 4, 6) << true
            << QStringList{"errorOccur(4,19,[zorvikToCtiSrvResProcess CTIVOICE]0 line,unknow "
                           "CTIVOICE subTypeCode(10))"};
        QTest::newRow("sms requested")
            << F::sms(3, 1, 7, 2) << false << QStringList{"SMSRequestSuccess(1,7,2)"};
        // SMS failures pass the code as the fourth argument, 6 here and 5 below, each with its own
        // fixed text.
        QTest::newRow("sms no board")
            << F::sms(6, 1, 7, 2) << false
            << QStringList{"SMSRequestFailure(1,7,2,6,the Switch is not support SMS board,Please "
                           "contact your provider ！)"};
        QTest::newRow("sms sent") << F::sms(4, 1, 7, 2) << false
                                  << QStringList{"SMSSendSuccess(1,7,2)"};
        QTest::newRow("sms not sent") << F::sms(5, 1, 7, 2) << false
                                      << QStringList{"SMSSendFailure(1,7,2,5,SMS send failure！)"};
        QTest::newRow("sms unknown, raw still")
            << F::sms(8, 1, 7, 2) << true
            << QStringList{"errorOccur(1,8,[zorvikToCTISrvRes SMS]unknow SMS subTypeCode(8))",
                           "SMSChannelInfoGet(<14 bytes>)"};
        // Setting and getting return the same four arguments; cancelling leaves out the time.
        QTest::newRow("wake-up set") << F::wakeUpCall(1, 1, 4, 2, "20261217070000") << false
                                     << QStringList{"morningCallSetArrival(1,4,2,20261217070000)"};
        QTest::newRow("wake-up get") << F::wakeUpCall(2, 1, 4, 2, "20261217070000") << false
                                     << QStringList{"morningCallGetArrival(1,4,2,20261217070000)"};
        QTest::newRow("wake-up cancelled") << F::wakeUpCall(3, 1, 4, 2, {}) << false
                                           << QStringList{"morningCallCancelArrival(1,4,2)"};
        QTest::newRow("wake-up unknown")
            << F::wakeUpCall(9, 1, 4, 2, {}) << false
            << QStringList{"errorOccur(1,9,[morningCall]unKnown subTypeCode(9))"};
        QTest::newRow("service class") << F::serviceClass(1, 2, 5, "国际长途") << false
                                       << QStringList{"srvClsInfoArrival(2,5,国际长途)"};
        QTest::newRow("service class unknown")
            << F::serviceClass(2, 2, 5, {}) << false
            << QStringList{"errorOccur(2,36,[ GetSrvClsInfo ]unknow subTypeCode(2))"};
        // The result text decides: 000000 gives rcommandOK, and 000001 in the next row gives
        // rcommandErr with the code and message added. The raw signal comes first here.
        QTest::newRow("remote command done")
            << F::remoteCommand(5, 1, "000000", {}) << true
            << QStringList{"cmdResultGet(<106 bytes>)", "rcommandOK(5,0,1)"};
        QTest::newRow("remote command refused")
            << F::remoteCommand(5, 1, "000001", "refused") << false
            << QStringList{"rcommandErr(5,0,1,000001,refused)"};
        QTest::newRow("net link status, no line") << F::netConnectStatus(4, 1, 2, 3) << false
                                                  << QStringList{"netManageConnectStatus(1,2,3)"};
        // The payload is 5 bytes and the length argument is 5, but the array delivered is the full
        // 300-byte field. The host has to cut it to the length itself.
        QTest::newRow("net data is always the whole field")
            << F::netData(12, 1, 2, 5, "hello") << false
            << QStringList{"netManageDataReceived(1,2,5,<300 bytes>)"};
        QTest::newRow("net link number")
            << F::netData(6, 1, 2, 0, {}) << false
            << QStringList{"netManageGetLinkNumber(1,2,0,<300 bytes>)"};
        QTest::newRow("net unknown")
            << F::netConnectStatus(7, 1, 2, 3) << false
            << QStringList{"errorOccur(0,-1,[ZorvikToCtiSrvResProcess unKnow netManage "
                           "subTypeCode]0 line,unKnow subTypeCode(7))"};
    }

    void serviceAnswers()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, reportMode3);
        QFETCH(QStringList, events);
        auto s = store(reportMode3);
        CTISrv cti(s.get());
        EventRecorder rec(&cti);
        cti.zorvikToCTISrvResProcess(frame);
        QCOMPARE(rec.events, events);
    }

    // An other-line answer is reported only between cmdGetOtherIDTisStatu and the record with
    // dstID -1. The same frame is therefore sent before, during and after the walk, and only the
    // middle one may produce signals.
    void otherLineAnswersCountOnlyDuringAWalk()
    {
        auto s = store(false);
        CTISrv cti(s.get());
        EventRecorder rec(&cti);
        OtherLineRecord line;
        line.lineId = 0;
        line.dstID = 3;
        line.dstUserType = 4;
        line.dstStatu = 1;
        line.dstPhone = "8003";
        line.dstUserName = "前台";
        line.srvCls = 2;
        line.mixData = 0;
        OtherLineRecord end;
        // This value marks the end of the walk; the other fields keep their defaults.
        end.dstID = -1;

        cti.zorvikToCTISrvResProcess(F::otherLine(1, line));
        QVERIFY(rec.events.isEmpty());

        cti.cmdGetOtherIDTisStatu(0, 1, 0); // not connected: nothing is sent, the walk starts
        QVERIFY(cti.isWalkingLines());
        cti.zorvikToCTISrvResProcess(F::otherLine(1, line));
        // Sub-code 2 is unknown: it gives an error but does not end the walk, as the end record
        // sent next is still reported.
        cti.zorvikToCTISrvResProcess(F::otherLine(2, line));
        cti.zorvikToCTISrvResProcess(F::otherLine(1, end));
        // A record gives two signals with equal arguments. The end record is reported the same
        // way, with -1 as its third argument, before the walk stops.
        QCOMPARE(rec.events,
                 (QStringList{"otherIDTisInfoArrival(0,4,3,4,1,2,8003,前台,0)",
                              "otherIDTisInfoArrival2(0,4,3,4,1,2,8003,前台,0)",
                              "errorOccur(0,2,[ZorvikToCtiSrvResProcess OperationOtherID]Unknow "
                              "subTypeCode(2))",
                              "otherIDTisInfoArrival(0,0,-1,0,0,0,,,0)",
                              "otherIDTisInfoArrival2(0,0,-1,0,0,0,,,0)"}));
        QVERIFY(!cti.isWalkingLines());
        // Clearing first makes the last check see only what arrives after the walk.
        rec.clear();
        cti.zorvikToCTISrvResProcess(F::otherLine(1, line));
        QVERIFY(rec.events.isEmpty());
    }

    // Frames as the switch writes them, names in GBK bytes, not built by our own helpers.
    void chineseNamesArriveFromGbk()
    {
        auto s = store(false);
        CTISrv cti(s.get());
        EventRecorder rec(&cti);
        // A 68-byte frame with the sub-code at 12, the id at 16, the user type at 18 and the state
        // at 20. The phone fills the 21 bytes from 21 to 41, so the name starts at 42. What is not
        // written is expected back as 0.
        QByteArray other = SwitchPacket::makeFrame(SwitchPacket::OtherLine, 0, 68);
        SwitchPacket::writeI16(other, 12, 1);
        SwitchPacket::writeI16(other, 16, 3);
        SwitchPacket::writeI16(other, 18, 4);
        other[20] = 1;
        QVERIFY(SwitchPacket::writeBytes(other, 21, 21, "8003"));
        QVERIFY(SwitchPacket::writeBytes(other, 42, 21, "\xc7\xb0\xcc\xa8")); // 前台
        // The sum has to be filled in last, because it covers the bytes written above.
        SwitchPacket::FillPackSum(other);
        QByteArray state = SwitchPacket::makeFrame(SwitchPacket::CallControl, 3, 100);
        SwitchPacket::writeI16(state, 12, 133);
        SwitchPacket::writeI16(state, 14, 4);
        // State 3 makes this a backRing. The line number, also 3, is the one given to makeFrame.
        state[16] = 3;
        SwitchPacket::writeI16(state, 18, 9);
        QVERIFY(SwitchPacket::writeBytes(state, 23, 21, "8002"));
        QVERIFY(SwitchPacket::writeBytes(state, 44, 21, "\xcf\xfa\xca\xdb")); // 销售
        SwitchPacket::FillPackSum(state);

        // Without a walk under way the other-line frame would be ignored. The line-state frame
        // needs none and is decoded in the middle of it.
        cti.cmdGetOtherIDTisStatu(0, 1, 0);
        cti.zorvikToCTISrvResProcess(other);
        cti.zorvikToCTISrvResProcess(state);
        // The frame also raises otherIDTisInfoArrival2, so the check picks its signals by name.
        QCOMPARE(rec.only("otherIDTisInfoArrival"),
                 QStringList{"otherIDTisInfoArrival(0,4,3,4,1,0,8003,前台,0)"});
        QCOMPARE(rec.only("backRing"), QStringList{"backRing(3,4,9,0,8002,销售,0,0,0,)"});
    }

    // Broadcasts enter through a function of their own and give one signal. Its arguments are not
    // in the helper's order: 3, 4, 2, 9, 1, 6 arrives as 3, 4, 2, 1, 6, 9, followed by a 0 and two
    // empty texts.
    void udpLineState()
    {
        auto s = store(false);
        CTISrv cti(s.get());
        EventRecorder rec(&cti);
        cti.UDPBroadCastResProecss(F::udpShortState(3, 4, 2, 9, 1, 6));
        QCOMPARE(rec.events, QStringList{"UDPDataArrival(3,4,2,1,6,9,0,,)"});
    }

    // Checks the logs written for data sent to and received from a remote exchange, in a folder of
    // its own so that the line counts are exact.
    void networkManagementDiagnostics()
    {
        QTemporaryDir logs;
        QFile ini(QDir(logs.path()).filePath("debug.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[DEBUG]\ndebugPacket=99\n");
        // Closed before the control is made, so the settings are on disk whenever it reads them.
        ini.close();
        MemoryPropertyStore s;
        s.setValue("logFolder", logs.path());
        CTISrv cti(&s);
        EventRecorder rec(&cti);
        // No connection is made, but the send is logged all the same. It raises no signal, as the
        // names compared below show.
        cti.cmdSendDataToRemotePBX(1, 2, 3, QByteArray::fromHex("0a1bff"));
        cti.zorvikToCTISrvResProcess(F::netData(12, 1, 2, 5, "hello"));
        // A length beyond the data field still delivers the frame; the dump stops at the field.
        cti.zorvikToCTISrvResProcess(F::netData(12, 1, 2, 400, QByteArray(300, 'x')));
        QCOMPARE(rec.names, (QStringList{"netManageDataReceived", "netManageDataReceived"}));

        // A file that cannot be opened gives an empty list, so the size checks fail before first()
        // is reached.
        auto lines = [&logs](const char* name) {
            QFile f(QDir(logs.path()).filePath(name));
            return f.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                       : QStringList{};
        };
        const QStringList sent = lines("sendData.log");
        QCOMPARE(sent.size(), 1);
        // Only the end of the line is compared, as the start can vary. Bytes are written in
        // upper-case hex without padding, so 0a appears as 0xA.
        QVERIFY2(
            sent.first().endsWith("(0): Send Data! dataType[11] length[3] data:[0xA 0x1B 0xFF ]"),
            qPrintable(sent.first()));
        const QStringList received = lines("net.log");
        QCOMPARE(received.size(), 2);
        QVERIFY2(received.first().endsWith(
                     "(0):  receive data! dataType[12] length[5] data:[0x68 0x65 0x6C 0x6C 0x6F ]"),
                 qPrintable(received.first()));
        // The log keeps the stated length of 400, while the dump holds exactly the 300 bytes the
        // field has.
        QVERIFY(received.last().contains("length[400] data:[0x78 "));
        QCOMPARE(received.last().count("0x78"), 300);
    }

    void shortFramesReadAsZeroBeyondTheirEnd()
    {
        // A line-state report cut after its state byte: the rest reads as zero, nothing past
        // the frame is touched.
        QByteArray frame = F::lineState(lineRecord(2, 4, 0, 5)).left(17);
        // left(17) keeps bytes 0 to 16, and the state is the last of them. The length and then the
        // sum are rewritten so that the frame agrees with its new size.
        SwitchPacket::writeI16(frame, SwitchPacket::LengthOffset, 17);
        SwitchPacket::FillPackSum(frame);
        auto s = store(false);
        CTISrv cti(s.get());
        EventRecorder rec(&cti);
        cti.zorvikToCTISrvResProcess(frame);
        QCOMPARE(rec.events,
                 (QStringList{"calledRing(3,4,0,0,,,0,0,0,)", "phoneDisplay(3,4,0,0,,,0)"}));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_CTISrvEvents)
#include "tst_CTISrvEvents.moc"
