/*
 * Runs one login session at a time over a TCP socket, with every step driven by socket signals.
 * The connected signal sends the login line, incoming bytes are cut into lines by readLines(), and
 * handleLine() turns them into signals. Refusal, failure and disconnection all end in closed(),
 * where m_session lets one close event out per attempt.
 */
#include "ActiveRecordClient.h"

#include "ClientDataLog.h"

#include <QTcpSocket>

TActiveRecordClient::TActiveRecordClient(QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_open = true;
        sendLine("LOGIN " + m_userName.toUtf8().toBase64() + ' ' + m_password.toUtf8().toBase64());
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &TActiveRecordClient::readLines);
    connect(m_socket, &QTcpSocket::disconnected, this, &TActiveRecordClient::closed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        qCInfo(lcClientData).noquote()
            << "recording server" << HostIP << HostPort << m_socket->errorString();
        // A refused or failed connection never reaches "connected": close it here. An
        // error on a live connection ends in "disconnected", which closes it.
        if (!m_open)
            closed();
    });
}

TActiveRecordClient::~TActiveRecordClient()
{
    // The signals are cut off before the abort, so closing the socket cannot call closed() and
    // emit from an object being destroyed.
    m_socket->disconnect(this);
    m_socket->abort();
}

void TActiveRecordClient::login(const QString& userName, const QString& password)
{
    m_userName = userName;
    m_password = password;
}

void TActiveRecordClient::connectToServer()
{
    // Aborting comes before the flags are set: a live old connection reports its own close here,
    // while m_session still belongs to it, and cannot end the new attempt.
    m_socket->abort();
    m_pending.clear();
    m_loggedIn = false;
    m_open = false;
    m_session = true;
    bool ok = false;
    // Text that is no number, or one above 65535 such as "70000", fails here, and Ononclose is
    // emitted before this method returns.
    const quint16 port = HostPort.toUShort(&ok);
    if (!ok) {
        qCWarning(lcClientData).noquote() << "recording server port is not a number:" << HostPort;
        closed();
        return;
    }
    m_socket->connectToHost(HostIP, port);
}

void TActiveRecordClient::disconnectFromServer()
{
    m_socket->disconnectFromHost();
}

bool TActiveRecordClient::query(const QString& searchText)
{
    if (!m_loggedIn)
        return false;
    sendLine("QUERY " + searchText.toUtf8().toBase64());
    return true;
}

void TActiveRecordClient::sendLine(const QByteArray& line)
{
    m_socket->write(line + '\n');
}

void TActiveRecordClient::readLines()
{
    m_pending += m_socket->readAll();
    qsizetype end;
    // One read may bring several lines or part of one. Whatever follows the last line break stays
    // in m_pending until more bytes complete it.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        handleLine(line);
    }
}

void TActiveRecordClient::handleLine(const QByteArray& line)
{
    if (line == "OK" && !m_loggedIn) {
        m_loggedIn = true;
        emit OnConnect();
    } else if (line == "DENIED") {
        qCInfo(lcClientData) << "recording server refused the login";
        m_socket->abort();
        // The abort may already have run closed() through the disconnected signal; this second
        // call then finds m_session false and emits nothing.
        closed();
    } else if (line.startsWith("RESULT ") || line == "RESULT") {
        // An empty answer arrives as "RESULT" alone because trimming drops its blank; mid(7) then
        // yields empty text.
        emit OnonSQLResult(QString::fromUtf8(QByteArray::fromBase64(line.mid(7))));
    }
}

void TActiveRecordClient::closed()
{
    // One close event for each connection attempt, however it ended.
    m_loggedIn = false;
    m_open = false;
    if (!m_session)
        return;
    m_session = false;
    emit Ononclose();
}
