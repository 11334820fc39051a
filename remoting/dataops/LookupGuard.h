#pragma once

#include "WriteRules.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kestrel {

// What the windows' lookups (the existence count, the similar-name report) may ask of a
// table: only the columns its lookup line declares, and only over the rows the caller may
// see by the table's write rule. A lookup of anything else is refused and logged, so that
// a client cannot read other users' texts one guessed value at a time.
class LookupGuard
{
public:
    LookupGuard(const WriteRules& rules, QSqlDatabase db, QString callerId);

    // The condition on the table's rows that an existence count by key and fields carries
    // ("?" places appended to binds; empty: every row). Raises DataOpsError when a column
    // is not declared for it.
    QString existScope(const QString& table, const QString& key, const QStringList& fields,
                       QVariantList* binds);
    // The same for the similar-name report over the field.
    QString similarScope(const QString& table, const QString& field, QVariantList* binds);

private:
    const WriteRule& ruleOf(const QString& table, const QString& column) const;
    [[noreturn]] void refuse(const QString& table, const QString& column) const;
    QString visibleRows(const WriteRule& rule, QVariantList* binds);
    static bool isUserReference(const QStringList& fields);

    const WriteRules& m_rules;
    QSqlDatabase m_db;
    QString m_callerId;
};

} // namespace kestrel
