// The fax server's FTP file channel, in passive binary mode.
#pragma once

#include "FaxRecords.h"

#include <QByteArray>
#include <QString>

namespace faxgate {

class FtpChannel
{
public:
    enum Outcome
    {
        FTP_OK,
        FTP_NO_CONNECTION,
        FTP_TRANSFER_FAILED
    };

    FtpChannel(const QByteArray& host, const FtpAccess& access, int waitSeconds,
               qint64 maxDownloadBytes);

    Outcome put(const QString& localPath, const QByteArray& remoteName, QString* error);
    Outcome get(const QByteArray& remoteName, const QString& localPath, QString* error);

    // The URL path of a server name: '\' separates folders; every part is percent-encoded.
    static QByteArray urlPath(const QByteArray& remoteName);

private:
    QByteArray url(const QByteArray& remoteName) const;

    QByteArray m_host;
    FtpAccess m_access;
    int m_waitSeconds;
    qint64 m_maxDownloadBytes;
};

} // namespace faxgate
