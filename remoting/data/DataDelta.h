#pragma once

#include "DataField.h"

#include <QList>
#include <QVariant>

#include <functional>

namespace kestrel {

enum class ChangeKind : quint8
{
    Modified = 1,
    Inserted = 2,
    Deleted = 3
};

// What a change does to one field of a modified row.
enum class FieldChange : quint8
{
    Unchanged = 0, // the field keeps its stored value
    SetValue = 1,  // the field gets a new non-null value
    SetNull = 2,   // the field is cleared to NULL
};

// The changes of one data set taken out as an object of their own: what the server
// (or the local run mode) applies to a table. Rows keep the order of the data set.
// Modified and deleted rows carry the original values of every field (the key field is
// chosen only when the delta is applied); modified rows carry per field whether it is
// unchanged, set to a value or set to NULL; inserted rows carry their values (a NULL
// field is simply not set).
class DataDelta
{
public:
    struct Row
    {
        ChangeKind kind = ChangeKind::Modified;
        QVariantList original;      // Modified, Deleted: one value per field
        QVariantList values;        // Modified, Inserted: one value per field
        QList<FieldChange> changes; // Modified, Inserted: one entry per field
    };

    DataDelta() = default;
    explicit DataDelta(QList<DataField> fields);

    const QList<DataField>& fields() const { return m_fields; }
    int fieldIndex(QStringView name) const; // ignoring case; -1 when absent

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Row& row(int index) const { return m_rows[index]; }
    const QList<Row>& rows() const { return m_rows; }

    // Values are converted to the fields' kinds; DataError when a list does not have
    // one entry per field or a value does not fit its field.
    void addModified(const QVariantList& original, const QList<FieldChange>& changes,
                     const QVariantList& values);
    void addInserted(const QVariantList& values);
    void addDeleted(const QVariantList& original);

    // The key value that selects the row in its table: the original value for modified
    // and deleted rows, the new value for inserted ones. Null when the field is absent.
    QVariant keyValue(int row, QStringView keyField) const;

    // The fields a row sets, in field order: for a modified row those not Unchanged,
    // for an inserted row those not NULL.
    QList<int> changedFields(int row) const;

    // The same delta with the values of each modified and inserted row as rewrite(row,
    // values) leaves them (a value the server itself decides, such as a password's hash).
    DataDelta rewritten(const std::function<void(int, QVariantList&)>& rewrite) const;

    // A delta that deletes the rows whose keyField equals keyValue: one text field
    // (4000 wide) and one deleted row, for deleting rows by key without loading them.
    static DataDelta deleteByKey(const QString& keyField, const QString& keyValue);

    bool operator==(const DataDelta& other) const;

private:
    QVariantList converted(const QVariantList& values) const;

    QList<DataField> m_fields;
    QList<Row> m_rows;
};

bool operator==(const DataDelta::Row& a, const DataDelta::Row& b);

} // namespace kestrel
