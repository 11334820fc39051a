#pragma once

#include "SchemaInstaller.h"

#include <QString>

// Sets up a PostgreSQL application database: a login role of its own that
// owns one schema (named like the role) holding every table, and nothing
// else: no superuser, no database or role creation, no objects elsewhere.
// The database itself belongs to the administrator who runs the setup. The
// server logs in as that role. On any failure the role and the database made
// by this run are dropped again; ones that existed before are never touched.
class PgDatabaseSetup
{
public:
    struct Options
    {
        QString host;
        int port = 5432;
        QString adminUser;
        QString adminPassword;
        QString maintenanceDatabase = QStringLiteral("postgres");
        QString database;
        QString role;
        QString rolePassword;
    };

    explicit PgDatabaseSetup(SchemaInstaller installer = SchemaInstaller());

    bool run(const Options& options, QString* error) const;

    // Database and role names this setup accepts: lower-case letters, digits
    // and underscores, starting with a letter or underscore, at most 63.
    static bool isValidName(const QString& name);

private:
    bool createObjects(const Options& options, bool* madeRole, bool* madeDatabase,
                       QString* error) const;
    bool installSchema(const Options& options, QString* error) const;
    static void dropObjects(const Options& options, bool madeRole, bool madeDatabase,
                            QString* error);

    SchemaInstaller m_installer;
};
