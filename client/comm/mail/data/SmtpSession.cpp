/*
 * Hands messages to an SMTP server through one reusable libcurl handle. connect() builds a new
 * handle and proves the login with a harmless command; send() sets the envelope and upload options
 * on that handle and clears them afterwards, while read() feeds the message from m_upload.
 * sendToLines() drives a session through a list of recipients and gathers failures instead of
 * stopping at them.
 */
#include "SmtpSession.h"

#include "MailMessageBuilder.h"

#include <curl/curl.h>

#include <QScopeGuard>

#include <cstring>
#include <memory>

namespace {
CURL* handle(void* curl)
{
    return static_cast<CURL*>(curl);
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

struct SlistFree
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
} // namespace

SmtpSession::SmtpSession(const SmtpAccount& account) : m_account(account) {}

SmtpSession::~SmtpSession()
{
    close();
}

// Only sets options; the network is first touched by perform(). The handle keeps a pointer to this
// session for read().
void SmtpSession::prepareHandle()
{
    m_curl = MailCurl::newHandle(m_account, m_account.authenticate);
    if (!m_curl)
        throw SmtpError(QStringLiteral("连接SMTP服务器失败!"));
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL,
                     utf8(MailCurl::baseUrl(m_account, MailCurl::kSmtp)).constData());
    if (m_account.authenticate)
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    // Without a write function libcurl would print the server's answers to standard output.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &SmtpSession::discard);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &SmtpSession::read);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
}

void SmtpSession::perform(const QString& doing)
{
    char message[CURL_ERROR_SIZE] = {};
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode code = curl_easy_perform(curl);
    // The buffer lives on this stack frame, so the handle must let go of it before the method
    // returns or throws.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code != CURLE_OK)
        throw SmtpError(MailCurl::failureText(code, message, QStringLiteral("SMTP ") + doing));
}

void SmtpSession::connect()
{
    close();
    prepareHandle();
    // A command without recipients: libcurl connects, greets, logs in, then says NOOP.
    curl_easy_setopt(handle(m_curl), CURLOPT_CUSTOMREQUEST, "NOOP");
    perform(QStringLiteral("connect"));
}

void SmtpSession::send(const QString& from, const QStringList& recipients,
                       const QByteArray& message)
{
    if (recipients.isEmpty())
        throw SmtpError(QStringLiteral("没有收件人地址"));
    // Sending without connect() works too: libcurl opens the connection during the transfer.
    if (!m_curl)
        prepareHandle();
    CURL* curl = handle(m_curl);
    std::unique_ptr<curl_slist, SlistFree> list;
    for (const QString& r : recipients) {
        curl_slist* grown = curl_slist_append(
            list.get(), utf8(QLatin1Char('<') + r + QLatin1Char('>')).constData());
        // Appending returns the head of the same list, so ownership is released first; reset()
        // alone would free the nodes just extended.
        list.release();
        list.reset(grown);
    }
    const QByteArray sender = utf8(QLatin1Char('<') + from + QLatin1Char('>'));
    m_upload = message;
    m_uploaded = 0;
    // Removes the NOOP that connect() left on the handle.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, list.get());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // Runs on a throw as well. Being declared after list, it is destroyed first, so the handle
    // drops its pointer before the recipients are freed.
    auto reset = qScopeGuard([&] {
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        m_upload.clear();
    });
    perform(QStringLiteral("send to ") + recipients.join(QLatin1Char(',')));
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
    // For 40000 bytes and a buffer of 16384 the calls return 16384, 16384 and 7232; a further call
    // returns 0, the end of the data.
    const qsizetype n = qMin(qsizetype(size * count), self->m_upload.size() - self->m_uploaded);
    memcpy(data, self->m_upload.constData() + self->m_uploaded, size_t(n));
    self->m_uploaded += n;
    return size_t(n);
}

size_t SmtpSession::discard(char*, size_t size, size_t count, void*)
{
    // Any smaller number would make libcurl fail the transfer with a write error.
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
        // With 25 lines the connection is renewed at i = 10 and i = 20.
        if (i > 0 && i % 10 == 0) {
            try {
                session.connect();
            } catch (const SmtpError&) {
                result.tried = count;
                result.failures += job.lines.mid(i);
                result.renewFailed = true;
                return result;
            }
        }
        ++result.tried;
        const QString& line = job.lines[i];
        QStringList envelope = MailMessageBuilder::envelopeAddresses(line);
        // Copies go with the first line only, so they get one message and not one per line. An
        // address that is also in the line is then reduced to one recipient.
        if (i == 0)
            envelope += job.copies;
        envelope.removeDuplicates();
        try {
            session.send(job.from, envelope,
                         MailMessageBuilder::addressed(job.message, line, job.messageIdDomain));
        } catch (const SmtpError&) {
            result.failures.append(line);
        }
    }
    return result;
}
