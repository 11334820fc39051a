/*
 * Uploads and downloads single files over the server's FTP channel with libcurl. Each put() or
 * get() opens the local file first, builds a fresh handle through prepare(), runs the transfer to
 * its end and maps the result to an Outcome plus an error text. Nothing but the host, login and
 * limits is kept between calls, so every transfer connects and logs in anew. Downloads pass
 * through writeCapped(), which enforces the size limit.
 */
#include "FtpChannel.h"

#include <QFile>
#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace faxgate {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    // libcurl wants its global set-up finished before handles are used. call_once makes channels
    // constructed at the same time on several threads wait for the one that does it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};

// State of one download, handed to writeCapped() by pointer; it must live until
// curl_easy_perform() returns. The file belongs to get().
struct CappedSink
{
    FILE* file = nullptr;
    qint64 written = 0;
    qint64 limit = 0;
};

size_t writeCapped(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<CappedSink*>(user);
    const size_t bytes = size * count;
    // Checked before writing, so the file never exceeds the limit. With a limit of 100 and 90
    // bytes written, a block of 20 is refused whole and the file stays at 90.
    if (sink->written + qint64(bytes) > sink->limit)
        return 0; // makes the transfer fail instead of filling the disk
    sink->written += qint64(bytes);
    // The count written must equal the bytes offered, or libcurl ends the transfer; a full disk is
    // reported this way.
    return std::fwrite(data, 1, bytes, sink->file);
}

// Separates failures to reach or log in to the server from failures of the transfer itself. Codes
// not listed, time-outs among them, count as transfer failures.
bool isConnectionError(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_URL_MALFORMAT:
        return true;
    default:
        return false;
    }
}

} // namespace

FtpChannel::FtpChannel(const QByteArray& host, const FtpAccess& access, int waitSeconds,
                       qint64 maxDownloadBytes)
    : m_host(host), m_access(access), m_waitSeconds(std::max(1, waitSeconds)),
      m_maxDownloadBytes(maxDownloadBytes)
{
    initCurlOnce();
}

QByteArray FtpChannel::urlPath(const QByteArray& remoteName)
{
    QByteArray path;
    // Splitting comes before encoding so that the separators stay plain slashes. "\SendFax\\a
    // b.tif" becomes "SendFax/a%20b.tif", with the empty parts dropped.
    const QList<QByteArray> parts = QByteArray(remoteName).replace('\\', '/').split('/');
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        if (!path.isEmpty())
            path += '/';
        path += part.toPercentEncoding();
    }
    return path;
}

QByteArray FtpChannel::url(const QByteArray& remoteName) const
{
    return "ftp://" + m_host + ":" + QByteArray::number(m_access.port) + "/" + urlPath(remoteName);
}

// libcurl copies the string options, so a temporary URL will do, but it keeps the pointer to
// errorBuffer. That buffer must outlive the handle, which is why callers declare it first.
static std::unique_ptr<CURL, CurlDeleter> prepare(const QByteArray& url, const FtpAccess& access,
                                                  int waitSeconds, char* errorBuffer)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return curl;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, access.user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, access.password.constData());
    // Uses PASV for the data connection without trying EPSV first.
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 0L);
    // Sends the full path in the file command instead of changing folder by folder.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(waitSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(waitSeconds));
    // Together with the next option this ends a transfer that stays below 1 byte per second for
    // waitSeconds. A long transfer that keeps moving is not cut off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(waitSeconds));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    return curl;
}

FtpChannel::Outcome FtpChannel::put(const QString& localPath, const QByteArray& remoteName,
                                    QString* error)
{
    // Opened before anything touches the network, so an unreadable file costs no connection.
    std::unique_ptr<FILE, FileCloser> in(
        std::fopen(QFile::encodeName(localPath).constData(), "rb"));
    if (!in) {
        *error = QStringLiteral("cannot read %1").arg(localPath);
        return FTP_TRANSFER_FAILED;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    auto curl = prepare(url(remoteName), m_access, m_waitSeconds, errorBuffer);
    if (!curl) {
        *error = QStringLiteral("no transfer handle");
        return FTP_NO_CONNECTION;
    }
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    // With no read function set, libcurl reads this FILE with fread.
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, in.get());
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(QFile(localPath).size()));
    const CURLcode code = curl_easy_perform(curl.get());
    if (code == CURLE_OK)
        return FTP_OK;
    *error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    return isConnectionError(code) ? FTP_NO_CONNECTION : FTP_TRANSFER_FAILED;
}

FtpChannel::Outcome FtpChannel::get(const QByteArray& remoteName, const QString& localPath,
                                    QString* error)
{
    // Opening with "wb" empties an existing file at once, even if the transfer then fails.
    std::unique_ptr<FILE, FileCloser> out(
        std::fopen(QFile::encodeName(localPath).constData(), "wb"));
    if (!out) {
        *error = QStringLiteral("cannot write %1").arg(localPath);
        return FTP_TRANSFER_FAILED;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    auto curl = prepare(url(remoteName), m_access, m_waitSeconds, errorBuffer);
    if (!curl) {
        *error = QStringLiteral("no transfer handle");
        return FTP_NO_CONNECTION;
    }
    CappedSink sink{out.get(), 0, m_maxDownloadBytes};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeCapped);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl.get());
    // Written data may still sit in the FILE buffer, so success also needs the flush. A flush that
    // fails ends as FTP_TRANSFER_FAILED.
    if (code == CURLE_OK && std::fflush(out.get()) == 0)
        return FTP_OK;
    *error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    return isConnectionError(code) ? FTP_NO_CONNECTION : FTP_TRANSFER_FAILED;
}

} // namespace faxgate
