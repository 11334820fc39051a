#pragma once

#include "MailCurl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Where and how mail is handed over: the account's SMTP side and the user's SOCKS proxy.
struct SmtpAccount : MailEndpoint
{
    SmtpAccount() { port = 25; }
    // The account's "needs authentication" flag: without it no login is attempted.
    bool authenticate = true;
};

class SmtpError : public std::runtime_error
{
public:
    explicit SmtpError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// One SMTP connection through libcurl, used from one thread. connect() opens it and logs
// in (AUTH LOGIN); send() hands over one message on it, or on a new one when the server
// has closed it. STARTTLS is used whenever offered, TLS from the first byte on port 465;
// the certificate and host name are checked. Connect and reads give up after 30 seconds
// of silence. QUIT when the session ends.
class SmtpSession
{
public:
    explicit SmtpSession(const SmtpAccount& account);
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // Both throw SmtpError.
    void connect(); // a new connection, the old one closed first
    void send(const QString& from, const QStringList& recipients, const QByteArray& message);

    void close();

private:
    void prepareHandle();
    void perform(const QString& doing);
    static size_t read(char* data, size_t size, size_t count, void* session);
    static size_t discard(char* data, size_t size, size_t count, void* session);

    SmtpAccount m_account;
    void* m_curl = nullptr;
    QByteArray m_upload;
    qsizetype m_uploaded = 0;
};

// The sending loop: one message per recipient line on one session, renewed before every
// 11th, 21st ... message. A line that fails is listed and the loop goes on.
struct MassSendResult
{
    int tried = 0;
    QStringList failures;
    bool connectFailed = false; // the first connection (or login) failed: nothing was tried
    bool renewFailed = false;   // a renewal failed: that line and the rest are failures
};

struct MassSendJob
{
    QString from;       // the envelope sender
    QByteArray message; // without "To"
    QStringList lines;  // one message each
    QStringList copies; // single mode: further envelope recipients of the first line
    // Called before each line (index, count); returning false ends the loop there.
    std::function<bool(int index, int count)> proceed;
    // Each message gets a Message-ID of its own in this domain (the host's name when empty).
    QString messageIdDomain;
};

MassSendResult sendToLines(SmtpSession& session, const MassSendJob& job);
