/*
 * Drives the TCP link and the UDP channel to a telephone switch. Request methods have
 * SwitchRequests build a frame and send it; received bytes are cut into frames, routed by type
 * code and turned into Qt signals. login() saves the credentials and connects, and the login frame
 * goes out once the socket is connected. A watchdog timer, restarted by link tests, some login
 * answers and socket errors, logs in again when it runs out. Signal handlers may delete the object
 * or call back into it, so several loops test for that after each signal.
 */
#include "CTISrv.h"

#include "CtiPropertyStore.h"
#include "SwitchAnswers.h"
#include "SwitchPacket.h"
#include "SwitchRequests.h"
#include "UdpDatagramWalk.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

Q_LOGGING_CATEGORY(lcSwitchCtl, "kestrel.switchctl")

using namespace SwitchPacket;

namespace {

// The switch's default login; the only one there is. Hosts override it in their store.
const QString DefaultSwitchPassword = QStringLiteral("qelvo");

const QString RcvDataLog = QStringLiteral("rcvData.log");
const QString NetLog = QStringLiteral("net.log");
const QString SendDataLog = QStringLiteral("sendData.log");
const QString CtiLog = QStringLiteral("ctiLog.txt");

// Socket errors are reported in the Windows Sockets numbering (10061 refused, ...), which
// is what operators of the switch look these numbers up in.
qint32 socketErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10053;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    default:
        // Unmapped errors keep Qt's own number on top of 10000: SocketResourceError (4) gives
        // 10004 and UnknownSocketError (-1) gives 9999.
        return 10000 + int(error);
    }
}

// Used for the TCP state in sockStatu() and for the report of a failed bind in UDPStart. These are
// not Qt's enum values (ConnectedState is 3 in Qt and 7 here), so a plain cast cannot replace the
// switch.
qint16 stateNumber(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState:
        return 0;
    case QAbstractSocket::BoundState:
        return 1;
    case QAbstractSocket::ListeningState:
        return 2;
    case QAbstractSocket::HostLookupState:
        return 4;
    case QAbstractSocket::ConnectingState:
        return 6;
    case QAbstractSocket::ConnectedState:
        return 7;
    case QAbstractSocket::ClosingState:
        return 8;
    }
    return 9;
}

// A fixed part of a frame, padded with zeros where the frame is shorter.
QByteArray rawPart(const QByteArray& frame, int from, int length)
{
    // mid() returns fewer bytes when the frame ends early, and resize() then restores the length.
    // From 6 with length 16, a 10 byte frame gives its last 4 bytes and 12 zeros, so whoever
    // receives the part can count on fixed offsets.
    QByteArray part = frame.mid(from, length);
    part.resize(length, '\0');
    return part;
}

// Leaves out the same first 6 bytes as the fixed-length raw reports but keeps the frame's real
// length, without padding. A frame of 6 bytes or fewer gives an empty array.
QByteArray rawTail(const QByteArray& frame)
{
    return frame.mid(6);
}

// An IPv4 sender seen through a dual-stack socket still reads as its IPv4 text.
QString addressText(const QHostAddress& address)
{
    // The conversion succeeds for IPv4 and for IPv4-mapped IPv6 addresses, which lose their
    // ::ffff: prefix here. Any other IPv6 address leaves isV4 false and keeps its own text.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

// The order of the steps matters: the store must exist before loadProperties reads it, and
// loadProperties sets the log folder from which the diagnostics level is read next. A store passed
// in stays the caller's and must live as long as setters can be called here; with a null store the
// object creates and owns one. Nothing connects or binds yet; that waits for login() and
// UDPStart().
CTISrv::CTISrv(CtiPropertyStore* store, QObject* parent)
    : QObject(parent), m_store(store), m_tcp(new QTcpSocket(this)), m_udp(new QUdpSocket(this)),
      m_watchdog(new QTimer(this))
{
    if (!m_store) {
        m_ownStore = std::make_unique<SettingsPropertyStore>();
        m_store = m_ownStore.get();
    }
    loadProperties();
    m_diagnosticsLevel = CtiLogWriter::readDiagnosticsLevel(m_log.folder());
    m_assembler.setDiagnosticsLevel(m_diagnosticsLevel);
    m_assembler.setLogSink([this](const QString& line) { m_log.WriteCtiLog(RcvDataLog, 0, line); });

    // The timer only gets its interval here. RestartLinkWatchdog starts it on a link test, on
    // login answers 1000 and 1003, or on a socket error.
    m_watchdog->setInterval(m_watchdogInterval);
    connect(m_watchdog, &QTimer::timeout, this, &CTISrv::onWatchdogTick);
    connect(m_tcp, &QTcpSocket::connected, this, &CTISrv::onTcpConnected);
    connect(m_tcp, &QTcpSocket::readyRead, this, &CTISrv::onTcpReadyRead);
    connect(m_tcp, &QTcpSocket::errorOccurred, this, &CTISrv::onTcpError);
    connect(m_udp, &QUdpSocket::readyRead, this, &CTISrv::onUdpReadyRead);
}

CTISrv::~CTISrv()
{
    // Quietly: no signal may reach a host that is itself being torn down.
    m_tcp->disconnect(this);
    // Both disconnects come before abort() and close(), so nothing the sockets emit while closing
    // can run a handler of this object.
    m_udp->disconnect(this);
    m_tcp->abort();
    m_udp->close();
}

// ---------------------------------------------------------------- properties

void CTISrv::loadProperties()
{
    // Fills the fields directly instead of through the setters, which would write every value
    // straight back to the store. The key spellings, with their mixed case, must match the ones
    // the setters pass to save().
    const CtiPropertyStore& s = *m_store;
    m_savedDebugPacket = static_cast<qint16>(s.value("debugPacket", 0).toInt());
    m_foreColor = s.value("ForeColor", 0).toInt();
    m_enabled = s.value("Enabled", false).toBool();
    m_font = s.value("Font", QString()).toString();
    m_backStyle = static_cast<qint16>(s.value("BackStyle", 0).toInt());
    m_borderStyle = static_cast<qint16>(s.value("BorderStyle", 0).toInt());
    m_password = s.value("password", DefaultSwitchPassword).toString();
    m_userName = s.value("userName", DefaultSwitchPassword).toString();
    m_remoteHostIP = s.value("remoteHostIP", QString()).toString();
    m_lineID = s.value("lineID", QVariant::fromValue<qint16>(0));
    m_tagEx = static_cast<qint16>(s.value("TagEx", 0).toInt());
    m_backColor = s.value("BackColor", 0).toInt();
    // Kept as text in the store, as setLoginType writes it; text that is not a number reads as 0.
    m_loginType = static_cast<qint16>(s.value("loginType", QStringLiteral("0")).toString().toInt());
    m_remotePort = s.value("RemotePort", 5003).toInt();
    m_udpLocalPort = s.value("UDPLocalPort", 5009).toInt();
    m_udpRemotePort = s.value("UDPRemotePort", 5009).toInt();
    m_udpRemoteHost = s.value("UDPRemoteHost", QString()).toString();
    m_log.setFolder(s.value("logFolder", CtiLogWriter::defaultFolder()).toString());
    m_udpBindAddress = s.value("udpBindAddress", QStringLiteral("0.0.0.0")).toString();
    m_watchdogInterval = s.value("linkWatchdogInterval", DefaultWatchdogInterval).toInt();
    // A zero interval would make the timer fire on every pass of the event loop and log in without
    // pause, so anything not positive falls back to the default.
    if (m_watchdogInterval <= 0)
        m_watchdogInterval = DefaultWatchdogInterval;
}

// Writes through at once, with no separate commit step. The name must be the key loadProperties
// reads, or the value will not be found when the next object loads.
void CTISrv::save(const char* name, const QVariant& value)
{
    m_store->setValue(QString::fromLatin1(name), value);
}

void CTISrv::setDebugPacket(qint16 value)
{
    // Kept for the host's store only: the level in force comes from debug.ini.
    m_savedDebugPacket = value;
    save("debugPacket", value);
}

void CTISrv::setForeColor(qint32 value)
{
    m_foreColor = value;
    save("ForeColor", value);
}

void CTISrv::setEnabled(bool value)
{
    m_enabled = value;
    save("Enabled", value);
}

void CTISrv::setFont(const QString& value)
{
    m_font = value;
    save("Font", value);
}

void CTISrv::setBackStyle(qint16 value)
{
    m_backStyle = value;
    save("BackStyle", value);
}

void CTISrv::setBorderStyle(qint16 value)
{
    m_borderStyle = value;
    save("BorderStyle", value);
}

void CTISrv::setUserName(const QString& value)
{
    m_userName = value;
    save("userName", value);
}

void CTISrv::setPassword(const QString& value)
{
    m_password = value;
    save("password", value);
}

void CTISrv::setRemoteHostIP(const QString& value)
{
    m_remoteHostIP = value;
    save("remoteHostIP", value);
}

void CTISrv::setLineID(const QVariant& value)
{
    m_lineID = value;
    save("lineID", value);
}

// Changes the value only in design mode. Otherwise field and store stay as they are and the caller
// gets SetNotSupportedAtRuntime; 0 means the value was taken.
int CTISrv::setTagEx(qint16 value)
{
    if (!m_designMode)
        return SetNotSupportedAtRuntime;
    m_tagEx = value;
    save("TagEx", value);
    return 0;
}

void CTISrv::setBackColor(qint32 value)
{
    m_backColor = value;
    save("BackColor", value);
}

qint16 CTISrv::sockStatu() const
{
    return stateNumber(m_tcp->state());
}

void CTISrv::setLoginType(qint16 value)
{
    m_loginType = value;
    save("loginType", QString::number(value));
}

// Prefers the address the socket is bound to. An unbound socket has none and a wildcard binding
// names no single interface, so the first IPv4 address of the machine that is not loopback is used
// instead, and loopback when there is none. With several network cards the answer depends on the
// order in which Qt lists them.
QString CTISrv::UDPLocalIP() const
{
    const QHostAddress bound = m_udp->localAddress();
    if (!bound.isNull() && bound != QHostAddress::AnyIPv4 && bound != QHostAddress::Any)
        return addressText(bound);
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

// Takes any number; login() checks the range before it connects. An open connection keeps its port
// until the next connect.
void CTISrv::setRemotePort(qint32 value)
{
    m_remotePort = value;
    save("RemotePort", value);
}

// The range is checked in UDPStart, and a channel already started keeps its old port until it is
// stopped and started again.
void CTISrv::setUDPLocalPort(qint32 value)
{
    m_udpLocalPort = value;
    save("UDPLocalPort", value);
}

void CTISrv::setUDPRemotePort(qint32 value)
{
    m_udpRemotePort = value;
    save("UDPRemotePort", value);
}

void CTISrv::setUDPRemoteHost(const QString& value)
{
    m_udpRemoteHost = value;
    save("UDPRemoteHost", value);
}

// Log lines written from now on go to the new folder. The diagnostics level is not read again: it
// stays as the constructor found it in the folder set at that time.
void CTISrv::setLogFolder(const QString& folder)
{
    m_log.setFolder(folder);
    save("logFolder", folder);
}

// Has no effect on a channel already started; the address is used at the next UDPStart that binds.
void CTISrv::setUdpBindAddress(const QString& address)
{
    m_udpBindAddress = address;
    save("udpBindAddress", address);
}

// Values of zero or less are ignored and not saved. A running timer keeps its old interval until
// RestartLinkWatchdog next applies this one.
void CTISrv::setLinkWatchdogInterval(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    m_watchdogInterval = milliseconds;
    save("linkWatchdogInterval", milliseconds);
}

bool CTISrv::isLinkWatchdogActive() const
{
    return m_watchdog->isActive();
}

// ---------------------------------------------------------------- sending

void CTISrv::sendCliDataToZorvik(QByteArray frame)
{
    // No queue: a request made while the link is down is simply lost.
    if (m_tcp->state() != QAbstractSocket::ConnectedState)
        return;
    // The sum is filled in last, over the finished bytes, and in this method's own copy, as frame
    // is passed by value. A frame that then fails the check is dropped without a signal.
    FillPackSum(frame);
    if (!CheckPackSum(frame))
        return;
    m_tcp->write(frame);
}

// Common last step of the request methods. An error found while building becomes errorOccur and
// nothing is sent; a request with neither error nor frame does nothing. Callers learn nothing from
// the return, not even that the link was down.
void CTISrv::issue(const SwitchRequest& request)
{
    if (request.error) {
        emit errorOccur(request.error->id, request.error->number, request.error->text);
        return;
    }
    if (!request.frame.isEmpty())
        sendCliDataToZorvik(request.frame);
}

// Like most request methods below, this leaves layout and argument checks to SwitchRequests and
// returns without waiting. What the switch answers arrives later as a signal, through
// zorvikToCTISrvResProcess.
void CTISrv::cmdQueryUserInfo(qint16 ID)
{
    issue(SwitchRequests::cmdQueryUserInfo(ID));
}

void CTISrv::cmdIntoConference(qint16 ID)
{
    issue(SwitchRequests::cmdIntoConference(ID));
}

void CTISrv::cmdCallDivert(qint16 ID)
{
    issue(SwitchRequests::cmdCallDivert(ID));
}

void CTISrv::cmdCallCancel(qint16 ID)
{
    issue(SwitchRequests::cmdCallCancel(ID));
}

void CTISrv::cmdGetTisStatus(qint16 ID)
{
    issue(SwitchRequests::cmdGetTisStatus(ID));
}

void CTISrv::cmdCallHold(qint16 ID)
{
    issue(SwitchRequests::cmdCallHold(ID));
}

void CTISrv::cmdDial(qint16 ID, const QString& phone)
{
    issue(SwitchRequests::cmdDial(ID, phone));
}

void CTISrv::cmdOffHook(qint16 ID)
{
    issue(SwitchRequests::cmdOffHook(ID));
}

void CTISrv::cmdOnHook(qint16 ID)
{
    issue(SwitchRequests::cmdOnHook(ID));
}

// False means just one thing, callerOverflow, and then no signal is emitted. Any other builder
// error goes out as errorOccur through issue() and the method still returns true, so true does not
// prove that a frame was sent.
bool CTISrv::cmdIVRPlayReq(qint16 ID, const QString& voiceID)
{
    const SwitchRequest request = SwitchRequests::cmdIVRPlayReq(ID, voiceID);
    if (request.callerOverflow)
        return false;
    issue(request);
    return true;
}

void CTISrv::cmdIVRRemoveLine(qint16 ID)
{
    issue(SwitchRequests::cmdIVRRemoveLine(ID));
}

void CTISrv::cmdIVRStopPlay(qint16 ID)
{
    issue(SwitchRequests::cmdIVRStopPlay(ID));
}

void CTISrv::cmdIVRCallDivert(qint16 ID, const QString& phone)
{
    issue(SwitchRequests::cmdIVRCallDivert(ID, phone));
}

void CTISrv::rCommand(qint16 ID, const QByteArray& cmdReq)
{
    issue(SwitchRequests::rCommand(ID, cmdReq));
}

void CTISrv::cmdSetSrvCls(qint16 ID, qint16 setID, qint16 setSrvCls)
{
    issue(SwitchRequests::cmdSetSrvCls(ID, setID, setSrvCls));
}

void CTISrv::cmdSMSRequest(qint16 ID, qint16 UserType, qint16 GSMID)
{
    issue(SwitchRequests::cmdSMSRequest(ID, UserType, GSMID));
}

void CTISrv::cmdSMSSendData(qint16 ID, qint16 UserType, qint16 GSMID, const QString& data)
{
    issue(SwitchRequests::cmdSMSSendData(ID, UserType, GSMID, data));
}

// Starts a walk over other lines. A good frame skips issue() because the walk flag has to be
// raised for it, while a builder error goes through issue() and leaves the flag as it was.
// otherLineProcess lowers the flag at the record whose dstID is -1.
void CTISrv::cmdGetOtherIDTisStatu(qint16 ID, qint16 UserType, qint16 dstID)
{
    const SwitchRequest request = SwitchRequests::cmdGetOtherIDTisStatu(ID, UserType, dstID);
    if (!request.ok()) {
        issue(request);
        return;
    }
    // Answers about other lines are only taken while a walk is asked for.
    m_walkFlag = true;
    sendCliDataToZorvik(request.frame);
    m_log.WriteCtiLog(CtiLog, 0,
                      QStringLiteral("Normal:[getOtherIDInfo] ID[%1] userType[%2] dstID[%3] 0line,")
                          .arg(ID)
                          .arg(UserType)
                          .arg(dstID));
}

void CTISrv::cmdSetMorningCall(qint16 ID, qint16 UserType, qint16 dstID,
                               const QString& morningCallTime)
{
    issue(SwitchRequests::cmdSetMorningCall(ID, UserType, dstID, morningCallTime));
}

void CTISrv::cmdGetMorningCall(qint16 ID, qint16 UserType, qint16 dstID)
{
    issue(SwitchRequests::cmdGetMorningCall(ID, UserType, dstID));
}

void CTISrv::cmdCancelMorningCall(qint16 ID, qint16 UserType, qint16 dstID)
{
    issue(SwitchRequests::cmdCancelMorningCall(ID, UserType, dstID));
}

void CTISrv::UDPSendData(qint16, const QString&) {}

void CTISrv::cmdSetNoDisturb(qint16 ID, bool setFlag)
{
    issue(SwitchRequests::cmdSetNoDisturb(ID, setFlag));
}

void CTISrv::cmdResetLSTrunk(qint16 ID, qint16 dstID)
{
    issue(SwitchRequests::cmdResetLSTrunk(ID, dstID));
}

void CTISrv::cmdGetSrvClsInfo(qint16 ID, qint16 srvCls)
{
    issue(SwitchRequests::cmdGetSrvClsInfo(ID, srvCls));
}

void CTISrv::cmdGetVersionInfo(qint16 ID)
{
    issue(SwitchRequests::cmdGetVersionInfo(ID));
}

void CTISrv::cmdSetSeatOffRing(qint16 ID, qint16 dstID, bool isClosed)
{
    issue(SwitchRequests::cmdSetSeatOffRing(ID, dstID, isClosed));
}

void CTISrv::cmdConnectControlPBX(qint16 linkNumber, qint16 channelB, qint16 addressType,
                                  const QString& connectAddress, qint16 connectSubAddress)
{
    issue(SwitchRequests::cmdConnectControlPBX(linkNumber, channelB, addressType, connectAddress,
                                               connectSubAddress));
}

void CTISrv::cmdDisconnectControlPBX(qint16 linkNumber, qint16 channelB)
{
    issue(SwitchRequests::cmdDisconnectControlPBX(linkNumber, channelB));
}

void CTISrv::cmdSendDataToRemotePBX(qint16 linkNumber, qint16 channelB, qint16 dataLength,
                                    const QByteArray& data)
{
    const SwitchRequest request =
        SwitchRequests::cmdSendDataToRemotePBX(linkNumber, channelB, dataLength, data);
    // The dump is taken from the built frame, where the payload starts at byte 22, so it shows
    // what the frame carries and not what the caller passed. It is written before issue(), hence
    // also when the link is down and the frame is lost.
    if (request.ok() && m_diagnosticsLevel == 99) {
        m_log.WriteCtiLog(
            SendDataLog, 0,
            QStringLiteral(" Send Data! dataType[11] length[%1] data:[").arg(dataLength) +
                plainDump(request.frame.mid(22, dataLength)) + QLatin1Char(']'));
    }
    issue(request);
}

void CTISrv::cmdGetControlHostLink(qint16 linkNumber, qint16 channelB)
{
    issue(SwitchRequests::cmdGetControlHostLink(linkNumber, channelB));
}

// ---------------------------------------------------------------- link

void CTISrv::login(const QString& sUserName, const QString& sPassword)
{
    // Characters are counted before trimming, bytes after it. Eleven characters of two bytes each
    // pass the limit of 20 but make 22 bytes and are refused below. All four checks come before
    // the setters, so a refused login leaves the saved credentials and the link untouched.
    if (sUserName.size() > 20) {
        emit errorOccur(-1, -1, QStringLiteral("[login]The  user's Name length is  more than 20"));
        return;
    }
    if (sPassword.size() > 20) {
        emit errorOccur(-1, -1, QStringLiteral("[login]the password's length is  more than 20"));
        return;
    }
    // Within 20 characters a name can still need more than its 21 bytes on the wire; it
    // is refused rather than cut, as a cut name or password could never log in.
    if (textBytes(sUserName.trimmed()).size() > 21) {
        emit errorOccur(-1, -1, QStringLiteral("[login]The user's Name is longer than 21 bytes"));
        return;
    }
    if (textBytes(sPassword.trimmed()).size() > 21) {
        emit errorOccur(-1, -1, QStringLiteral("[login]the password is longer than 21 bytes"));
        return;
    }
    // Saved before connecting because onTcpConnected builds the login frame from these fields, not
    // from the arguments, and the watchdog reads them again for each new login. They are kept as
    // passed, without trimming.
    setUserName(sUserName);
    setPassword(sPassword);

    // On an open link no connected signal will come, so the handler is called directly and sends a
    // new login frame over the same connection.
    if (m_tcp->state() == QAbstractSocket::ConnectedState) {
        onTcpConnected();
        return;
    }
    // Drops a connect still under way, so that connectToHost starts from an unconnected socket. It
    // also clears m_connectForLogin and must therefore stay ahead of the line that raises the
    // flag.
    closeTcp();
    // Without this test the cast to quint16 below would wrap, and 65537 would connect to port 1.
    if (m_remotePort < 0 || m_remotePort > 65535) {
        emit loginErr(-1, QStringLiteral("-1"),
                      QStringLiteral("[login]Invalid port number %1").arg(m_remotePort));
        return;
    }
    qCDebug(lcSwitchCtl) << "connecting to the switch at" << m_remoteHostIP << m_remotePort;
    // Raised before connectToHost, so that an error from then on also counts as the answer to this
    // login. onTcpError reads it; onTcpConnected and closeTcp clear it.
    m_connectForLogin = true;
    m_tcp->connectToHost(m_remoteHostIP, static_cast<quint16>(m_remotePort));
}

void CTISrv::logout()
{
    closeTcp();
}

void CTISrv::closeTcp()
{
    m_connectForLogin = false;
    // abort() throws away bytes not yet written, so flush() first hands over what it can, such as
    // a request made just before logout(). abort() leaves the socket unconnected on return, which
    // lets login() connect again right after this call.
    if (m_tcp->state() == QAbstractSocket::ConnectedState)
        m_tcp->flush();
    m_tcp->abort();
}

// Runs on the socket's signal and also straight from login() when the link is already open. Once
// the flag is cleared, a later socket error is reported as a link error only; the login's result
// then comes from the switch through loginResProcess.
void CTISrv::onTcpConnected()
{
    m_connectForLogin = false;
    const QByteArray frame = SwitchRequests::BuildLoginPack(m_userName, m_password, m_loginType);
    if (frame.isEmpty()) {
        // Closed before the signal goes out, so that a handler calling login() with other
        // credentials starts a new connection that is not cut off afterwards.
        closeTcp();
        emit loginErr(-1, QStringLiteral("-1"),
                      QStringLiteral("the user name or password does not fit the login frame"));
        return;
    }
    sendCliDataToZorvik(frame);
}

void CTISrv::onTcpReadyRead()
{
    const QByteArray bytes = m_tcp->readAll();
    // A signal handler may delete this object while the frames of one read are being delivered.
    // The pointer then reads null and the remaining callbacks do nothing.
    QPointer<CTISrv> self(this);
    m_assembler.feed(bytes, [this, self](const QByteArray& frame) {
        if (self)
            zorvikToCTISrvResProcess(frame);
    });
}

// A hang-up by the switch emits no signal and neither starts nor stops the watchdog. Any other
// error closes the link, restarts the watchdog and is then reported, so even a first login that
// cannot connect is tried again after one interval.
void CTISrv::onTcpError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The switch hung up: close our side too; the watchdog (if running) logs in again.
        m_connectForLogin = false;
        m_tcp->abort();
        return;
    }
    // Must be read before closeTcp(), which clears the flag. The error text is likewise taken
    // before the socket is reset.
    const bool connecting = m_connectForLogin;
    const qint32 number = socketErrorNumber(error);
    const QString description = m_tcp->errorString();
    closeTcp();
    RestartLinkWatchdog();
    // Comes after the close and the restart, so handlers find the link already down. A refused
    // connect during login gives sockError with 10061 and then loginErr with the text "10061".
    emit sockError(-1, number, QStringLiteral("[sock error]") + description);
    // A connect that fails is also the answer to the login that asked for it.
    if (connecting)
        emit loginErr(-1, QString::number(number), QStringLiteral("[login]") + description);
}

// Each call begins a full new period with the current interval, so the timer fires only when a
// whole interval passes without another call.
void CTISrv::RestartLinkWatchdog()
{
    m_watchdog->stop();
    m_watchdog->setInterval(m_watchdogInterval);
    m_watchdog->start();
}

void CTISrv::StopLinkWatchdog()
{
    m_watchdog->stop();
}

void CTISrv::onWatchdogTick()
{
    // The switch has been silent for a whole period: drop the link and log in afresh. The
    // timer keeps running, so this repeats until the switch answers again.
    qCInfo(lcSwitchCtl) << "switch link silent, logging in again";
    // With the socket closed first, login() has to open a new connection. On a link that still
    // counts as connected it would only send another login frame into the silence.
    closeTcp();
    login(m_userName, m_password);
}

// The answer code is the text in bytes 12 to 18. Code 1000 keeps the link and starts the watchdog.
// Codes 1001, 1002, 1004 and unknown ones close the link and stop the watchdog, so no new login
// follows until someone calls login().
void CTISrv::loginResProcess(const QByteArray& frame)
{
    const qint16 id = lineId(frame);
    const QString code = readText(frame, 12, 7);
    if (code == QLatin1String("1000")) {
        emit loginOK(id);
        RestartLinkWatchdog();
    } else if (code == QLatin1String("1001") || code == QLatin1String("1002")) {
        emit loginErr(id, code,
                      code == QLatin1String("1001") ? QStringLiteral("UserName is not exist!")
                                                    : QStringLiteral("the Password is error"));
        StopLinkWatchdog();
        closeTcp();
    } else if (code == QLatin1String("1003")) {
        // The one refusal that leaves the watchdog running: the link is closed, but the same login
        // is tried again after each interval until the switch answers otherwise.
        RestartLinkWatchdog();
        closeTcp();
        emit loginErr(id, code, QStringLiteral("The user has been logined!"));
    } else if (code == QLatin1String("1004")) {
        StopLinkWatchdog();
        closeTcp();
        emit loginErr(id, code, QStringLiteral("Unknown the loginType[%1]").arg(m_loginType));
    } else {
        closeTcp();
        StopLinkWatchdog();
        emit loginErr(id, code,
                      QStringLiteral("[loginResProcess]Unknow error when logining!(%1)").arg(code));
    }
}

void CTISrv::UDPStart()
{
    // A second start keeps the binding it has (closing it first would leave the channel
    // marked started but deaf).
    if (m_udpStarted)
        return;
    m_udp->close();
    // An empty setting means all IPv4 interfaces; an empty text passed to QHostAddress would give
    // a null address instead.
    const QHostAddress bindAddress(m_udpBindAddress.isEmpty() ? QStringLiteral("0.0.0.0")
                                                              : m_udpBindAddress);
    // The range test has to stand first in the condition, because the cast would wrap: 70000 would
    // bind port 4464.
    if (m_udpLocalPort < 0 || m_udpLocalPort > 65535 ||
        !m_udp->bind(bindAddress, static_cast<quint16>(m_udpLocalPort))) {
        // The number sent with this sockError is the socket's state, not an error number as in
        // onTcpError, and it is read before close() resets it. m_udpStarted stays false, so
        // UDPStart can be called again.
        const qint16 state = stateNumber(m_udp->state());
        m_udp->close();
        emit sockError(-1, state, QStringLiteral("winsckUdp error!"));
        return;
    }
    m_udpStarted = true;
}

// May be called from a handler of UDPDataArrival: onUdpReadyRead tests the flag after each frame
// and stops there.
void CTISrv::UDPStop()
{
    m_udpStarted = false;
    m_udp->close();
}

void CTISrv::onUdpReadyRead()
{
    // Reads until nothing is pending, because Qt does not emit readyRead again for new datagrams
    // while an earlier one is left unread.
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        if (!m_udpStarted)
            continue;
        // Recorded before the accept check, so it names the last sender even when that datagram is
        // then refused.
        m_udpRemoteHostIP = addressText(datagram.senderAddress());
        const QByteArray data = datagram.data();
        if (!UdpDatagramWalk::accepts(m_udpRemoteHostIP, m_udpRemoteHost, int(data.size())))
            continue;
        // The handlers of each frame may delete this object or call UDPStop. Either one ends the
        // method and drops the frames left in the datagram. The pointer must be tested before
        // m_udpStarted, which is a field of this object.
        QPointer<CTISrv> self(this);
        for (const QByteArray& frame : UdpDatagramWalk::walk(data)) {
            UDPBroadCastResProecss(frame);
            if (!self || !m_udpStarted)
                return;
        }
    }
}

// ---------------------------------------------------------------- answers

void CTISrv::zorvikToCTISrvResProcess(const QByteArray& frame)
{
    // Each frame from the TCP link passes here. The type code picks the handler, which reads the
    // subtype and the remaining fields itself.
    const qint16 id = lineId(frame);
    const qint16 type = typeCode(frame);
    switch (type) {
    case LinkTest:
        // Of the frames received, only link tests and the login answers 1000 and 1003 restart the
        // watchdog. A switch that sends call events but no link tests still counts as silent.
        RestartLinkWatchdog();
        break;
    case Version:
        emit versionInfoArrival(id, readText(frame, 19, 40));
        break;
    case Login:
        loginResProcess(frame);
        break;
    case CallControl:
        callControlProcess(frame);
        break;
    case VoiceUnit:
        voiceUnitProcess(frame);
        break;
    case Sms:
        smsProcess(frame);
        break;
    case OtherLine:
        otherLineProcess(frame);
        break;
    case WakeUpCall:
        wakeUpCallProcess(frame);
        break;
    case ServiceClass:
        serviceClassProcess(frame);
        break;
    case RemoteCommand:
        remoteCommandProcess(frame);
        break;
    case NetManagement:
        netManagementProcess(frame);
        break;
    default:
        emit errorOccur(id, -1,
                        QStringLiteral("[ZorvikToCtiSrvResProcess unKnow TypeCode]0 line,unKnow "
                                       "TypeCode(%1)")
                            .arg(type));
        break;
    }
}

void CTISrv::callControlProcess(const QByteArray& frame)
{
    const qint16 id = lineId(frame);
    const qint16 sub = subTypeCode(frame);
    const qint16 userType = readI16(frame, 14);
    switch (sub) {
    case 128:
        // With reportMode3() the undecoded bytes go out in addition to the decoded signal, not in
        // its place. The same holds for the other raw reports further down.
        if (reportMode3())
            emit userInfoGet(rawPart(frame, 6, 422));
        // Texts have fixed widths and 16 bit numbers sit on even offsets. The 41 byte text at 80
        // ends at byte 120, so byte 121 is skipped and the next number is read at 122. The last
        // text ends at 424, inside the raw block above, which covers bytes 6 to 427.
        emit baseInfoArrival(id, userType, readText(frame, 16, 21), readText(frame, 37, 41),
                             readI16(frame, 78), readText(frame, 80, 41), readI16(frame, 122),
                             readText(frame, 124, 301));
        break;
    case 133:
        if (reportMode3())
            emit tisStatuGet(rawPart(frame, 6, 94));
        lineStateProcess(frame);
        break;
    case 21:
        if (reportMode3())
            emit busyPromptGet(rawPart(frame, 6, 54));
        emit busyPrompt(id, userType, -1, readText(frame, 16, 21), readText(frame, 37, 21));
        break;
    case 136:
        // The decoded signal goes first here, while subtypes 128, 133 and 21 send the raw one
        // first. A host that uses both cannot rely on one order for all subtypes.
        emit tisStatu2Arrival(id, userType, readI16(frame, 16), readI16(frame, 18),
                              readI16(frame, 20));
        if (reportMode3())
            emit tisStatu2Get(rawPart(frame, 6, 16));
        break;
    case 144:
        emit noDisturbanceArrival(id, userType, readI16(frame, 16), userType,
                                  readText(frame, 18, 21));
        break;
    case 145:
    case 146: {
        const qint16 assID = readI16(frame, 16);
        const qint16 assType = readI16(frame, 18);
        const QString phone = readText(frame, 20, 21);
        const QString name = readText(frame, 41, 21);
        if (sub == 145)
            emit CallDivertUpdate(id, userType, 0, assID, assType, phone, name);
        else
            emit CallDivertPrompt(id, userType, 0, assID, assType, phone, name);
        break;
    }
    case 147:
        emit HoldDataUpdate(id, userType, 0, readI16(frame, 16), 0, QString(), QString());
        break;
    case 148:
        emit MixDataUdpate(id, userType, 0, readI16(frame, 16));
        break;
    // Unknown subtypes are ignored without errorOccur, unlike in voiceUnitProcess or smsProcess.
    default:
        break;
    }
}

// One state frame can lead to several signals. lineStateEvents derives the list from the state,
// both user types and ioFlag, and the signals go out in the order of that list. All of them take
// their values from the one decoded record.
void CTISrv::lineStateProcess(const QByteArray& frame)
{
    const LineStateRecord r = LineStateRecord::decode(frame);
    // Tested before each signal, as a handler of the one before may have deleted this object.
    const QPointer<CTISrv> self(this);
    for (LineEvent event : lineStateEvents(r.state, r.userType, r.ioFlag, r.assUserType)) {
        if (!self)
            return;
        switch (event) {
        case LineEvent::OutOfService:
            emit outOfService(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone,
                              r.assUserName, r.mixData, r.holdUserID, r.holdUserType,
                              r.holdUserPhone);
            break;
        case LineEvent::Idle:
            emit idle(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone, r.assUserName,
                      r.mixData, r.holdUserID, r.holdUserType, r.holdUserPhone);
            break;
        case LineEvent::CalledRing:
            emit calledRing(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone, r.assUserName,
                            r.mixData, r.holdUserID, r.holdUserType, r.holdUserPhone);
            break;
        case LineEvent::BackRing:
            emit backRing(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone, r.assUserName,
                          r.mixData, r.holdUserID, r.holdUserType, r.holdUserPhone);
            break;
        case LineEvent::Dial:
            emit dial(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone, r.assUserName,
                      r.mixData, r.holdUserID, r.holdUserType, r.holdUserPhone);
            break;
        case LineEvent::OnCall:
            emit onCall(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone, r.assUserName,
                        r.mixData, r.holdUserID, r.holdUserType, r.holdUserPhone);
            break;
        case LineEvent::HurryHangUp:
            emit hurryHangUp(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone,
                             r.assUserName, r.mixData, r.holdUserID, r.holdUserType,
                             r.holdUserPhone);
            break;
        case LineEvent::Connected:
            emit connected(r.lineId, r.userType, r.ioFlag, r.assID, r.assUserType, r.assPhone,
                           r.assUserName, r.mixData, r.holdUserID, r.holdUserType, r.holdUserPhone);
            break;
        case LineEvent::PhoneDisplay:
            emit phoneDisplay(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone,
                              r.assUserName, r.mixData);
            break;
        case LineEvent::DialedDisplay:
            emit dialedDisplay(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone,
                               r.assUserName, r.mixData);
            break;
        case LineEvent::Freeing:
            emit freeing(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone, r.assUserName);
            break;
        case LineEvent::LineError:
            emit lineError(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone, r.assUserName);
            break;
        case LineEvent::InTrunkAllocated2:
            emit inTrunkAllocated2(r.lineId, r.userType, r.ioFlag, r.assID, r.assUserType,
                                   r.assPhone, r.assUserName);
            break;
        case LineEvent::InTrunkAllocated:
            // This signal and outTrunkAllocated take the user type as a QVariant, while the
            // variants ending in 2 take it as a plain number.
            emit inTrunkAllocated(r.lineId, QVariant::fromValue(r.userType), r.ioFlag, r.assID,
                                  r.assUserType, r.assPhone, r.assUserName);
            break;
        case LineEvent::OutTrunkAllocated2:
            emit outTrunkAllocated2(r.lineId, r.userType, r.ioFlag, r.assID, r.assUserType,
                                    r.assPhone, r.assUserName);
            break;
        case LineEvent::OutTrunkAllocated:
            emit outTrunkAllocated(r.lineId, QVariant::fromValue(r.userType), r.ioFlag, r.assID,
                                   r.assUserType, r.assPhone, r.assUserName);
            break;
        case LineEvent::OutTrunkCall:
            emit outTrunkCall(r.lineId, r.userType, r.ioFlag, r.assID, r.assUserType, r.assPhone,
                              r.assUserName);
            break;
        case LineEvent::TrunkDialPrepare:
            emit trunkDialPrepare(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone,
                                  r.assUserName);
            break;
        case LineEvent::TrunkDTMFReceive:
            emit trunkDTMFReceive(r.lineId, r.userType, r.assID, r.assUserType, r.assPhone,
                                  r.assUserName);
            break;
        case LineEvent::ChannelStatusChange:
            // The only signal in this switch that passes r.state on; for the others the state is
            // implied by which signal is emitted.
            emit channelStatusChange(r.lineId, r.userType, r.state, r.assID, r.assUserType,
                                     r.assPhone, r.assUserName);
            break;
        }
    }
}

void CTISrv::voiceUnitProcess(const QByteArray& frame)
{
    const qint16 id = lineId(frame);
    const qint16 sub = subTypeCode(frame);
    const qint16 userType = readI16(frame, 14);
    switch (sub) {
    case 1:
        emit IVRCallIn(id, userType, readText(frame, 16, 21));
        break;
    case 2:
        emit IVRUserDial(id, userType, readText(frame, 16, 21));
        break;
    case 3:
        emit IVRRemoveLine(id, userType);
        break;
    case 4:
        emit IVRPlayEnd(id, userType);
        break;
    case 9:
        emit IVRCallDivOK(id, userType);
        break;
    case 16:
    case 17:
        // Both failures share one signal, and passing sub on lets the host tell 16 from 17.
        emit IVRCallDivErr(id, userType, sub);
        break;
    case 25:
        emit IVRCallBack(id, userType, readText(frame, 16, 21));
        break;
    default:
        // Returns right after the error, so an unknown subtype gives no IVRDataArrival. In
        // smsProcess the raw report follows even then.
        emit errorOccur(id, 19,
                        QStringLiteral("[zorvikToCtiSrvResProcess CTIVOICE]0 line,unknow CTIVOICE "
                                       "subTypeCode(%1)")
                            .arg(sub));
        return;
    }
    if (reportMode3())
        emit IVRDataArrival(rawTail(frame));
}

void CTISrv::smsProcess(const QByteArray& frame)
{
    const qint16 id = lineId(frame);
    const qint16 sub = subTypeCode(frame);
    const qint16 userType = readI16(frame, 14);
    const qint16 gsmId = readI16(frame, 16);
    switch (sub) {
    case 3:
        emit SMSRequestSuccess(id, userType, gsmId);
        break;
    case 6:
        // Both failure signals repeat the subtype as their error number, 6 here and 5 below.
        emit SMSRequestFailure(
            id, userType, gsmId, 6,
            QStringLiteral("the Switch is not support SMS board,Please contact your provider ！"));
        break;
    case 4:
        emit SMSSendSuccess(id, userType, gsmId);
        break;
    case 5:
        emit SMSSendFailure(id, userType, gsmId, 5, QStringLiteral("SMS send failure！"));
        break;
    default:
        emit errorOccur(
            id, sub, QStringLiteral("[zorvikToCTISrvRes SMS]unknow SMS subTypeCode(%1)").arg(sub));
        break;
    }
    if (reportMode3())
        emit SMSChannelInfoGet(rawTail(frame));
}

void CTISrv::otherLineProcess(const QByteArray& frame)
{
    // With no walk under way the frame is dropped before decoding, and reportMode3() gets no raw
    // copy either.
    if (!m_walkFlag)
        return;
    const qint16 sub = subTypeCode(frame);
    const OtherLineRecord r = OtherLineRecord::decode(frame);
    if (sub == 1) {
        const QPointer<CTISrv> self(this);
        emit otherIDTisInfoArrival(r.lineId, r.dstUserType, r.dstID, r.dstUserType, r.dstStatu,
                                   r.srvCls, r.dstPhone, r.dstUserName, r.mixData);
        if (!self)
            return;
        // Carries the same values as the signal before it. The object is tested in between, since
        // the first handler may have deleted it.
        emit otherIDTisInfoArrival2(r.lineId, r.dstUserType, r.dstID, r.dstUserType, r.dstStatu,
                                    r.srvCls, r.dstPhone, r.dstUserName, r.mixData);
    } else {
        emit errorOccur(r.lineId, sub,
                        QStringLiteral("[ZorvikToCtiSrvResProcess OperationOtherID]Unknow "
                                       "subTypeCode(%1)")
                            .arg(sub));
    }
    if (reportMode3())
        emit otherIDTisInfoGet(rawTail(frame));
    // A record with dstID -1 ends the walk, whatever its subtype, but is itself still reported
    // above. Later records are ignored until cmdGetOtherIDTisStatu raises the flag again.
    if (r.dstID == -1)
        m_walkFlag = false;
}

void CTISrv::wakeUpCallProcess(const QByteArray& frame)
{
    const qint16 id = lineId(frame);
    const qint16 sub = subTypeCode(frame);
    const qint16 userType = readI16(frame, 14);
    const qint16 dstId = readI16(frame, 16);
    // Subtypes 1 and 2 share one layout, with a 20 byte text at offset 18; for subtype 3 no text
    // is read.
    switch (sub) {
    case 1:
        emit morningCallSetArrival(id, userType, dstId, readText(frame, 18, 20));
        break;
    case 2:
        emit morningCallGetArrival(id, userType, dstId, readText(frame, 18, 20));
        break;
    case 3:
        emit morningCallCancelArrival(id, userType, dstId);
        break;
    default:
        emit errorOccur(id, sub, QStringLiteral("[morningCall]unKnown subTypeCode(%1)").arg(sub));
        break;
    }
}

void CTISrv::serviceClassProcess(const QByteArray& frame)
{
    const qint16 id = lineId(frame);
    const qint16 sub = subTypeCode(frame);
    // Any other subtype is reported with the fixed number 36 and appears only in the message,
    // whereas wakeUpCallProcess passes the subtype itself as the number.
    if (sub == 1)
        emit srvClsInfoArrival(id, readI16(frame, 16), readText(frame, 18, 41));
    else
        emit errorOccur(id, 36, QStringLiteral("[ GetSrvClsInfo ]unknow subTypeCode(%1)").arg(sub));
}

void CTISrv::remoteCommandProcess(const QByteArray& frame)
{
    const qint16 id = lineId(frame);
    if (reportMode3())
        emit cmdResultGet(rawPart(frame, 6, 106));
    // Padding to 112 bytes keeps the reads below inside the record even when the frame is short:
    // the number at 16, the code in bytes 18 to 28 and the message in 29 to 109. The raw report
    // above ends at the same byte, as 6 + 106 = 112.
    const QByteArray record = rawPart(frame, 0, 112); // CopyRecord112
    const qint16 opId = readI16(record, 16);
    const QString code = readText(record, 18, 11);
    // Only exactly six zeros mean success. Any other text, a shorter run of zeros included, goes
    // out as rcommandErr together with the message.
    if (code == QLatin1String("000000"))
        emit rcommandOK(id, 0, opId);
    else
        emit rcommandErr(id, 0, opId, code, readText(record, 29, 81));
}

void CTISrv::netManagementProcess(const QByteArray& frame)
{
    const qint16 sub = subTypeCode(frame);
    const qint16 linkNumber = readI16(frame, 16);
    const qint16 channelB = readI16(frame, 18);
    switch (sub) {
    case 3:
    case 4:
        emit netManageConnectStatus(linkNumber, channelB, readI16(frame, 20));
        break;
    case 6:
    case 12: {
        const qint16 dataLength = readI16(frame, 20);
        // The block is always 300 bytes, filled up with zeros, so its size says nothing about the
        // content. Handlers get dataLength exactly as the frame gives it and must limit it
        // themselves before using it as a count.
        const QByteArray data = rawPart(frame, 22, 300);
        if (sub == 12 && m_diagnosticsLevel == 99) {
            // A length beyond the data field dumps the field, never past it.
            const int shown = qBound(0, int(dataLength), 300);
            // The logged length is the one from the frame, while the dump uses the limited one: a
            // length of 400 dumps 300 bytes and -5 dumps none.
            m_log.WriteCtiLog(NetLog, 0,
                              QStringLiteral("  receive data! dataType[%1] length[%2] data:[")
                                      .arg(sub)
                                      .arg(dataLength) +
                                  plainDump(data.left(shown)) + QLatin1Char(']'));
        }
        // Subtypes 6 and 12 share one layout and differ in the signal; only 12 is ever logged.
        if (sub == 12)
            emit netManageDataReceived(linkNumber, channelB, dataLength, data);
        else
            emit netManageGetLinkNumber(linkNumber, channelB, dataLength, data);
        break;
    }
    default:
        emit errorOccur(lineId(frame), -1,
                        QStringLiteral("[ZorvikToCtiSrvResProcess unKnow netManage subTypeCode]0 "
                                       "line,unKnow subTypeCode(%1)")
                            .arg(sub));
        break;
    }
}

void CTISrv::UDPBroadCastResProecss(const QByteArray& frame)
{
    // Broadcasts are used for this one kind of frame; anything else is dropped without an error
    // signal.
    if (typeCode(frame) != CallControl || subTypeCode(frame) != 136)
        return;
    // The arguments do not follow the byte order: after offset 16 come 20 and 22, and only then
    // 18. Subtype 136 over TCP reads 16, 18 and 20 in sequence, so the two calls cannot be
    // swapped. The last three arguments are constants, as no further fields are read from the
    // frame.
    emit UDPDataArrival(lineId(frame), readI16(frame, 14), readI16(frame, 16), readI16(frame, 20),
                        readI16(frame, 22), readI16(frame, 18), 0, QString(), QString());
}
