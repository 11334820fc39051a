/*
 * Carries out the data requests of clients on one database connection: opening named queries,
 * writing deltas, and two lookups. Table and column names become part of the SQL text, so the
 * delta and lookup calls pass them through requireTable or requireColumn first, while values are
 * bound. Named queries take their text from the catalogue and go through namedStatement and
 * runOpen, into a data set or a packet. applyDeltas runs its writes in one transaction that is
 * committed whole or rolled back. Refusals are thrown as DataOpsError, while an open that fails in
 * the database comes back as a status.
 */
#include "DataOperations.h"

#include "DataOpsError.h"
#include "DataOpsLog.h"
#include "DeltaStatements.h"
#include "LookupGuard.h"
#include "QueryRequestCheck.h"
#include "SqlIdentifiers.h"
#include "WriteGuard.h"

#include <DataError.h>
#include <DataSet.h>
#include <DatabaseErrorText.h>
#include <NamedQueryText.h>
#include <QueryValue.h>
#include <ResultPacket.h>
#include <SimilarNames.h>
#include <SqlDataLoader.h>
#include <SqlStatement.h>
#include <TextLists.h>

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>

namespace kestrel {

namespace {

QString errorText(const QSqlError& error)
{
    return DatabaseErrorText::of(error);
}

// The database's text as it came, for a caller that leaves out what the table keeps secret.
QString rawErrorText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text() : text;
}

// Positions start at 0, so the values must be in the order of the placeholders in the text.
void bindAll(SqlStatement& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
}

// Text that came over the wire empty may arrive as a null string; it still means ''.
QString nonNull(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Date and time values, which isExist leaves out of its conditions.
bool isDateKind(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

} // namespace

QString SessionValues::value(SessionField field) const
{
    switch (field) {
    case SessionField::UserId:
        return userId;
    case SessionField::UserName:
        return userName;
    case SessionField::RightGroupId:
        return rightGroupId;
    case SessionField::DepartmentId:
        return departmentId;
    }
    return {};
}

DataOperations::DataOperations(QSqlDatabase db, QueryCatalogue catalogue)
    : m_db(std::move(db)), m_catalogue(std::move(catalogue))
{
}

// Loads the schema on first use and keeps it for later calls. A failed load throws, so the caller
// gets a loaded schema or none.
SchemaCatalog& DataOperations::schema()
{
    if (!m_schema.isLoaded()) {
        QString error;
        if (!m_schema.load(m_db, &error))
            throw DataOpsError(error);
    }
    return m_schema;
}

// The name's form is checked first because it will stand unquoted in SQL. A table missing from the
// kept schema causes one reload, which finds tables created since it was read.
void DataOperations::requireTable(const QString& table)
{
    if (!SqlIdentifiers::isPlain(table))
        throw DataOpsError(QStringLiteral("表名“%1”不合法").arg(table));
    if (schema().hasTable(table))
        return;
    QString error;
    if (!m_schema.load(m_db, &error))
        throw DataOpsError(error);
    if (!m_schema.hasTable(table))
        throw DataOpsError(QStringLiteral("数据库中没有表“%1”").arg(table));
}

// requireTable has loaded the schema by the time m_schema is read here. A missing column does not
// cause a reload of its own.
void DataOperations::requireColumn(const QString& table, const QString& column)
{
    if (!SqlIdentifiers::isPlain(column))
        throw DataOpsError(QStringLiteral("字段名“%1”不合法").arg(column));
    requireTable(table);
    if (!m_schema.hasColumn(table, column))
        throw DataOpsError(QStringLiteral("表“%1”中没有字段“%2”").arg(table, column));
}

// Session values come first and win over what the client sent under the same name. If uid is a
// session parameter and the client sends "uid,year" with 7 and 2024, a session of user 5 gives
// "uid,year" with 5 and 2024.
NamedQueryRequest DataOperations::withSessionValues(const NamedQueryRequest& request,
                                                    const NamedQueryEntry& entry,
                                                    const SessionValues& session)
{
    if (entry.sessionParams.isEmpty())
        return request;
    QStringList names;
    QVariantList values;
    for (auto it = entry.sessionParams.cbegin(); it != entry.sessionParams.cend(); ++it) {
        names.append(it.key());
        values.append(session.value(it.value()));
    }
    const QStringList sent = SplitString(QLatin1Char(','), request.paramNames);
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (entry.sessionParams.contains(sent[i]))
            continue;
        names.append(sent[i]);
        // The index is the one in the client's list, so values stay with their names when others
        // are skipped. A name without a value gets an invalid variant.
        values.append(i < request.paramValues.size() ? request.paramValues[i] : QVariant());
    }
    NamedQueryRequest out = request;
    out.paramNames = names.join(QLatin1Char(','));
    out.paramValues = values;
    return out;
}

// Returns nothing when the statement is ready to run, and otherwise the result the caller should
// pass on. A name the catalogue does not have comes back with OpenResult's default status. A
// request that fails the check throws, and a text that cannot be built gives Failed.
std::optional<DataOperations::OpenResult>
DataOperations::namedStatement(const NamedQueryRequest& request, const SessionValues* session,
                               QString* sql, QVariantList* binds, bool* ownSecrets)
{
    OpenResult out;
    const NamedQueryEntry* entry = m_catalogue.find(request.queryName);
    if (!entry)
        return out;
    QString error;
    // Looks at the request as the client sent it, before session values are filled in.
    if (!QueryRequestCheck::check(request, entry->rawIdentifiers, entry->rawForms, &error))
        throw DataOpsError(error);
    const NamedQueryRequest filled =
        session ? withSessionValues(request, *entry, *session) : request;
    // The values the client sent reach the database as bound values, not as text.
    NamedQueryStatement statement;
    if (!BuildNamedQueryStatement(entry->text, filled, &statement, &error)) {
        out.status = OpenStatus::Failed;
        out.error = error;
        return out;
    }
    // Secrets only for a query bound to the caller's own user, and only with a session.
    *ownSecrets = false;
    // Three things must hold: the entry allows it, the session has a user id, and one of the
    // entry's session parameters is that id. Without the last, the rows would not be tied to the
    // caller.
    if (entry->ownSecrets && session && !session->userId.isEmpty()) {
        for (SessionField field : entry->sessionParams)
            *ownSecrets = *ownSecrets || field == SessionField::UserId;
    }
    *sql = statement.sql;
    *binds = statement.binds;
    return std::nullopt;
}

DataOperations::OpenResult DataOperations::openNamedQuery(const NamedQueryRequest& request,
                                                          DataSet& result,
                                                          const SessionValues* session)
{
    QString sql;
    QVariantList binds;
    bool ownSecrets = false;
    if (const auto refused = namedStatement(request, session, &sql, &binds, &ownSecrets)) {
        // A failed query must not leave older rows in the data set. With another status the data
        // set stays as it was.
        if (refused->status == OpenStatus::Failed)
            result.close();
        return *refused;
    }
    return openSql(sql, result, ownSecrets, binds);
}

// A request refused before it runs leaves *packet untouched; openSqlPacket is what clears it.
DataOperations::OpenResult DataOperations::openNamedQueryPacket(const NamedQueryRequest& request,
                                                                QByteArray* packet,
                                                                const SessionValues* session)
{
    QString sql;
    QVariantList binds;
    bool ownSecrets = false;
    if (const auto refused = namedStatement(request, session, &sql, &binds, &ownSecrets))
        return *refused;
    return openSqlPacket(sql, packet, ownSecrets, binds);
}

// Runs the SQL, checks its columns and lets read take the rows. The status starts as Failed and
// changes to Opened at the very end, so the early returns need not set it. A secret column throws,
// while an error of the database or of reading is put in out.error.
DataOperations::OpenResult DataOperations::runOpen(const QString& sql, bool ownSecrets,
                                                   const QVariantList& binds,
                                                   const std::function<void(SqlStatement&)>& read)
{
    OpenResult out;
    out.sql = sql;
    out.status = OpenStatus::Failed;
    SqlStatement query(m_db);
    query.setForwardOnly(true);
    // Without binds the text runs directly; with them it is prepared, bound and executed. The
    // first step that fails leaves its error in query.
    const bool ran = binds.isEmpty() ? query.exec(sql) : [&] {
        if (!query.prepare(sql))
            return false;
        bindAll(query, binds);
        return query.exec();
    }();
    if (!ran) {
        out.error = errorText(query.lastError());
        qCDebug(lcDataOps) << "named query did not open:" << out.error;
        return out;
    }
    // Comes before read, so no row reaches the caller's data set or packet when a column is
    // refused.
    if (!ownSecrets) {
        for (const DataField& field : ResultPacket::fields(query)) {
            if (SqlIdentifiers::isSecretColumn(field.name))
                throw DataOpsError(
                    QStringLiteral("查询结果中含有不允许返回的字段“%1”").arg(field.name));
        }
    }
    // DataError means the rows could not be read, for instance because the text was not a select.
    // Other exceptions pass through to the caller.
    try {
        read(query);
    } catch (const DataError& e) {
        out.error = e.message();
        return out;
    }
    out.status = OpenStatus::Opened;
    return out;
}

// Whichever way the open fails, by status or by exception, the data set ends closed and does not
// show the rows of an earlier query.
DataOperations::OpenResult DataOperations::openSql(const QString& sql, DataSet& result,
                                                   bool ownSecrets, const QVariantList& binds)
{
    try {
        const OpenResult out = runOpen(sql, ownSecrets, binds, [&](SqlStatement& query) {
            SqlDataLoader::load(query, result);
        });
        if (out.status != OpenStatus::Opened)
            result.close();
        return out;
    } catch (...) {
        result.close();
        throw;
    }
}

DataOperations::OpenResult DataOperations::openSqlPacket(const QString& sql, QByteArray* packet,
                                                         bool ownSecrets, const QVariantList& binds)
{
    // Cleared before the run and assigned after a complete encode, so a failure leaves the packet
    // empty.
    packet->clear();
    return runOpen(sql, ownSecrets, binds,
                   [&](SqlStatement& query) { *packet = ResultPacket::encode(query); });
}

// The condition is false for every row, so the result has the columns and no rows. The table name
// goes into the text as it is and must have passed requireTable.
QStringList DataOperations::tableColumns(const QString& table)
{
    SqlStatement query(m_db);
    if (!query.exec(QLatin1String("select * from ") + table + QLatin1String(" where 1=2")))
        throw DataOpsError(errorText(query.lastError()));
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append(record.fieldName(i));
    return columns;
}

QString DataOperations::conflictText()
{
    return QStringLiteral("记录已被其他用户修改，请刷新后重试");
}

// Whether this column alone is the primary key. The answer is kept per table for the object's
// life. A table whose key has two columns is stored as an empty string, so neither of them counts
// as the key.
bool DataOperations::isPrimaryKey(const QString& table, const QString& keyColumn)
{
    const QString lower = table.toLower();
    auto it = m_primaryKeys.find(lower);
    if (it == m_primaryKeys.end()) {
        // Unquoted names are folded to lower case by PostgreSQL; SQLite ignores case.
        const QSqlIndex index = m_db.primaryIndex(lower);
        it = m_primaryKeys.insert(lower,
                                  index.count() == 1 ? index.fieldName(0).toLower() : QString());
    }
    return !it->isEmpty() && *it == keyColumn.toLower();
}

// Looks a row up by its key value alone, ignoring the other conditions of the statement. Table and
// key column are part of the text, the value is bound.
bool DataOperations::rowExists(const QString& table, const DeltaStatement& st)
{
    SqlStatement probe(m_db);
    probe.setForwardOnly(true);
    if (!probe.prepare(QLatin1String("select count(*) from ") + table + QLatin1String(" where ") +
                       st.keyColumn + QLatin1String("=?")))
        throw DataOpsError(errorText(probe.lastError()));
    probe.addBindValue(st.key);
    if (!probe.exec() || !probe.next())
        throw DataOpsError(errorText(probe.lastError()));
    return probe.value(0).toInt() > 0;
}

// Runs one write and decides from the number of rows touched whether it counts as done. Failures
// throw with the database's raw text, which applyDeltas strips of secrets before it leaves.
void DataOperations::runStatement(std::map<QString, SqlStatement>& prepared,
                                  const DeltaStatement& st, const QString& table,
                                  const StatementConditions& conditions)
{
    // Statements are kept by their SQL, so rows that change the same columns share one. From its
    // second run on, SqlStatement can have the server parse it just once.
    auto it = prepared.find(st.sql);
    if (it == prepared.end()) {
        it = prepared.try_emplace(st.sql, m_db).first;
        if (!it->second.prepare(st.sql))
            throw DataOpsError(rawErrorText(it->second.lastError()));
    }
    SqlStatement& statement = it->second;
    bindAll(statement, st.binds);
    if (!statement.exec())
        throw DataOpsError(rawErrorText(statement.lastError()));
    if (st.expect == DeltaStatement::Expect::AnyRows) {
        statement.finish();
        return;
    }
    // Must be read before finish(), which frees the result the count comes from.
    const int affected = statement.numRowsAffected();
    statement.finish();
    // One row is the normal outcome. Several are accepted with SomeRow, and 0 goes on to the
    // checks that find the reason.
    if (affected == 1 || (affected > 1 && st.expect == DeltaStatement::Expect::SomeRow))
        return;
    // A row another user deleted meanwhile has had its delete: the rest of the call goes
    // on. A row that is still there was changed (its matched values, its approval) or is
    // not the caller's.
    if (affected == 0 && st.kind == DeltaStatement::Kind::Delete && !rowExists(table, st)) {
        qCInfo(lcDataOps) << "delete on" << table << "found the row gone already";
        return;
    }
    QString probeSql;
    QVariantList probeBinds;
    // Finds out whether the row was missed because it belongs to someone else, so that the user
    // gets that message. If no probe applies, or the probe fails or finds nothing, it is reported
    // as a conflict.
    if (DeltaStatements::foreignRowProbe(st, table, conditions, &probeSql, &probeBinds)) {
        SqlStatement probe(m_db);
        probe.prepare(probeSql);
        bindAll(probe, probeBinds);
        if (probe.exec() && probe.next() && probe.value(0).toInt() > 0)
            throw DataOpsError(
                QStringLiteral("您不能修改或删除表“%1”中属于其他用户的记录").arg(table));
    }
    qCInfo(lcDataOps) << "conditional write on" << table << "touched" << affected << "rows";
    throw DataOpsError(conflictText());
}

// Tables, keys and deltas belong together by position, and a missing delta means nothing to write
// for that table. Names are checked before the transaction starts. After that, an error in one
// delta undoes the earlier ones too.
void DataOperations::applyDeltas(const QString& tableNames, const QString& keyFields,
                                 const QList<std::optional<DataDelta>>& deltas,
                                 const QString& callerId)
{
    if (deltas.size() > kMaxDeltas)
        throw DataOpsError(QStringLiteral("一次最多只能提交 %1 个表的修改").arg(kMaxDeltas));
    const QStringList tables = SqlIdentifiers::splitList(tableNames);
    const QStringList keys = SqlIdentifiers::splitList(keyFields);
    for (int i = 0; i < deltas.size(); ++i) {
        if (!deltas[i])
            continue;
        // Later code indexes both lists without a check, relying on this one.
        if (i >= tables.size() || i >= keys.size())
            throw DataOpsError(QStringLiteral("第 %1 个数据集没有对应的表名或主键字段").arg(i + 1));
        requireColumn(tables[i], keys[i]);
    }
    // The guard, the probes and the writes all use m_db, so what they read includes the changes
    // made so far in this call.
    if (!m_db.transaction())
        throw DataOpsError(errorText(m_db.lastError()));
    try {
        std::optional<WriteGuard> guard;
        if (m_rules) {
            guard.emplace(*m_rules, m_db, callerId);
            // The guard is told of the whole call before the first delta is checked.
            guard->noteCall(tables, keys, deltas);
        }
        // Each delta is checked right before its statements run, so that a row an earlier
        // delta of this call inserted (a mail, then its attachments) is seen by the check.
        // A refusal rolls back the whole call.
        std::map<QString, SqlStatement> prepared; // one statement per text in this call
        for (int i = 0; i < deltas.size(); ++i) {
            if (!deltas[i] || deltas[i]->isEmpty())
                continue;
            const QStringList columns = tableColumns(tables[i]);
            StatementConditions conditions;
            if (guard)
                conditions = guard->check(tables[i], *deltas[i], columns);
            // The check sees the delta as the client sent it; the statements are built from the
            // version signedDelta returns.
            const DataDelta delta = guard ? guard->signedDelta(tables[i], *deltas[i]) : *deltas[i];
            const QString keyColumn = DeltaStatements::matchColumn(columns, keys[i]);
            // Set after the check, whose result replaces the whole conditions object.
            conditions.keyIsUnique = isPrimaryKey(tables[i], keyColumn);
            const QList<DeltaStatement> statements =
                DeltaStatements::build(delta, tables[i], keys[i], columns, conditions);
            try {
                // Statements run in the order they were built, and the first failure ends the
                // call.
                for (const DeltaStatement& st : statements)
                    runStatement(prepared, st, tables[i], conditions);
            } catch (const DataOpsError& e) {
                // The database's text leaves here, without what the table keeps secret.
                throw DataOpsError(DatabaseErrorText::withoutSecrets(e.message(), columns));
            }
        }
        // Releases the statements while the transaction is still open, so none is left on the
        // connection at the commit.
        prepared.clear();
        // A failed commit throws inside the try block and so is rolled back like the other
        // failures.
        if (!m_db.commit())
            throw DataOpsError(errorText(m_db.lastError()));
    } catch (const DataOpsError& e) {
        m_db.rollback();
        qCInfo(lcDataOps) << "update rolled back:" << e.message();
        throw;
    } catch (const std::exception& e) {
        m_db.rollback();
        // Callers deal with one error type, so other exceptions are turned into it after the
        // rollback.
        throw DataOpsError(QString::fromUtf8(e.what()));
    }
}

// Counts the rows, other than the one with the given key, that match the given values. Key Id with
// 7 and the fields Name and Code with Ann and NULL give "Name=? and Code is null and Id<>?", bound
// to Ann and 7.
int DataOperations::isExist(const QString& mainKey, const QString& mainKeyValue,
                            const QString& tableName, const QString& fieldsName,
                            const QVariantList& fieldsValues, const QString& callerId)
{
    const QString table = tableName.trimmed();
    const QString key = mainKey.trimmed();
    requireColumn(table, key);
    // A count by a secret column would let a caller test guesses at its content, so such columns
    // are refused as key and as field.
    if (SqlIdentifiers::isSecretColumn(key))
        throw DataOpsError(QStringLiteral("不能按字段“%1”查询").arg(key));
    const QStringList names = SqlIdentifiers::splitList(fieldsName);
    // Too few values are refused, while surplus values are ignored.
    if (names.size() > fieldsValues.size())
        throw DataOpsError(QStringLiteral("字段有 %1 个，但值只有 %2 个")
                               .arg(names.size())
                               .arg(fieldsValues.size()));
    QStringList conditions;
    QVariantList binds;
    for (int i = 0; i < names.size(); ++i) {
        requireColumn(table, names[i]);
        if (SqlIdentifiers::isSecretColumn(names[i]))
            throw DataOpsError(QStringLiteral("不能按字段“%1”查询").arg(names[i]));
        const QVariant& value = fieldsValues[i];
        // Such a field adds no condition, though its name has been checked like the others.
        if (isDateKind(value))
            continue;
        switch (QueryValue::kind(value)) {
        case QueryValue::Kind::Null:
            // A comparison with NULL by "=" is not true for any row, so this needs its own form
            // and binds nothing.
            conditions.append(names[i] + QLatin1String(" is null"));
            break;
        case QueryValue::Kind::Number:
            conditions.append(names[i] + QLatin1String("=?"));
            binds.append(value);
            break;
        case QueryValue::Kind::Text:
            conditions.append(names[i] + QLatin1String("=?"));
            // A null string would be bound as NULL and match no row, where '' is meant.
            binds.append(nonNull(QueryValue::text(value)));
            break;
        default:
            break;
        }
    }
    conditions.append(key + QLatin1String("<>?"));
    // The same holds for the key: compared with NULL, no row would pass and the count would be 0.
    binds.append(nonNull(mainKeyValue));
    if (m_rules) {
        // The scope is asked for once the key's value is in binds, and its text goes last, so
        // placeholders and values stay in the same order.
        const QString scope =
            LookupGuard(*m_rules, m_db, callerId).existScope(table, key, names, &binds);
        if (!scope.isEmpty())
            conditions.append(scope);
    }
    SqlStatement query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(QLatin1String("select count(*) as RowsCount from ") + table +
                       QLatin1String(" where ") + conditions.join(QLatin1String(" and "))))
        throw DataOpsError(errorText(query.lastError()));
    bindAll(query, binds);
    if (!query.exec() || !query.next())
        throw DataOpsError(errorText(query.lastError()));
    return query.value(0).toInt();
}

// Searches a column for names like findName and returns a report. The words to ignore are taken
// out first, with the help of the area table, and the remainder is then compared with the column's
// values.
QString DataOperations::similarNames(const QString& findName, const QString& tableName,
                                     const QString& fieldName, const QString& callerId)
{
    const QString table = tableName.trimmed();
    const QString field = fieldName.trimmed();
    requireColumn(table, field);
    if (SqlIdentifiers::isSecretColumn(field))
        throw DataOpsError(QStringLiteral("不能按字段“%1”查询").arg(field));
    QVariantList scopeBinds;
    const QString scope =
        m_rules ? LookupGuard(*m_rules, m_db, callerId).similarScope(table, field, &scopeBinds)
                : QString();

    SqlStatement areas(m_db);
    areas.setForwardOnly(true);
    if (!areas.exec(QStringLiteral("select Base_Cust_Area_country,Base_Cust_Area_province,"
                                   "Base_Cust_Area_City from Base_Cust_Area")))
        throw DataOpsError(errorText(areas.lastError()));
    // Held in memory as country, province and city, so the first statement can be finished before
    // the scan begins.
    QList<QStringList> areaRows;
    while (areas.next())
        areaRows.append(
            {areas.value(0).toString(), areas.value(1).toString(), areas.value(2).toString()});
    areas.finish();

    const SimilarNames::Stripped stripped = SimilarNames::stripIgnoredWords(findName, areaRows);
    SimilarNames::Collector collector(stripped.remainder);
    SqlStatement scan(m_db);
    scan.setForwardOnly(true);
    const bool ran = [&] {
        // A scope limits the rows the caller may search. Its values go in through scopeBinds;
        // without a scope the whole column is read.
        if (!scan.prepare(QLatin1String("select ") + field + QLatin1String(" from ") + table +
                          (scope.isEmpty() ? QString() : QLatin1String(" where ") + scope)))
            return false;
        bindAll(scan, scopeBinds);
        return scan.exec();
    }();
    if (!ran)
        throw DataOpsError(errorText(scan.lastError()));
    // The collector is asked before the next row is taken, so the scan stops as soon as it is
    // full.
    while (!collector.isFull() && scan.next()) {
        // A NULL would read as an empty string, so it is not offered as a name.
        if (!scan.isNull(0))
            collector.offer(scan.value(0).toString());
    }
    return SimilarNames::composeReport(collector.hits(), stripped.ignored);
}

} // namespace kestrel
