#include "WriteGuard.h"

#include "DataOpsError.h"
#include "DataOpsLog.h"

#include <QSqlError>
#include <QSqlQuery>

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
    case QMetaType::QString:
        return value.toString().isEmpty();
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
QString queryFault(const QSqlQuery& query)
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
    QSqlQuery query(m_db);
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

bool WriteGuard::holdsAny(const QList<RightNeed>& needs)
{
    for (const RightNeed& need : needs) {
        if (holds(need))
            return true;
    }
    return false;
}

QStringList WriteGuard::changedColumns(const DataDelta& delta, int row,
                                       const QStringList& fieldColumns) const
{
    QStringList changed;
    const DataDelta::Row& r = delta.row(row);
    for (int f : delta.changedFields(row)) {
        if (r.kind == ChangeKind::Inserted && isEmptyValue(r.values.value(f)))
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
        QSqlQuery query(m_db);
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
    QSqlQuery query(m_db);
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

bool WriteGuard::onlyGuardedColumns(const WriteRule& rule, const DataDelta& delta, int row,
                                    const QStringList& fieldColumns, const QStringList& changed)
{
    if (changed.isEmpty())
        return false;
    std::optional<bool> cancels;
    for (const QString& column : changed) {
        bool guarded = false;
        for (const GuardedColumns& guard : rule.guards)
            guarded = guarded || containsName(guard.columns, column);
        if (guarded)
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
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QLatin1String("select count(*) from ") + link.fromTables() +
                  QLatin1String(" where ") + link.viaTable + QLatin1Char('.') + link.viaKey +
                  QLatin1String("=? and ") + link.userColumn() + QLatin1String("=?"));
    query.addBindValue(value.toString());
    query.addBindValue(m_callerId);
    if (!query.exec() || !query.next())
        throw DataOpsError(queryFault(query));
    return query.value(0).toInt() > 0;
}

bool WriteGuard::ownsInsertedRow(const WriteRule& rule, const DataDelta& delta, int row)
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
        owned = owned || linkHolds(link, delta, row);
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

QString WriteGuard::ownershipCondition(const WriteRule& rule, QVariantList* binds) const
{
    QStringList alternatives;
    for (const QList<RowUserLink>* links : {&rule.owners, &rule.shares}) {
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
    const bool privileged = rule->scope == WriteRule::Scope::Company && rule->rights.isEmpty()
                                ? !m_callerId.isEmpty()
                                : holdsAny(rule->rights);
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
    const RowUserLink* handOverLink = handOverColumn(*rule);
    if (handOverLink) {
        handedOver.condition =
            rule->table + QLatin1Char('.') + handOverLink->column + QLatin1String("=?") +
            (notAdmin.condition.isEmpty() ? QString()
                                          : QLatin1String(" and ") + notAdmin.condition);
        handedOver.binds.prepend(m_callerId);
    }
    conditions.limits = {notAdmin, owned, handedOver};
    const int common = notAdmin.condition.isEmpty() ? -1 : 0;
    const QStringList fieldColumns = DeltaStatements::fieldColumns(delta, columns);
    for (int r = 0; r < delta.rowCount(); ++r) {
        const QStringList changed = changedColumns(delta, r, fieldColumns);
        checkGuards(*rule, delta, r, changed);
        if (!rule->administratorColumn.isEmpty())
            refuseAdministratorRow(*rule, delta, r);
        conditions.rowLimit.append(common);
        const ChangeKind kind = delta.row(r).kind;
        const int operation = kind == ChangeKind::Inserted   ? WriteRule::Insert
                              : kind == ChangeKind::Modified ? WriteRule::Update
                                                             : WriteRule::Delete;
        if (privileged && (rule->rightOperations & operation))
            continue;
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
            conditions.rowLimit[r] = int(conditions.limits.size());
            conditions.limits.append(unapproved);
            continue;
        }
        if (rule->scope == WriteRule::Scope::Company)
            throw DataOpsError(refusal(table));
        if (!(rule->ownerOperations & operation))
            throw DataOpsError(refusal(table));
        if (kind == ChangeKind::Inserted) {
            if (!ownsInsertedRow(*rule, delta, r))
                throw DataOpsError(QStringLiteral("不能在表“%1”中为其他用户新建记录").arg(table));
            continue;
        }
        // A row the delta itself says is another user's (the statement would not find it
        // anyway: it matches the owner in the database, not the one the delta claims).
        if (claimsOtherOwner(*rule, delta, r))
            throw DataOpsError(
                QStringLiteral("您不能修改或删除表“%1”中属于其他用户的记录").arg(table));
        conditions.rowLimit[r] = 1;
        // Handing a row over to another user needs the table's right, except to the
        // rule's hand-over user.
        if (handOverLink && handsOver(*handOverLink, rule->handOverTo, delta, r, fieldColumns)) {
            conditions.rowLimit[r] = 2;
            continue;
        }
        for (const RowUserLink& link : rule->owners) {
            // Naming another row of the caller's (a mail moved to another of his
            // accounts) keeps the row his; the statement still matches the old owner.
            if (containsName(changed, link.column) &&
                !(!link.isDirect() && linkHolds(link, delta, r)))
                throw DataOpsError(
                    QStringLiteral("您没有修改表“%1”中字段“%2”的权限，请与系统管理员联系！")
                        .arg(table, link.column));
        }
    }
    noteApprovals(rule->table, delta, fieldColumns);
    return conditions;
}

} // namespace kestrel
