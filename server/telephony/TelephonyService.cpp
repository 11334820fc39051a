/*
 * Connects the phone switch with the logged-in clients. Events of the switch control update the
 * channel table, look the caller up, send call notices to clients and write the call log. In the
 * other direction, datagrams from clients ask for dialling, transfer, no-disturb or plain
 * information, and are answered on the notice port. The handlers share m_caller and
 * m_currentExtension: findCaller fills the first, setCallOwnerFromLine sets the second and may
 * replace the owner, and only then may a notice or a record be made.
 */
#include "TelephonyService.h"

#include "CTISrv.h"
#include "CallRecordStore.h"
#include "CtiPropertyStore.h"
#include "SwitchAnswers.h"
#include "TelephonyLog.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace kestrel::telephony {
namespace {

constexpr int kLoginType = 15;
// Longest extension and number, in characters, taken from a client's command; handleCommand cuts
// off the rest.
constexpr int kMaxExtension = 16;
constexpr int kMaxNumber = 100;
constexpr int kStepMs = 1000; // hang-up after a blacklisted call, steps of a transfer

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Turns an IPv4-mapped IPv6 address into the plain IPv4 one, so that a datagram's sender compares
// equal to the address text in the client list. Other IPv6 addresses pass through unchanged.
QHostAddress normalised(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

} // namespace

TelephonyService::TelephonyService(ITelephonyHost* host, TelephonySettings settings,
                                   QObject* parent)
    : QObject(parent), m_host(host), m_settings(std::move(settings)),
      m_store(std::make_unique<MemoryPropertyStore>())
{
    m_command = new QUdpSocket(this);
    m_sender = new QUdpSocket(this);
    connect(m_command, &QUdpSocket::readyRead, this, [this] {
        // One readyRead can stand for several waiting datagrams, so the queue is read until it is
        // empty.
        while (m_command->hasPendingDatagrams()) {
            const QNetworkDatagram d = m_command->receiveDatagram();
            handleCommand(d.data(), d.senderAddress());
        }
    });
    // Without telephony m_cti stays null, which is why the code that commands the switch tests it.
    // The command socket exists either way, so information requests can still be answered.
    if (m_settings.enabled) {
        m_cti = new CTISrv(m_store.get(), this);
        connectControl();
    }
}

// As a child object the control would otherwise be deleted by the QObject destructor, which runs
// after m_store has been destroyed.
TelephonyService::~TelephonyService()
{
    // The control refers to the store; it goes first.
    delete m_cti;
    m_cti = nullptr;
}

// Gives the port really bound, which matters when the configured port is 0 and the system picks
// one.
quint16 TelephonyService::commandPort() const
{
    return m_command->localPort();
}

// The result speaks only for the command port. A failed bind does not hold back the switch login,
// whose outcome arrives later through the control's signals.
bool TelephonyService::start()
{
    const bool bound = m_command->bind(m_settings.commandBindAddress, m_settings.commandPort);
    if (!bound)
        qCCritical(lcTelephony) << "telephony command service cannot listen on port"
                                << m_settings.commandPort << ":" << m_command->errorString();
    if (m_settings.enabled)
        loginSwitch();
    return bound;
}

// Logs out of the switch only; the command socket stays bound.
void TelephonyService::stop()
{
    if (m_cti)
        m_cti->logout();
    m_loggedIn = false;
}

// Needs m_cti, which the constructor makes under the same enabled setting that start tests before
// it calls this.
void TelephonyService::loginSwitch()
{
    m_cti->setRemoteHostIP(m_settings.switchHost);
    m_cti->setRemotePort(m_settings.switchPort);
    m_cti->setUserName(m_settings.userName);
    m_cti->setPassword(m_settings.password);
    m_cti->setLoginType(kLoginType);
    m_host->telephonyStatus(QStringLiteral("正在登录Ordx交换机...."), false);
    qCInfo(lcTelephony) << "logging in to the switch at" << m_settings.switchHost
                        << m_settings.switchPort << "as" << m_settings.userName;
    m_cti->login(m_settings.userName, m_settings.password);
}

// Maps each signal of the control to a handler. Most handlers end in lineEventHandled, emitted
// after the tables and records have been dealt with.
void TelephonyService::connectControl()
{
    connect(m_cti, &CTISrv::loginOK, this, [this](qint16) {
        m_host->telephonyStatus(QStringLiteral("登录Ordx交换机成功！"), false);
        m_loggedIn = true;
        // Starts the enumeration of the lines at 0; onOtherLine stores each answer and asks for
        // the next one.
        m_cti->cmdGetOtherIDTisStatu(0, 1, 0);
    });
    // Shared by the three failure signals. It also clears m_loggedIn, so no-disturb commands are
    // refused until a login succeeds again.
    const auto failed = [this](const QString& text) {
        m_host->telephonyStatus(text, true);
        m_loggedIn = false;
    };
    connect(m_cti, &CTISrv::loginErr, this,
            [failed](qint16, const QString& code, const QString& desc) {
                qCWarning(lcTelephony) << "switch login failed:" << code << desc;
                failed(QStringLiteral("登录Ordx交换机失败,请检查相关配置或网络！"));
            });
    connect(m_cti, &CTISrv::sockError, this, [failed](qint16, qint32 number, const QString& d) {
        qCWarning(lcTelephony) << "switch link error" << number << d;
        failed(QStringLiteral("与Ordx交换机通信错误,请检查相关配置或网络！"));
    });
    connect(m_cti, &CTISrv::errorOccur, this, [failed](qint16, qint32 number, const QString& d) {
        qCWarning(lcTelephony) << "switch control error" << number << d;
        failed(QStringLiteral("程序错误！"));
    });
    connect(m_cti, &CTISrv::otherIDTisInfoArrival, this, &TelephonyService::onOtherLine);

    connect(m_cti, &CTISrv::calledRing, this,
            [this](qint16 id, qint16 ut, qint16 assID, qint16 assUt, const QString& phone) {
                onCalledRing(id, ut, assID, assUt, phone);
            });
    connect(m_cti, &CTISrv::phoneDisplay, this,
            [this](qint16 id, qint16, qint16, qint16, const QString& phone) {
                onPhoneDisplay(id, phone);
            });
    connect(m_cti, &CTISrv::busyPrompt, this,
            [this](qint16 id, qint16, qint16 assID, const QString& phone) {
                onBusyPrompt(id, assID, phone);
            });
    connect(m_cti, &CTISrv::connected, this,
            [this](qint16 id, qint16 ut, qint16 io, qint16 assID, qint16 assUt,
                   const QString& phone) { onConnected(id, ut, io, assID, assUt, phone); });
    connect(m_cti, &CTISrv::idle, this,
            [this](qint16 id, qint16 ut, qint16 assID, qint16 assUt, const QString& phone) {
                onIdle(id, ut, assID, assUt, phone);
            });
    connect(m_cti, &CTISrv::dial, this,
            [this](qint16 id, qint16 ut, qint16 assID, qint16 assUt, const QString& phone) {
                onDial(id, ut, assID, assUt, phone);
            });
    // Makes a handler for events that change nothing but the line's state. The state is captured
    // by value, so each connection below keeps its own.
    const auto plain = [this](quint8 state) {
        return
            [this, state](qint16 id, qint16 ut, qint16 assID, qint16 assUt, const QString& phone) {
                setState(id, ut, assID, assUt, phone, state);
                emit lineEventHandled(id);
            };
    };
    connect(m_cti, &CTISrv::outOfService, this, plain(TIS_OUTOFSERVICE));
    connect(m_cti, &CTISrv::backRing, this, plain(TIS_BACKRING));
    connect(m_cti, &CTISrv::onCall, this, plain(TIS_ONCALL));
    connect(m_cti, &CTISrv::dialedDisplay, this,
            [this](qint16 id, qint16 ut, qint16 assID, qint16 assUt, const QString& phone) {
                // The same event means two states: TIS_ONCALL when ut is 1, TIS_CONNECT for any
                // other value.
                setState(id, ut, assID, assUt, phone, ut == 1 ? TIS_ONCALL : TIS_CONNECT);
                emit lineEventHandled(id);
            });
}

void TelephonyService::onOtherLine(qint16 id, qint16 userType, qint16 dstID, qint16 dstUserType,
                                   qint16 dstStatu, quint8, const QString& dstPhone,
                                   const QString& dstUserName, qint16)
{
    // An id of -1 ends the enumeration, as no further request is sent.
    if (dstID == -1)
        return;
    TxCTIData e;
    e.queryLine = id;
    e.userType = userType;
    e.lineId = dstID;
    e.lineUserType = dstUserType;
    e.state = quint8(dstStatu);
    e.extension = dstPhone;
    e.lineUserName = dstUserName;
    m_channels.addLine(e);
    m_cti->cmdGetOtherIDTisStatu(0, 1, qint16(dstID + 1));
}

void TelephonyService::setState(qint16 id, qint16 userType, qint16 assID, qint16 assUserType,
                                const QString& assPhone, quint8 state)
{
    // The argument order differs from this method's own: number and state come before the other
    // party's type and line. An event for a line not in the table changes nothing.
    m_channels.setLineState(id, userType, assPhone, state, assUserType, assID);
}

// ---------------------------------------------------------------- call events

void TelephonyService::onCalledRing(qint16 id, qint16 userType, qint16 assID, qint16 assUserType,
                                    const QString& assPhone)
{
    // The state is stored first, because the lookup below reads the ringing number back from the
    // table entry.
    setState(id, userType, assID, assUserType, assPhone, TIS_CALLEDRING);
    const auto entry = m_channels.line(id);
    // The blacklist flag is tested only after a successful lookup. A line not in the table or a
    // failed query lets the call ring on.
    if (entry && findCaller(entry->otherNumber) && m_caller.blacklisted) {
        qCInfo(lcTelephony) << "blacklisted caller on line" << id << ": taken and hung up";
        // The call is taken at once and hung up one step, 1000 ms, later.
        m_cti->cmdOffHook(id);
        hangUpLater(id);
    }
    emit lineEventHandled(id);
}

void TelephonyService::hangUpLater(qint16 lineId)
{
    // One timer per line, so blacklisted calls on two lines are both hung up.
    QTimer*& timer = m_hangUpTimers[lineId];
    // The first use of a line id creates its timer and its single connection; later calls reuse
    // both, so one timeout sends one on-hook command.
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kStepMs);
        connect(timer, &QTimer::timeout, this, [this, lineId] {
            if (m_cti)
                m_cti->cmdOnHook(lineId);
        });
    }
    // Starting a timer that is still running begins its second anew.
    timer->start();
}

void TelephonyService::onPhoneDisplay(qint16 id, const QString& assPhone)
{
    // An unknown number passes too, since findCaller fails only on a database error;
    // notifyIncomingCall then sends the unknown-caller notice. The line's stored state is left
    // alone here.
    if (findCaller(assPhone)) {
        setCallOwnerFromLine(id);
        notifyIncomingCall(assPhone);
    }
    emit lineEventHandled(id);
}

void TelephonyService::onBusyPrompt(qint16 id, qint16 assID, const QString& assPhone)
{
    if (!assPhone.isEmpty() && findCaller(assPhone)) {
        setCallOwnerFromLine(id);
        const auto entry = m_channels.line(id);
        // Compares with the stored other party: a busy prompt about the line this one is already
        // linked to is not logged as a missed call.
        if (entry && assID != entry->otherLine)
            addCallRecord(QStringLiteral("未接电话"), assPhone, QStringLiteral("忙提示"));
    }
    emit lineEventHandled(id);
}

void TelephonyService::onConnected(qint16 id, qint16 userType, qint16 ioFlag, qint16 assID,
                                   qint16 assUserType, const QString& assPhone)
{
    // A copy taken before setState overwrites the entry; the test for a new call below needs the
    // old state and other party.
    const auto previous = m_channels.line(id);
    if (!assPhone.isEmpty() && findCaller(assPhone)) {
        setCallOwnerFromLine(id);
        if (ioFlag == 0) {
            notifyIncomingCall(assPhone);
            // Keeps a repeated report of the same call from being logged twice: with the same
            // other line and a previous state of TIS_CONNECT, no record is added.
            if (previous && (assID != previous->otherLine || previous->state == TIS_CALLEDRING ||
                             previous->state == TIS_IDLE))
                addCallRecord(QStringLiteral("已接电话"), assPhone, QStringLiteral("通话"));
        } else if (ioFlag == 1) {
            addCallRecord(QStringLiteral("已拔电话"), assPhone, QStringLiteral("通话"));
        }
    }
    // Comes after addCallRecord, which stores the record id, number and start on the line.
    // setState leaves those three fields alone, so onIdle can still use them.
    setState(id, userType, assID, assUserType, assPhone, TIS_CONNECT);
    emit lineEventHandled(id);
}

void TelephonyService::onIdle(qint16 id, qint16 userType, qint16 assID, qint16 assUserType,
                              const QString& assPhone)
{
    // The state before the event decides what ended: a ringing line gives a missed call, a
    // connected one gets its duration written. The copy must therefore be taken before TIS_IDLE is
    // stored.
    const auto previous = m_channels.line(id);
    if (previous) {
        if (previous->state == TIS_CALLEDRING && !previous->otherNumber.isEmpty()) {
            // The idle report usually carries no number any more; the missed call is then
            // matched by the number that rang, so the record keeps its customer.
            if (findCaller(assPhone.isEmpty() ? previous->otherNumber : assPhone)) {
                setCallOwnerFromLine(id);
                // The record takes the number that rang, even when the lookup used the one from
                // the idle report.
                addCallRecord(QStringLiteral("未接电话"), previous->otherNumber,
                              QStringLiteral("空闲时"));
            }
        } else if (previous->state == TIS_CONNECT || previous->state == TIS_ONCALL) {
            updateCallDuration(id);
        }
    }
    setState(id, userType, assID, assUserType, assPhone, TIS_IDLE);
    emit lineEventHandled(id);
}

void TelephonyService::onDial(qint16 id, qint16 userType, qint16 assID, qint16 assUserType,
                              const QString& assPhone)
{
    // The stored TIS_DIAL is what dialForClient requires before it accepts a client's dial
    // request.
    setState(id, userType, assID, assUserType, assPhone, TIS_DIAL);
    logLine(nowText() + QStringLiteral(":摘机ID:") + QString::number(id) +
            QStringLiteral(",分机号:") + m_channels.extensionOf(id));
    emit lineEventHandled(id);
}

// ---------------------------------------------------------------- routines

bool TelephonyService::findCaller(const QString& number)
{
    // True means that the lookup ran, not that somebody was found; callers look at the fields of
    // m_caller for that. After a failure m_caller is blank, because find clears it first.
    QString error;
    if (CallerLookup::find(m_host->telephonyDatabase(), number, &m_caller, &error))
        return true;
    // A lookup only reads: on a fresh session it runs once more.
    if (m_host->recoverTelephonyDatabase() &&
        CallerLookup::find(m_host->telephonyDatabase(), number, &m_caller, &error))
        return true;
    // Reports the error of the last attempt made.
    qCWarning(lcTelephony) << "caller lookup failed:" << error;
    return false;
}

void TelephonyService::setCallOwnerFromLine(qint16 lineId)
{
    // Set before any return. An empty extension makes notifyIncomingCall and addCallRecord do
    // nothing, so no value from an earlier call lingers.
    m_currentExtension = m_channels.extensionOf(lineId);
    if (m_currentExtension.isEmpty())
        return;
    for (const TelephonyClient& c : m_host->telephonyClients()) {
        if (c.extension == m_currentExtension) {
            // The user logged in at the extension replaces the owner found in the database. With
            // no such user, the customer's own owner stays and goes into the record.
            m_caller.ownerName = c.userName;
            m_caller.ownerId = c.userId;
            return;
        }
    }
}

void TelephonyService::notifyIncomingCall(const QString& number)
{
    if (m_currentExtension.isEmpty())
        return;
    const QList<TelephonyClient> clients = m_host->telephonyClients();
    // A call with a customer id is noticed to the first client on the extension only, while one
    // without goes to each client there. A contact person whose customer is missing is handled as
    // unknown too.
    if (!m_caller.customerId.isEmpty()) {
        for (const TelephonyClient& c : clients) {
            if (c.extension != m_currentExtension)
                continue;
            TelCallRecord r;
            r.connectionHandle = c.clientId;
            r.customerId = m_caller.customerId;
            // The contact id is sent only for a contact call; for a customer call the field keeps
            // its default.
            if (m_caller.kind == ContactCall)
                r.contactId = m_caller.contactId;
            r.phone = number;
            const auto type =
                std::uint8_t(m_caller.kind == ContactCall ? ContactCall : CustomerCall);
            sendNotice(QHostAddress(c.address), callDatagram(type, r));
            m_host->telephonyActivity(QDateTime::currentDateTime(), c.address, m_caller.ownerName,
                                      m_caller.ownerName + QStringLiteral("有来电:") + number);
            return;
        }
        return;
    }
    TelCallRecord r;
    r.phone = number;
    for (const TelephonyClient& c : clients) {
        if (c.extension == m_currentExtension)
            sendNotice(QHostAddress(c.address), callDatagram(UnknownCall, r));
    }
}

void TelephonyService::sendNotice(const QHostAddress& to, const QByteArray& datagram)
{
    // The address comes from the client list as text; text that is no address gives a null
    // QHostAddress.
    if (to.isNull()) {
        qCWarning(lcTelephony) << "call notice not sent: the client has no valid address";
        return;
    }
    // Success means only that the datagram was handed to the network; UDP does not tell whether it
    // arrived.
    if (m_sender->writeDatagram(datagram, to, m_settings.noticePort) < 0)
        qCWarning(lcTelephony) << "call notice to" << to.toString()
                               << "failed:" << m_sender->errorString();
}

bool TelephonyService::addCallRecord(const QString& type, const QString& number,
                                     const QString& situation)
{
    // Relies on setCallOwnerFromLine having been called for this event. False is returned both for
    // an extension that is not logged and for a failed insert.
    if (!CallRecordStore::isRecordedExtension(m_currentExtension))
        return false;
    CallRecordRow row;
    row.recordId = CallRecordStore::newRecordId();
    row.customerId = m_caller.customerId;
    row.contactId = m_caller.contactId;
    row.ownerId = m_caller.ownerId;
    row.type = type;
    row.phone = number;
    row.extension = m_currentExtension;
    row.situation = situation;
    QString error;
    if (!CallRecordStore::insert(m_host->telephonyDatabase(), row, &error)) {
        qCCritical(lcTelephony) << "call record of" << number << "on extension"
                                << m_currentExtension << "could not be written:" << error;
        m_host->recoverTelephonyDatabase(); // for the next call
        logLine(nowText() + QStringLiteral(":通话记录写入失败,分机:") + m_currentExtension +
                QStringLiteral(",号码:") + number);
        return false;
    }
    // Done only after the row exists, so the line does not hold the id of a record that was never
    // written. The start is this machine's clock, whereas the row's date is the database server's.
    m_channels.setLineCall(number, m_currentExtension, row.recordId, QDateTime::currentDateTime());
    return true;
}

void TelephonyService::updateCallDuration(qint16 lineId)
{
    const LineCall call = m_channels.loadLineCall(lineId);
    m_currentExtension = call.extension;
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 ms = CallRecordStore::durationMs(call.start, now);
    // Calls without a written record have no record id and are skipped here, as are lengths of 0
    // or less.
    if (!call.recordId.isEmpty() && call.start.isValid() && !call.number.isEmpty() && ms > 0) {
        QString error;
        if (!CallRecordStore::setDuration(m_host->telephonyDatabase(), call.recordId, call.number,
                                          ms, &error)) {
            qCCritical(lcTelephony)
                << "duration of call record" << call.recordId << "could not be written:" << error;
            m_host->recoverTelephonyDatabase();
        }
    }
    // Runs even when nothing was written or the update failed; with the record id emptied, a later
    // idle event cannot write to this record again.
    m_channels.clearLineCall(lineId, now);
}

void TelephonyService::logLine(const QString& text)
{
    m_host->telephonyLog(text);
}

// ---------------------------------------------------------------- command service

std::optional<TelephonyClient> TelephonyService::clientAt(const QList<TelephonyClient>& clients,
                                                          const QHostAddress& sender,
                                                          const QString& extension)
{
    // A client without an extension is stored with an empty one, so an empty request would
    // otherwise match it.
    if (extension.isEmpty())
        return std::nullopt;
    const QHostAddress from = normalised(sender);
    for (const TelephonyClient& c : clients) {
        // Both the extension and the address must fit, and both addresses are normalised first.
        // Where several clients share them, the first in the list is returned.
        if (c.extension == extension && normalised(QHostAddress(c.address)) == from)
            return c;
    }
    return std::nullopt;
}

// The weaker of the two checks: any logged-in client at this address will do. It is enough for
// information requests, while commands on a line also go through clientAt.
bool TelephonyService::isClientAddress(const QList<TelephonyClient>& clients,
                                       const QHostAddress& sender)
{
    const QHostAddress from = normalised(sender);
    for (const TelephonyClient& c : clients) {
        if (normalised(QHostAddress(c.address)) == from)
            return true;
    }
    return false;
}

void TelephonyService::handleCommand(const QByteArray& datagram, const QHostAddress& sender)
{
    // A datagram from which no type can be read is dropped without an answer or a log entry.
    const auto type = datagramType(datagram);
    if (!type)
        return;
    const QList<TelephonyClient> clients = m_host->telephonyClients();
    // Stands before the switch, so a sender without a login gets no answer of any kind.
    if (!isClientAddress(clients, sender)) {
        qCWarning(lcTelephony) << "telephony command" << *type << "from" << sender.toString()
                               << "dropped: no client is logged in from there";
        return;
    }
    switch (*type) {
    case DialRequest:
    case TransferRequest:
    case NoDisturbOff:
    case NoDisturbOn: {
        TelCallRecord record = decodeCallRecord(datagramBody(datagram));
        // Cut before clientAt is called, so the extension compared is the same one the command
        // then acts on.
        record.extension = record.extension.left(kMaxExtension);
        record.phone = record.phone.left(kMaxNumber);
        // Stays 0 when the extension is not the sender's; the client still gets an answer and sees
        // the refusal as a failed command.
        qint32 result = 0;
        if (!clientAt(clients, sender, record.extension)) {
            qCWarning(lcTelephony)
                << "telephony command" << *type << "from" << sender.toString()
                << "refused: extension" << record.extension << "is not the sender's";
        } else if (*type == DialRequest) {
            result = dialForClient(record);
        } else if (*type == TransferRequest) {
            result = transferForClient(record);
        } else {
            result = setNoDisturbForClient(record, *type == NoDisturbOn);
        }
        // Dial and transfer share one answer type, and both no-disturb requests share the other,
        // so the answer does not say which request it belongs to.
        reply(sender,
              integerDatagram(*type == DialRequest || *type == TransferRequest ? DialResult
                                                                               : NoDisturbResult,
                              result));
        break;
    }
    case ChannelTableRequest:
        reply(sender, channelTableDatagram(m_channels.channelRecords()));
        break;
    case FinanceKindRequest:
        reply(sender, integerDatagram(FinanceKindAnswer, m_host->financeLinkKind()));
        break;
    case TelephonyOnRequest:
        reply(sender, integerDatagram(TelephonyOnAnswer, m_settings.enabled ? 1 : 0));
        break;
    case DatabaseKindRequest:
        reply(sender, integerDatagram(DatabaseKindAnswer, m_host->databaseKind()));
        break;
    // Other types are ignored without an answer.
    default:
        break;
    }
}

void TelephonyService::reply(const QHostAddress& to, const QByteArray& datagram)
{
    // The answer goes to the configured notice port at the sender's address, not to the port the
    // request came from. Clients must therefore listen there, as they do for call notices.
    if (m_sender->writeDatagram(datagram, normalised(to), m_settings.noticePort) < 0)
        qCWarning(lcTelephony) << "telephony answer to" << to.toString()
                               << "failed:" << m_sender->errorString();
}

// Returns 1 once the command has been given to the control, which does not mean that the call went
// through.
qint32 TelephonyService::dialForClient(const TelCallRecord& record)
{
    const auto line = m_channels.lineByExtension(record.extension);
    if (!line) {
        logLine(nowText() + QStringLiteral(":分机:") + record.extension +
                QStringLiteral(",分机id:-1,没有找到此分机ID"));
        return 0;
    }
    // Dialling works only on a line whose last stored state is TIS_DIAL. The client is told 0 in
    // any other state, and nothing is sent to the switch.
    if (line->state != TIS_DIAL || !m_cti)
        return 0;
    m_cti->cmdDial(line->lineId, record.phone);
    logLine(nowText() + QStringLiteral(":分机:") + record.extension + QStringLiteral(",分机id:") +
            QString::number(line->lineId) + QStringLiteral(",状态为TIS_DIAL"));
    return 1;
}

qint32 TelephonyService::transferForClient(const TelCallRecord& record)
{
    const auto line = m_channels.lineByExtension(record.extension);
    // Only a connected line can be transferred, since the first step puts its present call on
    // hold.
    if (!line || line->state != TIS_CONNECT || !m_cti)
        return 0;
    // Copies for the delayed steps, which run after this method has returned and the caller's
    // record is gone.
    const qint16 id = line->lineId;
    const QString number = record.phone;
    // The steps are spaced by kStepMs: hold at once, divert after 1000 ms, dial after about 2000
    // ms. The 1 returned below goes out after the first step, so it does not cover the later two.
    m_cti->cmdCallHold(id);
    // Each transfer keeps its own line and number through its steps.
    QTimer::singleShot(kStepMs, this, [this, id, number] {
        if (!m_cti)
            return;
        m_cti->cmdCallDivert(id);
        QTimer::singleShot(kStepMs, this, [this, id, number] {
            if (m_cti)
                m_cti->cmdDial(id, number);
        });
    });
    return 1;
}

qint32 TelephonyService::setNoDisturbForClient(const TelCallRecord& record, bool on)
{
    const auto line = m_channels.lineByExtension(record.extension);
    // Here the login flag counts rather than the line's state, so the setting can be changed
    // during a call as well.
    if (!line || !m_loggedIn || !m_cti)
        return 0;
    m_cti->cmdSetNoDisturb(line->lineId, on);
    return 1;
}

} // namespace kestrel::telephony
