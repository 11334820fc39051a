#pragma once

// Throw-away PostgreSQL application databases on the test cluster, and the application
// role the server logs in as (never a superuser), made and removed again.

#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace pgapp {

// What an installation's database set-up needs to make database with the schema, the seed
// rows and role (logging in with rolePassword) on the test cluster.
inline PgDatabaseSetup::Options setupOptions(const QString& database, const QString& role,
                                             const QString& rolePassword)
{
    PgDatabaseSetup::Options options;
    options.host = TestPgCluster::host();
    options.port = TestPgCluster::port();
    options.adminUser = TestPgCluster::user();
    options.adminPassword = TestPgCluster::password();
    options.maintenanceDatabase = TestPgCluster::maintenanceDatabase();
    options.database = database;
    options.role = role;
    options.rolePassword = rolePassword;
    return options;
}

// A login role that may read and write every table db's public schema holds now.
inline bool createRole(QSqlDatabase db, const QString& role, const QString& password)
{
    QSqlQuery q(db);
    for (const QString& sql :
         {QStringLiteral("create role %1 login password '%2'").arg(role, password),
          QStringLiteral("grant select, insert, update, delete on all tables in schema "
                         "public to %1")
              .arg(role)}) {
        if (!q.exec(sql)) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
    }
    return true;
}

// Drops role (when there is one) through the cluster's maintenance database.
inline void dropRole(const QString& role)
{
    if (role.isEmpty())
        return;
    const QString name = QStringLiteral("pgapp_maintenance");
    TestPgCluster::addConnection(name, TestPgCluster::maintenanceDatabase());
    {
        QSqlDatabase maintenance = QSqlDatabase::database(name);
        QSqlQuery(maintenance).exec(QStringLiteral("drop role if exists %1").arg(role));
        maintenance.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Drops database, then role; either may be empty when the set-up did not get that far.
inline void dropDatabaseAndRole(const QString& database, const QString& role)
{
    if (!database.isEmpty())
        TestPgCluster::dropDatabase(database);
    dropRole(role);
}

} // namespace pgapp
