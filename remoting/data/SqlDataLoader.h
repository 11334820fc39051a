#pragma once

#include "DataField.h"

class QSqlQuery;
class QSqlField;
class QSqlRecord;

namespace kestrel {

class DataSet;
class SqlStatement;

// Fills a data set from the rows of an executed query: the server answering a named
// query and the client's local run mode share it.
class SqlDataLoader
{
public:
    // Replaces dataSet's fields and rows with the query's and opens it (empty change
    // log). Field kinds follow the column types (text with a known width: Text of that
    // size, other text: Memo, integers, floating point, booleans, bytes, date-times);
    // a column of unknown type takes the kind of its first value. NULLs stay NULL.
    // Duplicate column names get "_1", "_2", ... appended. Reads the query from its
    // current position to the end. DataError when the query is not an active select.
    static void load(QSqlQuery& query, DataSet& dataSet);
    static void load(SqlStatement& statement, DataSet& dataSet);

    // The field kind for one column as the query reports it; false in *known when the
    // driver gives no usable type.
    static FieldKind kindFor(const QSqlField& field, bool* known = nullptr);
    // The fields load() makes of a result's columns; known (when given) tells for each one
    // whether its kind came from the column's type or must be taken from its first value.
    static QList<DataField> fieldsOf(const QSqlRecord& record, bool sqlite,
                                     QList<bool>* known = nullptr);

private:
    template <class Query>
    static void loadRows(Query& query, DataSet& dataSet, bool sqlite);
};

} // namespace kestrel
