/*
 * Declares a QObject that turns a host's method calls into switch requests and turns frames from
 * the switch into Qt signals. Bytes arrive through two socket handlers, one for TCP and one for
 * UDP; each channel has its own public dispatch method, and a group of private methods ending in
 * Process takes whole frames and covers the separate kinds of answer. Results come back only as
 * signals, so a host connects its slots before it issues requests. Saved settings, the two started
 * or walking flags and the report mode are shared by these paths. Because signals run slots
 * synchronously, a slot can change that state while a handler is still in the middle of its work.
 */
#pragma once

#include "CtiLogWriter.h"
#include "ReceiveAssembler.h"
#include "VocalineOcxExport.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

// Forward declarations are enough for these types because the class holds them only through
// pointers or takes them by reference. QAbstractSocket is included in full instead, since
// onTcpError names its nested SocketError enum, and a nested enum cannot be declared ahead of its
// class.
class CtiPropertyStore;
class QTcpSocket;
class QTimer;
class QUdpSocket;
struct SwitchRequest;

// This only declares the lcSwitchCtl() function. One source file has to define it with
// Q_LOGGING_CATEGORY, or uses of the category fail at link time.
Q_DECLARE_LOGGING_CATEGORY(lcSwitchCtl)

// The telephone-switch control. It links its host to a Zorvik switch over one TCP
// connection (requests, answers, line reports) and an optional UDP channel (broadcast line
// states), supervises the link and turns the switch's reports into signals.
//
// Everything runs on the thread that owns the object: socket notifications, the watchdog
// and the host's calls never overlap, and signals are emitted synchronously, so a slot that
// calls a method sends its request before the signal returns. No method reports a wrong
// argument or a lost link to the caller: argument checks end in errorOccur, and a request
// made while the link is down is dropped.
class VOCALINEOCX_EXPORT CTISrv : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint16 debugPacket READ debugPacket WRITE setDebugPacket)
    Q_PROPERTY(qint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QString Font READ Font WRITE setFont)
    Q_PROPERTY(qint16 BackStyle READ BackStyle WRITE setBackStyle)
    Q_PROPERTY(qint16 BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString remoteHostIP READ remoteHostIP WRITE setRemoteHostIP)
    Q_PROPERTY(QVariant lineID READ lineID WRITE setLineID)
    Q_PROPERTY(qint16 TagEx READ TagEx WRITE setTagEx)
    Q_PROPERTY(qint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(qint16 sockStatu READ sockStatu)
    Q_PROPERTY(qint16 loginType READ loginType WRITE setLoginType)
    Q_PROPERTY(QString UDPLocalIP READ UDPLocalIP)
    Q_PROPERTY(qint32 RemotePort READ RemotePort WRITE setRemotePort)
    Q_PROPERTY(qint32 UDPLocalPort READ UDPLocalPort WRITE setUDPLocalPort)
    Q_PROPERTY(qint32 UDPRemotePort READ UDPRemotePort WRITE setUDPRemotePort)
    Q_PROPERTY(QString UDPRemoteHostIP READ UDPRemoteHostIP)
    Q_PROPERTY(QString UDPRemoteHost READ UDPRemoteHost WRITE setUDPRemoteHost)
    Q_PROPERTY(QString logFolder READ logFolder WRITE setLogFolder)
    Q_PROPERTY(QString udpBindAddress READ udpBindAddress WRITE setUdpBindAddress)
    Q_PROPERTY(int linkWatchdogInterval READ linkWatchdogInterval WRITE setLinkWatchdogInterval)

public:
    // The error a write of TagEx returns while the host runs (set not supported at run time).
    static constexpr int SetNotSupportedAtRuntime = 382;
    // In milliseconds, so a control left at its default has a watchdog period of 30 seconds.
    static constexpr int DefaultWatchdogInterval = 30000;

    // The saved properties are read from the store at creation and written to it on every
    // change. The store stays the caller's; without one the control keeps its properties
    // in the application's QSettings.
    explicit CTISrv(CtiPropertyStore* store = nullptr, QObject* parent = nullptr);
    // Must be defined in a source file that sees the full CtiPropertyStore: m_ownStore is a
    // unique_ptr to a type that is incomplete here, and its deleter will not compile against an
    // incomplete type. Defaulting the destructor in this header would break files that include it
    // without the store's header.
    ~CTISrv() override;

    // Properties.
    qint16 debugPacket() const { return m_diagnosticsLevel; }
    // The getter returns m_diagnosticsLevel, not m_savedDebugPacket. The setter therefore has to
    // bring m_diagnosticsLevel up to date for a new value to be readable through the property.
    void setDebugPacket(qint16 value);
    qint32 ForeColor() const { return m_foreColor; }
    void setForeColor(qint32 value);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value);
    // Font description (QFont::toString form); empty means the host's own font.
    QString Font() const { return m_font; }
    // The text form lets the header do without QtGui's QFont. Callers convert with QFont::toString
    // and fromString, and must treat the empty string as "use the host's font" rather than parse
    // it.
    void setFont(const QString& value);
    qint16 BackStyle() const { return m_backStyle; }
    void setBackStyle(qint16 value);
    qint16 BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(qint16 value);
    QString userName() const { return m_userName; }
    void setUserName(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QString remoteHostIP() const { return m_remoteHostIP; }
    void setRemoteHostIP(const QString& value);
    QVariant lineID() const { return m_lineID; }
    // The QVariant leaves the choice of type to the host. A number kept in an INI-backed QSettings
    // can come back as a string, so read it by conversion, such as toInt(), and do not test its
    // stored type.
    void setLineID(const QVariant& value);
    // Prefer a direct setTagEx call when writing: QObject::setProperty discards the setter's int,
    // so a refusal with 382 goes unseen. With m_designMode still at its initial false, setTagEx(3)
    // returns 382 and this getter keeps its old value.
    qint16 TagEx() const { return m_tagEx; }
    // Only in design mode; while the host runs it returns SetNotSupportedAtRuntime and
    // changes nothing, otherwise 0.
    int setTagEx(qint16 value);
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 value);
    // Read-only and without a field of its own, so the value has to be worked out when asked for.
    // The socket type is incomplete in this header, which keeps any query of the socket in the
    // source file.
    qint16 sockStatu() const;
    qint16 loginType() const { return m_loginType; }
    void setLoginType(qint16 value);
    // Separate from udpBindAddress, which is the setting a host writes; this one is read-only and
    // has no field behind it.
    QString UDPLocalIP() const;
    qint32 RemotePort() const { return m_remotePort; }
    // A qint32 covers the whole port range. Port numbers run up to 65535, while the qint16 used
    // for most other numbers here stops at 32767.
    void setRemotePort(qint32 value);
    qint32 UDPLocalPort() const { return m_udpLocalPort; }
    void setUDPLocalPort(qint32 value);
    qint32 UDPRemotePort() const { return m_udpRemotePort; }
    void setUDPRemotePort(qint32 value);
    QString UDPRemoteHostIP() const { return m_udpRemoteHostIP; }
    QString UDPRemoteHost() const { return m_udpRemoteHost; }
    // Only the host name can be written. The address has its own field, m_udpRemoteHostIP, and no
    // public setter, so a host can read it but cannot supply it separately.
    void setUDPRemoteHost(const QString& value);

    // Host settings of this platform: where the diagnostic logs and debug.ini live, which
    // local address the UDP channel binds, and the watchdog's period.
    QString logFolder() const { return m_log.folder(); }
    // The folder is held by m_log alone, and logFolder() reads it from there. Keeping a second
    // copy in this class would let the two drift apart.
    void setLogFolder(const QString& folder);
    QString udpBindAddress() const { return m_udpBindAddress; }
    // A socket that is already bound keeps its address, so a new value matters only to a bind made
    // after this call.
    void setUdpBindAddress(const QString& address);
    int linkWatchdogInterval() const { return m_watchdogInterval; }
    void setLinkWatchdogInterval(int milliseconds);
    bool designMode() const { return m_designMode; }
    // Sets the flag in memory and nothing else: unlike the saved properties, it is not written to
    // the store. A host that wants to change TagEx has to turn it on again for each new control.
    void setDesignMode(bool on) { m_designMode = on; }
    bool isLinkWatchdogActive() const;
    // Reports the m_udpStarted flag, not the state of the socket. Code that opens or closes the
    // UDP channel must keep the flag in step, or hosts are told the wrong thing.
    bool isUdpStarted() const { return m_udpStarted; }
    bool isWalkingLines() const { return m_walkFlag; }

    // Methods (all report through signals).
    Q_INVOKABLE void cmdQueryUserInfo(qint16 ID);
    Q_INVOKABLE void cmdIntoConference(qint16 ID);
    Q_INVOKABLE void cmdCallDivert(qint16 ID);
    Q_INVOKABLE void cmdCallCancel(qint16 ID);
    Q_INVOKABLE void cmdGetTisStatus(qint16 ID);
    Q_INVOKABLE void cmdCallHold(qint16 ID);
    Q_INVOKABLE void cmdDial(qint16 ID, const QString& phone);
    Q_INVOKABLE void cmdOffHook(qint16 ID);
    Q_INVOKABLE void cmdOnHook(qint16 ID);
    // Returns false only when voiceID is a number beyond 16 bits (that fault goes to the
    // caller, not to errorOccur).
    Q_INVOKABLE bool cmdIVRPlayReq(qint16 ID, const QString& voiceID);
    Q_INVOKABLE void cmdIVRRemoveLine(qint16 ID);
    Q_INVOKABLE void cmdIVRStopPlay(qint16 ID);
    Q_INVOKABLE void cmdIVRCallDivert(qint16 ID, const QString& phone);
    // Returning from this call says nothing about the outcome. The host learns it later from
    // loginOK or loginErr, so both need a slot.
    Q_INVOKABLE void login(const QString& sUserName, const QString& sPassword);
    Q_INVOKABLE void logout();
    Q_INVOKABLE void rCommand(qint16 ID, const QByteArray& cmdReq);
    // The second argument is the line to be changed, not a UserType as in cmdSMSRequest and the
    // methods after it. All three are qint16, so a swapped pair compiles without a warning.
    Q_INVOKABLE void cmdSetSrvCls(qint16 ID, qint16 setID, qint16 setSrvCls);
    // SMSRequestSuccess and SMSRequestFailure begin with the same three fields, ID, UserType and
    // GSMID, which lets a host pair an answer with its request when several are open.
    Q_INVOKABLE void cmdSMSRequest(qint16 ID, qint16 UserType, qint16 GSMID);
    Q_INVOKABLE void cmdSMSSendData(qint16 ID, qint16 UserType, qint16 GSMID, const QString& data);
    Q_INVOKABLE void cmdGetOtherIDTisStatu(qint16 ID, qint16 UserType, qint16 dstID);
    // The time travels as text here and in morningCallSetArrival and morningCallGetArrival, while
    // morningCallCancelArrival carries no time. Match the answers by dstID.
    Q_INVOKABLE void cmdSetMorningCall(qint16 ID, qint16 UserType, qint16 dstID,
                                       const QString& morningCallTime);
    Q_INVOKABLE void cmdGetMorningCall(qint16 ID, qint16 UserType, qint16 dstID);
    Q_INVOKABLE void cmdCancelMorningCall(qint16 ID, qint16 UserType, qint16 dstID);
    Q_INVOKABLE void UDPStart();
    Q_INVOKABLE void UDPStop();
    // Accepted for compatibility; sends nothing.
    Q_INVOKABLE void UDPSendData(qint16 ID, const QString& strData);
    Q_INVOKABLE void cmdSetNoDisturb(qint16 ID, bool setFlag);
    Q_INVOKABLE void cmdResetLSTrunk(qint16 ID, qint16 dstID);
    Q_INVOKABLE void cmdGetSrvClsInfo(qint16 ID, qint16 srvCls);
    Q_INVOKABLE void cmdGetVersionInfo(qint16 ID);
    Q_INVOKABLE void cmdSetSeatOffRing(qint16 ID, qint16 dstID, bool isClosed);
    // The remote-PBX methods take a linkNumber and channelB pair where the other requests take a
    // line ID. The netManage signals start with the same pair, so use both numbers together as the
    // key for a connection.
    Q_INVOKABLE void cmdConnectControlPBX(qint16 linkNumber, qint16 channelB, qint16 addressType,
                                          const QString& connectAddress, qint16 connectSubAddress);
    Q_INVOKABLE void cmdDisconnectControlPBX(qint16 linkNumber, qint16 channelB);
    // The length is passed beside the array, and a qint16 cannot express more than 32767. Larger
    // blocks have to be split by the caller.
    Q_INVOKABLE void cmdSendDataToRemotePBX(qint16 linkNumber, qint16 channelB, qint16 dataLength,
                                            const QByteArray& data);
    Q_INVOKABLE void cmdGetControlHostLink(qint16 linkNumber, qint16 channelB);

    // Link supervision.
    void RestartLinkWatchdog();
    // The watchdog is a QTimer, so it fires only while the owning thread runs an event loop; a
    // slot that blocks for long delays supervision as well. isLinkWatchdogActive() lets a host see
    // the result of a restart or stop.
    void StopLinkWatchdog();

    // Answer dispatch: one checked frame from the TCP input, or one 24/136 frame from the
    // UDP channel. Public so that a host (or a test) can feed frames it holds.
    void zorvikToCTISrvResProcess(const QByteArray& frame);
    // The frame is held by reference while slots run. A host that feeds its own array must leave
    // it unchanged until the call returns, even from inside a slot. TCP frames go to the other
    // dispatch method, since the two expect different frames.
    void UDPBroadCastResProecss(const QByteArray& frame);

signals:
    // Signal names and argument types are part of the interface. Connections made with SIGNAL()
    // strings are matched at run time, so a renamed signal or changed type still compiles but the
    // connection fails with only a warning. A slot that wants to destroy the control should use
    // deleteLater(), because the emitting method continues after the slot returns.
    void loginOK(qint16 ID);
    void loginErr(qint16 ID, const QString& errCode, const QString& errDesc);
    void baseInfoArrival(qint16 ID, qint16 UserType, const QString& phone, const QString& userName,
                         qint16 srvCls, const QString& srvClsName, qint16 maxConnectTime,
                         const QString& funCodeDescription);
    // This signal and the next six, up to hurryHangUp, have identical ten-argument lists, so one
    // slot signature serves them all. connected differs: IOFlag comes third and moves the later
    // arguments one place along.
    void idle(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype, const QString& assPhone,
              const QString& assUserName, qint16 mixData, qint16 holdUserID, qint16 holdUserType,
              const QString& holdUserPhone);
    void outOfService(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                      const QString& assPhone, const QString& assUserName, qint16 mixData,
                      qint16 holdUserID, qint16 holdUserType, const QString& holdUserPhone);
    void calledRing(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                    const QString& assPhone, const QString& assUserName, qint16 mixData,
                    qint16 holdUserID, qint16 holdUserType, const QString& holdUserPhone);
    void backRing(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                  const QString& assPhone, const QString& assUserName, qint16 mixData,
                  qint16 holdUserID, qint16 holdUserType, const QString& holdUserPhone);
    void dial(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype, const QString& assPhone,
              const QString& assUserName, qint16 mixData, qint16 holdUserID, qint16 holdUserType,
              const QString& holdUserPhone);
    void onCall(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                const QString& assPhone, const QString& assUserName, qint16 mixData,
                qint16 holdUserID, qint16 holdUserType, const QString& holdUserPhone);
    void hurryHangUp(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                     const QString& assPhone, const QString& assUserName, qint16 mixData,
                     qint16 holdUserID, qint16 holdUserType, const QString& holdUserPhone);
    void connected(qint16 ID, qint16 UserType, qint16 IOFlag, qint16 assID, qint16 assUsertype,
                   const QString& assPhone, const QString& assUserName, qint16 mixData,
                   qint16 holdUserID, qint16 holdUserType, const QString& holdUserPhone);
    // There is no assUsertype here, so assPhone is the fourth argument, not the fifth as in the
    // line-state signals above.
    void busyPrompt(qint16 ID, qint16 UserType, qint16 assID, const QString& assPhone,
                    const QString& assUserName);
    void phoneDisplay(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                      const QString& assPhone, const QString& assUserName, qint16 mixData);
    void dialedDisplay(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                       const QString& assPhone, const QString& assUserName, qint16 mixData);
    void freeing(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                 const QString& assPhone, const QString& assUserName);
    void lineError(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                   const QString& assPhone, const QString& assUserName);
    // UserType is a QVariant here and in outTrunkAllocated, while inTrunkAllocated2 and
    // outTrunkAllocated2 carry it as qint16 with the other arguments unchanged. String-based
    // connections must name the matching type.
    void inTrunkAllocated(qint16 ID, const QVariant& UserType, qint16 IOFlag, qint16 assID,
                          qint16 assUsertype, const QString& assPhone, const QString& assUserName);
    void outTrunkAllocated(qint16 ID, const QVariant& UserType, qint16 IOFlag, qint16 assID,
                           qint16 assUsertype, const QString& assPhone, const QString& assUserName);
    void outTrunkCall(qint16 ID, qint16 UserType, qint16 IOFlag, qint16 assID, qint16 assUsertype,
                      const QString& assPhone, const QString& assUserName);
    void trunkDialPrepare(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                          const QString& assPhone, const QString& assUserName);
    void trunkDTMFReceive(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                          const QString& assPhone, const QString& assUserName);
    // The types match outTrunkCall exactly, but the third argument is status there IOFlag stands.
    // A slot connected to the wrong one of the two compiles and misreads that number.
    void channelStatusChange(qint16 ID, qint16 UserType, qint16 status, qint16 assID,
                             qint16 assUsertype, const QString& assPhone,
                             const QString& assUserName);
    void errorOccur(qint16 ID, qint32 number, const QString& description);
    void sockError(qint16 ID, qint32 number, const QString& description);
    void rcommandOK(qint16 ID, qint16 UserType, qint16 opId);
    // Error codes differ in type between signals: text here and in loginErr, qint16 in the SMS
    // failures, and a qint32 number in errorOccur and sockError.
    void rcommandErr(qint16 ID, qint16 UserType, qint16 opId, const QString& errCode,
                     const QString& errDescription);
    // Raw report events (report mode TagEx 3): a fresh copy of part of the frame.
    void userInfoGet(const QByteArray& data);
    void tisStatuGet(const QByteArray& data);
    void busyPromptGet(const QByteArray& data);
    void cmdResultGet(const QByteArray& data);
    void IVRCallIn(qint16 ID, qint16 UserType, const QString& phone);
    void IVRUserDial(qint16 ID, qint16 UserType, const QString& phone);
    void IVRRemoveLine(qint16 ID, qint16 UserType);
    void IVRPlayEnd(qint16 ID, qint16 UserType);
    void IVRCallBack(qint16 ID, qint16 UserType, const QString& phone);
    void IVRCallDivOK(qint16 ID, qint16 UserType);
    void IVRCallDivErr(qint16 ID, qint16 UserType, qint16 ErrType);
    void IVRDataArrival(const QByteArray& data);
    void SMSRequestSuccess(qint16 ID, qint16 UserType, qint16 GSMID);
    void SMSRequestFailure(qint16 ID, qint16 UserType, qint16 GSMID, qint16 errCode,
                           const QString& errDesc);
    void SMSSendSuccess(qint16 ID, qint16 UserType, qint16 GSMID);
    void SMSSendFailure(qint16 ID, qint16 UserType, qint16 GSMID, qint16 errCode,
                        const QString& errDesc);
    // Declared for hosts that connect to them; the switch never causes them.
    void SMSMonitor(qint16 ID, qint16 UserType, qint16 GSMID, const QString& data);
    void SMSChannelInfoGet(const QByteArray& data);
    void SMSSendDataGet(const QByteArray& data);
    // IOFlag comes last here, after assID. In UDPDataArrival it follows the status directly, so
    // the two cannot share a slot by position.
    void tisStatu2Arrival(qint16 ID, qint16 UserType, qint16 statu, qint16 assID, qint16 IOFlag);
    void tisStatu2Get(const QByteArray& data);
    // srvCls is a quint8 and holds 0 to 255; otherIDTisInfoArrival2 has the same list with a
    // qint16 in that place.
    void otherIDTisInfoArrival(qint16 ID, qint16 UserType, qint16 dstID, qint16 dstUserType,
                               qint16 dstStatu, quint8 srvCls, const QString& dstPhone,
                               const QString& dstUserName, qint16 mixData);
    void otherIDTisInfoGet(const QByteArray& data);
    void morningCallSetArrival(qint16 ID, qint16 UserType, qint16 dstID,
                               const QString& morningCallTime);
    void morningCallGetArrival(qint16 ID, qint16 UserType, qint16 dstID,
                               const QString& morningCallTime);
    void morningCallCancelArrival(qint16 ID, qint16 UserType, qint16 dstID);
    void noDisturbanceArrival(qint16 ID, qint16 UserType, qint16 assID, qint16 assUsertype,
                              const QString& assPhone);
    // mixData comes before the associated line's fields, whereas in the line-state signals such as
    // idle it follows assUserName.
    void UDPDataArrival(qint16 ID, qint16 UserType, qint16 status, qint16 IOFlag, qint16 mixData,
                        qint16 assID, qint16 assUsertype, const QString& assPhone,
                        const QString& assUserName);
    void CallDivertUpdate(qint16 ID, qint16 UserType, qint16 status, qint16 assID,
                          qint16 assUsertype, const QString& assPhone, const QString& assUserName);
    void CallDivertPrompt(qint16 ID, qint16 UserType, qint16 status, qint16 assID,
                          qint16 assUsertype, const QString& assPhone, const QString& assUserName);
    void HoldDataUpdate(qint16 ID, qint16 UserType, qint16 status, qint16 assID, qint16 assUsertype,
                        const QString& assPhone, const QString& assUserName);
    void MixDataUdpate(qint16 ID, qint16 UserType, qint16 states, qint16 mixData);
    void NoDisturbCtrl(qint16 ID, qint16 UserType, qint16 result);
    void otherIDTisInfoArrival2(qint16 ID, qint16 UserType, qint16 dstID, qint16 dstUserType,
                                qint16 dstStatu, qint16 srvCls, const QString& dstPhone,
                                const QString& dstUserName, qint16 mixData);
    void inTrunkAllocated2(qint16 ID, qint16 UserType, qint16 IOFlag, qint16 assID,
                           qint16 assUsertype, const QString& assPhone, const QString& assUserName);
    void outTrunkAllocated2(qint16 ID, qint16 UserType, qint16 IOFlag, qint16 assID,
                            qint16 assUsertype, const QString& assPhone,
                            const QString& assUserName);
    // Carries no UserType: the second argument is already the service class.
    void srvClsInfoArrival(qint16 ID, qint16 srvCls, const QString& srvClsName);
    void versionInfoArrival(qint16 ID, const QString& versionInfo);
    void netManageConnectStatus(qint16 linkNumber, qint16 channelB, qint16 eventCode);
    void netManageDataReceived(qint16 linkNumber, qint16 channelB, qint16 dataLength,
                               const QByteArray& data);
    void netManageGetLinkNumber(qint16 linkNumber, qint16 channelB, qint16 dataLength,
                                const QByteArray& data);

private:
    void loadProperties();
    // The name is the key under which the value is kept. Renaming a key leaves values stored
    // earlier under the old name unread.
    void save(const char* name, const QVariant& value);
    void issue(const SwitchRequest& request);
    // Takes the frame by value, so changes made to it inside do not reach the caller's array.
    // QByteArray shares its data until written, which keeps the copy cheap.
    void sendCliDataToZorvik(QByteArray frame);
    void onTcpConnected();
    // TCP delivers a byte stream, so one notification may bring half a frame or several at once.
    // That is why m_assembler lives as long as the object and not just for one call. Bytes left
    // from a closed connection would spoil the first frame of the next one if they were joined.
    void onTcpReadyRead();
    // QAbstractSocket also reports an ordinary close by the peer as an error,
    // RemoteHostClosedError, so a value here does not by itself mean a network fault.
    void onTcpError(QAbstractSocket::SocketError error);
    void onWatchdogTick();
    // Datagrams keep their boundaries, so no assembler is needed. Pending datagrams must be read
    // here, because QUdpSocket does not emit readyRead again while one is left unread.
    void onUdpReadyRead();
    void closeTcp();
    // This and the following Process methods share one signature and run inside the dispatch of a
    // frame. After an emit, read members such as the flags and socket pointers afresh: a slot may
    // have called logout() or UDPStop() in between.
    void loginResProcess(const QByteArray& frame);
    void callControlProcess(const QByteArray& frame);
    void lineStateProcess(const QByteArray& frame);
    void voiceUnitProcess(const QByteArray& frame);
    void smsProcess(const QByteArray& frame);
    void otherLineProcess(const QByteArray& frame);
    void wakeUpCallProcess(const QByteArray& frame);
    void serviceClassProcess(const QByteArray& frame);
    void remoteCommandProcess(const QByteArray& frame);
    void netManagementProcess(const QByteArray& frame);
    // Tests for exactly 3 and reads m_tagEx on each call, so the initial 0 and any other value
    // leave the raw report mode off.
    bool reportMode3() const { return m_tagEx == 3; }

    // The store in use, as a plain pointer that must not be deleted through this field. A store
    // passed in by the caller has to outlive the control, since each property change writes to it.
    CtiPropertyStore* m_store = nullptr;
    // For a store that belongs to the control. Members are destroyed in reverse order, so m_log
    // and m_assembler are gone before this store is.
    std::unique_ptr<CtiPropertyStore> m_ownStore;
    CtiLogWriter m_log;
    ReceiveAssembler m_assembler;
    // Plain pointers do not free the sockets or the timer; a QObject parent or an explicit delete
    // has to. Being children of the control also matters for moveToThread, which takes only the
    // object and its children along.
    QTcpSocket* m_tcp = nullptr;
    QUdpSocket* m_udp = nullptr;
    QTimer* m_watchdog = nullptr;

    qint16 m_diagnosticsLevel = 0;
    // Kept apart from m_diagnosticsLevel, so the two can hold different numbers; debugPacket()
    // does not show this one.
    qint16 m_savedDebugPacket = 0;
    qint32 m_foreColor = 0;
    bool m_enabled = false;
    QString m_font;
    qint16 m_backStyle = 0;
    qint16 m_borderStyle = 0;
    QString m_userName;
    QString m_password;
    QString m_remoteHostIP;
    QVariant m_lineID;
    qint16 m_tagEx = 0;
    qint32 m_backColor = 0;
    qint16 m_loginType = 0;
    // The ports start at these values, so they are usable before a host or a saved setting
    // supplies others. The local and remote UDP ports start equal but are set independently.
    qint32 m_remotePort = 5003;
    qint32 m_udpLocalPort = 5009;
    qint32 m_udpRemotePort = 5009;
    QString m_udpRemoteHost;
    QString m_udpRemoteHostIP;
    QString m_udpBindAddress;
    int m_watchdogInterval = DefaultWatchdogInterval;
    bool m_designMode = false;
    bool m_udpStarted = false;
    bool m_walkFlag = false;
    // Unlike the three flags above, this one has no accessor, so its state stays inside the class
    // and a host cannot tell when it is set.
    bool m_connectForLogin = false;
};
