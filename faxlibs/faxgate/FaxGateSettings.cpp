/*
 * Builds one settings value from an ini file and replaces missing or out-of-range numbers with
 * usable ones. load() chooses the file, reads the keys and clamps them. boundedWait() then applies
 * the loaded default and upper limit to the wait a caller asks for.
 */
#include "FaxGateSettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace faxgate {

QString FaxGateSettings::defaultLogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Kestrel/FaxGate/logs");
}

FaxGateSettings FaxGateSettings::load()
{
    std::unique_ptr<QSettings> ini;
    const QString path = qEnvironmentVariable("KESTREL_FAXGATE_CONFIG");
    if (!path.isEmpty())
        ini = std::make_unique<QSettings>(path, QSettings::IniFormat);
    else
        ini = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                          QStringLiteral("Kestrel"), QStringLiteral("FaxGate"));
    FaxGateSettings s;
    s.logFolder = ini->value(QStringLiteral("Log/Folder")).toString();
    if (s.logFolder.isEmpty())
        s.logFolder = defaultLogFolder();
    s.logLimitKb = std::max(1, ini->value(QStringLiteral("Log/LimitKB"), 512).toInt());
    // Must be read before waitSeconds, which is clamped to it; the minimum of 1 keeps the clamp
    // range valid. Text that is not a number converts to 0 and so becomes 1, not 300.
    s.maxWaitSeconds =
        std::max(1, ini->value(QStringLiteral("Network/MaxWaitSeconds"), 300).toInt());
    s.waitSeconds = std::clamp(ini->value(QStringLiteral("Network/WaitSeconds"), 60).toInt(), 1,
                               s.maxWaitSeconds);
    s.ftpTransfer = ini->value(QStringLiteral("Transfer/Mode"))
                        .toString()
                        .compare(QStringLiteral("ftp"), Qt::CaseInsensitive) == 0;
    const qint64 maxMb = ini->value(QStringLiteral("Transfer/MaxDownloadMB"), 256).toLongLong();
    s.maxDownloadBytes = std::max<qint64>(1, maxMb) * 1024 * 1024;
    return s;
}

int FaxGateSettings::boundedWait(int requestedSeconds) const
{
    // With the defaults, 0 gives 60, 20 stays 20 and 900 gives 300.
    if (requestedSeconds <= 0)
        return waitSeconds;
    return std::min(requestedSeconds, maxWaitSeconds);
}

} // namespace faxgate
