#pragma once

#include <QString>

// Where a mail server is reached: its host, port and login, TLS, and the user's SOCKS
// proxy. The POP3 and SMTP sides of an account are both this.
struct MailEndpoint
{
    enum class Proxy
    {
        None,
        Socks4,
        Socks4A,
        Socks5
    };

    QString host;
    int port = 0;
    QString user;
    QString password;
    Proxy proxy = Proxy::None;
    QString proxyHost;
    int proxyPort = 1080;
    QString proxyUser;
    QString proxyPassword;
    // TLS from the first byte; always so on the protocol's TLS port (995, 465).
    bool implicitTls = false;
    // Certificates to trust besides the system's (a PEM file); empty: the system's only.
    QString trustedCertificates;

    // "Socket4", "Socket4A", "Socket5"; any other text: no proxy.
    static Proxy proxyOfVersion(const QString& version);
};

// The libcurl set-up that the POP3 and the SMTP session share, and what their failures
// tell the user.
namespace MailCurl {

constexpr int kTimeoutSeconds = 30;

struct Scheme
{
    const char* plain; // "pop3", "smtp"
    const char* tls;   // "pop3s", "smtps"
    int tlsPort;       // 995, 465
};
extern const Scheme kPop3;
extern const Scheme kSmtp;

// "scheme://host:port/", the TLS scheme on the TLS port or when asked for.
QString baseUrl(const MailEndpoint& endpoint, const Scheme& scheme);
// "socks5h://host:port"; empty without a proxy or without a proxy host, so that the
// connection goes direct (and libcurl takes no proxy from the environment either).
QString proxyUrl(const MailEndpoint& endpoint);

// A new handle with what both sessions need: login (when login), STARTTLS whenever the
// server offers it, the certificate and host name checked, the time-outs, the proxy. Null
// when libcurl cannot make one.
void* newHandle(const MailEndpoint& endpoint, bool login);

// The failure of a libcurl call for the user: a Chinese text for the usual causes, the
// library's own text (errorBuffer, else its text of the code) for the rest. The library's
// text always goes to the log, with what was being done.
QString failureText(int code, const char* errorBuffer, const QString& doing);

} // namespace MailCurl
