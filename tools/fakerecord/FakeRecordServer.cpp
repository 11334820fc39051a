/*
 * Plays a recording server for tests: logins and searches arrive as text lines over TCP, and
 * searches run on an in-memory SQLite table. onConnection gathers each socket's bytes in m_pending
 * until a line is complete and hands it to onLine, which checks a login or passes a search to
 * answer. An entry in m_pending also marks its connection as open, which is how dropConnections
 * finds the sockets.
 */
#include "FakeRecordServer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

FakeRecordServer::FakeRecordServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)),
      m_connectionName(QStringLiteral("fakerecord-") + QUuid::createUuid().toString())
{
    // The connection name is unique to the object, so several servers in one process keep separate
    // databases.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    m_db.open();
    QSqlQuery(m_db).exec(
        QStringLiteral("create table Record_Table (shortDir text, voiceFileName text, caller text, "
                       "called text, starttime text)"));
    connect(m_server, &QTcpServer::newConnection, this, &FakeRecordServer::onConnection);
}

FakeRecordServer::~FakeRecordServer()
{
    m_db.close();
    // Qt wants no QSqlDatabase copy left when a connection is removed, so the member is reset
    // first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool FakeRecordServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 FakeRecordServer::port() const
{
    return m_server->serverPort();
}

void FakeRecordServer::addAccount(const QString& userName, const QString& password)
{
    m_accounts.insert(userName, password);
}

void FakeRecordServer::addRecording(const QString& shortDir, const QString& voiceFileName,
                                    const QString& caller, const QString& called,
                                    const QDateTime& start)
{
    QSqlQuery q(m_db);
    // The five values follow the column order of the create statement. The start is stored as
    // year-first, fixed-width text, so comparing texts also compares times.
    q.prepare(QStringLiteral("insert into Record_Table values (?, ?, ?, ?, ?)"));
    q.addBindValue(shortDir);
    q.addBindValue(voiceFileName);
    q.addBindValue(caller);
    q.addBindValue(called);
    q.addBindValue(start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    q.exec();
}

void FakeRecordServer::dropConnections()
{
    // disconnectFromHost can report the disconnect at once, and that handler removes the socket
    // from m_pending, so the loop walks a copy of the keys.
    const auto sockets = m_pending.keys();
    for (QTcpSocket* s : sockets)
        s->disconnectFromHost();
}

QString FakeRecordServer::toSqlite(const QString& search)
{
    QString out;
    bool inText = false;
    // Outside quotes, t > #2024-05-01 00:00:00# becomes t > '2024-05-01 00:00:00' and a + b
    // becomes a || b, while 'x#1+2' passes unchanged.
    for (const QChar c : search) {
        if (c == u'\'')
            inText = !inText; // a doubled quote leaves and re-enters: same state after both
        if (!inText && c == u'#')
            out += u'\'';
        else if (!inText && c == u'+')
            out += QStringLiteral("||");
        else
            out += c;
    }
    return out;
}

QString FakeRecordServer::answer(const QString& search)
{
    QSqlQuery q(m_db);
    if (!q.exec(toSqlite(search)))
        return QStringLiteral("ERROR\n") + q.lastError().text() + u'\n';
    QStringList names;
    const QSqlRecord columns = q.record();
    for (int i = 0; i < columns.count(); ++i)
        names << columns.fieldName(i);
    QStringList rows;
    // The row count comes first in the answer but is known only after the last row is read, so the
    // rows are collected before the text is built.
    while (q.next()) {
        QString row;
        for (int i = 0; i < columns.count(); ++i)
            row += q.value(i).toString() + u'\t';
        rows << row;
    }
    QString text = QString::number(rows.size()) + u'\n' + names.join(u'\t') + u'\n';
    for (const QString& row : rows)
        text += row + u'\n';
    return text + QStringLiteral("END\n");
}

void FakeRecordServer::onConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray& buffer = m_pending[socket];
            buffer += socket->readAll();
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                const QByteArray line = buffer.left(end).trimmed();
                buffer.remove(0, end + 1);
                onLine(socket, line);
                // onLine may have closed the socket and so removed its entry, which leaves buffer
                // referring to nothing; the check must come before buffer is used again.
                if (!m_pending.contains(socket))
                    return;
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeRecordServer::onLine(QTcpSocket* socket, const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    if (words.value(0) == "LOGIN") {
        // Names and passwords travel as Base64, so a space inside them cannot split the line.
        const QString user = QString::fromUtf8(QByteArray::fromBase64(words.value(1)));
        const QString password = QString::fromUtf8(QByteArray::fromBase64(words.value(2)));
        m_loginUsers << user;
        // value gives an empty password for an unknown user, so contains keeps a login without a
        // password from matching.
        const bool known = m_accounts.contains(user) && m_accounts.value(user) == password;
        if (m_refuse || !known) {
            socket->write("DENIED\n");
            socket->disconnectFromHost();
            return;
        }
        socket->write("OK\n");
        if (m_dropAfterLogin)
            socket->disconnectFromHost();
    } else if (words.value(0) == "QUERY") {
        const QString search = QString::fromUtf8(QByteArray::fromBase64(words.value(1)));
        m_queries << search;
        emit queryReceived(search);
        // Base64 keeps the answer's tabs and line breaks inside one protocol line.
        socket->write("RESULT " + answer(search).toUtf8().toBase64() + '\n');
    }
}
