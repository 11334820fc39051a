#pragma once

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace kestrel {

// The tables (and views) and columns of the live database, names folded to lower case,
// so that names sent by clients are checked against what really exists whatever their
// letter case. On PostgreSQL only the schemas on the search path count; on SQLite the
// main database's tables and views.
class SchemaCatalog
{
public:
    // Reads the schema; false with the database's message when it cannot.
    bool load(const QSqlDatabase& db, QString* error = nullptr);
    bool isLoaded() const { return m_loaded; }

    bool hasTable(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // The column exists in any table (condition fields of named queries may name a
    // column of any joined table or of a derived table built from them).
    bool hasAnyColumn(const QString& column) const;

    int tableCount() const { return int(m_columns.size()); }

private:
    QHash<QString, QSet<QString>> m_columns; // lower-case table -> lower-case columns
    QSet<QString> m_allColumns;
    bool m_loaded = false;
};

} // namespace kestrel
