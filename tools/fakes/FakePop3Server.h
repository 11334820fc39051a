#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

#include <atomic>

class QThread;
class QTcpServer;

// A POP3 mailbox on 127.0.0.1 for the tests: one account, the messages given, USER/PASS
// login, CAPA, STAT, LIST, UIDL, TOP, RETR, DELE, NOOP, RSET and QUIT (deletions are carried
// out at QUIT only, as a real server does). Optionally TLS: STLS offered in CAPA, or TLS from
// the first byte (as on port 995). Faults can be planned per message: RETR answered with
// -ERR, or the connection cut in the middle of RETR, a number of times. It serves on a
// thread of its own, so a client may block on it.
class FakePop3Server : public QObject
{
    Q_OBJECT

public:
    enum class Tls
    {
        None,
        StartTls, // STLS offered and required before login
        Implicit, // TLS from the first byte
    };

    struct Message
    {
        QString uid;
        QByteArray text; // the whole message, lines ending in CR LF
    };

    FakePop3Server(const QString& user, const QString& password, QObject* parent = nullptr);
    ~FakePop3Server() override;

    // Before start().
    void setTls(Tls tls, const QSslCertificate& certificate, const QSslKey& key);
    // Answers every RETR with a pause of this many milliseconds first (cancel tests).
    void setRetrDelay(int ms) { m_retrDelayMs = ms; }
    // Answers QUIT with -ERR and closes without carrying out the deletions.
    void setFailQuit(bool fail) { m_failQuit = fail; }

    bool start();
    quint16 port() const { return m_port; }

    // The mailbox; safe while clients are connected.
    void addMessage(const QString& uid, const QByteArray& text);
    QStringList uids() const;
    // The next count RETRs of uid fail: with -ERR, or by cutting the connection.
    void failRetr(const QString& uid, int count);
    void cutRetr(const QString& uid, int count);

    int connections() const;
    int logins() const;
    // Every command received, in order, passwords masked ("PASS ***").
    QStringList commands() const;
    int commandCount(const QString& verb) const;

private:
    friend class FakePop3Connection;
    struct Planned
    {
        int errors = 0;
        int cuts = 0;
    };

    QString m_user;
    QString m_password;
    Tls m_tls = Tls::None;
    QSslCertificate m_certificate;
    QSslKey m_key;
    int m_retrDelayMs = 0;
    std::atomic<bool> m_failQuit{false};
    quint16 m_port = 0;
    QThread* m_thread = nullptr;
    QTcpServer* m_server = nullptr;

    mutable QMutex m_mutex;
    QList<Message> m_messages;
    QHash<QString, Planned> m_planned;
    QStringList m_commands;
    int m_connections = 0;
    int m_logins = 0;
};
