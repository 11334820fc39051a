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
    // The rows the statement must touch: by a unique key exactly one; an update by another
    // key at least one (a delete by another key may find none). Fewer means another user
    // changed or deleted the row meanwhile (or it is not the caller's).
    enum class Expect
    {
        AnyRows,
        SomeRow,
        OneRow
    };
    Expect expect = Expect::AnyRows;
    // The limit of the caller's rows the statement carries (-1: none), and its key, so
    // that a statement that finds no row can tell a refusal from a conflict.
    int limit = -1;
    QString keyColumn;
    QVariant key;

    bool operator==(const DeltaStatement&) const = default;
};

// What the update and delete statements of one delta must match besides the key.
struct StatementConditions
{
    bool keyIsUnique = false;     // the key field is the table's primary key
    bool matchAllChanged = false; // every changed field keeps its original value
    QStringList matchColumns;     // these fields keep their original values
    // Conditions that limit rows to what the caller may write, over the table's own name
    // with "?" places for binds; rowLimit[r] is the index of row r's limit (-1: none).
    struct Limit
    {
        QString condition;
        QVariantList binds;
    };
    QList<Limit> limits;
    QList<int> rowLimit;
    // A condition on the stored state of row r (no binds; empty: none): a statement that
    // finds no row because of it meets a conflict, never a refusal.
    QStringList rowState;
    const Limit* limitOf(int row) const
    {
        const int i = row < rowLimit.size() ? rowLimit[row] : -1;
        return i < 0 ? nullptr : &limits[i];
    }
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
// With conditions, an update or delete also matches the original values of the guarded
// fields (a null original as "is null") and, on the rows limited to the caller's, the
// ownership condition.
class DeltaStatements
{
public:
    static QList<DeltaStatement> build(const DataDelta& delta, const QString& table,
                                       const QString& keyField, const QStringList& columns,
                                       const StatementConditions& conditions = {});

    // The query that counts the statement's row when it exists but its limit excludes it
    // (not the caller's); false when the statement carries no limit.
    static bool foreignRowProbe(const DeltaStatement& st, const QString& table,
                                const StatementConditions& conditions, QString* sql,
                                QVariantList* binds);
    // For each field of delta, its column of columns (empty when the table has none).
    static QStringList fieldColumns(const DataDelta& delta, const QStringList& columns);
    // The column of columns named like field (ignoring case), or an empty text.
    static QString matchColumn(const QStringList& columns, const QString& field);
};

} // namespace kestrel
