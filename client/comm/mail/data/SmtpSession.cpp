#include "SmtpSession.h"

#include "CommLog.h"
#include "MailMessageBuilder.h"

#include <curl/curl.h>

#include <QScopeGuard>

#include <cstring>
#include <memory>
#include <mutex>

namespace {
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* handle(void* curl)
{
    return static_cast<CURL*>(curl);
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

QString proxyUrl(const SmtpAccount& account)
{
    QString scheme;
    switch (account.proxy) {
    case Pop3Account::Proxy::Socks4:
        scheme = QStringLiteral("socks4://");
        break;
    case Pop3Account::Proxy::Socks4A:
        scheme = QStringLiteral("socks4a://");
        break;
    case Pop3Account::Proxy::Socks5:
        scheme = QStringLiteral("socks5h://");
        break;
    case Pop3Account::Proxy::None:
        return {};
    }
    if (account.proxyHost.trimmed().isEmpty())
        return {};
    return scheme + QStringLiteral("%1:%2").arg(account.proxyHost.trimmed()).arg(account.proxyPort);
}

struct SlistFree
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
} // namespace

SmtpSession::SmtpSession(const SmtpAccount& account) : m_account(account)
{
    initialiseCurl();
}

SmtpSession::~SmtpSession()
{
    close();
}

QString SmtpSession::url() const
{
    QString host = m_account.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const QString scheme = (m_account.implicitTls || m_account.port == 465)
                               ? QStringLiteral("smtps")
                               : QStringLiteral("smtp");
    return QStringLiteral("%1://%2:%3/").arg(scheme, host).arg(m_account.port);
}

void SmtpSession::prepareHandle()
{
    CURL* curl = curl_easy_init();
    if (!curl)
        throw SmtpError(QStringLiteral("连接SMTP服务器失败!"));
    m_curl = curl;
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, utf8(url()).constData());
    if (m_account.authenticate) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, utf8(m_account.user).constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, utf8(m_account.password).constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_account.trustedCertificates.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, utf8(m_account.trustedCertificates).constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(kTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(kTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(kTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &SmtpSession::discard);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &SmtpSession::read);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    // An empty proxy keeps libcurl from taking one from the environment.
    const QString proxy = proxyUrl(m_account);
    curl_easy_setopt(curl, CURLOPT_PROXY, utf8(proxy).constData());
    if (!proxy.isEmpty() && !m_account.proxyUser.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, utf8(m_account.proxyUser).constData());
        if (m_account.proxy == Pop3Account::Proxy::Socks5)
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD,
                             utf8(m_account.proxyPassword).constData());
    }
}

void SmtpSession::perform()
{
    char message[CURL_ERROR_SIZE] = {};
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK)
        return;
    QString text = QString::fromUtf8(message).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(code));
    qCInfo(lcComm) << "SMTP failed:" << text;
    throw SmtpError(text);
}

void SmtpSession::connect()
{
    close();
    prepareHandle();
    // A command without recipients: libcurl connects, greets, logs in, then says NOOP.
    curl_easy_setopt(handle(m_curl), CURLOPT_CUSTOMREQUEST, "NOOP");
    perform();
}

void SmtpSession::send(const QString& from, const QStringList& recipients,
                       const QByteArray& message)
{
    if (recipients.isEmpty())
        throw SmtpError(QStringLiteral("没有收件人地址"));
    if (!m_curl)
        prepareHandle();
    CURL* curl = handle(m_curl);
    std::unique_ptr<curl_slist, SlistFree> list;
    for (const QString& r : recipients) {
        curl_slist* grown = curl_slist_append(
            list.get(), utf8(QLatin1Char('<') + r + QLatin1Char('>')).constData());
        list.release();
        list.reset(grown);
    }
    const QByteArray sender = utf8(QLatin1Char('<') + from + QLatin1Char('>'));
    m_upload = message;
    m_uploaded = 0;
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, list.get());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    auto reset = qScopeGuard([&] {
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        m_upload.clear();
    });
    perform();
}

void SmtpSession::close()
{
    if (m_curl)
        curl_easy_cleanup(handle(m_curl)); // says QUIT on a connection still open
    m_curl = nullptr;
}

size_t SmtpSession::read(char* data, size_t size, size_t count, void* session)
{
    auto* self = static_cast<SmtpSession*>(session);
    const qsizetype n = qMin(qsizetype(size * count), self->m_upload.size() - self->m_uploaded);
    memcpy(data, self->m_upload.constData() + self->m_uploaded, size_t(n));
    self->m_uploaded += n;
    return size_t(n);
}

size_t SmtpSession::discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

MassSendResult sendToLines(SmtpSession& session, const MassSendJob& job)
{
    MassSendResult result;
    try {
        session.connect();
    } catch (const SmtpError&) {
        result.connectFailed = true;
        return result;
    }
    const int count = int(job.lines.size());
    for (int i = 0; i < count; ++i) {
        if (job.proceed && !job.proceed(i, count))
            break;
        if (i > 0 && i % 10 == 0) {
            try {
                session.connect();
            } catch (const SmtpError&) {
                result.tried = count;
                result.failures += job.lines.mid(i);
                return result;
            }
        }
        ++result.tried;
        const QString& line = job.lines[i];
        QStringList envelope = MailMessageBuilder::envelopeAddresses(line);
        if (i == 0)
            envelope += job.copies;
        envelope.removeDuplicates();
        try {
            session.send(job.from, envelope, MailMessageBuilder::addressed(job.message, line));
        } catch (const SmtpError&) {
            result.failures.append(line);
        }
    }
    return result;
}
