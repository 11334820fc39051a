/*
 * Reads table and column names from the database into memory and answers lookups from there.
 * load() fills a set of columns per table and one set of all columns together; the lookups fold
 * their argument to lower case, as load() folds the names. Before a successful load they find
 * nothing.
 */
#include "SchemaCatalog.h"

#include "DataOpsLog.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kestrel {

bool SchemaCatalog::load(const QSqlDatabase& db, QString* error)
{
    // Cleared first, so a failed reload leaves an empty catalogue and not the old one.
    m_columns.clear();
    m_allColumns.clear();
    m_loaded = false;
    if (db.driverName() == QLatin1String("QPSQL")) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(
                QStringLiteral("select table_name, column_name from information_schema.columns "
                               "where table_schema = any (current_schemas(false))"))) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
        while (query.next()) {
            const QString column = query.value(1).toString().toLower();
            // Tables of the same name in two schemas on the path share one entry, with the columns
            // of both.
            m_columns[query.value(0).toString().toLower()].insert(column);
            m_allColumns.insert(column);
        }
    } else {
        const QStringList tables = db.tables(QSql::Tables) + db.tables(QSql::Views);
        for (const QString& table : tables) {
            const QSqlRecord record = db.record(table);
            QSet<QString>& columns = m_columns[table.toLower()];
            for (int i = 0; i < record.count(); ++i) {
                columns.insert(record.fieldName(i).toLower());
                m_allColumns.insert(record.fieldName(i).toLower());
            }
        }
    }
    m_loaded = true;
    qCDebug(lcDataOps) << "schema read:" << m_columns.size() << "tables";
    return true;
}

bool SchemaCatalog::hasTable(const QString& table) const
{
    return m_columns.contains(table.toLower());
}

bool SchemaCatalog::hasColumn(const QString& table, const QString& column) const
{
    // constFind leaves the hash as it is; an unknown table simply answers false.
    const auto it = m_columns.constFind(table.toLower());
    return it != m_columns.cend() && it->contains(column.toLower());
}

bool SchemaCatalog::hasAnyColumn(const QString& column) const
{
    return m_allColumns.contains(column.toLower());
}

} // namespace kestrel
