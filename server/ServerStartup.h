#pragma once

#include "ActivityLog.h"
#include "ServerSettings.h"
#include "TDataModule2.h"

#include <TelephonySettings.h>

#include <QSqlDatabase>
#include <QString>

namespace kestrel {

// The server's start-up up to the listener, in its order: settings, features, the main
// database connection (as the application's own role), the query catalogue, the
// activity log. Each step that fails ends the start with the message to show.
class ServerStartup
{
public:
    static const QString kMainConnection;
    static const QString kDatabaseFailed; // 连接数据库失败,请使用数据库配置工具重新检查！

    explicit ServerStartup(QString programFolder);
    ~ServerStartup();

    bool run(ActivityLog& log, QString* message);

    const ServerSettings& settings() const { return m_settings; }
    // What every connection gets (valid after run()).
    const ServerContext& context() const { return m_context; }
    // The switch section of ConfigServer.ini (valid after run()).
    const telephony::TelephonySettings& telephonySettings() const { return m_telephony; }
    QSqlDatabase mainDatabase() const;

private:
    QString m_folder;
    ServerSettings m_settings;
    ServerContext m_context;
    telephony::TelephonySettings m_telephony;
};

} // namespace kestrel
