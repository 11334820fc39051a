#pragma once

#include "VocalineOcxExport.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

// An argument check that failed: what the control reports through errorOccur.
struct CommandError
{
    qint16 id = 0;
    qint32 number = 0;
    QString text;
    bool operator==(const CommandError&) const = default;
};

// A request frame ready to send (checksum filled), or the first failed argument check.
struct SwitchRequest
{
    QByteArray frame;
    std::optional<CommandError> error;
    // Set only when an argument cannot even be converted (a voice ID beyond 16 bits): that
    // one fault goes back to the caller instead of becoming an event.
    bool callerOverflow = false;
    bool ok() const { return !error && !callerOverflow && !frame.isEmpty(); }
};
Q_DECLARE_METATYPE(SwitchRequest)

// Builders of every request the control sends, with their argument checks in order.
// They are plain functions so that the checks and the frames can be tested byte for byte.
namespace SwitchRequests {

VOCALINEOCX_EXPORT bool lineIdInRange(qint16 id);
// Optional sign, digits with an optional decimal point, optional exponent; blanks around.
VOCALINEOCX_EXPORT bool readsAsNumber(const QString& text);
// The switch's digit code of one dial character, or -1.
VOCALINEOCX_EXPORT int dialCode(char c);
// Login sub-type as sent: at least two decimal digits.
VOCALINEOCX_EXPORT QByteArray loginTypeDigits(qint16 loginType);
// The 64-byte login frame; empty when a trimmed name or password does not fit its field.
VOCALINEOCX_EXPORT QByteArray BuildLoginPack(const QString& userName, const QString& password,
                                             qint16 loginType);

VOCALINEOCX_EXPORT SwitchRequest cmdQueryUserInfo(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdIntoConference(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdCallDivert(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdCallCancel(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdGetTisStatus(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdCallHold(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdDial(qint16 ID, const QString& phone);
VOCALINEOCX_EXPORT SwitchRequest cmdOffHook(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdOnHook(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdIVRPlayReq(qint16 ID, const QString& voiceID);
VOCALINEOCX_EXPORT SwitchRequest cmdIVRRemoveLine(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdIVRStopPlay(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdIVRCallDivert(qint16 ID, const QString& phone);
VOCALINEOCX_EXPORT SwitchRequest rCommand(qint16 ID, const QByteArray& cmdReq);
VOCALINEOCX_EXPORT SwitchRequest cmdSetSrvCls(qint16 ID, qint16 setID, qint16 setSrvCls);
VOCALINEOCX_EXPORT SwitchRequest cmdSMSRequest(qint16 ID, qint16 UserType, qint16 GSMID);
VOCALINEOCX_EXPORT SwitchRequest cmdSMSSendData(qint16 ID, qint16 UserType, qint16 GSMID,
                                                const QString& data);
VOCALINEOCX_EXPORT SwitchRequest cmdGetOtherIDTisStatu(qint16 ID, qint16 UserType, qint16 dstID);
VOCALINEOCX_EXPORT SwitchRequest cmdSetMorningCall(qint16 ID, qint16 UserType, qint16 dstID,
                                                   const QString& morningCallTime);
VOCALINEOCX_EXPORT SwitchRequest cmdGetMorningCall(qint16 ID, qint16 UserType, qint16 dstID);
VOCALINEOCX_EXPORT SwitchRequest cmdCancelMorningCall(qint16 ID, qint16 UserType, qint16 dstID);
VOCALINEOCX_EXPORT SwitchRequest cmdSetNoDisturb(qint16 ID, bool setFlag);
VOCALINEOCX_EXPORT SwitchRequest cmdResetLSTrunk(qint16 ID, qint16 dstID);
VOCALINEOCX_EXPORT SwitchRequest cmdGetSrvClsInfo(qint16 ID, qint16 srvCls);
VOCALINEOCX_EXPORT SwitchRequest cmdGetVersionInfo(qint16 ID);
VOCALINEOCX_EXPORT SwitchRequest cmdSetSeatOffRing(qint16 ID, qint16 dstID, bool isClosed);
VOCALINEOCX_EXPORT SwitchRequest cmdConnectControlPBX(qint16 linkNumber, qint16 channelB,
                                                      qint16 addressType,
                                                      const QString& connectAddress,
                                                      qint16 connectSubAddress);
VOCALINEOCX_EXPORT SwitchRequest cmdDisconnectControlPBX(qint16 linkNumber, qint16 channelB);
VOCALINEOCX_EXPORT SwitchRequest cmdSendDataToRemotePBX(qint16 linkNumber, qint16 channelB,
                                                        qint16 dataLength, const QByteArray& data);
VOCALINEOCX_EXPORT SwitchRequest cmdGetControlHostLink(qint16 linkNumber, qint16 channelB);

} // namespace SwitchRequests
