// Settings of the library, read at every open from FaxGate.ini in the user's configuration
// folder (or the file named by KESTREL_FAXGATE_CONFIG).
#pragma once

#include <QString>

namespace faxgate {

struct FaxGateSettings
{
    // Where the per-connection logs go; never the program's folder.
    QString logFolder;
    // Size at which a connection log is rotated into its backup.
    int logLimitKb = 512;
    // Wait for the server used by OpenConnection, and the default for OpenConnectionEx.
    int waitSeconds = 60;
    // Upper bound of any wait a caller asks for, so that a silent server cannot hang the user.
    int maxWaitSeconds = 300;
    // true: file transfers go over the server's FTP channel instead of TCP packets.
    bool ftpTransfer = false;
    // A download that grows beyond this is abandoned.
    qint64 maxDownloadBytes = qint64(256) * 1024 * 1024;

    static FaxGateSettings load();
    static QString defaultLogFolder();
    // The wait a connection really uses for a requested number of seconds.
    int boundedWait(int requestedSeconds) const;
};

} // namespace faxgate
