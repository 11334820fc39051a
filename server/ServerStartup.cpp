/*
 * Turns the program folder and its settings into a ready ServerContext, then starts the relay and
 * the backups around it. run() goes step by step: a failed required step fills the message and
 * returns false, while open file permissions or mail passwords that could not be moved only reach
 * the log. The main connection stays registered with Qt under its name after run() returns.
 * Teardown goes the other way, relay and backups first, the connection last.
 */
#include "ServerStartup.h"

#include "MailKeyUpgrade.h"
#include "ServerLog.h"

#include <BackupScheduler.h>
#include <KeyRingFile.h>
#include <RelayProtocol.h>
#include <RelaySettings.h>
#include <SchemaUpgrader.h>
#include <TDataModule3.h>
#ifdef KESTREL_SERVER_OBJECTSERVICES
#include <IObjectService.h>
#endif

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

const QString ServerStartup::kMainConnection = QStringLiteral("kestrel-server-main");
const QString ServerStartup::kMailKeyFile = QStringLiteral("MailKey.key");
const QString ServerStartup::kDatabaseFailed =
    QStringLiteral("连接数据库失败,请使用数据库配置工具重新检查！");

ServerStartup::ServerStartup(QString programFolder) : m_folder(std::move(programFolder)) {}

ServerStartup::~ServerStartup()
{
    stopPeriphery();
    if (QSqlDatabase::contains(kMainConnection)) {
        // The handle is a temporary that is gone by the end of this statement, because
        // removeDatabase() wants no copy of the connection left in use.
        QSqlDatabase::database(kMainConnection, false).close();
        QSqlDatabase::removeDatabase(kMainConnection);
    }
}

QSqlDatabase ServerStartup::mainDatabase() const
{
    return QSqlDatabase::database(kMainConnection, false);
}

bool ServerStartup::run(ActivityLog& log, QString* message)
{
    QString error;
    if (!m_settings.load(m_folder, &error)) {
        *message = QStringLiteral("无法读取服务器配置文件：%1").arg(error);
        return false;
    }
    if (!m_settings.checkFeatureDigits(&error)) {
        *message = error;
        return false;
    }
    // Read before the features are built, since one of the six digits tells whether telephony is
    // enabled.
    m_telephony = telephony::readTelephonySettings(m_settings.config().keyValues(),
                                                   m_settings.switchConfigured());
    m_context.features = FeatureValues::from(m_settings, m_telephony.enabled);
    m_context.database = m_settings.database();
    m_context.loginGuard = std::make_shared<LoginGuard>(&log);
    m_context.maxRecipients = m_settings.maxRecipients();
    m_context.mailKeyFile = QDir(m_folder).filePath(kMailKeyFile);
    m_context.smsService =
        QUrl(m_settings.config()
                 .value(ServerSettings::kServerSection, QStringLiteral("短信服务地址"))
                 .trimmed());
    m_context.faxService =
        m_settings.config()
            .value(ServerSettings::kServerSection, QStringLiteral("传真服务地址"))
            .trimmed();

    // db is only a handle; the connection itself outlives run(). Qt ties it to the thread that
    // creates it, so run() belongs on the thread that later uses mainDatabase().
    QSqlDatabase db = m_settings.database().addConnection(kMainConnection);
    if (!OpenApplicationDatabase(db, &error)) {
        qCWarning(lcServer) << "main database:" << error;
        *message = kDatabaseFailed + QLatin1Char('\n') + error;
        return false;
    }

    if (!upgradeSchema(db, message))
        return false;
    warnAboutOpenFiles();
    upgradeMailPasswords(db);

    // A database file gets the catalogue's SQLite text, a database server the other one.
    QueryCatalogue catalogue(m_settings.database().kind() == 0
                                 ? QueryCatalogue::TextChoice::MemoOrQuery
                                 : QueryCatalogue::TextChoice::Query);
    if (!catalogue.load(QDir(m_folder).filePath(QStringLiteral("ClientCtrl.dll")), &error)) {
        *message = QStringLiteral("无法读取查询目录 ClientCtrl.dll：%1").arg(error);
        return false;
    }
    m_context.catalogue = catalogue;

    log.setRotation(m_settings.logRotation().maxBytes, m_settings.logRotation().keptFiles);
    if (!log.open(QDir(m_folder).filePath(QStringLiteral("ActiveLog.log")), &error)) {
        *message = QStringLiteral("无法打开 ActiveLog.log：%1").arg(error);
        return false;
    }
    log.note(QStringLiteral("数据库已连接，查询目录共 %1 个查询").arg(catalogue.size()));

    if (m_settings.relayEnabled())
        startRelay(log);
    startBackup(log);
#ifdef KESTREL_SERVER_OBJECTSERVICES
    // The registry is global to the process, so the static initialiser registers the services
    // once, even if run() is called again or by another ServerStartup.
    static const bool registered = [] {
        RegisterObjectServices(TLQInvokeRegistry::Global());
        return true;
    }();
    Q_UNUSED(registered);
#endif
    return true;
}

bool ServerStartup::upgradeSchema(QSqlDatabase& db, QString* message) const
{
    // Returning true here means "go on", not "upgraded": the server still starts on such a
    // database.
    if (!SchemaUpgrader::isApplicationDatabase(db)) {
        qCWarning(lcServer) << "the database was not made by kestrel-admin; its schema is left "
                               "as it is";
        return true;
    }
    SchemaUpgrader::Report report;
    QString error;
    if (SchemaUpgrader().upgrade(db, &report, &error)) {
        if (report.changed())
            qCInfo(lcServer).noquote() << "database schema upgraded:" << report.summary();
        return true;
    }
    const DatabaseSettings& database = m_settings.database();
    // With QPSQL and the default name the owner reads "kestrel-admin upgrade --pg-database
    // corvid"; with another driver the name, for SQLite a file path, follows without the option.
    const QString command =
        database.driver == QLatin1String("QPSQL")
            ? QStringLiteral("kestrel-admin upgrade --pg-database %1").arg(database.database)
            : QStringLiteral("kestrel-admin upgrade %1").arg(database.database);
    qCWarning(lcServer).noquote() << "schema upgrade failed:" << error;
    *message = QStringLiteral("数据库结构需要升级，但应用服务器无法升级它（%1）。"
                              "请由数据库的所有者运行：%2")
                   .arg(error, command);
    return false;
}

namespace {
// Inside single quotes a POSIX shell treats only the quote itself as special, so each one closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
QString shellQuoted(const QString& path)
{
    QString quoted = path;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}
} // namespace

QString ServerStartup::openFileWarning(const QString& path)
{
    struct stat info = {};
    // A file that cannot be examined, such as a mail key that was never made, gives no warning.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    QStringList commands;
    // getpwuid() returns null for an account without a passwd entry; the number is used then,
    // which chown accepts as well. When chmod is needed too, the && below runs it only after chown
    // has succeeded.
    if (info.st_uid != ::getuid()) {
        const passwd* owner = ::getpwuid(::getuid());
        commands.append(
            QStringLiteral("chown %1 %2")
                .arg(owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(::getuid()),
                     shellQuoted(path)));
    }
    // One permission bit for group or others is enough: mode 0640 masked with 0077 leaves 0040 and
    // asks for chmod 600, while 0600 leaves 0.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        commands.append(QStringLiteral("chmod 600 %1").arg(shellQuoted(path)));
    if (commands.isEmpty())
        return {};
    return QStringLiteral("%1 holds secrets but others may read it; to fix it run: %2")
        .arg(path, commands.join(QStringLiteral(" && ")));
}

void ServerStartup::warnAboutOpenFiles() const
{
    for (const QString& name : {QStringLiteral("ConfigServer.ini"), kMailKeyFile}) {
        // The absolute path lets the printed command be run from any folder.
        const QString warning = openFileWarning(QDir(m_folder).absoluteFilePath(name));
        if (!warning.isEmpty())
            qCWarning(lcServer).noquote() << warning;
    }
}

void ServerStartup::upgradeMailPasswords(QSqlDatabase& db) const
{
    QList<QByteArray> keys;
    QString error;
    if (!KeyRingFile::read(m_context.mailKeyFile, &keys, &error))
        return; // no key, no passwords stored under it that could open
    // A negative result is a failure, and zero, nothing moved, stays silent. The start goes on in
    // either case.
    const int moved = MailKeyUpgrade::run(db, keys, &error);
    if (moved < 0)
        qCWarning(lcServer).noquote()
            << "stored mail passwords not moved to their users' keys:" << error;
    else if (moved > 0)
        qCInfo(lcServer) << moved << "stored mail passwords moved to their users' own keys";
}

void ServerStartup::stopPeriphery()
{
    // Either pointer may be null, after an early failure of run() or on a second call, as when the
    // destructor follows an explicit stop.
    m_relay.reset();
    if (m_backup)
        m_backup->stop();
    m_backup.reset();
}

// Copies field by field, the clear password included, so a parameter added to DatabaseSettings
// reaches the backups only if it is added here too.
BackupSource ServerStartup::backupSource(const DatabaseSettings& database)
{
    BackupSource source;
    source.driver = database.driver;
    source.host = database.host;
    source.port = database.port;
    source.database = database.database;
    source.user = database.user;
    source.password = database.password;
    source.osAuthentication = database.osAuthentication;
    return source;
}

void ServerStartup::startRelay(ActivityLog& log)
{
    const IniFile& config = m_settings.config();
    const RelaySettings relay = RelaySettings::fromLookup(
        [&config](const QString& key) { return config.value(ServerSettings::kRelaySection, key); });
    // The remote sessions come in through the server's own listener, on its configured port.
    m_relay = std::make_unique<TDataModule3>(relay, quint16(m_settings.listenPort()));
    log.note(QStringLiteral("中转服务器 %1：%2").arg(relay.relayHost).arg(relay.relayPort));
}

void ServerStartup::startBackup(ActivityLog& log)
{
    m_backup = std::make_unique<BackupScheduler>(
        backupSource(m_settings.database()),
        QDir(m_folder).filePath(QStringLiteral("BackUpConfig.ini")));
    BackupScheduler* backup = m_backup.get();
    // Connected before start() so that no result is missed. The lambda holds log by reference, so
    // the ActivityLog must outlive the scheduler; backup as the context object ends the connection
    // together with it.
    QObject::connect(backup, &BackupScheduler::backupFinished, backup,
                     [&log](const QString& file, bool ok, const QString& error) {
                         if (ok) {
                             log.note(QStringLiteral("数据备份完成：%1").arg(file));
                         } else {
                             qCWarning(lcServer).noquote() << "backup failed:" << file << error;
                             log.note(QStringLiteral("数据备份失败：%1（%2）").arg(file, error));
                         }
                     });
    backup->start();
}

} // namespace kestrel
