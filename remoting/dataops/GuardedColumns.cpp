/*
 * Holds the fixed map of guarded columns and answers from it. Lookups trim and lower-case the
 * table name, so a new key must be written in lower case to be found; an unlisted table gives an
 * empty list.
 */
#include "GuardedColumns.h"

#include <QHash>

namespace kestrel {

namespace {

// Table (lower case) -> guarded columns.
const QHash<QString, QStringList>& guarded()
{
    static const QHash<QString, QStringList> table{
        {QStringLiteral("product"), {QStringLiteral("Product_Storage")}},
    };
    return table;
}

} // namespace

QStringList GuardedColumns::of(const QString& table)
{
    return guarded().value(table.trimmed().toLower());
}

bool GuardedColumns::isGuarded(const QString& table, const QString& column)
{
    return of(table).contains(column, Qt::CaseInsensitive);
}

QString GuardedColumns::conflictText(const QString& table)
{
    return QStringLiteral("%1 的数据已被其他用户修改，本次保存没有执行。请刷新数据后重新操作！")
        .arg(table);
}

} // namespace kestrel
