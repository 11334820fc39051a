/*
 * Collects a data set's row changes in a form that can be compared, rewritten and applied
 * elsewhere. Each add method passes its values through converted, which checks their number and
 * fits them to the field kinds, before the row is appended. A row's kind decides which of its
 * lists are filled, so the readers test the kind before indexing them.
 */
#include "DataDelta.h"

#include "DataError.h"

namespace kestrel {

DataDelta::DataDelta(QList<DataField> fields) : m_fields(std::move(fields)) {}

int DataDelta::fieldIndex(QStringView name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariantList DataDelta::converted(const QVariantList& values) const
{
    if (values.size() != m_fields.size())
        throw DataError(QStringLiteral("变更记录的值个数（%1）与字段个数（%2）不符")
                            .arg(values.size())
                            .arg(m_fields.size()));
    QVariantList out;
    out.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        out.append(convertForField(m_fields[i], values[i]));
    return out;
}

void DataDelta::addModified(const QVariantList& original, const QList<FieldChange>& changes,
                            const QVariantList& values)
{
    if (changes.size() != m_fields.size())
        throw DataError(QStringLiteral("变更记录的字段状态个数与字段个数不符"));
    Row r;
    r.kind = ChangeKind::Modified;
    // Conversion can throw; the row is appended only at the end, so a refused change leaves the
    // delta as it was.
    r.original = converted(original);
    r.values = converted(values);
    r.changes = changes;
    // An empty text set on an Integer field converts to null, so its SetValue becomes SetNull
    // here. An Unchanged field takes the original value, whatever was passed in.
    for (qsizetype i = 0; i < changes.size(); ++i) {
        // keep the three states consistent with the values they describe
        if (changes[i] == FieldChange::SetNull)
            r.values[i] = QVariant();
        else if (changes[i] == FieldChange::SetValue && r.values[i].isNull())
            r.changes[i] = FieldChange::SetNull;
        else if (changes[i] == FieldChange::Unchanged)
            r.values[i] = r.original[i];
    }
    m_rows.append(std::move(r));
}

void DataDelta::addInserted(const QVariantList& values)
{
    Row r;
    r.kind = ChangeKind::Inserted;
    r.values = converted(values);
    r.changes.reserve(r.values.size());
    // A null is marked Unchanged, not SetNull, so changedFields leaves it out for an inserted row.
    for (const QVariant& v : std::as_const(r.values))
        r.changes.append(v.isNull() ? FieldChange::Unchanged : FieldChange::SetValue);
    m_rows.append(std::move(r));
}

void DataDelta::addDeleted(const QVariantList& original)
{
    Row r;
    r.kind = ChangeKind::Deleted;
    // values and changes stay empty for a deleted row.
    r.original = converted(original);
    m_rows.append(std::move(r));
}

QVariant DataDelta::keyValue(int row, QStringView keyField) const
{
    const int field = fieldIndex(keyField);
    if (field < 0 || row < 0 || row >= m_rows.size())
        return {};
    const Row& r = m_rows[row];
    return r.kind == ChangeKind::Inserted ? r.values[field] : r.original[field];
}

QList<int> DataDelta::changedFields(int row) const
{
    QList<int> out;
    // The row is not range-checked here, unlike in keyValue; it must lie in 0 to rowCount() - 1.
    const Row& r = m_rows[row];
    if (r.kind == ChangeKind::Deleted)
        return out;
    for (qsizetype i = 0; i < r.changes.size(); ++i) {
        if (r.changes[i] != FieldChange::Unchanged)
            out.append(int(i));
    }
    return out;
}

DataDelta DataDelta::rewritten(const std::function<void(int, QVariantList&)>& rewrite) const
{
    DataDelta out(m_fields);
    for (int r = 0; r < rowCount(); ++r) {
        const Row& row = m_rows[r];
        if (row.kind == ChangeKind::Deleted) {
            out.addDeleted(row.original);
            continue;
        }
        // The callback works on a copy, so this delta keeps its values. It must leave one value
        // per field, or the add below throws DataError. For a modified row the old change states
        // still rule: a new value in an Unchanged field is put back to the original.
        QVariantList values = row.values;
        rewrite(r, values);
        if (row.kind == ChangeKind::Modified)
            out.addModified(row.original, row.changes, values);
        else
            out.addInserted(values);
    }
    return out;
}

DataDelta DataDelta::deleteByKey(const QString& keyField, const QString& keyValue)
{
    DataDelta d({DataField(keyField, FieldKind::Text, 4000)});
    d.addDeleted({keyValue});
    return d;
}

bool operator==(const DataDelta::Row& a, const DataDelta::Row& b)
{
    return a.kind == b.kind && a.original == b.original && a.values == b.values &&
           a.changes == b.changes;
}

bool DataDelta::operator==(const DataDelta& other) const
{
    return m_fields == other.m_fields && m_rows == other.m_rows;
}

} // namespace kestrel
