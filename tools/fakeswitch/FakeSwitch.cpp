/*
 * Plays a telephone switch: it takes TCP links on loopback, answers their binary request frames
 * and keeps a table of lines whose calls it simulates. Bytes go through a per-link assembler to
 * handleRequest(), which serves only logins until the link has a user. Call requests and the
 * scripting methods change the same m_lines entries, and report() turns an entry into a line state
 * frame for the logged-in clients. Lines in a call with each other are linked both ways through
 * partyId. UDP datagrams are sent separately and change nothing in the table.
 */
#include "FakeSwitch.h"

#include "SwitchAnswerFrames.h"
#include "SwitchPacket.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

using namespace SwitchPacket;
namespace F = SwitchAnswerFrames;

Q_LOGGING_CATEGORY(lcFakeSwitch, "kestrel.fakeswitch")

QString FakeSwitch::dialledNumber(const QByteArray& frame)
{
    // Digit codes index this string, so 10 is '0', 11 is '*' and 12 is '#'; the codes 8, 10, 11
    // read "80*". A code outside 1 to 16 becomes '?'.
    static const char digits[] = "?1234567890*#ABCD";
    const int count = qBound(0, int(readI16(frame, 16)), 20);
    QString number;
    for (int i = 0; i < count; ++i) {
        const int code = readU8(frame, 18 + i);
        number += (code >= 1 && code <= 16) ? QChar::fromLatin1(digits[code]) : QChar(u'?');
    }
    return number;
}

FakeSwitch::FakeSwitch(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_udp(new QUdpSocket(this)),
      m_linkTest(new QTimer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeSwitch::onNewConnection);
    connect(m_linkTest, &QTimer::timeout, this, &FakeSwitch::sendLinkTest);
}

// The sockets are children of m_server and are destroyed after the members are gone. Cutting their
// signals first keeps a late disconnected from reaching onClientGone().
FakeSwitch::~FakeSwitch()
{
    for (auto& c : m_clients)
        c->socket->disconnect(this);
}

bool FakeSwitch::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 FakeSwitch::port() const
{
    return m_server->serverPort();
}

void FakeSwitch::close()
{
    m_server->close();
    dropConnections();
}

void FakeSwitch::addAccount(const QString& userName, const QString& password)
{
    m_accounts.insert(userName, password);
}

int FakeSwitch::loggedInCount() const
{
    int n = 0;
    for (const auto& c : m_clients)
        n += c->user.isEmpty() ? 0 : 1;
    return n;
}

void FakeSwitch::addLine(const FakeLine& line)
{
    m_lines.insert(line.id, line);
}

void FakeSwitch::addExtension(qint16 id, const QString& phone, const QString& userName)
{
    FakeLine line;
    line.id = id;
    line.userType = userType_DTEL1;
    line.phone = phone;
    line.userName = userName;
    addLine(line);
}

void FakeSwitch::addTrunk(qint16 id, const QString& phone)
{
    FakeLine line;
    line.id = id;
    line.userType = userType_LSTRUNK;
    line.phone = phone;
    addLine(line);
}

QList<QByteArray> FakeSwitch::receivedOf(qint16 type, int subType) const
{
    QList<QByteArray> out;
    for (const QByteArray& f : m_received) {
        if (typeCode(f) == type && (subType < 0 || subTypeCode(f) == subType))
            out.append(f);
    }
    return out;
}

// ---------------------------------------------------------------- connections

void FakeSwitch::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto client = std::make_unique<Client>();
        client->socket = socket;
        m_clients.push_back(std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onClientData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onClientGone(socket); });
    }
}

FakeSwitch::Client* FakeSwitch::clientOf(QTcpSocket* socket)
{
    for (auto& c : m_clients) {
        if (c->socket == socket)
            return c.get();
    }
    return nullptr;
}

void FakeSwitch::onClientData(QTcpSocket* socket)
{
    Client* client = clientOf(socket);
    if (!client)
        return;
    client->assembler.feed(socket->readAll(), [this, socket](const QByteArray& frame) {
        if (Client* c = clientOf(socket))
            handleRequest(*c, frame);
    });
}

void FakeSwitch::onClientGone(QTcpSocket* socket)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if ((*it)->socket == socket) {
            m_clients.erase(it);
            break;
        }
    }
    socket->deleteLater();
    // Without a logged-in client there is nobody to test. A later login does not start the timer
    // again; that takes setLinkTestInterval().
    if (loggedInCount() == 0)
        m_linkTest->stop();
}

// m_clients is emptied and the signals are cut before abort(), which emits disconnected at once;
// onClientGone() would otherwise run in the middle of the loop and schedule each socket's deletion
// a second time.
void FakeSwitch::dropConnections()
{
    const auto clients = std::move(m_clients);
    m_clients.clear();
    for (const auto& c : clients) {
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
    }
    m_linkTest->stop();
}

// Answers one client, while sendFrame() goes to the logged-in ones. FillPackSum() works on the
// by-value copy, so the caller's frame stays as it was.
void FakeSwitch::reply(Client& client, QByteArray frame)
{
    FillPackSum(frame);
    client.socket->write(frame);
}

void FakeSwitch::sendFrame(QByteArray frame)
{
    FillPackSum(frame);
    for (auto& c : m_clients) {
        if (!c->user.isEmpty())
            c->socket->write(frame);
    }
}

// Goes out as given, without FillPackSum() and also to clients not logged in, so a test can send
// broken or partial frames.
void FakeSwitch::sendRaw(const QByteArray& bytes)
{
    for (auto& c : m_clients)
        c->socket->write(bytes);
}

void FakeSwitch::sendLinkTest()
{
    sendFrame(F::linkTest());
}

void FakeSwitch::setLinkTestInterval(int milliseconds)
{
    m_linkTest->stop();
    if (milliseconds > 0) {
        m_linkTest->setInterval(milliseconds);
        m_linkTest->start();
    }
}

// ---------------------------------------------------------------- requests

void FakeSwitch::handleRequest(Client& client, const QByteArray& frame)
{
    // Recorded and signalled before the login check, so requests that get no answer are seen too.
    m_received.append(frame);
    emit requestReceived(frame);
    const qint16 type = typeCode(frame);
    if (type == Login) {
        handleLogin(client, frame);
        return;
    }
    if (client.user.isEmpty())
        return; // the switch serves logged-in links only
    const qint16 id = lineId(frame);
    const qint16 sub = subTypeCode(frame);
    switch (type) {
    case Version:
        reply(client, F::version(0, m_version));
        break;
    case CallControl:
        handleCallControl(client, frame);
        break;
    case OtherLine:
        handleOtherLine(client, frame);
        break;
    case ServiceClass: {
        const qint16 cls = readI16(frame, 16);
        reply(client, F::serviceClass(1, id, cls, QStringLiteral("服务等级%1").arg(cls)));
        break;
    }
    case RemoteCommand:
        reply(client, F::remoteCommand(id, sub, QStringLiteral("000000"), QString()));
        break;
    case WakeUpCall:
        reply(client, F::wakeUpCall(sub, id, readI16(frame, 14), readI16(frame, 16),
                                    readText(frame, 18, 14)));
        break;
    case Sms:
        reply(client, F::sms(sub == 1 ? 3 : 4, id, userType_SMS, readI16(frame, 16)));
        break;
    case VoiceUnit:
        if (sub == 5)
            reply(client, F::voiceUnit(4, id, userType_IVRA));
        else if (sub == 6)
            reply(client, F::voiceUnit(9, id, userType_IVRA));
        else if (sub == 7)
            reply(client, F::voiceUnit(3, id, userType_IVRA));
        break;
    case NetManagement:
        if (sub == 1 || sub == 2)
            reply(client,
                  F::netConnectStatus(sub == 1 ? 3 : 4, readI16(frame, 16), readI16(frame, 18), 0));
        else if (sub == 6)
            reply(client, F::netData(6, readI16(frame, 16), readI16(frame, 18), 0, {}));
        break;
    default:
        break;
    }
}

// The checks run in a fixed order and the first that fails gives the code: unknown user 1001,
// wrong password 1002, login type not allowed 1004, user on another link 1003. A forced result
// skips them all, so forcing 1000 logs in whoever asks. With m_openLogin only the type and the
// second link are checked, and an empty m_loginTypes lets all types in.
void FakeSwitch::handleLogin(Client& client, const QByteArray& frame)
{
    const QString user = readText(frame, 12, 21);
    const QString password = readText(frame, 33, 21);
    const qint16 loginType = static_cast<qint16>(readText(frame, 54, 7).toInt());
    QString code = m_forcedLoginResult;
    if (code.isEmpty()) {
        bool elsewhere = false;
        for (const auto& c : m_clients)
            elsewhere = elsewhere || (c.get() != &client && c->user == user);
        if (!m_openLogin && !m_accounts.contains(user))
            code = QStringLiteral("1001");
        else if (!m_openLogin && m_accounts.value(user) != password)
            code = QStringLiteral("1002");
        else if (!m_loginTypes.isEmpty() && !m_loginTypes.contains(loginType))
            code = QStringLiteral("1004");
        else if (elsewhere)
            code = QStringLiteral("1003");
        else
            code = QStringLiteral("1000");
    }
    qCDebug(lcFakeSwitch) << "login of" << user << "type" << loginType << "answered" << code;
    // Set before the answer is written, while loggedIn() is emitted after it, so a frame sent from
    // a directly connected slot follows the login answer.
    if (code == QLatin1String("1000"))
        client.user = user;
    reply(client, F::loginAnswer(0, code));
    if (code == QLatin1String("1000"))
        emit loggedIn(user);
}

void FakeSwitch::handleCallControl(Client& client, const QByteArray& frame)
{
    const qint16 id = lineId(frame);
    const qint16 sub = subTypeCode(frame);
    // Checked first because operator[] would add the line.
    if (!m_lines.contains(id))
        return; // a line the switch does not have
    FakeLine& line = m_lines[id];
    switch (sub) {
    case 18:
        handleDial(client, id, frame);
        break;
    case 128:
        reply(client, F::baseInfo(id, line.userType, line.phone, line.userName, line.srvCls,
                                  QStringLiteral("服务等级%1").arg(line.srvCls), 0, QString()));
        break;
    case 130:
        // Only arms a transfer: the next dial from this line uses it up, and hanging up clears it.
        line.diverting = true;
        break;
    case 131:
        reply(client, F::holdUpdate(id, line.userType, line.partyId));
        break;
    case 133: {
        LineStateRecord r;
        r.lineId = id;
        r.userType = line.userType;
        r.state = line.state;
        r.assID = line.partyId;
        r.assUserType = line.partyUserType;
        r.assPhone = line.partyPhone;
        reply(client, F::lineState(r));
        break;
    }
    case 134:
        // Answers a line that is being called; in another state the same request puts the line
        // into dialling.
        if (line.state == TIS_CALLEDRING)
            answerLine(id);
        else
            setLineState(id, TIS_DIAL);
        break;
    case 135:
        hangUpLine(id);
        break;
    case 149:
        line.noDisturb = readI16(frame, 16) != 0;
        reply(client, F::noDisturb(id, line.userType, line.noDisturb ? 1 : 0, line.phone));
        break;
    default:
        break;
    }
}

void FakeSwitch::handleDial(Client& /*client*/, qint16 id, const QByteArray& frame)
{
    const QString number = dialledNumber(frame);
    if (!m_lines.contains(id))
        return;
    qint16 target = -1;
    for (const FakeLine& l : std::as_const(m_lines)) {
        // Trunks and the dialling line itself are no targets, so a line's own number counts as an
        // outside one. If two lines share a phone, the last match wins.
        if (l.userType != userType_LSTRUNK && l.phone == number && l.id != id)
            target = l.id;
    }
    FakeLine& source = m_lines[id];
    if (source.diverting) {
        // Transfer: the held party now rings at the dialled extension, the extension that
        // transferred goes idle.
        source.diverting = false;
        // The party is copied out before the source is cleared, as the target takes it over.
        const qint16 partyId = source.partyId;
        const qint16 partyType = source.partyUserType;
        const QString partyPhone = source.partyPhone;
        source.partyId = -1;
        source.partyPhone.clear();
        source.state = TIS_IDLE;
        report(source);
        if (target >= 0) {
            FakeLine& t = m_lines[target];
            t.partyId = partyId;
            t.partyUserType = partyType;
            t.partyPhone = partyPhone;
            t.state = TIS_CALLEDRING;
            report(t);
            // The held party must point at the new line; without the link back, hangUpLine() on
            // the target would not set it idle.
            if (m_lines.contains(partyId)) {
                FakeLine& p = m_lines[partyId];
                p.partyId = target;
                p.partyUserType = t.userType;
                p.partyPhone = t.phone;
            }
        }
        return;
    }
    if (target >= 0) {
        FakeLine& t = m_lines[target];
        source.partyId = target;
        source.partyUserType = t.userType;
        source.partyPhone = t.phone;
        source.state = TIS_BACKRING;
        t.partyId = id;
        t.partyUserType = source.userType;
        t.partyPhone = source.phone;
        t.state = TIS_CALLEDRING;
        report(source, 1);
        report(t);
        return;
    }
    // An outside number: the call goes out over a trunk and is answered at once.
    source.partyId = -1;
    source.partyUserType = userType_LSTRUNK;
    source.partyPhone = number;
    source.state = TIS_CONNECT;
    report(source, 1);
}

void FakeSwitch::handleOtherLine(Client& client, const QByteArray& frame)
{
    const qint16 asked = readI16(frame, 16);
    OtherLineRecord r;
    r.lineId = lineId(frame);
    r.dstID = -1;
    for (const FakeLine& l : std::as_const(m_lines)) {
        if (l.id >= asked) {
            r.dstID = l.id;
            r.dstUserType = l.userType;
            r.dstStatu = l.state;
            r.dstPhone = l.phone;
            r.dstUserName = l.userName;
            r.srvCls = l.srvCls;
            break;
        }
    }
    reply(client, F::otherLine(1, r));
}

// ---------------------------------------------------------------- line scripting

void FakeSwitch::report(const FakeLine& line, qint16 ioFlag)
{
    LineStateRecord r;
    r.lineId = line.id;
    r.userType = line.userType;
    r.state = line.state;
    r.assID = line.partyId;
    r.assUserType = line.partyUserType;
    r.assPhone = line.partyPhone;
    r.ioFlag = ioFlag;
    // The party's user name is known only if the party has an entry; for an outside party it stays
    // unset.
    if (m_lines.contains(line.partyId))
        r.assUserName = m_lines.value(line.partyId).userName;
    reportLineState(r);
}

// Writes the state back to the table first, so a record handed in directly and a later state query
// agree. An unknown line is sent but not added.
void FakeSwitch::reportLineState(const LineStateRecord& record)
{
    if (m_lines.contains(record.lineId))
        m_lines[record.lineId].state = record.state;
    sendFrame(F::lineState(record));
}

// An unknown id gets an entry here with default fields, unlike in handleCallControl(), which
// ignores it.
void FakeSwitch::setLineState(qint16 lineId, quint8 state)
{
    FakeLine& line = m_lines[lineId];
    line.id = lineId;
    line.state = state;
    report(line);
}

// Links line and trunk to each other but reports just the line; the trunk changes state when
// answerLine() connects both ends.
void FakeSwitch::ringLine(qint16 lineId, const QString& callerPhone, qint16 fromTrunk)
{
    FakeLine& line = m_lines[lineId];
    line.id = lineId;
    line.partyId = fromTrunk;
    line.partyUserType = userType_LSTRUNK;
    line.partyPhone = callerPhone;
    line.state = TIS_CALLEDRING;
    if (m_lines.contains(fromTrunk)) {
        FakeLine& trunk = m_lines[fromTrunk];
        trunk.partyId = lineId;
        trunk.partyUserType = line.userType;
        trunk.partyPhone = line.phone;
    }
    report(line);
}

// Reports the answering end with ioFlag 0 and its party with 1, the value handleDial() gives the
// dialling side.
void FakeSwitch::answerLine(qint16 lineId)
{
    FakeLine& line = m_lines[lineId];
    line.id = lineId;
    line.state = TIS_CONNECT;
    report(line, 0);
    if (m_lines.contains(line.partyId)) {
        FakeLine& party = m_lines[line.partyId];
        party.state = TIS_CONNECT;
        report(party, 1);
    }
}

void FakeSwitch::hangUpLine(qint16 lineId)
{
    FakeLine& line = m_lines[lineId];
    line.id = lineId;
    // Saved first, since the party fields are cleared before the other end is looked up.
    const qint16 partyId = line.partyId;
    line.state = TIS_IDLE;
    line.partyId = -1;
    line.partyUserType = 0;
    line.partyPhone.clear();
    line.diverting = false;
    report(line);
    // The other end goes idle only if it still points here; one that has since been linked to
    // another line keeps its call. A line that is its own party was already reset above.
    if (partyId != lineId && m_lines.contains(partyId) &&
        m_lines.value(partyId).partyId == lineId) {
        FakeLine& party = m_lines[partyId];
        party.state = TIS_IDLE;
        party.partyId = -1;
        party.partyUserType = 0;
        party.partyPhone.clear();
        report(party);
    }
}

// ---------------------------------------------------------------- UDP

void FakeSwitch::broadcastDatagram(const QByteArray& datagram)
{
    // Despite the name, this is one datagram to loopback at m_udpTargetPort.
    m_udp->writeDatagram(datagram, QHostAddress::LocalHost, m_udpTargetPort);
}

void FakeSwitch::broadcastShortState(qint16 lineId, qint16 status, qint16 assID, qint16 ioFlag,
                                     qint16 mixData)
{
    const qint16 userType =
        m_lines.contains(lineId) ? m_lines.value(lineId).userType : qint16(userType_DTEL1);
    broadcastDatagram(F::udpShortState(lineId, userType, status, assID, ioFlag, mixData));
}
