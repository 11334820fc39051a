#pragma once

#include <DataDelta.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kestrel {

// One statement made from one row of a delta: text with "?" placeholders and the values
// bound to them in order.
struct DeltaStatement
{
    enum class Kind
    {
        Update,
        Insert,
        Delete
    };
    Kind kind = Kind::Update;
    int row = -1; // the delta row it came from
    QString sql;
    QVariantList binds;
    // An update that also matched the read values of guarded columns: it must hit a row.
    bool guarded = false;

    bool operator==(const DeltaStatement&) const = default;
};

// Turns a delta into the statements that apply it to one table, in delta order:
//   - a modified row sets every field it changed that is a column of the table, a
//     cleared field to null and any other to a bound value, on the row whose key
//     field holds the row's original key; a row that sets no column gives nothing;
//   - an inserted row lists every non-null field that is a column of the table;
//     a row with none gives nothing;
//   - a deleted row deletes the rows whose key field holds its key.
// Fields are matched to columns ignoring letter case and the statement names the column
// as the table reports it; an identity column "Sys_ID" (any case) is never written.
// The key of a modified or deleted row must not be empty: "主键字段不能为空！".
// An update changing a guarded column of the table (GuardedColumns) also requires the
// column's stored value to equal the row's original one (a null original: "is null").
class DeltaStatements
{
public:
    static QList<DeltaStatement> build(const DataDelta& delta, const QString& table,
                                       const QString& keyField, const QStringList& columns);

    // The column of columns named like field (ignoring case), or an empty text.
    static QString matchColumn(const QStringList& columns, const QString& field);
};

} // namespace kestrel
