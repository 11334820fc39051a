#pragma once

#include "SqlDialect.h"

#include <QString>
#include <QStringList>

// Plain SQL scripts as the schema and seed sources hold them.
class SqlScript
{
public:
    // The statements of a script: split at ";" outside quoted text, "--"
    // comments removed, blank statements dropped, each trimmed.
    static QStringList statements(const QString& script);

    // A statement written once for both databases, in the form one of them
    // needs: the blob type is BLOB in SQLite and bytea in PostgreSQL.
    static QString forDialect(const QString& statement, SqlDialect dialect);
};
