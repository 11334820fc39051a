/*
 * Builds QPSQL connections from the libpq environment variables and creates or drops databases on
 * that cluster for tests. Creating and dropping both go through runMaintenance, which runs one
 * statement over a short-lived connection to the maintenance database and logs a failure instead
 * of raising it. No settings are cached, so each call reads the environment again.
 */
#include "TestPgCluster.h"

#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtDebug>

namespace {
QString env(const char* name, const QString& fallback = {})
{
    const auto value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Runs one statement on the maintenance database in a connection of its own.
bool runMaintenance(const QString& statement)
{
    const QString connectionName = QStringLiteral("kestrel-test-maint-%1")
                                       .arg(QUuid::createUuid().toString(QUuid::Id128));
    bool ok = false;
    {
        // The inner block destroys query and db before removeDatabase, which must not run while
        // objects still use the connection.
        TestPgCluster::addConnection(connectionName, TestPgCluster::maintenanceDatabase());
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!db.open()) {
            qWarning() << "cannot reach the test cluster:" << db.lastError().text();
        } else {
            QSqlQuery query(db);
            ok = query.exec(statement);
            if (!ok)
                qWarning() << statement << query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return ok;
}
} // namespace

bool TestPgCluster::available()
{
    // The port must be set explicitly: the 5432 fallback in port() does not count as a cluster.
    return !qEnvironmentVariable("PGPORT").isEmpty() && QSqlDatabase::isDriverAvailable("QPSQL");
}

bool TestPgCluster::runOnPg()
{
    return qEnvironmentVariable("KESTREL_TEST_DATABASE") == QLatin1String("pg");
}

QString TestPgCluster::host() { return env("PGHOST", QStringLiteral("127.0.0.1")); }
int TestPgCluster::port() { return env("PGPORT", QStringLiteral("5432")).toInt(); }
QString TestPgCluster::user() { return env("PGUSER", QStringLiteral("postgres")); }
QString TestPgCluster::password() { return env("PGPASSWORD"); }
QString TestPgCluster::maintenanceDatabase() { return env("PGDATABASE", QStringLiteral("postgres")); }

void TestPgCluster::addConnection(const QString& connectionName, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(host());
    db.setPort(port());
    db.setUserName(user());
    db.setPassword(password());
    db.setDatabaseName(database);
}

QString TestPgCluster::createScratchDatabase(const QString& prefix)
{
    // Lower case matters because PostgreSQL folds the unquoted name; prefix must also be valid as
    // a plain identifier.
    const QString name = QStringLiteral("%1_%2").arg(
        prefix.toLower(), QUuid::createUuid().toString(QUuid::Id128).left(12));
    // template0 accepts an encoding other than the cluster's default.
    if (!runMaintenance(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name)))
        return {};
    return name;
}

bool TestPgCluster::dropDatabase(const QString& name)
{
    // FORCE ends sessions still connected, which would otherwise make the drop fail.
    return runMaintenance(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}
