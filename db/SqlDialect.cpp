/*
 * Maps the driver name of a Qt SQL connection to the dialect that callers branch on; a driver
 * other than QSQLITE or QPSQL gives Unknown rather than a guess.
 */
#include "SqlDialect.h"

SqlDialect sqlDialectOf(const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return SqlDialect::Sqlite;
    if (driver == QLatin1String("QPSQL"))
        return SqlDialect::Postgres;
    return SqlDialect::Unknown;
}

QString sqlDialectName(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::Sqlite:
        return QStringLiteral("SQLite");
    case SqlDialect::Postgres:
        return QStringLiteral("PostgreSQL");
    case SqlDialect::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}
