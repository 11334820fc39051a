/*
 * Carries out one client connection's requests and remembers who has logged in on it. A request is
 * checked and decoded on the calling thread; its database part then goes as a job through read()
 * or write() to the pool that sessions() picks, and the calling thread waits for the result.
 * Because jobs run on a pool's worker thread, the caller's key, session values and cipher are
 * fetched beforehand and captured. login() fills in the account later requests rely on; the
 * account and the relay queue are guarded by m_lock. OpenApplicationDatabase stands apart: it
 * opens a given database and refuses a superuser role.
 */
#include "TDataModule2.h"

#include "DatabaseUnavailable.h"
#include "ServerLog.h"
#include "SessionPool.h"

#include <DataError.h>
#include <DataOpsError.h>
#include <DataPacket.h>
#include <DataSet.h>
#include <DatabaseSession.h>
#include <FaxAccountRelay.h>
#include <KeyRingFile.h>
#include <NamedQueryRequest.h>
#include <PasswordHash.h>
#include <PgSession.h>
#include <ProcessMemory.h>
#include <SimilarNames.h>
#include <SmsAccountRelay.h>
#include <SqlIdentifiers.h>
#include <UserMailKey.h>

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <type_traits>

namespace kestrel {

namespace {
// Both columns are looked up by name in an incoming delta; a delta without the column passes its
// password step unchanged.
const QString kPasswordColumn = QStringLiteral("Right_UserRight_PassWord");
const QString kServicePasswordColumn = QStringLiteral("Node_Password");
} // namespace

// A refusal after a successful open closes db again, so false never leaves an open database
// behind.
bool OpenApplicationDatabase(QSqlDatabase& db, QString* error)
{
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // The checks below read PostgreSQL's own catalogue, so a database under another driver counts
    // as ready once it is open.
    if (db.driverName() != QLatin1String("QPSQL"))
        return true;
    if (!PgSession::require(db, error)) {
        db.close();
        return false;
    }
    // Asks about current_user, the role the statements really run as, rather than trusting the
    // configured login name.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select rolsuper from pg_roles where rolname = current_user")) ||
        !query.next()) {
        *error = query.lastError().text();
        db.close();
        return false;
    }
    if (query.value(0).toBool()) {
        *error =
            QStringLiteral("数据库登录“%1”是超级用户；应用服务器只使用应用程序自己的数据库角色")
                .arg(db.userName());
        // The result is released before the connection it belongs to is closed.
        query.finish();
        db.close();
        return false;
    }
    return true;
}

// Settings, catalogue and features are copied into the module, while the login guard, write rules
// and pools are shared with the other connections. Either pool may be null here; sessions() and
// openDatabase() deal with that.
TDataModule2::TDataModule2(int clientId, const ServerContext& context)
    : m_clientId(clientId), m_dbSettings(context.database), m_catalogue(context.catalogue),
      m_features(context.features), m_loginGuard(context.loginGuard),
      m_maxRecipients(context.maxRecipients), m_smsService(context.smsService),
      m_faxService(context.faxService), m_writeRules(context.writeRules),
      m_preLogin(context.preLogin), m_sessions(context.sessions), m_mailKeyFile(context.mailKeyFile)
{
    // A connection's results pass through buffers of megabytes; keep them for the next call.
    ProcessMemory::keepFreedBlocks();
}

TDataModule2::~TDataModule2() = default;

// A pool made here keeps the default options, so it has one session and a 30000 ms wait limit; for
// client 7 its sessions are named with the prefix kestrel-connection-7. A pool handed over in the
// context is used as it is.
bool TDataModule2::openDatabase(QString* error)
{
    if (!m_sessions) {
        SessionPool::Options own;
        own.name = QStringLiteral("kestrel-connection-%1").arg(m_clientId);
        own.writeRules = m_writeRules;
        m_sessions = std::make_shared<SessionPool>(m_dbSettings, m_catalogue, own);
    }
    if (m_sessions->open(error))
        return true;
    // Dropping the pool keeps isDatabaseOpen() false and lets a further call build a new one.
    m_sessions.reset();
    return false;
}

bool TDataModule2::isDatabaseOpen() const
{
    // Tests the pointer alone: a pool from the context counts as open even if none of its sessions
    // has been opened yet.
    return m_sessions != nullptr;
}

// The choice is made anew for each call, so the first call after a successful login moves to
// m_sessions by itself. A module without a pre-login pool uses m_sessions from the start, and
// throws if there is none.
SessionPool& TDataModule2::sessions() const
{
    if (!isLoggedIn() && m_preLogin)
        return *m_preLogin;
    if (!m_sessions)
        throw DataOpsError(QStringLiteral("该连接的数据库没有打开"));
    return *m_sessions;
}

template <class F>
auto TDataModule2::read(F&& f) -> decltype(f(std::declval<DataOperations&>()))
{
    using Result = decltype(f(std::declval<DataOperations&>()));
    // The lambdas below may capture by reference because run() returns only when the job is over.
    // After a lost session f can run a second time, so it must set its results afresh and not add
    // to those of the first run.
    SessionPool& pool = sessions();
    if constexpr (std::is_void_v<Result>) {
        pool.run(SessionPool::Kind::Read, [&](DataOperations& ops) { f(ops); });
    } else {
        // The optional spares Result a default constructor. It is filled whenever run() returns
        // normally, since a job that did not run or that threw leaves run() by an exception; a
        // second run simply overwrites the first value.
        std::optional<Result> result;
        pool.run(SessionPool::Kind::Read, [&](DataOperations& ops) { result = f(ops); });
        return std::move(*result);
    }
}

template <class F>
void TDataModule2::write(F&& f)
{
    // Gives back no result: a caller that needs one, such as smsPost(), assigns it to a captured
    // variable. Kind::Write keeps the pool from repeating statements that may already have taken
    // effect.
    sessions().run(SessionPool::Kind::Write, [&](DataOperations& ops) { f(ops); });
}

// Keeps three outcomes apart for the client: std::nullopt for an unknown name, an empty packet for
// a query that did not open, and the data otherwise. Throwing is kept for a dead session.
std::optional<QByteArray> TDataModule2::openNamed(DataOperations& ops,
                                                  const NamedQueryRequest& request,
                                                  const SessionValues* session)
{
    QByteArray packet;
    const DataOperations::OpenResult r = ops.openNamedQueryPacket(request, &packet, session);
    if (r.status == DataOperations::OpenStatus::UnknownName)
        return std::nullopt;
    if (r.status == DataOperations::OpenStatus::Failed) {
        // A lost session is no fault of the query: it goes to the healing path.
        if (!DatabaseSession::isAlive(ops.database()))
            throw DataOpsError(
                DatabaseSession::nonEmpty(r.error, QStringLiteral("数据库连接已断开")));
        qCInfo(lcServer) << "named query" << request.queryName << "did not open:" << r.error;
        return QByteArray();
    }
    return packet;
}

// Throws instead of returning a flag, so the lines after the call run for a logged-in connection
// alone. Nothing in this class sets m_loggedIn back to false, so the answer holds for the rest of
// the call.
void TDataModule2::requireLogin() const
{
    if (!isLoggedIn())
        throw DataOpsError(QStringLiteral("尚未登录，服务器拒绝了该请求"));
}

template <class F>
auto TDataModule2::beforeLogin(F&& f) -> decltype(f())
{
    // After login the exception passes through unchanged, with the database's own message.
    if (isLoggedIn())
        return f();
    try {
        return f();
    } catch (const DatabaseUnavailable& e) {
        // Where the database is and why it failed is for the server's log: this peer has
        // not shown who it is yet.
        qCWarning(lcServer).noquote()
            << "connection" << m_clientId << "before login: database unavailable:" << e.message();
        throw DataOpsError(DatabaseUnavailable::serviceMessage());
    }
}

std::optional<QByteArray> TDataModule2::setSQL(const QString& request)
{
    return beforeLogin([&] { return openRequest(request); });
}

// The name is looked up before the login check, so an unknown name gives std::nullopt whether or
// not the connection has logged in; a known one must be marked beforeLogin to open without a
// login.
std::optional<QByteArray> TDataModule2::openRequest(const QString& request)
{
    NamedQueryRequest decoded;
    QString error;
    if (!NamedQueryRequestCodec::Decode(request, &decoded, &error))
        throw DataOpsError(error);
    const NamedQueryEntry* entry = m_catalogue.find(decoded.queryName);
    if (!entry)
        return std::nullopt;
    // Read once, so that the refusal below and the choice of session values rest on the same
    // answer even if a login completes meanwhile.
    const bool loggedIn = isLoggedIn();
    if (!loggedIn && !entry->beforeLogin)
        throw DataOpsError(QStringLiteral("尚未登录，不能打开查询“%1”").arg(decoded.queryName));
    // A snapshot taken before the job. Without a login the query gets a null pointer, not a set of
    // empty values.
    const SessionValues values = session();
    return read(
        [&](DataOperations& ops) { return openNamed(ops, decoded, loggedIn ? &values : nullptr); });
}

// Gives back a delta in which clear passwords are replaced by their hashes; the delta passed in is
// not modified.
DataDelta TDataModule2::hashPasswords(const DataDelta& delta) const
{
    const int field = delta.fieldIndex(kPasswordColumn);
    if (field < 0)
        return delta;
    return delta.rewritten([&](int, QVariantList& values) {
        const QString given = values.value(field).toString();
        // An empty value is left alone. So is a value that is already a hash, as when a row comes
        // back with its stored password: hashing it again would lock the user out.
        if (given.isEmpty() || PasswordHash::isHash(given))
            return;
        const QString hash = PasswordHash::make(given);
        // An empty hash means making it failed; the whole update is refused, so neither a clear
        // nor an empty password is stored in its place.
        if (hash.isEmpty())
            throw DataOpsError(QStringLiteral("无法生成密码的散列值"));
        values[field] = hash;
    });
}

AccountInfo TDataModule2::account() const
{
    QMutexLocker lock(&m_lock);
    return m_account;
}

// Runs in the order login check, decoding, write job, so a malformed packet is refused before any
// statement has run.
void TDataModule2::updateDataTables(const QString& tableNames, const QString& primaryKeys,
                                    const QList<std::optional<QByteArray>>& deltas)
{
    requireLogin();
    // Decoded before a session is taken: the session is held for the statements alone.
    const QList<std::optional<DataDelta>> decoded = decodeDeltas(tableNames, deltas);
    const QString caller = userId();
    // Who may write which rows is the write rules' business (installed with the database).
    write([&](DataOperations& ops) { ops.applyDeltas(tableNames, primaryKeys, decoded, caller); });
}

QList<std::optional<DataDelta>>
TDataModule2::decodeDeltas(const QString& tableNames,
                           const QList<std::optional<QByteArray>>& deltas)
{
    // Tables and deltas are matched by position. With more deltas than names, value(i) yields an
    // empty string, which matches neither special table below.
    const QStringList tables = SqlIdentifiers::splitList(tableNames);
    QList<std::optional<DataDelta>> decoded;
    for (int i = 0; i < deltas.size(); ++i) {
        if (!deltas[i]) {
            // A null slot keeps its place: for deltas {null, d}, d must stay at index 1 to be
            // applied to the second table.
            decoded.append(std::nullopt);
            continue;
        }
        DataDelta delta;
        try {
            delta = DataPacket::decodeDelta(*deltas[i]);
        } catch (const DataError& e) {
            // Turned into the exception type that the server interface reports to the client as a
            // refusal.
            throw DataOpsError(e.message());
        }
        // Compared without regard to case, so writing the table name differently does not skip the
        // password step.
        if (tables.value(i).compare(QLatin1String("Right_UserRight"), Qt::CaseInsensitive) == 0)
            delta = hashPasswords(delta);
        // The company's SMS and fax accounts are the server's to open, never a user's.
        if (tables.value(i).compare(QLatin1String("Node_Users"), Qt::CaseInsensitive) == 0)
            delta = serviceAccountPasswords(delta);
        decoded.append(delta);
    }
    return decoded;
}

int TDataModule2::isExist(const QString& mainKey, const QString& mainKeyValue,
                          const QString& tableName, const QString& fieldsName,
                          const QVariantList& fieldsValues)
{
    requireLogin();
    const QString caller = userId();
    return read([&](DataOperations& ops) {
        return ops.isExist(mainKey, mainKeyValue, tableName, fieldsName, fieldsValues, caller);
    });
}

// On false the reason may name the key file, so callers log it and do not send it to the client.
bool TDataModule2::installationKeys(QList<QByteArray>* keys, QString* error) const
{
    if (m_mailKeyFile.isEmpty()) {
        *error = QStringLiteral("没有设置密钥文件");
        return false;
    }
    return KeyRingFile::read(m_mailKeyFile, keys, error);
}

MailPasswordCipher TDataModule2::passwordCipher() const
{
    QList<QByteArray> keys;
    QString error;
    if (!installationKeys(&keys, &error)) {
        // Plain values still read; the reason names the server's file and stays in its log.
        qCWarning(lcServer).noquote() << "no password key:" << error;
        // Whatever a failed read left in the list is dropped, so the cipher is built without keys.
        keys.clear();
    }
    return MailPasswordCipher(keys);
}

// Brings a service password to the server's key whichever way it arrives: empty or already under
// the server's key, it stays; under the user's key, it is decrypted and encrypted again; in the
// clear, it is encrypted. Anything else that looks encrypted is refused.
DataDelta TDataModule2::serviceAccountPasswords(const DataDelta& delta) const
{
    const int field = delta.fieldIndex(kServicePasswordColumn);
    if (field < 0)
        return delta;
    // Both ciphers are built once, before the rows are walked, so the key file is not read again
    // for each row.
    const MailPasswordCipher server = passwordCipher();
    QList<QByteArray> keys;
    QString error;
    const MailPasswordCipher user(installationKeys(&keys, &error)
                                      ? UserMailKey::derive(keys, userId())
                                      : QList<QByteArray>{});
    return delta.rewritten([&](int, QVariantList& values) {
        const QString given = values.value(field).toString();
        if (given.isEmpty())
            return;
        QString password;
        QString stored;
        if (MailPasswordCipher::isEncrypted(given)) {
            // The server's key is tried first, so a row sent back with its stored password
            // untouched is not encrypted again.
            if (server.decrypt(given, &password, &error))
                return; // already the server's own
            // The client stores under its user's key; the relays open under the server's.
            if (!user.decrypt(given, &password, &error))
                throw DataOpsError(QStringLiteral("保存的服务帐户密码无法解密"));
        } else {
            password = given;
        }
        // Fails the update when no key is at hand, rather than storing the password in the clear.
        if (!server.encrypt(password, &stored, &error))
            throw DataOpsError(error + QStringLiteral("，请由系统管理员用 kestrel-admin mail-key "
                                                      "建立密码密钥"));
        values[field] = stored;
    });
}

QByteArray TDataModule2::smsPost(const QString& page, const QString& fields)
{
    requireLogin();
    const QString caller = userId();
    // Made before the job, so reading the key file does not hold up a shared session.
    const MailPasswordCipher cipher = passwordCipher();
    QByteArray answer;
    // A post to the service may change the stored password: it runs once, never again.
    write([&](DataOperations& ops) {
        // The relay lives inside the job because ops.database() belongs to the worker's session.
        // That session stays taken until post() has returned.
        SmsAccountRelay relay(ops.database(), m_writeRules.get(), caller, m_smsService);
        relay.setPasswordCipher(cipher);
        answer = relay.post(page, SmsAccountRelay::parseForm(fields.toUtf8()));
    });
    return answer;
}

QByteArray TDataModule2::faxPost(const QString& page, const QString& fields)
{
    requireLogin();
    const QString caller = userId();
    const MailPasswordCipher cipher = passwordCipher();
    QByteArray answer;
    // A fax goes out once, never again on a replaced session.
    write([&](DataOperations& ops) {
        FaxAccountRelay relay(ops.database(), m_writeRules.get(), caller, m_faxService);
        relay.setPasswordCipher(cipher);
        // Fax fields arrive in the same form encoding as SMS fields, hence the shared parser.
        answer = relay.post(page, SmsAccountRelay::parseForm(fields.toUtf8()));
    });
    return answer;
}

QString TDataModule2::getLikeName(const QString& findName, const QString& tableName,
                                  const QString& fieldName)
{
    requireLogin();
    const QString caller = userId();
    // Scrambling happens after read() has returned, on the calling thread, when the session is
    // already free for others.
    return SimilarNames::scrambleReply(read([&](DataOperations& ops) {
        return ops.similarNames(findName, tableName, fieldName, caller);
    }));
}

void TDataModule2::login(const QString& userName, const QString& childPhone, const QString& userId,
                         const QString& password, const QString& address)
{
    beforeLogin([&] {
        checkLogin(userName, childPhone, userId, password, address);
        return 0;
    });
}

// Goes through the wait check, the password check, the guard's record and then the login state. A
// refusal at any step throws and leaves an earlier login of this connection as it was.
void TDataModule2::checkLogin(const QString& userName, const QString& childPhone,
                              const QString& userId, const QString& password,
                              const QString& address)
{
    // A try during a wait is refused before the password is looked at.
    if (const qint64 wait = m_loginGuard->remainingWait(address, userId); wait > 0)
        throw DataOpsError(LoginGuard::waitMessage(wait));
    AccountInfo account;
    QString error;
    AccountCheck::Result result = AccountCheck::Result::Ok;
    // The database's state is looked at only when the check did not succeed. A dead session is
    // thrown, so it is neither taken for a wrong password nor counted by the guard, and the pool
    // can repeat the check on a new session.
    const auto check = [&](DataOperations& on) {
        result = AccountCheck::login(on.database(), userName, userId, password, &account, &error);
        if (result != AccountCheck::Result::Ok && !DatabaseSession::isAlive(on.database()))
            throw DatabaseUnavailable(
                DatabaseSession::nonEmpty(error, QStringLiteral("数据库连接已断开")));
    };
    read(check);
    // The check itself could not be carried out, which says nothing about the password, so the
    // guard is not told and the user gets no wait.
    if (result == AccountCheck::Result::Failed) {
        qCWarning(lcServer) << "login of" << userId << "from" << address
                            << "could not be checked:" << error;
        throw DataOpsError(AccountCheck::message(result));
    }
    // The remaining results are real refusals, and these count towards the wait for this address
    // and user key.
    if (result != AccountCheck::Result::Ok) {
        m_loginGuard->failed(address, userId, userName, AccountCheck::message(result));
        throw DataOpsError(AccountCheck::message(result));
    }
    m_loginGuard->succeeded(address, userId);
    bool first = false;
    {
        // The account, the extension and the flag change under one lock, so no other thread sees
        // the flag set with the old account.
        QMutexLocker lock(&m_lock);
        m_account = account;
        m_extension = childPhone;
        first = !m_loggedIn;
        m_loggedIn = true;
    }
    // Called after the lock is released: QMutex is not recursive, so a hook asking for userId()
    // would otherwise deadlock. A repeated login replaces the account but does not call the hook
    // again.
    if (first && m_onLoggedIn)
        m_onLoggedIn();
}

bool TDataModule2::isClientMessageType(const QString& type)
{
    // Data changed, task or plan allotted, new announcement. The online list ("00") and
    // the call notices come from the server alone.
    return type == QLatin1String("77") || type == QLatin1String("78") ||
           type == QLatin1String("79");
}

TCommBlock TDataModule2::sendMsg(const QString& message)
{
    requireLogin();
    // The type is checked before the recipients are looked at; the error text quotes at most eight
    // characters of it.
    TCommBlock block = TCommBlock::decode(message);
    if (!isClientMessageType(block.type))
        throw DataOpsError(
            QStringLiteral("客户端不能发送类型为“%1”的消息").arg(block.type.left(8)));
    QStringList recipients = block.recipientList();
    // Duplicates go before the count, so the cap applies to distinct recipients: with a cap of 2,
    // a, a, b passes as two, while a, b, c is refused.
    recipients.removeDuplicates();
    if (recipients.size() > m_maxRecipients)
        throw DataOpsError(QStringLiteral("消息的收件人太多（%1 个，最多 %2 个）")
                               .arg(recipients.size())
                               .arg(m_maxRecipients));
    block.recipients = TCommBlock::joinRecipients(recipients);
    QMutexLocker lock(&m_lock);
    // Read directly because m_lock is already held; calling userId() here would deadlock. Whatever
    // sender the client wrote is overwritten.
    block.sender = m_account.userId;
    m_relay.enqueue(block);
    return block;
}

// Hands out the messages in the order they were queued, removing each one; std::nullopt means that
// none is waiting.
std::optional<TCommBlock> TDataModule2::takeMessage()
{
    QMutexLocker lock(&m_lock);
    if (m_relay.isEmpty())
        return std::nullopt;
    return m_relay.dequeue();
}

// Without installation keys the call is refused, unlike passwordCipher(), which carries on with
// none.
QString TDataModule2::getMailKey() const
{
    requireLogin();
    QList<QByteArray> keys;
    QString error;
    if (!installationKeys(&keys, &error)) {
        // The reason names the server's file: it stays in the server's log.
        qCWarning(lcServer).noquote() << "mail key not served:" << error;
        throw DataOpsError(QStringLiteral("服务器没有可用的邮件密码密钥，请由系统管理员用 "
                                          "kestrel-admin mail-key 建立"));
    }
    // His own keys only: they open his stored passwords and nobody else's.
    return KeyRingFile::toText(UserMailKey::derive(keys, userId()));
}

bool TDataModule2::isLoggedIn() const
{
    QMutexLocker lock(&m_lock);
    return m_loggedIn;
}

QString TDataModule2::userName() const
{
    QMutexLocker lock(&m_lock);
    return m_account.userName;
}

QString TDataModule2::extension() const
{
    QMutexLocker lock(&m_lock);
    return m_extension;
}

QString TDataModule2::userId() const
{
    QMutexLocker lock(&m_lock);
    return m_account.userId;
}

SessionValues TDataModule2::session() const
{
    // The four values are read under one lock, so they belong to the same login. They are matched
    // to the fields of SessionValues by position, so their order matters.
    QMutexLocker lock(&m_lock);
    return SessionValues{m_account.userId, m_account.userName, m_account.rightGroupId,
                         m_account.departmentId};
}

} // namespace kestrel
