/*
 * Declares stateless builders, each returning one finished frame that can be sent as it is.
 * Callers pass plain values or a filled record from SwitchAnswers.h, and pass the sub-type
 * themselves where several messages share one layout. Changing a returned frame makes its checksum
 * stale, so it must then be filled again.
 */
#pragma once

#include "SwitchAnswers.h"

#include <QByteArray>
#include <QString>

// Frames the switch sends, built byte by byte (checksums filled). The fake switch speaks
// with them, and tests use them to feed the control's dispatcher.
namespace SwitchAnswerFrames {

// resultCode goes into a 7-byte text field.
QByteArray loginAnswer(qint16 lineId, const QString& resultCode);
QByteArray linkTest();
QByteArray version(qint16 lineId, const QString& text);
// The text fields are 21 bytes for phone, 41 each for userName and srvClsName, and 301 for
// funCodeDescription.
QByteArray baseInfo(qint16 lineId, qint16 userType, const QString& phone, const QString& userName,
                    qint16 srvCls, const QString& srvClsName, qint16 maxConnectTime,
                    const QString& funCodeDescription);
QByteArray lineState(const LineStateRecord& r);
QByteArray busyPrompt(qint16 lineId, qint16 userType, const QString& phone,
                      const QString& userName);
// 24/136 as the TCP link carries it (22 bytes).
QByteArray shortState(qint16 lineId, qint16 userType, qint16 state, qint16 assID, qint16 ioFlag);
// 24/136 as the UDP channel carries it (24 bytes, with mix data).
QByteArray udpShortState(qint16 lineId, qint16 userType, qint16 status, qint16 assID, qint16 ioFlag,
                         qint16 mixData);
QByteArray noDisturb(qint16 lineId, qint16 userType, qint16 assID, const QString& phone);
// subType selects which divert message is sent; the layout is the same for each.
QByteArray divert(qint16 subType, qint16 lineId, qint16 userType, qint16 assID, qint16 assUserType,
                  const QString& phone, const QString& userName);
QByteArray holdUpdate(qint16 lineId, qint16 userType, qint16 assID);
QByteArray mixUpdate(qint16 lineId, qint16 userType, qint16 mixData);
// The default length of 16 ends right after the common words; pass more for a sub-type whose
// reader expects a longer frame.
QByteArray callControl(qint16 subType, qint16 lineId, qint16 userType, int length = 16);
QByteArray voiceUnit(qint16 subType, qint16 lineId, qint16 userType, const QString& phone = {});
QByteArray sms(qint16 subType, qint16 lineId, qint16 userType, qint16 gsmId);
QByteArray otherLine(qint16 subType, const OtherLineRecord& r);
QByteArray wakeUpCall(qint16 subType, qint16 lineId, qint16 userType, qint16 dstID,
                      const QString& time);
QByteArray serviceClass(qint16 subType, qint16 lineId, qint16 srvCls, const QString& name);
QByteArray remoteCommand(qint16 lineId, qint16 opId, const QString& resultCode,
                         const QString& description);
QByteArray netConnectStatus(qint16 subType, qint16 linkNumber, qint16 channelB, qint16 eventCode);
// At most 300 bytes of data are carried, so longer content needs several frames.
QByteArray netData(qint16 subType, qint16 linkNumber, qint16 channelB, qint16 dataLength,
                   const QByteArray& data);

} // namespace SwitchAnswerFrames
