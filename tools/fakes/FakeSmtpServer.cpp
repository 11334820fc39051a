/*
 * Plays the server side of SMTP for a client under test, from greeting to queued message. start()
 * runs a listener on a thread of its own; each admitted socket gets a session that cuts the input
 * into lines and takes a line as a command, an AUTH answer or message text, depending on its
 * state. Sessions run on that thread while the test calls from another, so the counters, lists and
 * planned faults they share sit behind m_mutex. The TLS setup is read without the lock and so has
 * to be in place before start().
 */
#include "FakeSmtpServer.h"

#include <QMutexLocker>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <functional>

// One client's session.
class FakeSmtpConnection : public QObject
{
public:
    // The session is a child of its socket, so the deleteLater on disconnect destroys both. With
    // implicit TLS the greeting waits for the encrypted signal, as no SMTP text may go out before
    // the handshake is done.
    FakeSmtpConnection(FakeSmtpServer& server, QSslSocket* socket)
        : QObject(socket), m_server(server), m_socket(socket)
    {
        connect(socket, &QSslSocket::readyRead, this, &FakeSmtpConnection::readLines);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        if (server.m_tls == FakeSmtpServer::Tls::Implicit) {
            connect(socket, &QSslSocket::encrypted, this, [this] { reply("220 fake SMTP ready"); });
            startTls();
        } else {
            reply("220 fake SMTP ready");
        }
    }

private:
    enum class State
    {
        Command,
        AuthUser,
        AuthPassword,
        Data,
    };

    void startTls()
    {
        m_socket->setLocalCertificate(m_server.m_certificate);
        m_socket->setPrivateKey(m_server.m_key);
        m_socket->startServerEncryption();
        m_encrypted = true;
    }

    void reply(const QByteArray& line) { m_socket->write(line + "\r\n"); }

    void record(const QString& text)
    {
        QMutexLocker lock(&m_server.m_mutex);
        m_server.m_commands.append(text);
    }

    // One readyRead may bring several lines or part of one: the loop takes the complete lines and
    // leaves an unfinished tail in the socket for the next signal. CR LF and a bare LF both end a
    // line.
    void readLines()
    {
        while (m_socket->canReadLine()) {
            QByteArray line = m_socket->readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (m_state == State::Data)
                dataLine(line);
            else
                handle(line);
            // QUIT and a planned cut close the socket inside the calls above, so lines still
            // buffered must not be handled.
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    bool tlsMissing() const
    {
        return m_server.m_tls == FakeSmtpServer::Tls::StartTls && !m_encrypted;
    }

    void handle(const QByteArray& line)
    {
        if (m_state == State::AuthUser) {
            record(QStringLiteral("***"));
            m_user = QString::fromUtf8(QByteArray::fromBase64(line));
            m_state = State::AuthPassword;
            reply("334 UGFzc3dvcmQ6");
            return;
        }
        if (m_state == State::AuthPassword) {
            record(QStringLiteral("***"));
            login(QString::fromUtf8(QByteArray::fromBase64(line)));
            return;
        }
        const QByteArray verb = line.split(' ').value(0).toUpper();
        // Keeps the five letters of the mechanism and drops what follows: "AUTH LOGIN abcd" is
        // recorded as "AUTH LOGIN".
        record(verb == "AUTH" ? QStringLiteral("AUTH ") + QString::fromUtf8(line.mid(5, 5))
                              : QString::fromUtf8(line));
        if (verb == "EHLO") {
            QByteArray out = "250-fake.test\r\n";
            if (tlsMissing())
                out += "250-STARTTLS\r\n";
            out += "250 AUTH LOGIN\r\n";
            m_socket->write(out);
        } else if (verb == "HELO") {
            reply("250 fake.test");
        } else if (verb == "STARTTLS" && tlsMissing()) {
            reply("220 begin TLS");
            // The go-ahead has to leave as plain text, so it is flushed before encryption starts.
            m_socket->flush();
            startTls();
        } else if (verb == "AUTH") {
            // A user name sent along with AUTH LOGIN is not taken: it makes the argument differ
            // from LOGIN and gets 504.
            if (tlsMissing())
                reply("530 TLS first");
            else if (line.mid(5).trimmed().toUpper() != "LOGIN")
                reply("504 unknown mechanism");
            else {
                m_state = State::AuthUser;
                reply("334 VXNlcm5hbWU6");
            }
        } else if (verb == "QUIT") {
            reply("221 bye");
            m_socket->disconnectFromHost();
        } else if (verb == "NOOP" || verb == "HELP") {
            reply("250 OK");
        } else if (verb == "RSET") {
            m_delivery = {};
            reply("250 OK");
        } else if (!m_loggedIn) {
            reply("530 log in first");
        } else {
            transaction(verb, line);
        }
    }

    void login(const QString& password)
    {
        // Set for both outcomes, so the client can send AUTH again after a 535.
        m_state = State::Command;
        if (m_user != m_server.m_user || password != m_server.m_password) {
            reply("535 wrong password");
            return;
        }
        QMutexLocker lock(&m_server.m_mutex);
        ++m_server.m_logins;
        lock.unlock();
        m_loggedIn = true;
        reply("235 logged in");
    }

    // Takes what stands between the angle brackets: "MAIL FROM:<box1> SIZE=10" gives "box1". An
    // empty path and missing brackets both give an empty string, which MAIL accepts and RCPT
    // refuses.
    static QString pathOf(const QByteArray& line)
    {
        const qsizetype open = line.indexOf('<');
        const qsizetype close = line.indexOf('>', open);
        if (open < 0 || close < 0)
            return {};
        return QString::fromUtf8(line.mid(open + 1, close - open - 1));
    }

    void transaction(const QByteArray& verb, const QByteArray& line)
    {
        if (verb == "MAIL") {
            m_delivery = {};
            m_delivery.from = pathOf(line);
            reply("250 OK");
        } else if (verb == "RCPT") {
            const QString address = pathOf(line);
            QMutexLocker lock(&m_server.m_mutex);
            const bool refused = address.isEmpty() || m_server.m_refused.contains(address);
            lock.unlock();
            if (refused) {
                reply("550 no such user");
                return;
            }
            m_delivery.recipients.append(address);
            reply("250 OK");
        } else if (verb == "DATA") {
            if (m_delivery.recipients.isEmpty()) {
                reply("554 no valid recipients");
                return;
            }
            m_state = State::Data;
            reply("354 end with .");
        } else {
            reply("502 unknown command");
        }
    }

    void dataLine(const QByteArray& line)
    {
        if (line != ".") {
            if (!m_server.m_keepData)
                return;
            // The sender doubles a leading dot so that text cannot look like the end mark; one dot
            // is removed here, so "..a" is stored as ".a".
            m_delivery.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
            return;
        }
        m_state = State::Command;
        QMutexLocker lock(&m_server.m_mutex);
        // Counts finished messages down: after cutAtData(2) the first goes from 2 to 1 and is
        // accepted, the second reaches 0 and is cut. The cut comes at the closing dot, with the
        // whole text sent, and the message is not added to m_deliveries. At 0 the fault is spent.
        if (m_server.m_cutAt > 0 && --m_server.m_cutAt == 0) {
            lock.unlock();
            m_socket->abort();
            return;
        }
        if (!m_server.m_keepData)
            m_delivery.data.clear();
        // Stored before the 250 goes out, so a client that has its answer finds the message in
        // deliveries().
        m_server.m_deliveries.append(m_delivery);
        lock.unlock();
        m_delivery = {};
        reply("250 queued");
    }

    FakeSmtpServer& m_server;
    QSslSocket* m_socket;
    State m_state = State::Command;
    QString m_user;
    bool m_loggedIn = false;
    bool m_encrypted = false;
    FakeSmtpServer::Delivery m_delivery;
};

namespace {
class SmtpListener : public QTcpServer
{
public:
    explicit SmtpListener(FakeSmtpServer& server) : m_server(server) {}
    std::function<bool()> accepted; // false: the connection is turned away

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        if (!accepted()) {
            // Turned away before the greeting, as a server that is gone.
            socket->abort();
            socket->deleteLater();
            return;
        }
        new FakeSmtpConnection(m_server, socket);
    }

private:
    FakeSmtpServer& m_server;
};
} // namespace

FakeSmtpServer::FakeSmtpServer(const QString& user, const QString& password, QObject* parent)
    : QObject(parent), m_user(user), m_password(password)
{
}

// The listener and its sockets belong to the server thread and must be deleted there while its
// event loop still runs; only then can the thread be stopped. The blocking call would deadlock if
// made from that thread itself.
FakeSmtpServer::~FakeSmtpServer()
{
    if (m_thread) {
        QMetaObject::invokeMethod(
            m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

void FakeSmtpServer::setTls(Tls tls, const QSslCertificate& certificate, const QSslKey& key)
{
    m_tls = tls;
    m_certificate = certificate;
    m_key = key;
}

// The listener is moved to the new thread before listen(), so its socket events arrive there. The
// blocking call lets the lambda use locals by reference and has m_port set when start() returns;
// port 0 lets the system choose a free one.
bool FakeSmtpServer::start()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FakeSmtpServer"));
    m_thread->start();
    bool listening = false;
    auto* listener = new SmtpListener(*this);
    listener->accepted = [this] {
        QMutexLocker lock(&m_mutex);
        // A negative limit means none. m_connections is not lowered when a client leaves, so the
        // limit counts connections over the server's life, not open ones; those turned away are
        // not counted.
        if (m_connectionLimit >= 0 && m_connections >= m_connectionLimit)
            return false;
        ++m_connections;
        return true;
    };
    listener->moveToThread(m_thread);
    m_server = listener;
    QMetaObject::invokeMethod(
        listener,
        [&] {
            listening = listener->listen(QHostAddress::LocalHost, 0);
            m_port = listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

void FakeSmtpServer::refuseRecipient(const QString& address)
{
    QMutexLocker lock(&m_mutex);
    m_refused.insert(address);
}

void FakeSmtpServer::cutAtData(int count)
{
    QMutexLocker lock(&m_mutex);
    m_cutAt = count;
}

void FakeSmtpServer::limitConnections(int count)
{
    QMutexLocker lock(&m_mutex);
    m_connectionLimit = count;
}

int FakeSmtpServer::connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

int FakeSmtpServer::logins() const
{
    QMutexLocker lock(&m_mutex);
    return m_logins;
}

QList<FakeSmtpServer::Delivery> FakeSmtpServer::deliveries() const
{
    QMutexLocker lock(&m_mutex);
    return m_deliveries;
}

QStringList FakeSmtpServer::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}
