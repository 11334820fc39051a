#include "TDataModule2.h"

#include "ServerLog.h"

#include <DataError.h>
#include <DataOpsError.h>
#include <DataPacket.h>
#include <DataSet.h>
#include <NamedQueryRequest.h>
#include <PasswordHash.h>
#include <ProcessMemory.h>
#include <SimilarNames.h>
#include <SqlIdentifiers.h>

#include <QSqlError>
#include <QSqlQuery>

namespace kestrel {

namespace {
const QString kPasswordColumn = QStringLiteral("Right_UserRight_PassWord");
}

bool OpenApplicationDatabase(QSqlDatabase& db, QString* error)
{
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    if (db.driverName() != QLatin1String("QPSQL"))
        return true;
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
        query.finish();
        db.close();
        return false;
    }
    return true;
}

TDataModule2::TDataModule2(int clientId, const ServerContext& context)
    : m_clientId(clientId), m_connectionName(QStringLiteral("kestrel-connection-%1-%2")
                                                 .arg(clientId)
                                                 .arg(reinterpret_cast<quintptr>(this), 0, 16)),
      m_dbSettings(context.database), m_catalogue(context.catalogue), m_features(context.features),
      m_writeRules(context.writeRules)
{
    // A connection's results pass through buffers of megabytes; keep them for the next call.
    ProcessMemory::keepFreedBlocks();
}

TDataModule2::~TDataModule2()
{
    m_ops.reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool TDataModule2::openDatabase(QString* error)
{
    m_ops.reset();
    QSqlDatabase db = m_dbSettings.addConnection(m_connectionName);
    if (!OpenApplicationDatabase(db, error))
        return false;
    m_ops = std::make_unique<DataOperations>(db, m_catalogue);
    m_ops->setWriteRules(m_writeRules);
    return true;
}

bool TDataModule2::isDatabaseOpen() const
{
    return m_ops != nullptr;
}

DataOperations& TDataModule2::ops()
{
    if (!m_ops)
        throw DataOpsError(QStringLiteral("该连接的数据库没有打开"));
    return *m_ops;
}

void TDataModule2::requireLogin() const
{
    if (!isLoggedIn())
        throw DataOpsError(QStringLiteral("尚未登录，服务器拒绝了该请求"));
}

std::optional<QByteArray> TDataModule2::setSQL(const QString& request)
{
    NamedQueryRequest decoded;
    QString error;
    if (!NamedQueryRequestCodec::Decode(request, &decoded, &error))
        throw DataOpsError(error);
    const NamedQueryEntry* entry = m_catalogue.find(decoded.queryName);
    if (!entry)
        return std::nullopt;
    if (!isLoggedIn() && !entry->beforeLogin)
        throw DataOpsError(QStringLiteral("尚未登录，不能打开查询“%1”").arg(decoded.queryName));
    const SessionValues values = session();
    DataSet result;
    const DataOperations::OpenResult r =
        ops().openNamedQuery(decoded, result, isLoggedIn() ? &values : nullptr);
    if (r.status == DataOperations::OpenStatus::UnknownName)
        return std::nullopt;
    if (r.status == DataOperations::OpenStatus::Failed) {
        qCInfo(lcServer) << "named query" << decoded.queryName << "did not open:" << r.error;
        return QByteArray();
    }
    return result.toPacket(false);
}

DataDelta TDataModule2::hashPasswords(const DataDelta& delta) const
{
    const int field = delta.fieldIndex(kPasswordColumn);
    if (field < 0)
        return delta;
    DataDelta out(delta.fields());
    for (const DataDelta::Row& row : delta.rows()) {
        QVariantList values = row.values;
        const QString given = values.value(field).toString();
        if (row.kind != ChangeKind::Deleted && !given.isEmpty() && !PasswordHash::isHash(given)) {
            const QString hash = PasswordHash::make(given);
            if (hash.isEmpty())
                throw DataOpsError(QStringLiteral("无法生成密码的散列值"));
            values[field] = hash;
        }
        switch (row.kind) {
        case ChangeKind::Modified:
            out.addModified(row.original, row.changes, values);
            break;
        case ChangeKind::Inserted:
            out.addInserted(values);
            break;
        case ChangeKind::Deleted:
            out.addDeleted(row.original);
            break;
        }
    }
    return out;
}

AccountInfo TDataModule2::account() const
{
    QMutexLocker lock(&m_lock);
    return m_account;
}

void TDataModule2::updateDataTables(const QString& tableNames, const QString& primaryKeys,
                                    const QList<std::optional<QByteArray>>& deltas)
{
    requireLogin();
    const QStringList tables = SqlIdentifiers::splitList(tableNames);
    QList<std::optional<DataDelta>> decoded;
    for (int i = 0; i < deltas.size(); ++i) {
        if (!deltas[i]) {
            decoded.append(std::nullopt);
            continue;
        }
        DataDelta delta;
        try {
            delta = DataPacket::decodeDelta(*deltas[i]);
        } catch (const DataError& e) {
            throw DataOpsError(e.message());
        }
        if (tables.value(i).compare(QLatin1String("Right_UserRight"), Qt::CaseInsensitive) == 0)
            delta = hashPasswords(delta);
        decoded.append(delta);
    }
    // Who may write which rows is the write rules' business (installed with the database).
    ops().applyDeltas(tableNames, primaryKeys, decoded, userId());
}

int TDataModule2::isExist(const QString& mainKey, const QString& mainKeyValue,
                          const QString& tableName, const QString& fieldsName,
                          const QVariantList& fieldsValues)
{
    requireLogin();
    return ops().isExist(mainKey, mainKeyValue, tableName, fieldsName, fieldsValues);
}

QString TDataModule2::getLikeName(const QString& findName, const QString& tableName,
                                  const QString& fieldName)
{
    requireLogin();
    return SimilarNames::scrambleReply(ops().similarNames(findName, tableName, fieldName));
}

void TDataModule2::login(const QString& userName, const QString& childPhone, const QString& userId,
                         const QString& password)
{
    AccountInfo account;
    QString error;
    const AccountCheck::Result result =
        AccountCheck::login(ops().database(), userName, userId, password, &account, &error);
    if (result != AccountCheck::Result::Ok) {
        qCInfo(lcServer) << "login refused for" << userName << AccountCheck::message(result)
                         << error;
        throw DataOpsError(AccountCheck::message(result));
    }
    QMutexLocker lock(&m_lock);
    m_account = account;
    m_extension = childPhone;
    m_loggedIn = true;
}

TCommBlock TDataModule2::sendMsg(const QString& message)
{
    requireLogin();
    TCommBlock block = TCommBlock::decode(message);
    QMutexLocker lock(&m_lock);
    block.sender = m_account.userName;
    m_relay.enqueue(block);
    return block;
}

std::optional<TCommBlock> TDataModule2::takeMessage()
{
    QMutexLocker lock(&m_lock);
    if (m_relay.isEmpty())
        return std::nullopt;
    return m_relay.dequeue();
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
    QMutexLocker lock(&m_lock);
    return SessionValues{m_account.userId, m_account.userName, m_account.rightGroupId,
                         m_account.departmentId};
}

} // namespace kestrel
