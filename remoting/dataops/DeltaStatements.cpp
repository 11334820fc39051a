#include "DeltaStatements.h"

#include "DataOpsError.h"
#include "GuardedColumns.h"

namespace kestrel {

namespace {

const QString kEmptyKey = QStringLiteral("主键字段不能为空！");

bool isIdentityColumn(const QString& column)
{
    return column.compare(QLatin1String("Sys_ID"), Qt::CaseInsensitive) == 0;
}

// The key as it is bound: text for a text key field, else the value itself. Empty or
// null keys select nothing and are refused.
QVariant boundKey(const DataDelta& delta, int row, const QString& keyField)
{
    const int field = delta.fieldIndex(keyField);
    const QVariant key = delta.keyValue(row, keyField);
    if (field < 0 || key.isNull() || key.toString().isEmpty())
        throw DataOpsError(kEmptyKey);
    return isTextKind(delta.fields()[field].kind) ? QVariant(key.toString()) : key;
}

} // namespace

QString DeltaStatements::matchColumn(const QStringList& columns, const QString& field)
{
    for (const QString& column : columns) {
        if (column.compare(field, Qt::CaseInsensitive) == 0)
            return isIdentityColumn(column) ? QString() : column;
    }
    return {};
}

QList<DeltaStatement> DeltaStatements::build(const DataDelta& delta, const QString& table,
                                             const QString& keyField, const QStringList& columns)
{
    const QString keyColumn = matchColumn(columns, keyField);
    QList<DeltaStatement> out;
    for (int r = 0; r < delta.rowCount(); ++r) {
        const DataDelta::Row& row = delta.row(r);
        DeltaStatement st;
        st.row = r;
        switch (row.kind) {
        case ChangeKind::Modified: {
            QStringList items;
            QStringList guards;
            QVariantList guardBinds;
            for (int f : delta.changedFields(r)) {
                const QString column = matchColumn(columns, delta.fields()[f].name);
                if (column.isEmpty())
                    continue;
                if (GuardedColumns::isGuarded(table, column)) {
                    const QVariant& read = row.original[f];
                    if (read.isNull()) {
                        guards.append(column + QLatin1String(" is null"));
                    } else {
                        guards.append(column + QLatin1String("=?"));
                        guardBinds.append(read);
                    }
                }
                if (row.changes[f] == FieldChange::SetNull) {
                    items.append(column + QLatin1String("=null"));
                } else {
                    items.append(column + QLatin1String("=?"));
                    st.binds.append(row.values[f]);
                }
            }
            if (items.isEmpty())
                continue;
            st.kind = DeltaStatement::Kind::Update;
            st.binds.append(boundKey(delta, r, keyField));
            st.sql = QLatin1String("update ") + table + QLatin1String(" set ") +
                     items.join(QLatin1Char(',')) + QLatin1String(" where ") +
                     (keyColumn.isEmpty() ? keyField : keyColumn) + QLatin1String("=?");
            for (const QString& guard : guards)
                st.sql += QLatin1String(" and ") + guard;
            st.binds.append(guardBinds);
            st.guarded = !guards.isEmpty();
            break;
        }
        case ChangeKind::Inserted: {
            QStringList names;
            for (int f : delta.changedFields(r)) {
                const QString column = matchColumn(columns, delta.fields()[f].name);
                if (column.isEmpty())
                    continue;
                names.append(column);
                st.binds.append(row.values[f]);
            }
            if (names.isEmpty())
                continue;
            st.kind = DeltaStatement::Kind::Insert;
            st.sql = QLatin1String("insert into ") + table + QLatin1String(" (") +
                     names.join(QLatin1Char(',')) + QLatin1String(") values(") +
                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                     QLatin1Char(')');
            break;
        }
        case ChangeKind::Deleted:
            st.kind = DeltaStatement::Kind::Delete;
            st.binds.append(boundKey(delta, r, keyField));
            st.sql = QLatin1String("delete from ") + table + QLatin1String(" where ") +
                     (keyColumn.isEmpty() ? keyField : keyColumn) + QLatin1String("=?");
            break;
        }
        out.append(st);
    }
    return out;
}

} // namespace kestrel
