#pragma once

#include <QSqlDatabase>
#include <QString>

// The two databases the system runs on: PostgreSQL for the server (and the
// local mode's server database), SQLite for the local mode's UserData.dll.
enum class SqlDialect
{
    Sqlite,
    Postgres,
    Unknown
};

// The dialect of a connection, from its Qt driver name.
SqlDialect sqlDialectOf(const QSqlDatabase& db);
QString sqlDialectName(SqlDialect dialect);
