#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A call-recording server of our own on 127.0.0.1, speaking the recording client's line
// protocol (TActiveRecordClient): it takes logins of the accounts it was given, runs
// searches on its Record_Table in an in-memory SQLite database, and on request refuses
// every login or drops each connection after the login, as a failing server would.
//
// Searches are written as the recording server's own SQL dialect: date-time literals
// between "#" marks and "+" joining texts. They are turned into SQLite's form (quoted
// date texts, "||") outside quoted literals before they run.
//
// Answer text: line 1 the number of rows, line 2 the column names joined by tabs, then one
// line per row whose values each end with a tab, then the line "END". A search without a
// row therefore answers three lines; a broken search answers "ERROR" and the reason.
class FakeRecordServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeRecordServer(QObject* parent = nullptr);
    ~FakeRecordServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;

    void addAccount(const QString& userName, const QString& password);
    void addRecording(const QString& shortDir, const QString& voiceFileName, const QString& caller,
                      const QString& called, const QDateTime& start);
    // Refuse every login ("DENIED", then close).
    void setRefuseLogins(bool refuse) { m_refuse = refuse; }
    // Close each connection right after accepting its login.
    void setDropAfterLogin(bool drop) { m_dropAfterLogin = drop; }
    // Close every open connection now.
    void dropConnections();

    QStringList queries() const { return m_queries; }
    // The login lines as received, for tests that look for the password elsewhere.
    QStringList loginUsers() const { return m_loginUsers; }

    // The SQLite form of a search in the recording server's dialect.
    static QString toSqlite(const QString& search);
    QString answer(const QString& search);

signals:
    void queryReceived(const QString& search);

private:
    void onConnection();
    void onLine(QTcpSocket* socket, const QByteArray& line);

    QTcpServer* m_server;
    QSqlDatabase m_db;
    QString m_connectionName;
    QHash<QString, QString> m_accounts;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QStringList m_queries;
    QStringList m_loginUsers;
    bool m_refuse = false;
    bool m_dropAfterLogin = false;
};
