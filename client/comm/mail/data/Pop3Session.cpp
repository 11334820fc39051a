#include "Pop3Session.h"

#include "CommLog.h"

#include <curl/curl.h>

#include <QScopeGuard>

namespace {
CURL* handle(void* curl)
{
    return static_cast<CURL*>(curl);
}

// A failure that leaves the connection usable: the server answered, but refused.
bool keepsLink(CURLcode code)
{
    return code == CURLE_WEIRD_SERVER_REPLY;
}

// The command ran on the connection already open, and that connection is still there.
bool linkHeld(CURL* curl, bool first)
{
    long made = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &made);
    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket);
    return socket != CURL_SOCKET_BAD && (first || made == 0);
}

} // namespace

Pop3Session::Pop3Session(const Pop3Account& account) : m_account(account) {}

Pop3Session::~Pop3Session()
{
    close();
}

void Pop3Session::prepareHandle()
{
    m_curl = MailCurl::newHandle(m_account, true);
    if (!m_curl)
        throw Pop3Error(QStringLiteral("无法建立连接"), true);
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Pop3Session::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Pop3Session::transferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

void Pop3Session::dropHandle()
{
    if (m_curl)
        curl_easy_cleanup(handle(m_curl));
    m_curl = nullptr;
    m_connected = false;
}

QByteArray Pop3Session::perform(const QString& path, const QString& command, Reply reply,
                                qint64 limit)
{
    if (m_aborted)
        throw Pop3Error(QStringLiteral("接收已取消"), true);
    if (!m_curl)
        prepareHandle();
    CURL* curl = handle(m_curl);
    const QByteArray url = (MailCurl::baseUrl(m_account, MailCurl::kPop3) + path).toUtf8();
    const QByteArray custom = command.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, custom.isEmpty() ? nullptr : custom.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, reply == Reply::Lines ? 0L : 1L);
    m_buffer.clear();
    m_limit = limit;
    m_overLimit = false;
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (progress)
        progress(0);
    // The server closes the connection after QUIT: that is its answer, not a drop.
    if (code == CURLE_OK && (reply == Reply::Closing || linkHeld(curl, !m_connected))) {
        m_connected = true;
        return std::exchange(m_buffer, QByteArray());
    }
    if (code == CURLE_OK) {
        // The server closed the connection (a transfer cut short is not told apart by
        // libcurl), or libcurl silently made a new one, on which the mailbox may number
        // its messages differently and earlier deletions did not happen.
        dropHandle();
        throw Pop3Error(QStringLiteral("连接已断开"), true);
    }
    const QString doing = command.isEmpty() ? (path.isEmpty() ? QStringLiteral("LIST")
                                                              : QStringLiteral("RETR ") + path)
                                            : (command + QLatin1Char(' ') + path).trimmed();
    QString text = MailCurl::failureText(code, message, QStringLiteral("POP3 ") + doing);
    if (m_overLimit)
        text = QStringLiteral("邮件超过了 %1 字节").arg(limit);
    const bool linkLost = !keepsLink(code);
    if (linkLost) {
        // A half-done transfer leaves the connection in no known state: never reuse it.
        dropHandle();
    }
    throw Pop3Error(text, linkLost);
}

void Pop3Session::connect()
{
    close();
    perform(QString(), QStringLiteral("NOOP"), Reply::None);
}

QByteArray Pop3Session::uidl()
{
    return perform(QString(), QStringLiteral("UIDL"), Reply::Lines);
}

QMap<int, qint64> Pop3Session::list()
{
    QMap<int, qint64> sizes;
    for (const QByteArray& line : perform(QString(), QString(), Reply::Lines).split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        bool numberOk = false;
        bool sizeOk = false;
        const int number = words.value(0).toInt(&numberOk);
        const qint64 size = words.value(1).toLongLong(&sizeOk);
        if (numberOk && sizeOk)
            sizes.insert(number, size);
    }
    return sizes;
}

QByteArray Pop3Session::top(int number)
{
    return perform(QString(), QStringLiteral("TOP %1 0").arg(number), Reply::Lines);
}

QByteArray Pop3Session::retrieve(int number, qint64 limit)
{
    return perform(QString::number(number), QString(), Reply::Lines, limit);
}

void Pop3Session::dele(int number)
{
    perform(QString::number(number), QStringLiteral("DELE"), Reply::None);
}

void Pop3Session::noop()
{
    perform(QString(), QStringLiteral("NOOP"), Reply::None);
}

void Pop3Session::quit()
{
    if (!m_curl || !m_connected) {
        dropHandle();
        return;
    }
    // QUIT is sent and answered here, also after a cancel, so that deletions are known to
    // be done; the clean-up alone would send it without waiting for the answer.
    const bool aborted = m_aborted.exchange(false);
    auto restore = qScopeGuard([&] { m_aborted = aborted; });
    try {
        perform(QString(), QStringLiteral("QUIT"), Reply::Closing);
    } catch (const Pop3Error&) {
        dropHandle();
        throw;
    }
    dropHandle();
}

void Pop3Session::close() noexcept
{
    try {
        quit();
    } catch (const Pop3Error& e) {
        qCWarning(lcComm) << "POP3 QUIT failed:" << e.text();
    }
    dropHandle();
}

size_t Pop3Session::write(char* data, size_t size, size_t count, void* session)
{
    auto* self = static_cast<Pop3Session*>(session);
    const size_t bytes = size * count;
    if (self->m_limit >= 0 && self->m_buffer.size() + qint64(bytes) > self->m_limit) {
        self->m_overLimit = true;
        return 0;
    }
    self->m_buffer.append(data, qsizetype(bytes));
    return bytes;
}

int Pop3Session::transferInfo(void* session, qint64, qint64, qint64, qint64)
{
    auto* self = static_cast<Pop3Session*>(session);
    if (self->m_aborted)
        return 1;
    if (self->progress)
        self->progress(self->m_buffer.size());
    return 0;
}
