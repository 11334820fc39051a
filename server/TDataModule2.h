#pragma once

#include "AccountCheck.h"
#include "ServerSettings.h"

#include <DataOperations.h>
#include <QueryCatalogue.h>
#include <TCommBlock.h>
#include <WriteRuleSource.h>

#include <QDateTime>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <memory>
#include <optional>

namespace kestrel {

// What the server hands every new connection: the database parameters, the query
// catalogue (each connection keeps its own copy) and the feature digits.
struct ServerContext
{
    DatabaseSettings database;
    QueryCatalogue catalogue;
    FeatureValues features;
    // Who may write which rows; every connection checks its updates against them.
    std::shared_ptr<const WriteRules> writeRules =
        std::make_shared<const WriteRules>(WriteRuleSource::builtIn());
};

// One client connection's data module: its own database connection (opened and used in
// the connection's own thread), its own catalogue copy and its session. The operations
// of the server interface run here, with the server's checks:
//   - until Login succeeds only GetDateTime, GetParam, Login and SetSQL of the named
//     queries marked for use before login are served;
//   - Login checks the password against the account's salted hash;
//   - the session parameters of named queries take the session's values;
//   - the accounts and rights tables change only for users holding the system right of
//     the rights window; a password written there is stored as a hash;
//   - messages carry the session's user as their sender.
// Refusals and failures raise DataOpsError with the message for the client.
class TDataModule2
{
public:
    TDataModule2(int clientId, const ServerContext& context);
    ~TDataModule2();
    TDataModule2(const TDataModule2&) = delete;
    TDataModule2& operator=(const TDataModule2&) = delete;

    int clientId() const { return m_clientId; }
    // The transport numbers a connection after making its data module.
    void setClientId(int clientId) { m_clientId = clientId; }

    // Opens the connection's database in the calling thread; false with the reason.
    bool openDatabase(QString* error);
    bool isDatabaseOpen() const;

    // SetSQL: the data packet, or nothing for an unknown name (std::nullopt), or an empty
    // packet when the query did not open (the client's null).
    std::optional<QByteArray> setSQL(const QString& request);
    // UpdateDataTables: one delta packet per table, std::nullopt for a null slot.
    void updateDataTables(const QString& tableNames, const QString& primaryKeys,
                          const QList<std::optional<QByteArray>>& deltas);
    static QDateTime getDateTime() { return QDateTime::currentDateTime(); }
    int isExist(const QString& mainKey, const QString& mainKeyValue, const QString& tableName,
                const QString& fieldsName, const QVariantList& fieldsValues);
    QString getLikeName(const QString& findName, const QString& tableName,
                        const QString& fieldName); // scrambled for the wire
    void login(const QString& userName, const QString& childPhone, const QString& userId,
               const QString& password);
    // Queues the message for relay, its sender replaced by the session's user.
    TCommBlock sendMsg(const QString& message);
    std::optional<TCommBlock> takeMessage();
    QString getParam() const { return m_features.digits(); }

    bool isLoggedIn() const;
    QString userName() const;
    QString extension() const;
    QString userId() const;
    SessionValues session() const;

    AccountInfo account() const;

private:
    DataOperations& ops();
    void requireLogin() const;
    DataDelta hashPasswords(const DataDelta& delta) const;

    int m_clientId;
    const QString m_connectionName;
    DatabaseSettings m_dbSettings;
    QueryCatalogue m_catalogue;
    FeatureValues m_features;
    std::shared_ptr<const WriteRules> m_writeRules;
    std::unique_ptr<DataOperations> m_ops;

    mutable QMutex m_lock; // guards the session and the relay queue
    bool m_loggedIn = false;
    AccountInfo m_account;
    QString m_extension;
    QQueue<TCommBlock> m_relay;
};

// Opens db and makes sure it is not a PostgreSQL superuser login: the server works as the
// application's own role. False with the reason.
bool OpenApplicationDatabase(QSqlDatabase& db, QString* error);

} // namespace kestrel
