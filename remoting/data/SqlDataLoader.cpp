/*
 * Copies an executed query's rows into a data set, after settling the kind, size and unique name
 * of each column. Both load() calls end in loadRows, which works the same on a QSqlQuery and on a
 * SqlStatement. The columns are described first, the first row settles the kinds the driver left
 * open, and then the values go into a store of the loader's own. The data set is touched in the
 * last step, so a query that fails halfway leaves it as it was.
 */
#include "SqlDataLoader.h"

#include "DataError.h"
#include "DataSet.h"
#include "SqlStatement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kestrel {

// Text splits by width: varchar(50) reports length 50 and becomes Text, while a length of 0, -1 or
// above 8000 gives Memo. An unlisted type also gives Memo, with *known false so that loadRows
// looks at the first value.
FieldKind SqlDataLoader::kindFor(const QSqlField& field, bool* known)
{
    if (known)
        *known = true;
    switch (field.metaType().id()) {
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldKind::DateTime;
    case QMetaType::QTime:
        return FieldKind::Text;
    case QMetaType::QString:
        return field.length() > 0 && field.length() <= 8000 ? FieldKind::Text : FieldKind::Memo;
    default:
        if (known)
            *known = false;
        return FieldKind::Memo;
    }
}

namespace {

// The kind a value shows by itself, for columns whose type is unknown. One text value says nothing
// about the column's width, so text ends as Memo here.
FieldKind kindOfValue(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldKind::DateTime;
    default:
        return FieldKind::Memo;
    }
}

} // namespace

QList<DataField> SqlDataLoader::fieldsOf(const QSqlRecord& record, bool sqlite, QList<bool>* known)
{
    const int n = record.count();
    QList<DataField> fields;
    for (int i = 0; i < n; ++i) {
        const QSqlField f = record.field(i);
        bool isKnown = true;
        DataField df;
        df.kind = kindFor(f, &isKnown);
        // SQLite reports the declared type only when it is spelled as the driver expects
        // ("double precision" comes back as text); its values carry their real type
        if (sqlite && f.metaType().id() == QMetaType::QString)
            isKnown = false;
        df.size = df.kind == FieldKind::Text
                      ? (f.metaType().id() == QMetaType::QTime ? 8 : f.length())
                      : 0;
        QString name = f.name().isEmpty() ? QStringLiteral("COLUMN%1").arg(i + 1) : f.name();
        const QString base = name;
        // Names are compared without case, and each new suffix is tested against the earlier
        // fields again. Columns id, ID, id become id, ID_1, id_2: the third finds id_1 taken by
        // ID_1 and moves on.
        for (int suffix = 1;; ++suffix) {
            bool clash = false;
            for (const DataField& other : std::as_const(fields))
                clash = clash || other.name.compare(name, Qt::CaseInsensitive) == 0;
            if (!clash)
                break;
            name = base + QLatin1Char('_') + QString::number(suffix);
        }
        df.name = name;
        fields.append(df);
        if (known)
            known->append(isKnown);
    }
    return fields;
}

template <class Query>
void SqlDataLoader::loadRows(Query& query, DataSet& ds, bool sqlite)
{
    if (!query.isActive() || !query.isSelect())
        throw DataError(
            QStringLiteral("查询没有打开，无法读取数据：%1").arg(query.lastError().text()));
    const QSqlRecord record = query.record();
    const int n = record.count();
    QList<bool> known;
    QList<DataField> fields = fieldsOf(record, sqlite, &known);

    DataStore store;
    std::vector<DataSet::RowRec> rows;
    bool first = true;
    while (query.next()) {
        // Kinds must be final before the store is reset with them, so this waits for the first
        // row. A NULL there leaves the column with the kind fieldsOf gave it.
        if (first) {
            first = false;
            for (int i = 0; i < n; ++i) {
                if (!known[i]) {
                    const QVariant v = query.value(i);
                    if (!v.isNull())
                        fields[i].kind = kindOfValue(v);
                }
            }
            store.reset(fields);
        }
        const int slot = store.allocateSlot();
        for (int i = 0; i < n; ++i) {
            const QVariant v = query.value(i);
            if (!v.isNull())
                store.setValue(i, slot, convertForField(fields[i], v));
        }
        DataSet::RowRec rec;
        rec.slot = slot;
        rows.push_back(rec);
    }
    // A result without rows still gives the data set its columns.
    if (first)
        store.reset(fields);
    // next() returns false at the end and on an error alike, so the error is checked before the
    // rows are handed over.
    if (query.lastError().isValid())
        throw DataError(QStringLiteral("读取查询结果出错：%1").arg(query.lastError().text()));
    ds.adoptRows(fields, std::move(store), std::move(rows));
}

void SqlDataLoader::load(QSqlQuery& query, DataSet& ds)
{
    loadRows(query, ds, query.driver() && query.driver()->dbmsType() == QSqlDriver::SQLite);
}

void SqlDataLoader::load(SqlStatement& statement, DataSet& ds)
{
    // qtQuery() may be called just in the other branch: a statement on libpq has no QSqlQuery
    // behind it.
    if (statement.isPostgres())
        loadRows(statement, ds, false);
    else
        load(statement.qtQuery(), ds);
}

} // namespace kestrel
