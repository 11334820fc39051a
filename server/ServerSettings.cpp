/*
 * Turns ConfigServer.ini and BackUpConfig.ini into the server's settings. load reads both files
 * and only then calls loadFrom, which fills the database, listening, limit and log values, with
 * defaults for what is missing. checkFeatureDigits is a separate step after loading, and
 * FeatureValues lays some of these values out as a string of digits. addConnection makes unopened
 * Qt connections from the database part.
 */
#include "ServerSettings.h"

#include <PgSession.h>
#include <TextScrambler.h>

#include <QDir>

#include <algorithm>

namespace kestrel {

const QString ServerSettings::kServerSection = QStringLiteral("服务器配置");
const QString ServerSettings::kRelaySection = QStringLiteral("IP服务");
const QString ServerSettings::kSwitchSection = QStringLiteral("Ordx交换机配置");

// Registers the connection under name without opening it; Qt ties it to the thread that calls
// this. A driver other than QPSQL gets just the database name, which for SQLite is the file path.
QSqlDatabase DatabaseSettings::addConnection(const QString& name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    db.setDatabaseName(database);
    if (driver == QLatin1String("QPSQL")) {
        db.setHostName(host);
        db.setPort(port);
        // Operating-system authentication: libpq's peer or Kerberos login as the
        // account the server runs under, without a stored password.
        if (!osAuthentication) {
            db.setUserName(user);
            db.setPassword(password);
        }
        // Whatever the database's or the role's defaults say.
        db.setConnectOptions(PgSession::connectOptions());
    }
    return db;
}

int DatabaseSettings::kind() const
{
    return driver == QLatin1String("QSQLITE") ? 0 : 1;
}

bool ServerSettings::checkFeatureDigits(QString* error) const
{
    // Both values fill one place each in FeatureValues::digits; a 10 would add two characters and
    // shift every place after it.
    const struct
    {
        const char* key;
        int value;
    } digits[] = {{"财务接口版本", m_financeLink}, {"客户类型", m_clientType}};
    for (const auto& d : digits) {
        if (d.value < 0 || d.value > 9) {
            *error = QStringLiteral("ConfigServer.ini [%1] %2=%3：必须是 0 到 9 之间的一位数字")
                         .arg(kServerSection, QString::fromUtf8(d.key))
                         .arg(d.value);
            return false;
        }
    }
    return true;
}

bool ServerSettings::load(const QString& folder, QString* error)
{
    IniFile config, backup;
    const QDir dir(folder);
    // If either file fails to load, the present settings stay as they were, since loadFrom has not
    // run.
    if (!config.load(dir.filePath(QStringLiteral("ConfigServer.ini")), error) ||
        !backup.load(dir.filePath(QStringLiteral("BackUpConfig.ini")), error))
        return false;
    loadFrom(config, backup);
    // A relative SQLite name is taken from the settings folder and not the working directory:
    // UserData.db in /srv/mail becomes /srv/mail/UserData.db. An absolute name keeps its place.
    if (m_database.driver == QLatin1String("QSQLITE"))
        m_database.database = dir.absoluteFilePath(m_database.database);
    return true;
}

void ServerSettings::loadFrom(const IniFile& config, const IniFile& backup)
{
    m_config = config;
    m_backup = backup;
    const QString& s = kServerSection;
    const QString kind = config.value(s, QStringLiteral("数据库类型")).toLower();
    // Starts from a fresh struct, so nothing of an earlier load remains; a kind other than sqlite,
    // also a missing one, keeps the struct's default driver.
    m_database = DatabaseSettings();
    if (kind == QLatin1String("sqlite")) {
        m_database.driver = QStringLiteral("QSQLITE");
        m_database.database =
            config.value(s, QStringLiteral("数据库名"), QStringLiteral("UserData.db"));
    } else {
        m_database.database = config.value(s, QStringLiteral("数据库名"), QStringLiteral("corvid"));
    }
    m_database.host =
        config.value(s, QStringLiteral("数据库服务器IP"), QStringLiteral("127.0.0.1"));
    m_database.port = config.intValue(s, QStringLiteral("数据库端口"), 5432);
    m_database.user = config.value(s, QStringLiteral("用户名"), QStringLiteral("sa"));
    m_database.password =
        UnscrambleText(config.value(s, QStringLiteral("密码")), ScrambleKeys::settingsKey());
    // Only exactly 1 turns this on; addConnection then leaves out user and password for
    // PostgreSQL.
    m_database.osAuthentication = config.value(s, QStringLiteral("身份验证")) == QLatin1String("1");
    m_listenPort = config.intValue(s, QStringLiteral("端口"), 13008);
    m_listenAddress = config.value(s, QStringLiteral("监听地址")).trimmed();
    m_limits = ConnectionLimits::from(config);
    m_logRotation = LogRotation::from(config);
    m_clientType = config.intValue(s, QStringLiteral("客户类型"), 0);
    m_financeLink = config.intValue(s, QStringLiteral("财务接口版本"), 0);
    m_relay = config.boolValue(kRelaySection, QStringLiteral("是否使用中转"), false);
    // Zero or less becomes 1 here, not the default, unlike the limits read through positive.
    m_maxRecipients =
        std::max(1, config.intValue(s, QStringLiteral("消息收件人上限"), kDefaultMaxRecipients));
    m_switchConfigured = config.hasSection(kSwitchSection);
}

namespace {
// A positive number from the server section, else the default (a zero or a typing slip must
// not lift a limit).
int positive(const IniFile& config, const QString& key, int fallback)
{
    const int value = config.intValue(ServerSettings::kServerSection, key, fallback);
    return value > 0 ? value : fallback;
}
} // namespace

ConnectionLimits ConnectionLimits::from(const IniFile& config)
{
    const ConnectionLimits d;
    ConnectionLimits l;
    l.maxAnonymousPerAddress =
        positive(config, QStringLiteral("登录前每地址连接数"), d.maxAnonymousPerAddress);
    l.maxAnonymous = positive(config, QStringLiteral("登录前连接总数"), d.maxAnonymous);
    // The file holds seconds and the field milliseconds: 30 gives 30000. The default is divided
    // first so that both take the same path, and a fraction of a second in it would be lost.
    l.loginTimeoutMs = positive(config, QStringLiteral("登录时限"), d.loginTimeoutMs / 1000) * 1000;
    l.anonymousMaxFrameBytes =
        positive(config, QStringLiteral("登录前最大帧字节数"), d.anonymousMaxFrameBytes);
    l.readTimeoutMs = positive(config, QStringLiteral("读超时"), d.readTimeoutMs / 1000) * 1000;
    l.firstByteTimeoutMs =
        positive(config, QStringLiteral("首字节时限"), d.firstByteTimeoutMs / 1000) * 1000;
    l.preLoginSessions = positive(config, QStringLiteral("登录前数据库会话数"), d.preLoginSessions);
    l.databaseSessions = positive(config, QStringLiteral("数据库会话数"), d.databaseSessions);
    l.sessionWaitMs =
        positive(config, QStringLiteral("数据库会话等待时限"), d.sessionWaitMs / 1000) * 1000;
    // Read as an int, so the default must fit one and a configured bound cannot go beyond it.
    l.maxWaitingBytes =
        positive(config, QStringLiteral("每连接待发送字节数"), int(d.maxWaitingBytes));
    return l;
}

LogRotation LogRotation::from(const IniFile& config)
{
    const LogRotation d;
    LogRotation r;
    r.maxBytes = positive(config, QStringLiteral("日志最大字节数"), int(d.maxBytes));
    r.keptFiles = positive(config, QStringLiteral("日志保留份数"), d.keptFiles);
    return r;
}

FeatureValues FeatureValues::from(const ServerSettings& settings, bool telephonyRunning)
{
    FeatureValues f;
    // With telephony running, finance link 2 and a driver other than QSQLITE, values 1 to 3 appear
    // in digits as 121.
    f.values[1] = telephonyRunning ? 1 : 0;
    f.values[2] = settings.financeLink();
    f.values[3] = settings.database().kind();
    f.values[5] = settings.clientType();
    return f;
}

QString FeatureValues::digits() const
{
    QString out;
    for (int v : values)
        out += QString::number(v);
    return out;
}

} // namespace kestrel
