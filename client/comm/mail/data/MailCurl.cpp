/*
 * Prepares libcurl handles for the POP3 and SMTP sessions and turns libcurl failures into text for
 * the user. A MailEndpoint carries the settings: baseUrl makes the server address from them, while
 * newHandle applies the login, TLS, the time-outs and the proxy address that proxyUrl builds. The
 * handle comes back without a URL, so the caller sets that itself and later releases the handle
 * with curl_easy_cleanup. After a failed call, its code and error buffer go through failureText,
 * which logs the library's words and returns the ones to show.
 */
#include "MailCurl.h"

#include "CommLog.h"

#include <curl/curl.h>

#include <mutex>

namespace {

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// The causes a user can act on, in the user's words; the rest keep the library's text.
QString chineseText(CURLcode code)
{
    switch (code) {
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("服务器地址格式有误");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("无法解析代理服务器的地址");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("无法解析服务器的地址，请检查服务器名称");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("无法连接到服务器，请检查服务器地址和端口");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("服务器拒绝了请求或应答无法识别");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("服务器拒绝访问");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("传输没有完成，连接已中断");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("连接超时，服务器没有应答");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("建立加密连接失败");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("已取消");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("服务器没有返回任何数据");
    case CURLE_SEND_ERROR:
        return QStringLiteral("向服务器发送数据失败");
    case CURLE_RECV_ERROR:
        return QStringLiteral("接收服务器的数据失败");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("服务器的证书没有通过验证");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("服务器不支持加密连接");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("用户名或密码错误，服务器拒绝登录");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("无法读取受信任的证书文件");
    case CURLE_AUTH_ERROR:
        return QStringLiteral("身份验证失败");
    case CURLE_PROXY:
        return QStringLiteral("通过代理服务器连接失败");
    // The empty text makes failureText fall back on the library's own words, so a further cause is
    // translated by adding a case above.
    default:
        return QString();
    }
}

} // namespace

MailEndpoint::Proxy MailEndpoint::proxyOfVersion(const QString& version)
{
    // The match is exact and case counts: "socket5" ends in None, and the connection then goes
    // direct.
    if (version == QLatin1String("Socket4"))
        return Proxy::Socks4;
    if (version == QLatin1String("Socket4A"))
        return Proxy::Socks4A;
    if (version == QLatin1String("Socket5"))
        return Proxy::Socks5;
    return Proxy::None;
}

namespace MailCurl {

const Scheme kPop3{"pop3", "pop3s", 995};
const Scheme kSmtp{"smtp", "smtps", 465};

QString baseUrl(const MailEndpoint& endpoint, const Scheme& scheme)
{
    QString host = endpoint.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const bool tls = endpoint.implicitTls || endpoint.port == scheme.tlsPort;
    return QStringLiteral("%1://%2:%3/")
        .arg(QLatin1String(tls ? scheme.tls : scheme.plain), host)
        .arg(endpoint.port);
}

QString proxyUrl(const MailEndpoint& endpoint)
{
    const QString host = endpoint.proxyHost.trimmed();
    if (host.isEmpty())
        return {};
    switch (endpoint.proxy) {
    case MailEndpoint::Proxy::Socks4:
        return QStringLiteral("socks4://%1:%2").arg(host).arg(endpoint.proxyPort);
    case MailEndpoint::Proxy::Socks4A:
        return QStringLiteral("socks4a://%1:%2").arg(host).arg(endpoint.proxyPort);
    case MailEndpoint::Proxy::Socks5:
        // With socks5h and socks4a the proxy looks up the mail server's name; with plain socks4
        // libcurl resolves it on this machine.
        return QStringLiteral("socks5h://%1:%2").arg(host).arg(endpoint.proxyPort);
    case MailEndpoint::Proxy::None:
        break;
    }
    return {};
}

void* newHandle(const MailEndpoint& endpoint, bool login)
{
    static std::once_flag once;
    // The global set-up must come before the first handle and run once, even when sessions start
    // on several threads together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl)
        return nullptr;
    // Without this libcurl may use signals for its time-outs, which is not usable in a program
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (login) {
        // The QByteArray lives only until the end of the statement; that is enough because libcurl
        // copies string options.
        curl_easy_setopt(curl, CURLOPT_USERNAME, utf8(endpoint.user).constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, utf8(endpoint.password).constData());
    }
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!endpoint.trustedCertificates.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO,
                         endpoint.trustedCertificates.toLocal8Bit().constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(kTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(kTimeoutSeconds));
    // Less than 1 byte per second for 30 seconds ends a stalled transfer with
    // CURLE_OPERATION_TIMEDOUT. There is no limit on the total time, so a large mail may take long
    // as long as bytes keep moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(kTimeoutSeconds));
    const QString proxy = proxyUrl(endpoint);
    // Set even when empty: an empty proxy keeps libcurl from taking one from the
    // environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, utf8(proxy).constData());
    // SOCKS4 and SOCKS4A know a user name but no password, so the password is set for SOCKS5 only.
    if (!proxy.isEmpty() && !endpoint.proxyUser.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, utf8(endpoint.proxyUser).constData());
        if (endpoint.proxy == MailEndpoint::Proxy::Socks5)
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, utf8(endpoint.proxyPassword).constData());
    }
    return curl;
}

QString failureText(int code, const char* errorBuffer, const QString& doing)
{
    const auto curlCode = CURLcode(code);
    // The error buffer is preferred because it describes this very failure; the text of the code
    // is general. A null or blank buffer falls through to the latter.
    QString original = QString::fromUtf8(errorBuffer ? errorBuffer : "").trimmed();
    if (original.isEmpty())
        original = QString::fromUtf8(curl_easy_strerror(curlCode));
    qCInfo(lcComm).noquote() << doing << "failed:" << original << "(libcurl" << code << ")";
    const QString text = chineseText(curlCode);
    return text.isEmpty() ? original : text;
}

} // namespace MailCurl
