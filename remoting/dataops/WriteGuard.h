#pragma once

#include "DeltaStatements.h"
#include "WriteRules.h"

#include <DataDelta.h>

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kestrel {

// The write rules applied to one update call of one caller: decides, before a statement
// runs, whether each row of a delta may be written, and what the statements must match so
// that the database itself confirms whose the row is. The caller's rights are read once
// per call from the database (the account's rights group), never taken from the client.
// The administrator is known by his account's key, not by a name.
class WriteGuard
{
public:
    WriteGuard(const WriteRules& rules, QSqlDatabase db, QString callerId);

    // Notes the keys of the rows that the whole call inserts and deletes, table by table
    // (each delta's key field), before any delta is checked: a right scoped to the rows of
    // a user deleted by the same call (the user delete) asks for them.
    void noteCall(const QStringList& tables, const QStringList& keyFields,
                  const QList<std::optional<DataDelta>>& deltas);

    // Raises DataOpsError naming the table when a row of delta may not be written;
    // otherwise the conditions its statements carry.
    StatementConditions check(const QString& table, const DataDelta& delta,
                              const QStringList& columns);

    // The delta as it is to be written: every value it writes to a signer column of the
    // table's rule (the reviewer of an approval) is the caller's user name, whatever the
    // client sent; a cleared column stays cleared.
    DataDelta signedDelta(const QString& table, const DataDelta& delta);

    bool isAdministrator() const;
    bool holds(const RightNeed& need);

    // The condition on the rule's table ("?" places in binds) that keeps a read to the rows
    // the caller may see: his own and shared rows, and the rows of the rights of the rule he
    // holds (a right without a scope: every row). Empty when he sees every row: the
    // administrator, and the company's and read-only tables.
    QString visibleRows(const WriteRule& rule, QVariantList* binds);
    // Whether the caller may delete any user's rows of the table (the administrator, a
    // right of its rule that deletes, a company table without rights), so needs to know
    // which rows of other users still name one.
    bool mayDeleteRowsOf(const QString& table);

private:
    void loadRights();
    // The rights of the rule the caller holds that let him make that operation.
    QList<const RightGrant*> grantsFor(const WriteRule& rule, int operation);
    // Whether an inserted row lies in every scope, by the values it carries (a linked row
    // is looked up).
    bool scopesHoldOnValues(const QList<RowScope>& scopes, const DataDelta& delta, int row,
                            int operation);
    // The condition over the stored row that every scope holds ("?" places in binds).
    QString scopeCondition(const WriteRule& rule, const QList<RowScope>& scopes, int operation,
                           QVariantList* binds) const;
    const QStringList& callKeys(const QString& table, int operation) const;
    // The owner's way to the row: the limit index its statement carries (-1: none, an
    // insert), or DataOpsError when the caller may not make the change as owner or share.
    int ownerLimit(const WriteRule& rule, const DataDelta& delta, int row, int operation,
                   const QStringList& changed, const QStringList& fieldColumns,
                   StatementConditions& conditions);
    // Whether the row's update is the approval of the rule's approved= flag or its
    // cancellation: nothing but the columns of the flag's guard= (and the remark while the
    // flag is cleared) changes.
    bool isApprovalChange(const WriteRule& rule, const DataDelta& delta, int row,
                          const QStringList& fieldColumns, const QStringList& changed);
    // Whether the row's update changes nothing but those columns and, while it cancels a
    // guard= the caller holds, the rule's remark columns.
    bool onlyTheseOrRemark(const WriteRule& rule, const DataDelta& delta, int row,
                           const QStringList& fieldColumns, const QStringList& changed,
                           const QStringList& columns);
    // The rows of the link's tables whose key column holds key and whose far end holds one
    // of ends.
    int linkedRows(const RowUserLink& link, const QString& key, const QVariantList& ends);
    // asShare: a row shared with the caller counts as his.
    bool ownsInsertedRow(const WriteRule& rule, const DataDelta& delta, int row, bool asShare);
    bool linkHolds(const RowUserLink& link, const DataDelta& delta, int row);
    QStringList changedColumns(const DataDelta& delta, int row,
                               const QStringList& fieldColumns) const;
    void checkGuards(const WriteRule& rule, const DataDelta& delta, int row,
                     const QStringList& changed);
    // Whether the lines of a row whose approval flag this call changed name the row.
    bool namedByApproval(const WriteRule& rule, const DataDelta& delta, int row);
    void noteApprovals(const QString& table, const DataDelta& delta,
                       const QStringList& fieldColumns);
    QString callerName();
    // Whether a reviewer may make the row's change on any user's row: guarded columns only,
    // and the rule's remark columns when he cancels what he holds the right of.
    // Keeps a row whose parent is approved (an approved order's line) as it is: an insert
    // under such a parent is refused, an update or delete matches the parent unapproved.
    void freezeWithParents(const WriteRule& rule, const DataDelta& delta, int row,
                           StatementConditions& conditions);
    bool onlyGuardedColumns(const WriteRule& rule, const DataDelta& delta, int row,
                            const QStringList& fieldColumns, const QStringList& changed);
    bool clearsHeldGuard(const WriteRule& rule, const DataDelta& delta, int row,
                         const QStringList& fieldColumns);
    // The withdrawal of the rule the row's change is, if the caller may make it.
    const Withdrawal* withdrawal(const WriteRule& rule, const DataDelta& delta, int row,
                                 const QStringList& fieldColumns, const QStringList& changed);
    QString ownershipCondition(const WriteRule& rule, QVariantList* binds,
                               bool withShares = true) const;
    // The owner column a row may be handed over in (to the rule's hand-over user), if any.
    static const RowUserLink* handOverColumn(const WriteRule& rule);
    // Whether the row's update sets that column, and only to handOverTo.
    static bool handsOver(const RowUserLink& link, const QString& handOverTo,
                          const DataDelta& delta, int row, const QStringList& fieldColumns);
    bool claimsOtherOwner(const WriteRule& rule, const DataDelta& delta, int row) const;
    void refuseAdministratorRow(const WriteRule& rule, const DataDelta& delta, int row) const;

    const WriteRules& m_rules;
    QSqlDatabase m_db;
    QString m_callerId;
    std::optional<QHash<QString, int>> m_rights; // lower-case class -> right bits
    std::optional<QString> m_callerName;
    // Keys of the rows whose approval flag this call changed, by "table.flag" (lower case).
    QHash<QString, QStringList> m_approved;
    // Keys of the rows the whole call inserts and deletes, by lower-case table.
    QHash<QString, QStringList> m_inserted;
    QHash<QString, QStringList> m_deleted;
};

} // namespace kestrel
