/*
 * Serves an in-memory mailbox over POP3, optionally with TLS, on a thread of its own. start
 * creates the thread and a Pop3Listener on it; each accepted socket gets a FakePop3Connection,
 * which reads command lines and answers them. The caller's thread and the sessions share the
 * mailbox, planned failures, counters and command log, guarded by m_mutex. A session copies the
 * mailbox at PASS and works on that copy; its deletions reach the shared mailbox at QUIT. Call
 * setTls before start, since sessions read those settings without the lock.
 */
#include "FakePop3Server.h"

#include <QMutexLocker>
#include <QSet>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <functional>

// One client's session: its own numbering of the mailbox, fixed at login.
class FakePop3Connection : public QObject
{
public:
    // The session is a child of its socket, so the deleteLater on disconnect frees both. With
    // implicit TLS the greeting waits for the handshake; otherwise it goes out at once.
    FakePop3Connection(FakePop3Server& server, QSslSocket* socket)
        : QObject(socket), m_server(server), m_socket(socket)
    {
        connect(socket, &QSslSocket::readyRead, this, &FakePop3Connection::readLines);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        if (server.m_tls == FakePop3Server::Tls::Implicit) {
            connect(socket, &QSslSocket::encrypted, this, [this] { reply("+OK fake POP3 ready"); });
            startTls();
        } else {
            reply("+OK fake POP3 ready");
        }
    }

private:
    void startTls()
    {
        m_socket->setLocalCertificate(m_server.m_certificate);
        m_socket->setPrivateKey(m_server.m_key);
        m_socket->startServerEncryption();
        m_encrypted = true;
    }

    void reply(const QByteArray& line) { m_socket->write(line + "\r\n"); }

    void replyLines(const QByteArray& first, const QList<QByteArray>& lines)
    {
        QByteArray out = first + "\r\n";
        // A line of a single dot ends the reply, so a text line starting with a dot gets a second
        // one: .x is sent as ..x.
        for (const QByteArray& line : lines)
            out += (line.startsWith('.') ? "." + line : line) + "\r\n";
        out += ".\r\n";
        m_socket->write(out);
    }

    void readLines()
    {
        // An incomplete line stays in the socket's buffer until the rest arrives. After QUIT or a
        // cut connection, commands already received behind it are not handled.
        while (m_socket->canReadLine()) {
            const QByteArray line = m_socket->readLine().trimmed();
            handle(line);
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    void record(const QByteArray& line)
    {
        QString text = QString::fromUtf8(line);
        // The verb stays when the password is masked, so commandCount still counts the attempt.
        if (text.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive))
            text = QStringLiteral("PASS ***");
        QMutexLocker lock(&m_server.m_mutex);
        m_server.m_commands.append(text);
    }

    // The message of a number of this session, or -1.
    int indexOf(const QByteArray& number) const
    {
        bool ok = false;
        const int n = number.toInt(&ok);
        // Numbers start at 1 and deleted ones stay taken: with three messages and 2 deleted, 3
        // gives index 2, while 0, 2 and 4 give -1.
        if (!ok || n < 1 || n > m_box.size() || m_deleted.contains(n))
            return -1;
        return n - 1;
    }

    void handle(const QByteArray& line)
    {
        record(line);
        const QList<QByteArray> words = line.split(' ');
        const QByteArray verb = words.value(0).toUpper();
        if (verb == "CAPA") {
            QList<QByteArray> caps{"USER", "UIDL", "TOP"};
            if (m_server.m_tls == FakePop3Server::Tls::StartTls && !m_encrypted)
                caps.append("STLS");
            replyLines("+OK", caps);
        } else if (verb == "STLS" && m_server.m_tls == FakePop3Server::Tls::StartTls &&
                   !m_encrypted) {
            // The answer must leave unencrypted before the handshake begins, because the client
            // starts TLS after reading it.
            reply("+OK begin TLS");
            m_socket->flush();
            startTls();
        } else if (verb == "USER") {
            if (m_server.m_tls != FakePop3Server::Tls::None && !m_encrypted) {
                reply("-ERR TLS first");
                return;
            }
            m_user = QString::fromUtf8(words.value(1));
            reply("+OK");
        } else if (verb == "PASS") {
            // Taken from the whole line rather than words, so a password with spaces inside stays
            // in one piece.
            const QString password = QString::fromUtf8(line.mid(5));
            if (m_user != m_server.m_user || password != m_server.m_password) {
                reply("-ERR wrong password");
                return;
            }
            // The copy fixes this session's numbering: messages added or removed later do not
            // shift it. The lock is released before the socket is written.
            QMutexLocker lock(&m_server.m_mutex);
            m_box = m_server.m_messages;
            ++m_server.m_logins;
            m_loggedIn = true;
            lock.unlock();
            reply("+OK logged in");
        } else if (verb == "QUIT") {
            if (m_server.m_failQuit) {
                // The deletions are not carried out, as when a server fails to update the
                // mailbox at the end of a session.
                reply("-ERR mailbox could not be updated");
                m_socket->disconnectFromHost();
                return;
            }
            // Deletions are applied before the answer, so a client that has read +OK finds the
            // mailbox updated. A connection that ends without QUIT deletes nothing.
            commitDeletes();
            reply("+OK bye");
            m_socket->disconnectFromHost();
        } else if (!m_loggedIn) {
            reply("-ERR log in first");
        } else {
            transaction(verb, words);
        }
    }

    void transaction(const QByteArray& verb, const QList<QByteArray>& words)
    {
        if (verb == "NOOP") {
            reply("+OK");
        } else if (verb == "RSET") {
            m_deleted.clear();
            reply("+OK");
        } else if (verb == "STAT") {
            // Deleted messages are left out: sizes 100, 200 and 300 with message 2 deleted give
            // +OK 2 400.
            qint64 bytes = 0;
            int count = 0;
            for (int i = 0; i < m_box.size(); ++i) {
                if (!m_deleted.contains(i + 1)) {
                    ++count;
                    bytes += m_box[i].text.size();
                }
            }
            reply("+OK " + QByteArray::number(count) + ' ' + QByteArray::number(bytes));
        } else if (verb == "LIST" || verb == "UIDL") {
            listing(verb, words);
        } else if (verb == "TOP" || verb == "RETR") {
            retrieve(verb, words);
        } else if (verb == "DELE") {
            const int i = indexOf(words.value(1));
            if (i < 0) {
                reply("-ERR no such message");
                return;
            }
            // DELE just marks the number; the message stays in m_box so the others keep their
            // numbers and RSET can undo it.
            m_deleted.insert(i + 1);
            reply("+OK deleted");
        } else {
            reply("-ERR unknown command");
        }
    }

    QByteArray listValue(const QByteArray& verb, int i) const
    {
        return verb == "LIST" ? QByteArray::number(m_box[i].text.size()) : m_box[i].uid.toUtf8();
    }

    void listing(const QByteArray& verb, const QList<QByteArray>& words)
    {
        if (words.size() > 1) {
            const int i = indexOf(words[1]);
            if (i < 0)
                reply("-ERR no such message");
            else
                reply("+OK " + QByteArray::number(i + 1) + ' ' + listValue(verb, i));
            return;
        }
        QList<QByteArray> lines;
        for (int i = 0; i < m_box.size(); ++i) {
            if (!m_deleted.contains(i + 1))
                lines.append(QByteArray::number(i + 1) + ' ' + listValue(verb, i));
        }
        replyLines("+OK", lines);
    }

    void retrieve(const QByteArray& verb, const QList<QByteArray>& words)
    {
        const int i = indexOf(words.value(1));
        if (i < 0) {
            reply("-ERR no such message");
            return;
        }
        const QByteArray& text = m_box[i].text;
        if (verb == "TOP") {
            // TOP sends the header part, up to the first blank line; a text without one counts as
            // all header. It returns before the planned failures, which apply to RETR.
            const qsizetype end = text.indexOf("\r\n\r\n");
            QList<QByteArray> lines = (end < 0 ? text : text.left(end)).split('\n');
            for (QByteArray& l : lines) {
                if (l.endsWith('\r'))
                    l.chop(1);
            }
            replyLines("+OK", lines);
            return;
        }
        // The delay blocks the server thread, so other sessions wait too; it comes before the
        // lock, so the caller's thread can still use the mailbox.
        if (m_server.m_retrDelayMs > 0)
            QThread::msleep(m_server.m_retrDelayMs);
        QMutexLocker lock(&m_server.m_mutex);
        // plan refers into shared data and may be used only while the lock is held. Errors are
        // used up before cuts: with one of each, the first RETR gets -ERR, the second is cut and
        // the third succeeds.
        FakePop3Server::Planned& plan = m_server.m_planned[m_box[i].uid];
        if (plan.errors > 0) {
            --plan.errors;
            lock.unlock();
            reply("-ERR cannot read message");
            return;
        }
        if (plan.cuts > 0) {
            --plan.cuts;
            lock.unlock();
            // Half the text goes out without the closing dot, so the client sees an unfinished
            // reply. flush comes first because abort discards what is still unsent.
            m_socket->write("+OK\r\n" + text.left(text.size() / 2));
            m_socket->flush();
            m_socket->abort();
            return;
        }
        lock.unlock();
        QList<QByteArray> lines = text.split('\n');
        // A text ending in a line break splits into an extra empty last piece; dropping it avoids
        // sending a blank line the message does not have.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& l : lines) {
            if (l.endsWith('\r'))
                l.chop(1);
        }
        replyLines("+OK " + QByteArray::number(text.size()) + " octets", lines);
    }

    void commitDeletes()
    {
        if (m_deleted.isEmpty())
            return;
        // Session numbers are turned into uids because the shared mailbox may have changed since
        // login, and its positions may no longer match m_box.
        QSet<QString> gone;
        for (int n : std::as_const(m_deleted))
            gone.insert(m_box[n - 1].uid);
        QMutexLocker lock(&m_server.m_mutex);
        m_server.m_messages.removeIf(
            [&](const FakePop3Server::Message& m) { return gone.contains(m.uid); });
    }

    FakePop3Server& m_server;
    QSslSocket* m_socket;
    QString m_user;
    bool m_loggedIn = false;
    bool m_encrypted = false;
    QList<FakePop3Server::Message> m_box;
    QSet<int> m_deleted;
};

namespace {
class Pop3Listener : public QTcpServer
{
public:
    explicit Pop3Listener(FakePop3Server& server) : m_server(server) {}

protected:
    // Makes a QSslSocket where QTcpServer would make a plain one; it works unencrypted until TLS
    // is started. m_accepted must be set before a client connects, as calling an empty function
    // throws.
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        m_accepted();
        new FakePop3Connection(m_server, socket);
    }

public:
    std::function<void()> m_accepted;

private:
    FakePop3Server& m_server;
};
} // namespace

FakePop3Server::FakePop3Server(const QString& user, const QString& password, QObject* parent)
    : QObject(parent), m_user(user), m_password(password)
{
}

FakePop3Server::~FakePop3Server()
{
    // Without start there is no thread to end. The listener is deleted on its own thread along
    // with its sockets and sessions, and the blocking call ensures none of them still uses the
    // members when they are destroyed.
    if (m_thread) {
        QMetaObject::invokeMethod(
            m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

void FakePop3Server::setTls(Tls tls, const QSslCertificate& certificate, const QSslKey& key)
{
    m_tls = tls;
    m_certificate = certificate;
    m_key = key;
}

bool FakePop3Server::start()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FakePop3Server"));
    m_thread->start();
    bool listening = false;
    auto* listener = new Pop3Listener(*this);
    listener->m_accepted = [this] {
        QMutexLocker lock(&m_mutex);
        ++m_connections;
    };
    // Qt moves only objects without a parent, so the listener has none. listen then runs on the
    // new thread, where its socket events are handled, and the blocking call has listening and
    // m_port set on return.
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

void FakePop3Server::addMessage(const QString& uid, const QByteArray& text)
{
    QMutexLocker lock(&m_mutex);
    m_messages.append({uid, text});
}

QStringList FakePop3Server::uids() const
{
    QMutexLocker lock(&m_mutex);
    QStringList list;
    for (const Message& m : m_messages)
        list.append(m.uid);
    return list;
}

void FakePop3Server::failRetr(const QString& uid, int count)
{
    QMutexLocker lock(&m_mutex);
    m_planned[uid].errors = count;
}

void FakePop3Server::cutRetr(const QString& uid, int count)
{
    QMutexLocker lock(&m_mutex);
    m_planned[uid].cuts = count;
}

int FakePop3Server::connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

int FakePop3Server::logins() const
{
    QMutexLocker lock(&m_mutex);
    return m_logins;
}

QStringList FakePop3Server::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

int FakePop3Server::commandCount(const QString& verb) const
{
    int count = 0;
    // commands() takes the lock and returns a copy, so this function must not hold m_mutex itself.
    for (const QString& c : commands()) {
        if (c.section(QLatin1Char(' '), 0, 0).compare(verb, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}
