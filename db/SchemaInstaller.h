#pragma once

#include "DbSources.h"
#include "SchemaModel.h"
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

// Installs the application's tables and seed rows into an open, empty
// database (SQLite or PostgreSQL), all in one transaction: either every
// table and row is there afterwards or nothing is.
class SchemaInstaller
{
public:
    // The built-in sources (DbSources).
    SchemaInstaller();
    SchemaInstaller(QList<SqlSourceFile> schema, QList<SqlSourceFile> seed);

    bool install(QSqlDatabase& db, QString* error) const;

    // Settings every connection to an application database needs; for SQLite
    // this switches foreign keys on (they are off per connection by default).
    static bool configureConnection(QSqlDatabase& db, QString* error);

    // The statements install() runs for a dialect, in order, without the
    // caption rows (which are bound inserts).
    bool statements(SqlDialect dialect, QStringList* result, QString* error) const;

private:
    bool runAll(QSqlDatabase& db, SqlDialect dialect, QString* error) const;
    static bool insertCaptions(QSqlDatabase& db, const QList<SchemaTable>& tables, QString* error);

    QList<SqlSourceFile> m_schema;
    QList<SqlSourceFile> m_seed;
};
