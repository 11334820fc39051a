/*
 * Turns the arguments of a command into a finished frame or into the first check that failed. A
 * builder with checks runs them in order and leaves through refuse; otherwise it writes its body
 * over a zeroed frame and passes it to finished, which adds the checksum. BuildLoginPack differs
 * in returning a bare frame, empty on failure. Nothing is sent here, and no request depends on an
 * earlier one.
 */
#include "SwitchRequests.h"

#include "SwitchPacket.h"

#include <QRegularExpression>

#include <cmath>

using namespace SwitchPacket;

namespace SwitchRequests {

namespace {

// Leaves the frame empty, so ok() is false and there is nothing to send.
SwitchRequest refuse(qint16 id, qint32 number, const QString& text)
{
    SwitchRequest r;
    r.error = CommandError{id, number, text};
    return r;
}

// Has to be the last step of a builder: it works on its own copy of the frame, and the checksum
// covers the body as it stands now.
SwitchRequest finished(QByteArray frame)
{
    FillPackSum(frame);
    SwitchRequest r;
    r.frame = std::move(frame);
    return r;
}

QString n(qint32 value)
{
    return QString::number(value);
}

// The eight call-control requests that carry nothing but the line.
SwitchRequest singleLine(qint16 ID, qint16 subType, qint32 number, const QString& text)
{
    if (!lineIdInRange(ID))
        return refuse(ID, number, text);
    // Sixteen bytes are the header, the sub-type at 12 and a word at 14 that stays zero.
    QByteArray frame = makeFrame(CallControl, ID, 16);
    writeI16(frame, SubTypeOffset, subType);
    return finished(frame);
}

// Needs a length of at least 16; in a shorter frame writeI16 would drop the words at 12 and 14
// silently.
QByteArray withSubType(qint16 type, qint16 lineId, int length, qint16 subType, qint16 word14)
{
    QByteArray frame = makeFrame(type, lineId, length);
    writeI16(frame, SubTypeOffset, subType);
    writeI16(frame, UserTypeOffset, word14);
    return frame;
}

} // namespace

bool lineIdInRange(qint16 id)
{
    // Both ends count: 0 and 1023 pass, -1 and 1024 do not.
    return id >= 0 && id <= 1023;
}

bool readsAsNumber(const QString& text)
{
    // Compiled once and reused. It takes "+5", "5.", ".5" and "1e3", but neither an empty text nor
    // a lone point, so a pass does not mean that the text holds digits only.
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return number.match(text.trimmed()).hasMatch();
}

// No character maps to 0: '0' itself becomes 10. That lets cmdDial tell a digit from an unused
// zero byte. Lower-case letters have no code.
int dialCode(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    switch (c) {
    case '0':
        return 10;
    case '*':
        return 11;
    case '#':
        return 12;
    case 'A':
        return 13;
    case 'B':
        return 14;
    case 'C':
        return 15;
    case 'D':
        return 16;
    default:
        return -1;
    }
}

QByteArray loginTypeDigits(qint16 loginType)
{
    QByteArray digits = QByteArray::number(loginType);
    // 5 becomes "05" and 12 stays "12"; a negative number keeps its sign and gets no zero.
    if (loginType >= 0 && loginType <= 9)
        digits.prepend('0');
    return digits;
}

QByteArray BuildLoginPack(const QString& userName, const QString& password, qint16 loginType)
{
    QByteArray frame = makeFrame(Login, 0, 64);
    // The fields lie end to end at 12 to 32, 33 to 53 and 54 to 60. A name of exactly 21 bytes
    // fills its field with no zero after it. The type takes at most six characters, so only the
    // name or the password can fail to fit.
    if (!writeBytes(frame, 12, 21, textBytes(userName.trimmed())) ||
        !writeBytes(frame, 33, 21, textBytes(password.trimmed())) ||
        !writeBytes(frame, 54, 7, loginTypeDigits(loginType)))
        return {};
    FillPackSum(frame);
    return frame;
}

SwitchRequest cmdQueryUserInfo(qint16 ID)
{
    // The error text is put together before singleLine runs, so it is built even when the ID
    // passes.
    return singleLine(ID, 128, 18801,
                      "[ query user base information]The Line's [" + n(ID) + "]overflows");
}

SwitchRequest cmdIntoConference(qint16 ID)
{
    return singleLine(ID, 129, 18811, "[Conference ]The Line's ID[" + n(ID) + "] Overflows");
}

SwitchRequest cmdCallDivert(qint16 ID)
{
    return singleLine(ID, 130, 18821, "[Call Diverting ]The Line's ID [" + n(ID) + "] Overflows");
}

SwitchRequest cmdCallCancel(qint16 ID)
{
    return singleLine(ID, 132, 18841, "[Call Cancel ]The Line's ID [" + n(ID) + "] Overflows");
}

SwitchRequest cmdGetTisStatus(qint16 ID)
{
    return singleLine(ID, 133, 18851, "[cmdGetTisStatus] The Line's ID [" + n(ID) + "] Overflows");
}

SwitchRequest cmdCallHold(qint16 ID)
{
    return singleLine(ID, 131, 18831, "[cmdCallHold ]The Line's ID [" + n(ID) + "] Overflows");
}

SwitchRequest cmdOffHook(qint16 ID)
{
    return singleLine(ID, 134, 1886, "[OffHook ]the Line's ID [" + n(ID) + "] overflows");
}

SwitchRequest cmdOnHook(qint16 ID)
{
    // Error number 1887 is also used by cmdSetNoDisturb; only the text tells the two apart.
    return singleLine(ID, 135, 1887, "[OnHook ]The Line's ID [" + n(ID) + "] overFlows");
}

SwitchRequest cmdDial(qint16 ID, const QString& phone)
{
    const QString label = QStringLiteral("[cmdDial ]");
    if (!lineIdInRange(ID))
        return refuse(ID, 18121, label + "The Line's ID [" + n(ID) + "] Overflows");
    if (phone.isEmpty())
        return refuse(ID, 18122, label + "Called Party number [" + phone + "] length is 0");
    // Counts the characters as given, blanks included, so the later loop stays within the 20-byte
    // field.
    if (phone.size() > 20)
        return refuse(ID, 18124, label + "Called party number [" + phone + "] is more than 20");

    // The count goes to offset 16 and the digits to 18 through 37 of the 40 bytes.
    QByteArray frame = withSubType(CallControl, ID, 40, 18, 0);
    // GBK may need two bytes for a character, so the bytes are cut to 20; otherwise writeBytes
    // would refuse them and write nothing.
    const QByteArray digits = textBytes(phone.trimmed()).left(20);
    writeBytes(frame, 18, 20, digits);
    // The count is the text as given: blanks trimmed away leave zero bytes behind, and a
    // zero byte has no code, so such a number is refused as invalid.
    const int count = int(phone.size());
    // Replaces the characters by their codes in place: "105" becomes 1, 10, 5 with a count of 3.
    // The first byte without a code drops the whole request.
    for (int i = 0; i < count; ++i) {
        const int code = dialCode(frame.at(18 + i));
        if (code < 0)
            return refuse(ID, 0, label + "phone [" + phone + "]  is inValid!");
        frame[18 + i] = static_cast<char>(code);
    }
    writeI16(frame, 16, static_cast<qint16>(count));
    return finished(frame);
}

SwitchRequest cmdIVRPlayReq(qint16 ID, const QString& voiceID)
{
    const QString label = QStringLiteral("[IVR Play request]");
    if (!lineIdInRange(ID))
        return refuse(ID, 19501, label + "The Line's ID [" + n(ID) + "] overflows");
    if (voiceID.isEmpty())
        return refuse(ID, 19502, label + "voiceID[" + voiceID + "] is NULL");
    if (!readsAsNumber(voiceID))
        return refuse(ID, 19503, label + "voiceID[" + voiceID + "] is not digit");
    // Halves go to the even neighbour (banker's rounding).
    const double value = std::nearbyint(voiceID.trimmed().toDouble());
    // Separates two kinds of failure: 40000 does not fit 16 bits and sets callerOverflow without
    // an error, while 33 fits and gets error 19504 below.
    if (!(value >= -32768.0 && value <= 32767.0)) {
        SwitchRequest r;
        r.callerOverflow = true;
        return r;
    }
    if (value < 0 || value > 32)
        return refuse(ID, 19504, label + "voiceID[" + voiceID + "]should be between 0 and 32!");
    // The voice-unit requests here share the value 6 at offset 14 and differ in sub-type: 5 plays,
    // 6 diverts, 7 removes the line, 8 stops.
    QByteArray frame = withSubType(VoiceUnit, ID, 40, 5, 6);
    // Cutting to 24 bytes makes the text fit the rest of the frame, 16 to 39, so the write cannot
    // be refused.
    writeBytes(frame, 16, 24, textBytes(voiceID, 24));
    return finished(frame);
}

SwitchRequest cmdIVRRemoveLine(qint16 ID)
{
    if (!lineIdInRange(ID))
        return refuse(ID, 19701, "[IVR RemoveLine request ]the Line's ID[" + n(ID) + "] overflow");
    return finished(withSubType(VoiceUnit, ID, 16, 7, 6));
}

SwitchRequest cmdIVRStopPlay(qint16 ID)
{
    if (!lineIdInRange(ID))
        return refuse(ID, 19801, "[IVR Play request]The line's ID[" + n(ID) + "]overflows");
    return finished(withSubType(VoiceUnit, ID, 16, 8, 6));
}

SwitchRequest cmdIVRCallDivert(qint16 ID, const QString& phone)
{
    const QString label = QStringLiteral("[IVR 呼叫转移请求]");
    if (!lineIdInRange(ID))
        return refuse(ID, 19601, label + "the line's ID[" + n(ID) + "]Overflows");
    if (phone.isEmpty())
        return refuse(ID, 19602, label + "call Diverting phone[" + phone + "] length is 0");
    // Runs before the length check, so a text of 25 letters is reported as 19603 and not as 19604.
    if (!readsAsNumber(phone))
        return refuse(ID, 19603,
                      label + "Call Diverting phone[" + phone + "]should be number(0-9)");
    if (phone.size() > 20)
        return refuse(ID, 19604,
                      label + "call Diverting phone[" + phone + "] length is more than 20");
    QByteArray frame = withSubType(VoiceUnit, ID, 40, 6, 6);
    writeBytes(frame, 16, 24, textBytes(phone, 24));
    return finished(frame);
}

SwitchRequest rCommand(qint16 ID, const QByteArray& cmdReq)
{
    if (!lineIdInRange(ID))
        return refuse(ID, 0, "[rCommand]the line's ID[" + n(ID) + "] overflows");
    // The caller builds the request; its length must lie inside the array and give a
    // frame the switch can take.
    const int length = readI16(cmdReq, 4);
    // The frame header is 12 bytes against 6 in the request, hence the 6 added: with a maximum of
    // 450, a request may be at most 444 long. The lower bound of 10 also stops negative lengths.
    if (cmdReq.size() < 10 || length < 10 || length > cmdReq.size() || length + 6 > MaxLength)
        return refuse(ID, 0, "[rCommand]the request length[" + n(length) + "] is invalid");
    // Type and line come from the request itself; the ID argument is used for the check and the
    // error reports.
    QByteArray frame = makeFrame(readI16(cmdReq, 0), readI16(cmdReq, 2), length + 6);
    writeI16(frame, SubTypeOffset, readI16(cmdReq, 6));
    writeI16(frame, UserTypeOffset, readI16(cmdReq, 8));
    // Body bytes move up by the same 6, so request byte 10 lands at frame offset 16.
    for (int i = 10; i < length; ++i)
        frame[i + 6] = cmdReq.at(i);
    return finished(frame);
}

SwitchRequest cmdSetSrvCls(qint16 ID, qint16 setID, qint16 setSrvCls)
{
    const QString label = QStringLiteral("[cmdSetSrvCls]");
    if (!lineIdInRange(ID))
        return refuse(ID, 0, label + "the line's ID [" + n(ID) + "] overflows");
    if (!lineIdInRange(setID))
        return refuse(ID, 0,
                      label + "Destination dstID[" + n(setID) +
                          "] overflows when seting service class");
    if (setSrvCls < 0 || setSrvCls > 31)
        return refuse(ID, 0,
                      label + "the service class is up to 31 and current service class is " +
                          n(setSrvCls) + ",it's overflow!");
    // Written in the layout rCommand expects. The 14 bytes become a 20-byte frame, with setID
    // moving from 10 to 16 and setSrvCls from 12 to 18. The length word at 4 must match the array
    // size, or the last fields would be lost or the request refused.
    QByteArray request(14, '\0');
    writeI16(request, 0, RemoteCommand);
    writeI16(request, 2, ID);
    writeI16(request, 4, 14);
    writeI16(request, 6, 1);
    writeI16(request, 8, 0);
    writeI16(request, 10, setID);
    writeI16(request, 12, setSrvCls);
    return rCommand(ID, request);
}

SwitchRequest cmdSMSRequest(qint16 ID, qint16 /*UserType*/, qint16 /*GSMID*/)
{
    // Only the line travels: neither the user type nor GSMID enters the frame, and no argument is
    // checked.
    return finished(withSubType(Sms, ID, 20, 1, 0));
}

SwitchRequest cmdSMSSendData(qint16 ID, qint16 /*UserType*/, qint16 GSMID, const QString& data)
{
    // The frame is 220 bytes however short the text is: 20 up to the text field and 200 for it.
    QByteArray frame = withSubType(Sms, ID, 220, 2, 0);
    writeI16(frame, 16, GSMID);
    // The count is of GBK bytes, one less than their number. At the 200-byte limit a
    // Chinese character that does not fit whole is left out, not sent in half.
    const QByteArray bytes = textBytes(data, 200);
    const int k = int(bytes.size()) - 1;
    writeI16(frame, 18, static_cast<qint16>(k));
    writeBytes(frame, 20, 200, bytes);
    return finished(frame);
}

SwitchRequest cmdGetOtherIDTisStatu(qint16 ID, qint16 UserType, qint16 dstID)
{
    const QString label = QStringLiteral("[getOtherIDInfo]");
    if (!lineIdInRange(ID))
        return refuse(ID, 2201, label + "the line's ID[" + n(ID) + "] overflows");
    // Both checks report 2201, so the text has to say which of the two IDs was out of range.
    if (!lineIdInRange(dstID))
        return refuse(ID, 2201, label + "Destination dstID[" + n(dstID) + "] overflows");
    QByteArray frame = withSubType(OtherLine, ID, 20, 1, UserType);
    writeI16(frame, 16, dstID);
    return finished(frame);
}

namespace {

// Common base of the three wake-up requests: sub-type 1 sets, 2 asks and 3 cancels. The time field
// from offset 18 stays zero unless cmdSetMorningCall fills it.
QByteArray wakeUpFrame(qint16 ID, qint16 subType, qint16 UserType, qint16 dstID)
{
    QByteArray frame = withSubType(WakeUpCall, ID, 40, subType, UserType);
    writeI16(frame, 16, dstID);
    return frame;
}

} // namespace

SwitchRequest cmdSetMorningCall(qint16 ID, qint16 UserType, qint16 dstID,
                                const QString& morningCallTime)
{
    const QString label = QStringLiteral("[setMorningCallTime]");
    if (!lineIdInRange(ID))
        return refuse(ID, 2301, label + "Source ID[" + n(ID) + "] overflows");
    if (!lineIdInRange(dstID))
        return refuse(ID, 2302, label + "Destination dstID[" + n(dstID) + "] overflows");
    const QByteArray time = textBytes(morningCallTime);
    // Both sizes are tested because a two-byte character would make 14 characters longer than the
    // 14-byte field. Beyond that the text only has to read as a number; its parts are not compared
    // with a calendar or clock.
    if (morningCallTime.size() != 14 || time.size() != 14 || !readsAsNumber(morningCallTime))
        return refuse(ID, 2303, label + "the time format of Morning Call is InValid!");
    QByteArray frame = wakeUpFrame(ID, 1, UserType, dstID);
    writeBytes(frame, 18, 14, time);
    return finished(frame);
}

SwitchRequest cmdGetMorningCall(qint16 ID, qint16 UserType, qint16 dstID)
{
    const QString label = QStringLiteral("[getMorningCallTime]");
    if (!lineIdInRange(ID))
        return refuse(ID, 2301, label + "Source ID [" + n(ID) + "] overflows");
    if (!lineIdInRange(dstID))
        return refuse(ID, 2302, label + " Destination  dstID[" + n(dstID) + "] overflows");
    return finished(wakeUpFrame(ID, 2, UserType, dstID));
}

SwitchRequest cmdCancelMorningCall(qint16 ID, qint16 UserType, qint16 dstID)
{
    const QString label = QStringLiteral("[getMorningCallTime]");
    if (!lineIdInRange(ID))
        return refuse(ID, 2301, label + "Source ID [" + n(ID) + "] overflows");
    if (!lineIdInRange(dstID))
        return refuse(ID, 2302, label + "Destination dstID [" + n(dstID) + "] overflows");
    return finished(wakeUpFrame(ID, 3, UserType, dstID));
}

SwitchRequest cmdSetNoDisturb(qint16 ID, bool setFlag)
{
    if (!lineIdInRange(ID))
        return refuse(ID, 1887, "[cmdSetNoDisturb ]The Line's ID [" + n(ID) + "] overFlows");
    QByteArray frame = withSubType(CallControl, ID, 20, 149, 1);
    writeI16(frame, 16, setFlag ? 1 : 0);
    return finished(frame);
}

SwitchRequest cmdResetLSTrunk(qint16 ID, qint16 dstID)
{
    const QString label = QStringLiteral("[cmdResetLSTrunk ]");
    if (!lineIdInRange(ID))
        return refuse(ID, 18961, label + "The Line's ID [" + n(ID) + "] overFlows");
    // The line and the trunk share one range but have separate error numbers, 18961 and 18962.
    if (!lineIdInRange(dstID))
        return refuse(ID, 18962, label + "The LSTrunk ID [" + n(dstID) + "] overFlows");
    QByteArray frame = withSubType(CallControl, ID, 20, 150, 1);
    writeI16(frame, 16, dstID);
    return finished(frame);
}

SwitchRequest cmdGetSrvClsInfo(qint16 ID, qint16 srvCls)
{
    const QString label = QStringLiteral("[cmdGetSrvClsInfo ]");
    if (!lineIdInRange(ID))
        return refuse(ID, 2401, label + "The Line's ID [" + n(ID) + "] overFlows");
    // The same 0 to 31 range as in cmdSetSrvCls; both failures here report 2401.
    if (srvCls < 0 || srvCls > 31)
        return refuse(ID, 2401, label + "The SrvCls  [" + n(srvCls) + "] overFlows");
    QByteArray frame = withSubType(ServiceClass, ID, 20, 1, 1);
    writeI16(frame, 16, srvCls);
    return finished(frame);
}

SwitchRequest cmdGetVersionInfo(qint16 /*ID*/)
{
    return finished(makeFrame(Version, 0, 12));
}

SwitchRequest cmdSetSeatOffRing(qint16 ID, qint16 dstID, bool isClosed)
{
    const QString label = QStringLiteral("[cmdSetSeatOffRing]");
    if (!lineIdInRange(ID))
        return refuse(ID, 0, label + "the line's ID [" + n(ID) + "] overflows");
    if (!lineIdInRange(dstID))
        return refuse(ID, 0, label + "Destination dstID[" + n(dstID) + "] overflows");
    QByteArray frame = withSubType(CallControl, ID, 20, 151, 0);
    writeI16(frame, 16, dstID);
    // The word is the opposite of the argument: closed sends 0, not closed sends 1.
    writeI16(frame, 18, isClosed ? 0 : 1);
    return finished(frame);
}

SwitchRequest cmdConnectControlPBX(qint16 linkNumber, qint16 channelB, qint16 addressType,
                                   const QString& connectAddress, qint16 connectSubAddress)
{
    const QByteArray address = textBytes(connectAddress.trimmed());
    // The address field holds 22 bytes: a text within 20 characters whose bytes still do
    // not fit is refused the same way rather than cut.
    if (connectAddress.size() > 20 || address.size() > 22)
        return refuse(channelB, 28124,
                      "[cmdConnectControlPBX]connectAddress [" + connectAddress +
                          "] is more than 20");
    QByteArray frame = withSubType(NetManagement, 0, 48, 1, 0);
    writeI16(frame, 16, linkNumber);
    writeI16(frame, 18, channelB);
    writeI16(frame, 20, addressType);
    // The field runs from 22 to 43, right up to the sub-address at 44. The check above ensures
    // that the write succeeds.
    writeBytes(frame, 22, 22, address);
    writeI16(frame, 44, connectSubAddress);
    return finished(frame);
}

namespace {

// Shared start of the disconnect, data and host-link requests. The line word is 0, and the length
// must be at least 20 to hold the link and channel words.
QByteArray netFrame(qint16 subType, qint16 linkNumber, qint16 channelB, int length)
{
    QByteArray frame = withSubType(NetManagement, 0, length, subType, 0);
    writeI16(frame, 16, linkNumber);
    writeI16(frame, 18, channelB);
    return frame;
}

} // namespace

SwitchRequest cmdDisconnectControlPBX(qint16 linkNumber, qint16 channelB)
{
    return finished(netFrame(2, linkNumber, channelB, 20));
}

SwitchRequest cmdSendDataToRemotePBX(qint16 linkNumber, qint16 channelB, qint16 dataLength,
                                     const QByteArray& data)
{
    // Zero is allowed and sends an empty data field; the upper limit of 299 stays below the
    // 300-byte field, so the copy below fits.
    if (dataLength > 299 || dataLength < 0)
        return refuse(channelB, -1,
                      "[cmdSendDataToRemotePBX] dataLength is invalid,length=" + n(dataLength));
    QByteArray frame = netFrame(11, linkNumber, channelB, 324);
    // The length is sent as given, even if the array is shorter: with 10 and an array of 4 bytes,
    // the word says 10 and the last 6 bytes are zero.
    writeI16(frame, 20, dataLength);
    // Never read past the caller's array: bytes it does not hold stay zero.
    writeBytes(frame, 22, 300, data.left(dataLength));
    return finished(frame);
}

SwitchRequest cmdGetControlHostLink(qint16 linkNumber, qint16 channelB)
{
    return finished(netFrame(6, linkNumber, channelB, 20));
}

} // namespace SwitchRequests
