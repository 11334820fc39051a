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

    // Writes one DB_Info row per table, per captioned field and per caption entry of the
    // tables. With keepExisting, a row whose key is there already stays as it is (the user's
    // current captions survive an upgrade); written counts the rows added.
    static bool writeCaptions(QSqlDatabase& db, const QList<SchemaTable>& tables, bool keepExisting,
                              int* written, QString* error);

private:
    bool runAll(QSqlDatabase& db, SqlDialect dialect, QString* error) const;

    QList<SqlSourceFile> m_schema;
    QList<SqlSourceFile> m_seed;
};
