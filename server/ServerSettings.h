#pragma once

#include <IniFile.h>

#include <QSqlDatabase>
#include <QString>

namespace kestrel {

// The connection parameters of the application database. PostgreSQL through QPSQL is
// the normal case; a one-machine setup may use an SQLite file (数据库名 is then its path,
// relative to the program folder).
struct DatabaseSettings
{
    QString driver = QStringLiteral("QPSQL");
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database = QStringLiteral("corvid");
    QString user = QStringLiteral("sa");
    QString password; // in the clear, only in memory
    bool osAuthentication = false;

    // Adds (or replaces) a connection under name with these parameters, not opened.
    QSqlDatabase addConnection(const QString& name) const;
    // The database kind the clients are told: 0 a database file (SQLite), 1 a server.
    int kind() const;
};

// What bounds the connections that have not logged in, the waits of every connection, what
// may wait to be written to one, and the database sessions they all share.
struct ConnectionLimits
{
    int maxAnonymousPerAddress = 32;      // 登录前每地址连接数
    int maxAnonymous = 256;               // 登录前连接总数
    int loginTimeoutMs = 60000;           // 登录时限 (seconds in the file)
    int anonymousMaxFrameBytes = 1 << 20; // 登录前最大帧字节数
    int readTimeoutMs = 30000;            // 读超时 (seconds in the file)
    int firstByteTimeoutMs = 10000;       // 首字节时限 (seconds in the file)
    int preLoginSessions = 4;             // 登录前数据库会话数
    int databaseSessions = 16;            // 数据库会话数: shared by the logged-in connections
    int sessionWaitMs = 30000;            // 数据库会话等待时限 (seconds in the file)
    qint64 maxWaitingBytes = 16 << 20; // 每连接待发送字节数: calls to one client not yet written

    static ConnectionLimits from(const IniFile& config);
};

// The size at which ActiveLog.log is rotated, and how many older files are kept.
struct LogRotation
{
    qint64 maxBytes = 10 * 1024 * 1024; // 日志最大字节数
    int keptFiles = 5;                  // 日志保留份数

    static LogRotation from(const IniFile& config);
};

// ConfigServer.ini and BackUpConfig.ini beside the program, as the server reads them.
class ServerSettings
{
public:
    static const QString kServerSection; // 服务器配置
    static const QString kRelaySection;  // IP服务
    static const QString kSwitchSection; // Ordx交换机配置
    // [服务器配置] 消息收件人上限: most users one message may name.
    static constexpr int kDefaultMaxRecipients = 1000;

    // Reads both files from folder; false with a message when one exists but cannot be read.
    bool load(const QString& folder, QString* error = nullptr);
    void loadFrom(const IniFile& config, const IniFile& backup);

    const DatabaseSettings& database() const { return m_database; }
    int listenPort() const { return m_listenPort; }
    // 监听地址: the one interface to listen on; empty means every interface.
    QString listenAddress() const { return m_listenAddress; }
    const ConnectionLimits& limits() const { return m_limits; }
    const LogRotation& logRotation() const { return m_logRotation; }
    int clientType() const { return m_clientType; }
    int financeLink() const { return m_financeLink; }
    bool relayEnabled() const { return m_relay; }
    int maxRecipients() const { return m_maxRecipients; }
    // The switch section is present (telephony is configured).
    bool switchConfigured() const { return m_switchConfigured; }
    // The settings that become single GetParam digits must be 0 to 9; a longer value would
    // move every later digit. False with the message naming the key.
    bool checkFeatureDigits(QString* error) const;

    const IniFile& config() const { return m_config; }
    const IniFile& backup() const { return m_backup; }

private:
    IniFile m_config;
    IniFile m_backup;
    DatabaseSettings m_database;
    int m_listenPort = 13008;
    QString m_listenAddress;
    ConnectionLimits m_limits;
    LogRotation m_logRotation;
    int m_clientType = 0;
    int m_financeLink = 0;
    bool m_relay = false;
    bool m_switchConfigured = false;
    int m_maxRecipients = kDefaultMaxRecipients;
};

// The six feature digits of GetParam: reserved 1, telephony, finance link, database kind
// (0 a database file, 1 a database server), reserved 1, client type.
struct FeatureValues
{
    int values[6] = {1, 0, 0, 1, 1, 0};

    static FeatureValues from(const ServerSettings& settings, bool telephonyRunning);
    QString digits() const;
};

} // namespace kestrel
