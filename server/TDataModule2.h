#pragma once

#include "AccountCheck.h"
#include "LoginGuard.h"
#include "ServerSettings.h"

#include <DataOperations.h>
#include <MailPasswordCipher.h>
#include <QueryCatalogue.h>
#include <TCommBlock.h>
#include <WriteRuleSource.h>

#include <QDateTime>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace kestrel {

class SessionPool;

// What the server hands every new connection: the database parameters, the query
// catalogue (each connection keeps its own copy), the feature digits, the failed-login
// record all connections share, the recipient cap of a message and the administrator's
// user key.
struct ServerContext
{
    DatabaseSettings database;
    QueryCatalogue catalogue;
    FeatureValues features;
    std::shared_ptr<LoginGuard> loginGuard = std::make_shared<LoginGuard>();
    int maxRecipients = ServerSettings::kDefaultMaxRecipients;
    // The outside SMS web service ([服务器配置] 短信服务地址); the company's SMS account
    // reaches it from the server only.
    QUrl smsService;
    // The network fax server ([服务器配置] 传真服务地址, "host" or "host:port").
    QString faxService;
    // The few sessions of the connections before login, and the pool the logged-in ones
    // share (ServerListener makes both). A data module without them (one a test makes on
    // its own) works on a session of its own, opened by openDatabase().
    std::shared_ptr<SessionPool> preLogin;
    std::shared_ptr<SessionPool> sessions;
    // Who may write which rows; every connection checks its updates against them.
    std::shared_ptr<const WriteRules> writeRules =
        std::make_shared<const WriteRules>(WriteRuleSource::builtIn());
    // The file of the installation's mail password keys (made by kestrel-admin mail-key).
    QString mailKeyFile;
};

// One client connection's data module: its catalogue copy and its login session (who is
// calling, with the values named queries take from it). The operations of the server
// interface run here, with the server's checks:
//   - until Login succeeds only GetDateTime, GetParam, Login and SetSQL of the named
//     queries marked for use before login are served;
//   - Login checks the password against the account's salted hash;
//   - the session parameters of named queries take the session's values;
//   - the accounts and rights tables change only for users holding the system right of
//     the rights window; a password written there is stored as a hash;
//   - failed logins make the next tries from that address for that account wait;
//   - messages are only of the kinds clients send, carry the session's user key as their
//     sender and name each recipient (a user key) once, up to a cap.
// Refusals and failures raise DataOpsError with the message for the client.
// A connection holds no database session: each call takes one of the server's shared
// sessions for its work and gives it back at its end (the few pre-login sessions until the
// connection has logged in, the pool after), so the caller's key and session values go
// with every call and nothing of the connection stays on a session between calls. A
// session lost under a call is replaced (SessionPool): a read then runs once more, a write
// fails with the database's message.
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

    // Without the server's shared sessions: opens a session of this module's own (every call
    // then runs on it); false with the reason.
    bool openDatabase(QString* error);
    // Lets the transport know when the connection has logged in (called once, on success).
    void setOnLoggedIn(std::function<void()> hook) { m_onLoggedIn = std::move(hook); }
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
    // address: the peer's, for the waits after failed logins.
    void login(const QString& userName, const QString& childPhone, const QString& userId,
               const QString& password, const QString& address = {});
    // Queues the message for relay, its sender replaced by the session's user key and its
    // recipients each named once. Only the types clients send (77, 78, 79) are taken.
    TCommBlock sendMsg(const QString& message);
    // The message types a client may send.
    static bool isClientMessageType(const QString& type);
    std::optional<TCommBlock> takeMessage();
    QString getParam() const { return m_features.digits(); }
    // The logged-in user's own keys of his stored mail passwords (KeyRingFile's text), made
    // from the installation's keys (UserMailKey).
    QString getMailKey() const;
    // The cipher of the company's stored service passwords, under the installation's keys,
    // which never leave the server.
    MailPasswordCipher passwordCipher() const;
    // A form post to the SMS web service with the company's SMS account (SmsAccountRelay);
    // the service's reply body.
    QByteArray smsPost(const QString& page, const QString& fields);
    // A request to the fax server with the company's fax account (FaxAccountRelay).
    QByteArray faxPost(const QString& page, const QString& fields);

    bool isLoggedIn() const;
    QString userName() const;
    QString extension() const;
    QString userId() const;
    SessionValues session() const;

    AccountInfo account() const;

private:
    // The sessions this connection's calls run on now: the pre-login ones until it has
    // logged in, the shared pool after (or the module's own).
    SessionPool& sessions() const;
    // Runs f on one of those sessions (SessionPool::run) and gives back its result.
    template <class F>
    auto read(F&& f) -> decltype(f(std::declval<DataOperations&>()));
    template <class F>
    void write(F&& f);
    // Runs a call that a connection may make before it logs in: while it has not, a database
    // that cannot be reached is reported only as the service being unavailable.
    template <class F>
    auto beforeLogin(F&& f) -> decltype(f());
    std::optional<QByteArray> openRequest(const QString& request);
    void checkLogin(const QString& userName, const QString& childPhone, const QString& userId,
                    const QString& password, const QString& address);
    QList<std::optional<DataDelta>> decodeDeltas(const QString& tableNames,
                                                 const QList<std::optional<QByteArray>>& deltas);
    std::optional<QByteArray> openNamed(DataOperations& ops, const NamedQueryRequest& request,
                                        const SessionValues* session);
    void requireLogin() const;
    DataDelta hashPasswords(const DataDelta& delta) const;
    // A service account's password as the server stores it: under the installation's key,
    // taken from the caller's own key or from the clear.
    DataDelta serviceAccountPasswords(const DataDelta& delta) const;
    bool installationKeys(QList<QByteArray>* keys, QString* error) const;

    int m_clientId;
    DatabaseSettings m_dbSettings;
    QueryCatalogue m_catalogue;
    FeatureValues m_features;
    std::shared_ptr<LoginGuard> m_loginGuard;
    int m_maxRecipients;
    QUrl m_smsService;
    QString m_faxService;
    std::shared_ptr<const WriteRules> m_writeRules;
    std::shared_ptr<SessionPool> m_preLogin;
    std::shared_ptr<SessionPool> m_sessions;
    std::function<void()> m_onLoggedIn;
    QString m_mailKeyFile;

    mutable QMutex m_lock; // guards the login session and the relay queue
    bool m_loggedIn = false;
    AccountInfo m_account;
    QString m_extension;
    QQueue<TCommBlock> m_relay;
};

// Opens db and makes sure it is not a PostgreSQL superuser login: the server works as the
// application's own role, with the session settings of PgSession. False with the reason.
bool OpenApplicationDatabase(QSqlDatabase& db, QString* error);

} // namespace kestrel
