#include "Pop3Session.h"

#include "CommLog.h"

#include <curl/curl.h>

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

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}
} // namespace

Pop3Account::Proxy Pop3Account::proxyOfVersion(const QString& version)
{
    if (version == QLatin1String("Socket4"))
        return Proxy::Socks4;
    if (version == QLatin1String("Socket4A"))
        return Proxy::Socks4A;
    if (version == QLatin1String("Socket5"))
        return Proxy::Socks5;
    return Proxy::None;
}

Pop3Session::Pop3Session(const Pop3Account& account) : m_account(account)
{
    initialiseCurl();
}

Pop3Session::~Pop3Session()
{
    quit();
}

QString Pop3Session::baseUrl() const
{
    QString host = m_account.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const QString scheme = (m_account.implicitTls || m_account.port == 995)
                               ? QStringLiteral("pop3s")
                               : QStringLiteral("pop3");
    return QStringLiteral("%1://%2:%3/").arg(scheme, host).arg(m_account.port);
}

void Pop3Session::prepareHandle()
{
    CURL* curl = curl_easy_init();
    m_curl = curl;
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERNAME, utf8(m_account.user).constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, utf8(m_account.password).constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_account.trustedCertificates.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO,
                         m_account.trustedCertificates.toLocal8Bit().constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(kTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(kTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(kTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Pop3Session::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Pop3Session::transferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // An empty proxy keeps libcurl from taking one from the environment.
    QString proxy;
    switch (m_account.proxy) {
    case Pop3Account::Proxy::Socks4:
        proxy = QStringLiteral("socks4://");
        break;
    case Pop3Account::Proxy::Socks4A:
        proxy = QStringLiteral("socks4a://");
        break;
    case Pop3Account::Proxy::Socks5:
        proxy = QStringLiteral("socks5h://");
        break;
    case Pop3Account::Proxy::None:
        break;
    }
    if (!proxy.isEmpty())
        proxy +=
            QStringLiteral("%1:%2").arg(m_account.proxyHost.trimmed()).arg(m_account.proxyPort);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.toUtf8().constData());
    if (!proxy.isEmpty() && !m_account.proxyUser.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, utf8(m_account.proxyUser).constData());
        if (m_account.proxy == Pop3Account::Proxy::Socks5)
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD,
                             utf8(m_account.proxyPassword).constData());
    }
}

QByteArray Pop3Session::perform(const QString& path, const QString& command, Reply reply,
                                qint64 limit)
{
    if (m_aborted)
        throw Pop3Error(QStringLiteral("接收已取消"), true);
    if (!m_curl)
        prepareHandle();
    CURL* curl = handle(m_curl);
    const QByteArray url = (baseUrl() + path).toUtf8();
    const QByteArray custom = command.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, custom.isEmpty() ? nullptr : custom.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, reply == Reply::None ? 1L : 0L);
    m_buffer.clear();
    m_limit = limit;
    m_overLimit = false;
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (progress)
        progress(0);
    if (code == CURLE_OK && linkHeld(curl, !m_connected)) {
        m_connected = true;
        return std::exchange(m_buffer, QByteArray());
    }
    if (code == CURLE_OK) {
        // The server closed the connection (a transfer cut short is not told apart by
        // libcurl), or libcurl silently made a new one, on which the mailbox may number
        // its messages differently and earlier deletions did not happen.
        curl_easy_cleanup(curl);
        m_curl = nullptr;
        m_connected = false;
        throw Pop3Error(QStringLiteral("连接已断开"), true);
    }
    QString text = QString::fromUtf8(message).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(code));
    if (m_overLimit)
        text = QStringLiteral("邮件超过了 %1 字节").arg(limit);
    const bool linkLost = !keepsLink(code);
    qCInfo(lcComm) << "POP3" << (command.isEmpty() ? path : command) << "failed:" << text;
    if (linkLost) {
        // A half-done transfer leaves the connection in no known state: never reuse it.
        curl_easy_cleanup(curl);
        m_curl = nullptr;
        m_connected = false;
    }
    throw Pop3Error(text, linkLost);
}

void Pop3Session::connect()
{
    quit();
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
    if (m_curl && m_connected) {
        // QUIT is sent and answered here, also after a cancel, so that deletions are known
        // to be done; the clean-up below would send it without waiting for the answer.
        const bool aborted = m_aborted.exchange(false);
        try {
            perform(QString(), QStringLiteral("QUIT"), Reply::None);
        } catch (const Pop3Error&) {
        }
        m_aborted = aborted;
    }
    if (m_curl) {
        curl_easy_cleanup(handle(m_curl));
        m_curl = nullptr;
    }
    m_connected = false;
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
