#include "DeltaStatements.h"

#include "DataOpsError.h"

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

// The fields whose original values the statement of row r matches: the declared ones the
// delta carries and (matchAllChanged) the changed ones of an update, every field of a
// delete.
QList<int> matchedFields(const DataDelta& delta, int r, const StatementConditions& conditions)
{
    QList<int> fields;
    if (conditions.matchAllChanged) {
        if (delta.row(r).kind != ChangeKind::Modified) {
            for (int f = 0; f < delta.fields().size(); ++f)
                fields.append(f);
            return fields;
        }
        fields = delta.changedFields(r);
    }
    for (const QString& name : conditions.matchColumns) {
        const int f = delta.fieldIndex(name);
        if (f >= 0 && !fields.contains(f))
            fields.append(f);
    }
    return fields;
}

// An empty text the client holds as an original: a text left empty is stored as NULL on one
// path (a driver binds an empty text read back from a packet as NULL) and as an empty text
// on another, and the two mean the same to every window. A QVariant holding a null text is
// not null, so it lands here as well.
bool isEmptyText(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QString &&
           static_cast<const QString*>(value.constData())->isEmpty();
}

// " and ..." for the row's original values and, when the row is limited to the caller's,
// the ownership condition.
QString conditionText(const DataDelta& delta, int r, const QStringList& fieldColumns,
                      const StatementConditions& conditions, QVariantList* binds)
{
    QString text;
    const DataDelta::Row& row = delta.row(r);
    for (int f : matchedFields(delta, r, conditions)) {
        const QString& column = fieldColumns[f];
        if (column.isEmpty())
            continue;
        const QVariant& original = row.original.value(f);
        if (original.isNull()) {
            text += QLatin1String(" and ") + column + QLatin1String(" is null");
        } else if (isEmptyText(original)) {
            // The cast keeps the comparison valid for a number column a text field carries.
            text += QLatin1String(" and (") + column + QLatin1String(" is null or cast(") + column +
                    QLatin1String(" as text)='')");
        } else {
            text += QLatin1String(" and ") + column + QLatin1String("=?");
            binds->append(original);
        }
    }
    if (const StatementConditions::Limit* limit = conditions.limitOf(r)) {
        text += QLatin1String(" and ") + limit->condition;
        binds->append(limit->binds);
    }
    if (r < conditions.rowState.size() && !conditions.rowState[r].isEmpty())
        text += QLatin1String(" and ") + conditions.rowState[r];
    return text;
}

// What the probe for a row the limit excludes needs, should the statement find no row.
void keepProbe(DeltaStatement& st, const QString& keyColumn, const QVariant& key, int r,
               const StatementConditions& conditions)
{
    st.limit = r < conditions.rowLimit.size() ? conditions.rowLimit[r] : -1;
    st.keyColumn = keyColumn;
    st.key = key;
}

} // namespace

bool DeltaStatements::foreignRowProbe(const DeltaStatement& st, const QString& table,
                                      const StatementConditions& conditions, QString* sql,
                                      QVariantList* binds)
{
    if (st.limit < 0 || st.limit >= conditions.limits.size())
        return false;
    const StatementConditions::Limit& limit = conditions.limits[st.limit];
    *sql = QLatin1String("select count(*) from ") + table + QLatin1String(" where ") +
           st.keyColumn + QLatin1String("=? and not ") + limit.condition;
    *binds = QVariantList{st.key} + limit.binds;
    return true;
}

QStringList DeltaStatements::fieldColumns(const DataDelta& delta, const QStringList& columns)
{
    QStringList out;
    for (const DataField& field : delta.fields())
        out.append(matchColumn(columns, field.name));
    return out;
}

QString DeltaStatements::matchColumn(const QStringList& columns, const QString& field)
{
    for (const QString& column : columns) {
        if (column.compare(field, Qt::CaseInsensitive) == 0)
            return isIdentityColumn(column) ? QString() : column;
    }
    return {};
}

QList<DeltaStatement> DeltaStatements::build(const DataDelta& delta, const QString& table,
                                             const QString& keyField, const QStringList& columns,
                                             const StatementConditions& conditions)
{
    const QString found = matchColumn(columns, keyField);
    const QString keyColumn = found.isEmpty() ? keyField : found;
    const QStringList fieldColumn = fieldColumns(delta, columns);
    QList<DeltaStatement> out;
    for (int r = 0; r < delta.rowCount(); ++r) {
        const DataDelta::Row& row = delta.row(r);
        DeltaStatement st;
        st.row = r;
        switch (row.kind) {
        case ChangeKind::Modified: {
            QStringList items;
            for (int f : delta.changedFields(r)) {
                const QString& column = fieldColumn[f];
                if (column.isEmpty())
                    continue;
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
            const QVariant key = boundKey(delta, r, keyField);
            st.binds.append(key);
            st.sql = QLatin1String("update ") + table + QLatin1String(" set ") +
                     items.join(QLatin1Char(',')) + QLatin1String(" where ") + keyColumn +
                     QLatin1String("=?") +
                     conditionText(delta, r, fieldColumn, conditions, &st.binds);
            st.expect = conditions.keyIsUnique ? DeltaStatement::Expect::OneRow
                                               : DeltaStatement::Expect::SomeRow;
            keepProbe(st, keyColumn, key, r, conditions);
            break;
        }
        case ChangeKind::Inserted: {
            QStringList names;
            for (int f : delta.changedFields(r)) {
                const QString& column = fieldColumn[f];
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
        case ChangeKind::Deleted: {
            st.kind = DeltaStatement::Kind::Delete;
            const QVariant key = boundKey(delta, r, keyField);
            st.binds.append(key);
            st.sql = QLatin1String("delete from ") + table + QLatin1String(" where ") + keyColumn +
                     QLatin1String("=?") +
                     conditionText(delta, r, fieldColumn, conditions, &st.binds);
            st.expect = conditions.keyIsUnique ? DeltaStatement::Expect::OneRow
                                               : DeltaStatement::Expect::AnyRows;
            keepProbe(st, keyColumn, key, r, conditions);
            break;
        }
        }
        out.append(st);
    }
    return out;
}

} // namespace kestrel
