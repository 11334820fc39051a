/*
 * Builds the complete byte frames that the fake switch sends. Each builder gets a frame of set
 * length from makeFrame, writes its fields at fixed byte offsets and hands the frame to done,
 * which fills the checksum. Most go through body, which adds the sub-type and a second common
 * word, so their own fields start at offset 16. Nothing is kept between calls, so the builders can
 * be used in any order.
 */
#include "SwitchAnswerFrames.h"

#include "SwitchPacket.h"

using namespace SwitchPacket;

namespace SwitchAnswerFrames {

namespace {

// word14 is the line's user type in most frames; the other-line, service-class, remote-command and
// network frames pass 0 there. length must cover both common words plus whatever the caller writes
// after them.
QByteArray body(qint16 type, qint16 lineId, int length, qint16 subType, qint16 word14)
{
    QByteArray frame = makeFrame(type, lineId, length);
    writeI16(frame, SubTypeOffset, subType);
    writeI16(frame, UserTypeOffset, word14);
    return frame;
}

// The same width goes to the conversion and to the write, so both work to one field size. Offset
// plus width has to stay inside the frame: in version, 19 + 40 = 59 fits in 60 bytes.
void text(QByteArray& frame, int offset, int width, const QString& value)
{
    writeBytes(frame, offset, width, textBytes(value, width));
}

// Has to be the last step, because a field written afterwards would not be covered by the sum. The
// frame comes in by value, so only the returned copy carries the checksum.
QByteArray done(QByteArray frame)
{
    FillPackSum(frame);
    return frame;
}

} // namespace

// Bypasses body, as this frame has no sub-type or user type: the result text takes bytes 12 to 18
// of 20.
QByteArray loginAnswer(qint16 lineId, const QString& resultCode)
{
    QByteArray frame = makeFrame(Login, lineId, 20);
    text(frame, 12, 7, resultCode);
    return done(frame);
}

QByteArray linkTest()
{
    return done(makeFrame(LinkTest, 0, 12));
}

QByteArray version(qint16 lineId, const QString& versionText)
{
    QByteArray frame = makeFrame(Version, lineId, 60);
    text(frame, 19, 40, versionText);
    return done(frame);
}

// The text fields leave no gap up to srvCls: 16 + 21 = 37 and 37 + 41 = 78. The class name ends at
// byte 120, and byte 121 is skipped so that maxConnectTime sits at the even offset 122.
QByteArray baseInfo(qint16 lineId, qint16 userType, const QString& phone, const QString& userName,
                    qint16 srvCls, const QString& srvClsName, qint16 maxConnectTime,
                    const QString& funCodeDescription)
{
    QByteArray frame = body(CallControl, lineId, 428, 128, userType);
    text(frame, 16, 21, phone);
    text(frame, 37, 41, userName);
    writeI16(frame, 78, srvCls);
    text(frame, 80, 41, srvClsName);
    writeI16(frame, 122, maxConnectTime);
    text(frame, 124, 301, funCodeDescription);
    return done(frame);
}

// state and ioFlag take one byte each here, whereas shortState sends both as 16-bit words. Bytes
// 17, 22 and 66 to 69 are not written and stay as makeFrame left them.
QByteArray lineState(const LineStateRecord& r)
{
    QByteArray frame = body(CallControl, r.lineId, 100, 133, r.userType);
    frame[16] = static_cast<char>(r.state);
    writeI16(frame, 18, r.assID);
    writeI16(frame, 20, r.assUserType);
    text(frame, 23, 21, r.assPhone);
    text(frame, 44, 21, r.assUserName);
    frame[65] = static_cast<char>(r.ioFlag);
    writeI16(frame, 70, r.mixData);
    writeI16(frame, 72, r.holdUserID);
    writeI16(frame, 74, r.holdUserType);
    text(frame, 76, 21, r.holdUserPhone);
    return done(frame);
}

QByteArray busyPrompt(qint16 lineId, qint16 userType, const QString& phone, const QString& userName)
{
    QByteArray frame = body(CallControl, lineId, 60, 21, userType);
    text(frame, 16, 21, phone);
    text(frame, 37, 21, userName);
    return done(frame);
}

QByteArray shortState(qint16 lineId, qint16 userType, qint16 state, qint16 assID, qint16 ioFlag)
{
    QByteArray frame = body(CallControl, lineId, 22, 136, userType);
    writeI16(frame, 16, state);
    writeI16(frame, 18, assID);
    writeI16(frame, 20, ioFlag);
    return done(frame);
}

// Bytes 16 to 21 match shortState, so code that reads those three words works on both frames;
// mixData at 22 needs the two extra bytes.
QByteArray udpShortState(qint16 lineId, qint16 userType, qint16 status, qint16 assID, qint16 ioFlag,
                         qint16 mixData)
{
    QByteArray frame = body(CallControl, lineId, 24, 136, userType);
    writeI16(frame, 16, status);
    writeI16(frame, 18, assID);
    writeI16(frame, 20, ioFlag);
    writeI16(frame, 22, mixData);
    return done(frame);
}

QByteArray noDisturb(qint16 lineId, qint16 userType, qint16 assID, const QString& phone)
{
    QByteArray frame = body(CallControl, lineId, 40, 144, userType);
    writeI16(frame, 16, assID);
    text(frame, 18, 21, phone);
    return done(frame);
}

QByteArray divert(qint16 subType, qint16 lineId, qint16 userType, qint16 assID, qint16 assUserType,
                  const QString& phone, const QString& userName)
{
    QByteArray frame = body(CallControl, lineId, 64, subType, userType);
    writeI16(frame, 16, assID);
    writeI16(frame, 18, assUserType);
    text(frame, 20, 21, phone);
    text(frame, 41, 21, userName);
    return done(frame);
}

QByteArray holdUpdate(qint16 lineId, qint16 userType, qint16 assID)
{
    QByteArray frame = body(CallControl, lineId, 20, 147, userType);
    writeI16(frame, 16, assID);
    return done(frame);
}

QByteArray mixUpdate(qint16 lineId, qint16 userType, qint16 mixData)
{
    QByteArray frame = body(CallControl, lineId, 20, 148, userType);
    writeI16(frame, 16, mixData);
    return done(frame);
}

// Writes no fields of its own: with a length above 16, the bytes after the common words stay as
// makeFrame made them.
QByteArray callControl(qint16 subType, qint16 lineId, qint16 userType, int length)
{
    return done(body(CallControl, lineId, length, subType, userType));
}

QByteArray voiceUnit(qint16 subType, qint16 lineId, qint16 userType, const QString& phone)
{
    QByteArray frame = body(VoiceUnit, lineId, 40, subType, userType);
    text(frame, 16, 21, phone);
    return done(frame);
}

QByteArray sms(qint16 subType, qint16 lineId, qint16 userType, qint16 gsmId)
{
    QByteArray frame = body(Sms, lineId, 20, subType, userType);
    writeI16(frame, 16, gsmId);
    return done(frame);
}

// The one-byte status at 20 puts the phone at the odd offset 21; the texts then run to 62, and
// srvCls fills byte 63 so that mixData starts at 64. srvCls is a single byte here but a 16-bit
// word in baseInfo and serviceClass.
QByteArray otherLine(qint16 subType, const OtherLineRecord& r)
{
    QByteArray frame = body(OtherLine, r.lineId, 68, subType, 0);
    writeI16(frame, 16, r.dstID);
    writeI16(frame, 18, r.dstUserType);
    frame[20] = static_cast<char>(r.dstStatu);
    text(frame, 21, 21, r.dstPhone);
    text(frame, 42, 21, r.dstUserName);
    frame[63] = static_cast<char>(r.srvCls);
    writeI16(frame, 64, r.mixData);
    return done(frame);
}

QByteArray wakeUpCall(qint16 subType, qint16 lineId, qint16 userType, qint16 dstID,
                      const QString& time)
{
    QByteArray frame = body(WakeUpCall, lineId, 40, subType, userType);
    writeI16(frame, 16, dstID);
    text(frame, 18, 20, time);
    return done(frame);
}

QByteArray serviceClass(qint16 subType, qint16 lineId, qint16 srvCls, const QString& name)
{
    QByteArray frame = body(ServiceClass, lineId, 60, subType, 0);
    writeI16(frame, 16, srvCls);
    text(frame, 18, 41, name);
    return done(frame);
}

QByteArray remoteCommand(qint16 lineId, qint16 opId, const QString& resultCode,
                         const QString& description)
{
    QByteArray frame = body(RemoteCommand, lineId, 112, 1, 0);
    writeI16(frame, 16, opId);
    text(frame, 18, 11, resultCode);
    text(frame, 29, 81, description);
    return done(frame);
}

QByteArray netConnectStatus(qint16 subType, qint16 linkNumber, qint16 channelB, qint16 eventCode)
{
    QByteArray frame = body(NetManagement, 0, 24, subType, 0);
    writeI16(frame, 16, linkNumber);
    writeI16(frame, 18, channelB);
    writeI16(frame, 20, eventCode);
    return done(frame);
}

// The frame is 324 bytes however short the data is, and data beyond 300 bytes is cut. dataLength
// is written as given, not measured from data, so the caller chooses what it says.
QByteArray netData(qint16 subType, qint16 linkNumber, qint16 channelB, qint16 dataLength,
                   const QByteArray& data)
{
    QByteArray frame = body(NetManagement, 0, 324, subType, 0);
    writeI16(frame, 16, linkNumber);
    writeI16(frame, 18, channelB);
    writeI16(frame, 20, dataLength);
    writeBytes(frame, 22, 300, data.left(300));
    return done(frame);
}

} // namespace SwitchAnswerFrames
