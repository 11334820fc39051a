#pragma once

#include "DbSources.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Brings an application database made by an earlier build up to the schema sources: adds
// the tables, columns and indexes the sources have and the database lacks, the missing
// DB_Info captions and the missing seed rows (by key; a row that is there is left as it is).
// It never changes or drops a row, a table or a column that is there. Everything runs in
// one transaction: a step that fails leaves the database as it was.
//
// Versions: the fingerprint of the sources (schema and seed) is recorded in DB_Version after
// every upgrade (and by the installer); a database that carries the fingerprint of the
// sources is current and is not touched at all.
class SchemaUpgrader
{
public:
    struct Report
    {
        QStringList tables;   // created
        QStringList columns;  // "Table.Column" added
        QStringList indexes;  // created
        int captions = 0;     // DB_Info rows added
        int seedRows = 0;     // seed rows added
        bool current = false; // the database carried this version already: nothing ran

        bool changed() const
        {
            return !tables.isEmpty() || !columns.isEmpty() || !indexes.isEmpty() || captions > 0 ||
                   seedRows > 0;
        }
        QString summary() const;
    };

    SchemaUpgrader(); // the built-in sources
    SchemaUpgrader(QList<SqlSourceFile> schema, QList<SqlSourceFile> seed);

    // The version of the sources: a SHA-256 over their names and texts, in hex.
    QString fingerprint() const;
    // True when db records this version (false also when it has no version table yet).
    bool isCurrent(QSqlDatabase& db) const;

    // True when db was made by the installer of some build: it holds the built-in
    // administrator account (its fixed key and name). Only such a database is upgraded.
    static bool isApplicationDatabase(QSqlDatabase& db);

    bool upgrade(QSqlDatabase& db, Report* report, QString* error) const;

    // Records the sources' version in db (inside the caller's transaction).
    bool recordVersion(QSqlDatabase& db, QString* error) const;

private:
    bool runSteps(QSqlDatabase& db, Report* report, QString* error) const;
    bool addTablesAndColumns(QSqlDatabase& db, const QStringList& statements, Report* report,
                             QString* error) const;
    bool addIndexes(QSqlDatabase& db, const QStringList& statements, Report* report,
                    QString* error) const;
    bool addSeedRows(QSqlDatabase& db, Report* report, QString* error) const;

    QList<SqlSourceFile> m_schema;
    QList<SqlSourceFile> m_seed;
};
