#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

class QThread;
class QTcpServer;

// An SMTP server on 127.0.0.1 for the tests: EHLO/HELO, AUTH LOGIN against one account,
// MAIL, RCPT, DATA, RSET, NOOP, HELP and QUIT. Optionally TLS: STARTTLS offered and
// required before login, or TLS from the first byte (as on port 465). Faults can be
// planned: recipients refused at RCPT, the connection cut at a given DATA. Every accepted
// message is kept with its envelope. It serves on a thread of its own, so a client may
// block on it.
class FakeSmtpServer : public QObject
{
    Q_OBJECT

public:
    enum class Tls
    {
        None,
        StartTls,
        Implicit,
    };

    struct Delivery
    {
        QString from;
        QStringList recipients;
        QByteArray data; // as received, dot-stuffing removed, lines ending in CR LF
    };

    FakeSmtpServer(const QString& user, const QString& password, QObject* parent = nullptr);
    ~FakeSmtpServer() override;

    // Before start().
    void setTls(Tls tls, const QSslCertificate& certificate, const QSslKey& key);

    bool start();
    quint16 port() const { return m_port; }

    // Keeps only the envelope of accepted messages (long runs in the same process).
    void setKeepData(bool keep) { m_keepData = keep; }
    // RCPT of this address is answered with 550.
    void refuseRecipient(const QString& address);
    // The count-th DATA from now on (1 = the next) cuts the connection instead of answering.
    void cutAtData(int count);
    // Connections after the first count are closed at once, unanswered.
    void limitConnections(int count);

    int connections() const;
    int logins() const;
    QList<Delivery> deliveries() const;
    // Every command received, in order, AUTH payloads masked.
    QStringList commands() const;

private:
    friend class FakeSmtpConnection;

    QString m_user;
    QString m_password;
    Tls m_tls = Tls::None;
    QSslCertificate m_certificate;
    QSslKey m_key;
    quint16 m_port = 0;
    QThread* m_thread = nullptr;
    QTcpServer* m_server = nullptr;

    mutable QMutex m_mutex;
    QSet<QString> m_refused;
    int m_cutAt = 0;
    int m_connectionLimit = -1;
    bool m_keepData = true;
    QList<Delivery> m_deliveries;
    QStringList m_commands;
    int m_connections = 0;
    int m_logins = 0;
};
