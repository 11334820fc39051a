#pragma once

#include "ActivityLog.h"
#include "BackupJob.h"
#include "ServerSettings.h"
#include "TDataModule2.h"

#include <TelephonySettings.h>

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace kestrel {

class BackupScheduler;
class TDataModule3;

// The server's start-up up to the listener, in its order: settings, features, the main
// database connection (as the application's own role), the schema upgrade, the query catalogue, the
// activity log, the relay tunnel when it is configured, the backup schedule and the
// object services. Each step that fails ends the start with the message to show.
class ServerStartup
{
public:
    static const QString kMainConnection;
    static const QString kDatabaseFailed; // 连接数据库失败,请使用数据库配置工具重新检查！
    // The installation's mail password keys, beside the program (kestrel-admin mail-key).
    static const QString kMailKeyFile;

    explicit ServerStartup(QString programFolder);
    ~ServerStartup();

    bool run(ActivityLog& log, QString* message);

    const ServerSettings& settings() const { return m_settings; }
    // What every connection gets (valid after run()).
    const ServerContext& context() const { return m_context; }
    // The switch section of ConfigServer.ini (valid after run()).
    const telephony::TelephonySettings& telephonySettings() const { return m_telephony; }
    QSqlDatabase mainDatabase() const;

    // The relay tunnel (null unless [IP服务] 是否使用中转 is on) and the backup schedule,
    // both made by run(); the backup's 10 s check is already running.
    TDataModule3* relay() const { return m_relay.get(); }
    BackupScheduler* backup() const { return m_backup.get(); }
    // Ends the tunnel and the backup schedule (waiting for a running backup), before the
    // listener stops.
    void stopPeriphery();

    static BackupSource backupSource(const DatabaseSettings& database);
    // For a file of secrets that another account may read (or that belongs to another
    // account): the warning naming it with the command that closes it; empty otherwise.
    static QString openFileWarning(const QString& path);

private:
    // Brings the database up to this build's schema; when the server's role may not, the
    // message names the command its owner runs, and the server does not serve.
    bool upgradeSchema(QSqlDatabase& db, QString* message) const;
    void warnAboutOpenFiles() const;
    // Mail passwords stored under the installation's own key move to their owners' keys.
    void upgradeMailPasswords(QSqlDatabase& db) const;
    void startRelay(ActivityLog& log);
    void startBackup(ActivityLog& log);

    QString m_folder;
    ServerSettings m_settings;
    ServerContext m_context;
    telephony::TelephonySettings m_telephony;
    std::unique_ptr<TDataModule3> m_relay;
    std::unique_ptr<BackupScheduler> m_backup;
};

} // namespace kestrel
