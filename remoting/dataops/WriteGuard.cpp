#include "WriteGuard.h"

#include "DataOpsError.h"
#include "DataOpsLog.h"

#include <SqlStatement.h>

#include <QSqlError>

namespace kestrel {

namespace {

QString refusal(const QString& table)
{
    return QStringLiteral("您没有修改表“%1”的权限，请与系统管理员联系！").arg(table);
}

// A value an inserted row may leave in a guarded column without the column's right.
bool isEmptyValue(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        // A flag read into a text field (the networked sets carry some as text) is left at
        // its default as "0" or "false", not set.
        const QString text = value.toString().trimmed();
        return text.isEmpty() || text == QLatin1String("0") ||
               text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    }
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Short:
        return value.toDouble() == 0.0;
    default:
        return false;
    }
}

// A check's query that failed (a lost session says little): never an empty message.
QString queryFault(const SqlStatement& query)
{
    const QSqlError error = query.lastError();
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("检查写入权限时数据库查询失败") : text;
}

// A flag written as false: a boolean false or a number 0, never a null or a text.
bool isFalse(const QVariant& value)
{
    if (value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Short:
        return value.toDouble() == 0.0;
    default:
        return false;
    }
}

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// An update that writes the value a column already holds does not change it (a form that
// posts every field it shows writes the flags it never touched), nor does one that writes
// an empty value where the column was empty (an empty text for a null, 0 for a null flag).
bool sameValue(const QVariant& value, const QVariant& original)
{
    if (isEmptyValue(value) || isEmptyValue(original))
        return isEmptyValue(value) && isEmptyValue(original);
    return value.toString() == original.toString();
}

// A scope's fixed value as it is bound: a whole number as a number, so that it compares
// with an integer column on either database.
QVariant scopeValue(const QString& text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

QString placeholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

int operationOf(ChangeKind kind)
{
    return kind == ChangeKind::Inserted   ? WriteRule::Insert
           : kind == ChangeKind::Modified ? WriteRule::Update
                                          : WriteRule::Delete;
}

int appendLimit(StatementConditions& conditions, const StatementConditions::Limit& limit)
{
    conditions.limits.append(limit);
    return int(conditions.limits.size() - 1);
}

} // namespace

WriteGuard::WriteGuard(const WriteRules& rules, QSqlDatabase db, QString callerId)
    : m_rules(rules), m_db(std::move(db)), m_callerId(std::move(callerId))
{
}

bool WriteGuard::isAdministrator() const
{
    return !m_callerId.isEmpty() && m_callerId == m_rules.administratorId();
}

void WriteGuard::loadRights()
{
    m_rights.emplace();
    if (m_callerId.isEmpty())
        return;
    SqlStatement query(m_db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("select c.Right_Class_Name, g.Right_Group_RightType from Right_UserRight u "
                       "join Right_Group g on g.Right_Module_ID = u.Right_Module_ID "
                       "join Right_Class c on c.Right_Class_ID = g.Right_Class_ID "
                       "where u.User_Sale_Man_ID = ? and u.Right_UserRight_IsForbid = 0"));
    query.addBindValue(m_callerId);
    if (!query.exec())
        throw DataOpsError(queryFault(query));
    while (query.next())
        m_rights->insert(query.value(0).toString().toLower(), query.value(1).toInt());
}

bool WriteGuard::holds(const RightNeed& need)
{
    if (isAdministrator())
        return true;
    if (!m_rights)
        loadRights();
    return (m_rights->value(need.rightClass.toLower(), 0) & need.bit) != 0;
}

QList<const RightGrant*> WriteGuard::grantsFor(const WriteRule& rule, int operation)
{
    QList<const RightGrant*> held;
    for (const RightGrant& grant : rule.rights) {
        if ((grant.operations & operation) && holds(grant.right))
            held.append(&grant);
    }
    return held;
}

QString WriteGuard::visibleRows(const WriteRule& rule, QVariantList* binds)
{
    if (isAdministrator() || rule.scope != WriteRule::Scope::Owned)
        return {};
    QStringList alternatives{ownershipCondition(rule, binds)};
    for (const RightGrant& grant : rule.rights) {
        if (!holds(grant.right))
            continue;
        bool fixed = true;
        for (const RowScope& scope : grant.scopes)
            fixed = fixed && scope.test == RowScope::Test::Equals;
        // A right over rows that an update call names (a user deleted with his rows) shows
        // nothing outside that call.
        if (!fixed)
            continue;
        if (grant.scopes.isEmpty()) {
            binds->clear();
            return {};
        }
        alternatives.append(scopeCondition(rule, grant.scopes, WriteRule::Update, binds));
    }
    return QLatin1Char('(') + alternatives.join(QLatin1String(" or ")) + QLatin1Char(')');
}

bool WriteGuard::mayDeleteRowsOf(const QString& table)
{
    const WriteRule* rule = m_rules.find(table);
    if (!rule || rule->scope == WriteRule::Scope::ReadOnly)
        return false;
    if (isAdministrator())
        return true;
    if (rule->scope == WriteRule::Scope::Company && rule->rights.isEmpty())
        return true;
    return !grantsFor(*rule, WriteRule::Delete).isEmpty();
}

void WriteGuard::noteCall(const QStringList& tables, const QStringList& keyFields,
                          const QList<std::optional<DataDelta>>& deltas)
{
    for (int i = 0; i < deltas.size() && i < tables.size() && i < keyFields.size(); ++i) {
        if (!deltas[i])
            continue;
        const DataDelta& delta = *deltas[i];
        const QString table = tables[i].trimmed().toLower();
        for (int r = 0; r < delta.rowCount(); ++r) {
            const ChangeKind kind = delta.row(r).kind;
            if (kind == ChangeKind::Modified)
                continue;
            const QVariant key = delta.keyValue(r, keyFields[i]);
            if (key.isNull() || key.toString().isEmpty())
                continue;
            QStringList& keys = (kind == ChangeKind::Inserted ? m_inserted : m_deleted)[table];
            if (!keys.contains(key.toString()))
                keys.append(key.toString());
        }
    }
}

const QStringList& WriteGuard::callKeys(const QString& table, int operation) const
{
    static const QStringList none;
    const QHash<QString, QStringList>& keys =
        operation == WriteRule::Insert ? m_inserted : m_deleted;
    if (operation == WriteRule::Update)
        return none;
    const auto it = keys.constFind(table.toLower());
    return it == keys.cend() ? none : *it;
}

bool WriteGuard::scopesHoldOnValues(const QList<RowScope>& scopes, const DataDelta& delta, int row,
                                    int operation)
{
    for (const RowScope& scope : scopes) {
        const int f = delta.fieldIndex(scope.path.column);
        const QVariant value = f < 0 ? QVariant() : delta.row(row).values.value(f);
        if (value.isNull())
            return false;
        QStringList wanted;
        if (scope.test == RowScope::Test::Equals)
            wanted.append(scope.value);
        else
            wanted = callKeys(scope.callTable, operation);
        if (wanted.isEmpty())
            return false;
        if (scope.path.isDirect()) {
            if (!wanted.contains(value.toString()))
                return false;
            continue;
        }
        QVariantList values;
        for (const QString& w : wanted)
            values.append(scope.test == RowScope::Test::Equals ? scopeValue(w) : QVariant(w));
        if (linkedRows(scope.path, value.toString(), values) == 0)
            return false;
    }
    return true;
}

QString WriteGuard::scopeCondition(const WriteRule& rule, const QList<RowScope>& scopes,
                                   int operation, QVariantList* binds) const
{
    QStringList parts;
    for (const RowScope& scope : scopes) {
        QVariantList wanted;
        if (scope.test == RowScope::Test::Equals) {
            wanted.append(scopeValue(scope.value));
        } else {
            for (const QString& key : callKeys(scope.callTable, operation))
                wanted.append(key);
        }
        if (wanted.isEmpty()) {
            parts.append(QStringLiteral("1=0"));
            continue;
        }
        const QString test =
            (wanted.size() == 1
                 ? QStringLiteral("=?")
                 : QLatin1String(" in (") + placeholders(wanted.size()) + QLatin1Char(')'));
        const QString own = rule.table + QLatin1Char('.') + scope.path.column;
        if (scope.path.isDirect()) {
            parts.append(own + test);
        } else {
            parts.append(QLatin1String("exists (select 1 from ") + scope.path.fromTables() +
                         QLatin1String(" where ") + scope.path.viaTable + QLatin1Char('.') +
                         scope.path.viaKey + QLatin1Char('=') + own + QLatin1String(" and ") +
                         scope.path.userColumn() + test + QLatin1Char(')'));
        }
        binds->append(wanted);
    }
    return QLatin1Char('(') + parts.join(QLatin1String(" and ")) + QLatin1Char(')');
}

bool WriteGuard::isApprovalChange(const WriteRule& rule, const DataDelta& delta, int row,
                                  const QStringList& fieldColumns, const QStringList& changed)
{
    if (delta.row(row).kind != ChangeKind::Modified)
        return false;
    QStringList approval;
    for (const GuardedColumns& guard : rule.guards) {
        if (containsName(guard.columns, rule.approvedColumn))
            approval += guard.columns;
    }
    return onlyTheseOrRemark(rule, delta, row, fieldColumns, changed, approval);
}

bool WriteGuard::onlyTheseOrRemark(const WriteRule& rule, const DataDelta& delta, int row,
                                   const QStringList& fieldColumns, const QStringList& changed,
                                   const QStringList& columns)
{
    if (changed.isEmpty())
        return false;
    std::optional<bool> cancels;
    for (const QString& column : changed) {
        if (containsName(columns, column))
            continue;
        if (!containsName(rule.noteColumns, column))
            return false;
        if (!cancels)
            cancels = clearsHeldGuard(rule, delta, row, fieldColumns);
        if (!*cancels)
            return false;
    }
    return true;
}

QStringList WriteGuard::changedColumns(const DataDelta& delta, int row,
                                       const QStringList& fieldColumns) const
{
    QStringList changed;
    const DataDelta::Row& r = delta.row(row);
    for (int f : delta.changedFields(row)) {
        if (r.kind == ChangeKind::Inserted && isEmptyValue(r.values.value(f)))
            continue;
        if (r.kind == ChangeKind::Modified && sameValue(r.values.value(f), r.original.value(f)))
            continue;
        const QString& column = fieldColumns[f];
        if (!column.isEmpty())
            changed.append(column);
    }
    return changed;
}

void WriteGuard::checkGuards(const WriteRule& rule, const DataDelta& delta, int row,
                             const QStringList& changed)
{
    std::optional<bool> approval;
    for (const GuardedColumns& guard : rule.guards) {
        for (const QString& column : guard.columns) {
            if (!containsName(changed, column) || holds(guard.right))
                continue;
            if (!approval)
                approval = namedByApproval(rule, delta, row);
            if (!*approval)
                throw DataOpsError(
                    QStringLiteral("您没有修改表“%1”中字段“%2”的权限，请与系统管理员联系！")
                        .arg(rule.table, column));
        }
    }
}

// The reviewer who approves an order (or cancels its approval) moves the stock of its
// products in the same call, without the right of stock adjustments. He may do so only
// there: on rows that already exist (an update), named by the lines of an order whose
// guarded flag an earlier delta of this very call changed (so he held the flag's right),
// and in no column but the guarded ones (the row check refuses any other change of a row
// the caller may not write otherwise). How much the stock moves is not checked; the
// columns' conditional writes keep a stale list or a second reviewer from moving it twice.
bool WriteGuard::namedByApproval(const WriteRule& rule, const DataDelta& delta, int row)
{
    if (delta.row(row).kind != ChangeKind::Modified)
        return false;
    for (const ApprovalLink& link : rule.follows) {
        const QStringList keys =
            m_approved.value((link.approvedTable + QLatin1Char('.') + link.flagColumn).toLower());
        const int f = delta.fieldIndex(link.column);
        if (keys.isEmpty() || f < 0 || delta.row(row).original.value(f).isNull())
            continue;
        SqlStatement query(m_db);
        query.setForwardOnly(true);
        const QString places = QStringList(keys.size(), QStringLiteral("?")).join(QLatin1Char(','));
        query.prepare(QLatin1String("select count(*) from ") + link.linesTable +
                      QLatin1String(" where ") + link.column + QLatin1String("=? and ") +
                      link.approvedKey + QLatin1String(" in (") + places + QLatin1Char(')'));
        query.addBindValue(delta.row(row).original.value(f).toString());
        for (const QString& key : keys)
            query.addBindValue(key);
        if (!query.exec() || !query.next())
            throw DataOpsError(queryFault(query));
        if (query.value(0).toInt() > 0)
            return true;
    }
    return false;
}

void WriteGuard::noteApprovals(const QString& table, const DataDelta& delta,
                               const QStringList& fieldColumns)
{
    for (const ApprovalLink& link : m_rules.approvalsOf(table)) {
        const int key = delta.fieldIndex(link.approvedKey);
        if (key < 0)
            continue;
        QStringList& keys =
            m_approved[(link.approvedTable + QLatin1Char('.') + link.flagColumn).toLower()];
        for (int r = 0; r < delta.rowCount(); ++r) {
            const DataDelta::Row& row = delta.row(r);
            if (row.kind == ChangeKind::Deleted ||
                !containsName(changedColumns(delta, r, fieldColumns), link.flagColumn))
                continue;
            const QVariant value =
                row.kind == ChangeKind::Modified ? row.original.value(key) : row.values.value(key);
            if (!value.isNull() && !keys.contains(value.toString()))
                keys.append(value.toString());
        }
    }
}

QString WriteGuard::callerName()
{
    if (m_callerName)
        return *m_callerName;
    SqlStatement query(m_db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("select User_Sale_Man_Name from User_Sale_Man where User_Sale_Man_ID = ?"));
    query.addBindValue(m_callerId);
    if (!query.exec())
        throw DataOpsError(queryFault(query));
    if (m_callerId.isEmpty() || !query.next() || query.value(0).toString().isEmpty())
        throw DataOpsError(QStringLiteral("无法确定当前用户，不能写入审核人"));
    m_callerName = query.value(0).toString();
    return *m_callerName;
}

DataDelta WriteGuard::signedDelta(const QString& table, const DataDelta& delta)
{
    const WriteRule* rule = m_rules.find(table);
    if (!rule)
        return delta;
    QList<int> signerFields;
    for (const QString& column : rule->signerColumns) {
        if (const int f = delta.fieldIndex(column); f >= 0)
            signerFields.append(f);
    }
    if (signerFields.isEmpty())
        return delta;
    return delta.rewritten([&](int r, QVariantList& values) {
        const DataDelta::Row& row = delta.row(r);
        for (int f : signerFields) {
            const bool writes = row.kind == ChangeKind::Inserted
                                    ? !isEmptyValue(values.value(f))
                                    : row.changes.value(f) == FieldChange::SetValue;
            if (writes)
                values[f] = callerName();
        }
    });
}

void WriteGuard::freezeWithParents(const WriteRule& rule, const DataDelta& delta, int row,
                                   StatementConditions& conditions)
{
    const DataDelta::Row& r = delta.row(row);
    for (const RowUserLink& link : rule.frozenWith) {
        const int f = delta.fieldIndex(link.column);
        // The row it is put under (an insert, or a line moved to another order) must not be
        // approved either; the row it stays under is matched in the database.
        if (r.kind != ChangeKind::Deleted && f >= 0 && !r.values.value(f).isNull() &&
            (r.kind == ChangeKind::Inserted ||
             !sameValue(r.values.value(f), r.original.value(f))) &&
            linkedRows(link, r.values.value(f).toString(), {1}) > 0)
            throw DataOpsError(
                QStringLiteral("单据已经审核，不能修改它的明细（表“%1”）").arg(rule.table));
        if (r.kind == ChangeKind::Inserted)
            continue;
        const QString state = QLatin1String("not exists (select 1 from ") + link.viaTable +
                              QLatin1String(" where ") + link.viaTable + QLatin1Char('.') +
                              link.viaKey + QLatin1Char('=') + rule.table + QLatin1Char('.') +
                              link.column + QLatin1String(" and ") + link.viaTable +
                              QLatin1Char('.') + link.viaUser + QLatin1String("<>0)");
        QString& current = conditions.rowState[row];
        current = current.isEmpty() ? state : current + QLatin1String(" and ") + state;
    }
}

bool WriteGuard::onlyGuardedColumns(const WriteRule& rule, const DataDelta& delta, int row,
                                    const QStringList& fieldColumns, const QStringList& changed)
{
    QStringList guarded;
    for (const GuardedColumns& guard : rule.guards)
        guarded += guard.columns;
    return onlyTheseOrRemark(rule, delta, row, fieldColumns, changed, guarded);
}

// A reviewer's remark goes with cancelling what he holds the right of (an approval
// withdrawn clears its flag, approver and date), never with setting it.
bool WriteGuard::clearsHeldGuard(const WriteRule& rule, const DataDelta& delta, int row,
                                 const QStringList& fieldColumns)
{
    const DataDelta::Row& r = delta.row(row);
    if (r.kind != ChangeKind::Modified)
        return false;
    for (int f : delta.changedFields(row)) {
        for (const GuardedColumns& guard : rule.guards) {
            if (containsName(guard.columns, fieldColumns[f]) && isEmptyValue(r.values.value(f)) &&
                holds(guard.right))
                return true;
        }
    }
    return false;
}

// A holder of the withdrawal's right clears the submission of another user's row: the
// flag alone, to false, and the statement matches the row not approved.
const Withdrawal* WriteGuard::withdrawal(const WriteRule& rule, const DataDelta& delta, int row,
                                         const QStringList& fieldColumns,
                                         const QStringList& changed)
{
    const DataDelta::Row& r = delta.row(row);
    if (r.kind != ChangeKind::Modified || changed.size() != 1)
        return nullptr;
    for (const Withdrawal& w : rule.withdrawals) {
        if (changed.first().compare(w.flagColumn, Qt::CaseInsensitive) != 0)
            continue;
        const int f = int(fieldColumns.indexOf(changed.first()));
        if (f < 0 || !isFalse(r.values.value(f)) || !holds(w.right))
            return nullptr;
        return &w;
    }
    return nullptr;
}

bool WriteGuard::linkHolds(const RowUserLink& link, const DataDelta& delta, int row)
{
    const int f = delta.fieldIndex(link.column);
    if (f < 0)
        return false;
    const QVariant value = delta.row(row).values.value(f);
    if (value.isNull())
        return false;
    if (link.isDirect())
        return value.toString() == m_callerId;
    return linkedRows(link, value.toString(), {m_callerId}) > 0;
}

int WriteGuard::linkedRows(const RowUserLink& link, const QString& key, const QVariantList& ends)
{
    SqlStatement query(m_db);
    query.setForwardOnly(true);
    query.prepare(QLatin1String("select count(*) from ") + link.fromTables() +
                  QLatin1String(" where ") + link.viaTable + QLatin1Char('.') + link.viaKey +
                  QLatin1String("=? and ") + link.userColumn() + QLatin1String(" in (") +
                  placeholders(ends.size()) + QLatin1Char(')'));
    query.addBindValue(key);
    for (const QVariant& end : ends)
        query.addBindValue(end);
    if (!query.exec() || !query.next())
        throw DataOpsError(queryFault(query));
    return query.value(0).toInt();
}

bool WriteGuard::ownsInsertedRow(const WriteRule& rule, const DataDelta& delta, int row,
                                 bool asShare)
{
    // A row given to a user other than the caller is never the caller's, whatever else
    // links it to him: the owner columns must all name the caller.
    bool owned = false;
    for (const RowUserLink& link : rule.owners) {
        const int f = delta.fieldIndex(link.column);
        const bool holdsLink = linkHolds(link, delta, row);
        if (link.isDirect() && f >= 0 && !delta.row(row).values.value(f).isNull() && !holdsLink)
            return false;
        owned = owned || holdsLink;
    }
    for (const RowUserLink& link : rule.shares)
        owned = owned || (asShare && linkHolds(link, delta, row));
    return owned;
}

const RowUserLink* WriteGuard::handOverColumn(const WriteRule& rule)
{
    if (rule.handOverTo.isEmpty())
        return nullptr;
    for (const RowUserLink& link : rule.owners) {
        if (link.isDirect())
            return &link;
    }
    return nullptr;
}

bool WriteGuard::handsOver(const RowUserLink& link, const QString& handOverTo,
                           const DataDelta& delta, int row, const QStringList& fieldColumns)
{
    const DataDelta::Row& r = delta.row(row);
    if (r.kind != ChangeKind::Modified)
        return false;
    bool moved = false;
    for (int f : delta.changedFields(row)) {
        if (fieldColumns.value(f).compare(link.column, Qt::CaseInsensitive) != 0)
            continue;
        if (r.values.value(f).toString() != handOverTo)
            return false;
        moved = true;
    }
    return moved;
}

bool WriteGuard::claimsOtherOwner(const WriteRule& rule, const DataDelta& delta, int row) const
{
    if (!rule.shares.isEmpty())
        return false;
    bool anyDirect = false;
    for (const RowUserLink& link : rule.owners) {
        if (!link.isDirect())
            return false;
        const int f = delta.fieldIndex(link.column);
        if (f < 0)
            return false;
        const QVariant original = delta.row(row).original.value(f);
        if (original.toString() == m_callerId)
            return false;
        anyDirect = true;
    }
    return anyDirect;
}

QString WriteGuard::ownershipCondition(const WriteRule& rule, QVariantList* binds,
                                       bool withShares) const
{
    QStringList alternatives;
    for (const QList<RowUserLink>* links : {&rule.owners, &rule.shares}) {
        if (links == &rule.shares && !withShares)
            continue;
        for (const RowUserLink& link : *links) {
            if (link.isDirect()) {
                alternatives.append(rule.table + QLatin1Char('.') + link.column +
                                    QLatin1String("=?"));
            } else {
                alternatives.append(QLatin1String("exists (select 1 from ") + link.fromTables() +
                                    QLatin1String(" where ") + link.viaTable + QLatin1Char('.') +
                                    link.viaKey + QLatin1Char('=') + rule.table + QLatin1Char('.') +
                                    link.column + QLatin1String(" and ") + link.userColumn() +
                                    QLatin1String("=?)"));
            }
            binds->append(m_callerId);
        }
    }
    return QLatin1Char('(') + alternatives.join(QLatin1String(" or ")) + QLatin1Char(')');
}

void WriteGuard::refuseAdministratorRow(const WriteRule& rule, const DataDelta& delta,
                                        int row) const
{
    const int f = delta.fieldIndex(rule.administratorColumn);
    if (f < 0)
        return;
    const DataDelta::Row& r = delta.row(row);
    const QString admin = m_rules.administratorId();
    if ((r.kind != ChangeKind::Inserted && r.original.value(f).toString() == admin) ||
        (r.kind != ChangeKind::Deleted && r.values.value(f).toString() == admin))
        throw DataOpsError(
            QStringLiteral("系统管理员的资料只能由系统管理员本人修改！（表“%1”）").arg(rule.table));
}

int WriteGuard::ownerLimit(const WriteRule& rule, const DataDelta& delta, int r, int operation,
                           const QStringList& changed, const QStringList& fieldColumns,
                           StatementConditions& conditions)
{
    const QString& table = rule.table;
    if (rule.scope == WriteRule::Scope::Company || !(rule.ownerOperations & operation))
        throw DataOpsError(refusal(table));
    // A user a row is shared with (an addressee, a reader) may do less than its owner: the
    // statement then matches the owner alone.
    const bool sharesMay = rule.sharedOperations < 0 || (rule.sharedOperations & operation) != 0;
    if (operation == WriteRule::Insert) {
        if (!ownsInsertedRow(rule, delta, r, sharesMay))
            throw DataOpsError(QStringLiteral("不能在表“%1”中为其他用户新建记录").arg(table));
        return -1;
    }
    if (operation == WriteRule::Update && !rule.ownerColumns.isEmpty()) {
        for (const QString& column : changed) {
            if (!containsName(rule.ownerColumns, column))
                throw DataOpsError(
                    QStringLiteral("您没有修改表“%1”中字段“%2”的权限，请与系统管理员联系！")
                        .arg(table, column));
        }
    }
    // A row the delta itself says is another user's (the statement would not find it
    // anyway: it matches the owner in the database, not the one the delta claims).
    if (claimsOtherOwner(rule, delta, r))
        throw DataOpsError(QStringLiteral("您不能修改或删除表“%1”中属于其他用户的记录").arg(table));
    // Handing a row over to another user needs the table's right, except to the rule's
    // hand-over user.
    const RowUserLink* handOverLink = handOverColumn(rule);
    if (handOverLink && handsOver(*handOverLink, rule.handOverTo, delta, r, fieldColumns))
        return 2;
    int limit = sharesMay ? 1 : 3;
    for (const RowUserLink& link : rule.owners) {
        if (!containsName(changed, link.column))
            continue;
        // Naming another row of the caller's (a mail moved to another of his accounts)
        // keeps the row his; the statement still matches the old owner.
        if (!link.isDirect() && linkHolds(link, delta, r))
            continue;
        // A user the row is shared with takes it over (the addressee of a submitted plan
        // who edits it): he sets the owner to himself, on the rows of the rule's scope.
        const int f = delta.fieldIndex(link.column);
        if (link.column.compare(rule.takeOverColumn, Qt::CaseInsensitive) == 0 && f >= 0 &&
            delta.row(r).values.value(f).toString() == m_callerId) {
            StatementConditions::Limit takeOver = conditions.limits[1];
            if (!rule.takeOverScopes.isEmpty())
                takeOver.condition +=
                    QLatin1String(" and ") +
                    scopeCondition(rule, rule.takeOverScopes, operation, &takeOver.binds);
            limit = appendLimit(conditions, takeOver);
            continue;
        }
        throw DataOpsError(QStringLiteral("您没有修改表“%1”中字段“%2”的权限，请与系统管理员联系！")
                               .arg(table, link.column));
    }
    return limit;
}

StatementConditions WriteGuard::check(const QString& table, const DataDelta& delta,
                                      const QStringList& columns)
{
    const WriteRule* rule = m_rules.find(table);
    StatementConditions conditions;
    if (rule) {
        conditions.matchAllChanged = rule->matchAllChanged;
        conditions.matchColumns = rule->matchColumns;
    }
    if (rule && rule->scope == WriteRule::Scope::ReadOnly)
        throw DataOpsError(QStringLiteral("表“%1”不能由客户端修改").arg(table));
    if (isAdministrator())
        return conditions;
    if (!rule) {
        qCInfo(lcDataOps) << "refused a change of table" << table << "which has no write rule";
        throw DataOpsError(refusal(table));
    }
    // A company table without a right is written by every logged-in user.
    const bool everyone =
        rule->scope == WriteRule::Scope::Company && rule->rights.isEmpty() && !m_callerId.isEmpty();
    // Limit 0 keeps the administrator's rows out of reach (the statement itself matches
    // it, whatever the delta claims); limit 1 adds that the row is the caller's.
    StatementConditions::Limit notAdmin;
    if (!rule->administratorColumn.isEmpty()) {
        const QString column = rule->table + QLatin1Char('.') + rule->administratorColumn;
        notAdmin.condition = QLatin1Char('(') + column + QLatin1String(" is null or ") + column +
                             QLatin1String("<>?)");
        notAdmin.binds.append(m_rules.administratorId());
    }
    StatementConditions::Limit owned;
    owned.condition = ownershipCondition(*rule, &owned.binds);
    if (!notAdmin.condition.isEmpty()) {
        owned.condition += QLatin1String(" and ") + notAdmin.condition;
        owned.binds += notAdmin.binds;
    }
    // Limit 2: a hand-over matches the caller in the owner column itself.
    StatementConditions::Limit handedOver = notAdmin;
    if (const RowUserLink* handOverLink = handOverColumn(*rule)) {
        handedOver.condition =
            rule->table + QLatin1Char('.') + handOverLink->column + QLatin1String("=?") +
            (notAdmin.condition.isEmpty() ? QString()
                                          : QLatin1String(" and ") + notAdmin.condition);
        handedOver.binds.prepend(m_callerId);
    }
    // Limit 3: the owner alone, for what shares may not do.
    StatementConditions::Limit ownerAlone;
    ownerAlone.condition = ownershipCondition(*rule, &ownerAlone.binds, false);
    if (!notAdmin.condition.isEmpty()) {
        ownerAlone.condition += QLatin1String(" and ") + notAdmin.condition;
        ownerAlone.binds += notAdmin.binds;
    }
    conditions.limits = {notAdmin, owned, handedOver, ownerAlone};
    const int common = notAdmin.condition.isEmpty() ? -1 : 0;
    const QStringList fieldColumns = DeltaStatements::fieldColumns(delta, columns);
    for (int r = 0; r < delta.rowCount(); ++r) {
        const QStringList changed = changedColumns(delta, r, fieldColumns);
        checkGuards(*rule, delta, r, changed);
        if (!rule->administratorColumn.isEmpty())
            refuseAdministratorRow(*rule, delta, r);
        conditions.rowLimit.append(common);
        conditions.rowState.append(QString());
        const ChangeKind kind = delta.row(r).kind;
        const int operation = operationOf(kind);
        const QList<const RightGrant*> granted = grantsFor(*rule, operation);
        bool unscoped = everyone;
        bool cascade = false;
        for (const RightGrant* grant : granted) {
            unscoped = unscoped || grant->scopes.isEmpty();
            for (const RowScope& scope : grant->scopes)
                cascade = cascade || scope.test == RowScope::Test::InCall;
        }
        // An approved row stays as approved: the statement finds it only while its stored
        // flag is clear, unless the change is the approval itself or its cancellation, or
        // the row goes with a user this very call deletes.
        if (!rule->approvedColumn.isEmpty() && kind != ChangeKind::Inserted && !cascade &&
            !isApprovalChange(*rule, delta, r, fieldColumns, changed)) {
            const QString flag = rule->table + QLatin1Char('.') + rule->approvedColumn;
            conditions.rowState[r] = QLatin1Char('(') + flag + QLatin1String(" is null or ") +
                                     flag + QLatin1String("=0)");
        }
        if (!cascade)
            freezeWithParents(*rule, delta, r, conditions);
        if (unscoped)
            continue;
        if (!granted.isEmpty() && kind == ChangeKind::Inserted) {
            bool inScope = false;
            for (const RightGrant* grant : granted)
                inScope = inScope || scopesHoldOnValues(grant->scopes, delta, r, operation);
            if (inScope)
                continue;
        } else if (!granted.isEmpty()) {
            // The rows of the rights' scopes, or the caller's own as far as he may write
            // them as owner.
            StatementConditions::Limit scoped;
            QStringList alternatives;
            for (const RightGrant* grant : granted)
                alternatives.append(scopeCondition(*rule, grant->scopes, operation, &scoped.binds));
            scoped.condition = alternatives.join(QLatin1String(" or "));
            int own = -1;
            try {
                own = ownerLimit(*rule, delta, r, operation, changed, fieldColumns, conditions);
            } catch (const DataOpsError&) {
                own = -1;
            }
            if (own >= 0) {
                scoped.condition += QLatin1String(" or ") + conditions.limits[own].condition;
                scoped.binds += conditions.limits[own].binds;
            }
            scoped.condition = QLatin1Char('(') + scoped.condition + QLatin1Char(')');
            if (!notAdmin.condition.isEmpty()) {
                scoped.condition += QLatin1String(" and ") + notAdmin.condition;
                scoped.binds += notAdmin.binds;
            }
            conditions.rowLimit[r] = appendLimit(conditions, scoped);
            continue;
        }
        // A reviewer changes the flags he holds the right of on rows of any user (and the
        // company's rows), as far as the guards above let him.
        if (kind == ChangeKind::Modified &&
            onlyGuardedColumns(*rule, delta, r, fieldColumns, changed))
            continue;
        if (const Withdrawal* w = withdrawal(*rule, delta, r, fieldColumns, changed)) {
            StatementConditions::Limit unapproved = notAdmin;
            unapproved.condition =
                rule->table + QLatin1Char('.') + w->approvedColumn + QLatin1String("=0") +
                (notAdmin.condition.isEmpty() ? QString()
                                              : QLatin1String(" and ") + notAdmin.condition);
            conditions.rowLimit[r] = appendLimit(conditions, unapproved);
            continue;
        }
        const int own = ownerLimit(*rule, delta, r, operation, changed, fieldColumns, conditions);
        if (own >= 0)
            conditions.rowLimit[r] = own;
    }
    noteApprovals(rule->table, delta, fieldColumns);
    return conditions;
}

} // namespace kestrel
