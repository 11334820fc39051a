/*
 * Drives kestrel-admin against a real PostgreSQL test cluster, from an empty start to a user's
 * working password. One long test makes a database and login role with setup-pg, logs in as that
 * role, repeats the setup to see it refused, then runs set-password and checks the stored result.
 * Its steps build on each other and cannot be reordered. The database and role names are kept in
 * members so that cleanupTestCase can drop both even after a failed check.
 */
#include "AdminRunner.h"

#include <AccountPassword.h>
#include <SeedKeys.h>
#include <TestPgCluster.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

// kestrel-admin against the PostgreSQL test cluster: setup-pg and
// set-password end to end.
class TestKestrelAdminPg : public QObject
{
    Q_OBJECT

private slots:
    void setupThenSetPassword();
    void cleanupTestCase();

private:
    QProcessEnvironment environment() const;
    QString m_database;
    QString m_role;
};

namespace {
// The quote would end an SQL string literal that is not escaped, and the last character needs
// UTF-8 on the way in, so a login with this password proves both are handled.
const QString kRolePassword = QStringLiteral("R0le'pass 密");

int scalarAs(const QString& user, const QString& password, const QString& database,
             const QString& sql)
{
    // Stays -1 when the login or the query fails, which keeps a failure apart from a count of 0.
    int value = -1;
    {
        TestPgCluster::addConnection("probe", database);
        // The false stops Qt from opening the connection at once, so that the user name and
        // password below can still be set.
        QSqlDatabase db = QSqlDatabase::database("probe", false);
        if (!user.isEmpty()) {
            db.setUserName(user);
            db.setPassword(password);
        }
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("probe");
    return value;
}
} // namespace

QProcessEnvironment TestKestrelAdminPg::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGHOST", TestPgCluster::host());
    env.insert("PGPORT", QString::number(TestPgCluster::port()));
    return env;
}

void TestKestrelAdminPg::setupThenSetPassword()
{
    KESTREL_REQUIRE_PG();
    // Ten hex digits keep runs apart on a shared cluster and, being lower case, fit the tool's
    // rule for names.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    m_database = "kestrel_admin_" + suffix;
    m_role = "kestrel_srv_" + suffix;
    const QStringList setup = {"setup-pg", "--database", m_database,
                               "--role",   m_role,       "--role-password-stdin"};
    AdminRun run = runAdmin(setup, kRolePassword.toUtf8() + "\n", environment());
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QVERIFY(!run.out.contains(kRolePassword) && !run.err.contains(kRolePassword));

    // The role logs in with its password and finds the application's tables.
    QCOMPARE(scalarAs(m_role, kRolePassword, m_database, "select count(*) from Right_UserRight"),
             2);

    // A second setup with the same names refuses and keeps what is there.
    run = runAdmin(setup, "other\n", environment());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("exists already"), qPrintable(run.err));
    // The old role password still opens the database although the refused setup offered "other",
    // so neither role nor data was replaced.
    QCOMPARE(scalarAs(m_role, kRolePassword, m_database, "select count(*) from Right_Class") > 60,
             true);

    // The administrator sets a user's password; the tables' schema is found.
    QProcessEnvironment env = environment();
    env.insert("KESTREL_USER_PASSWORD", "Admin pw 1");
    run = runAdmin({"set-password", "--pg-database", m_database, "--user", "系统管理员"}, {}, env);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    {
        TestPgCluster::addConnection("verify", m_database);
        QSqlDatabase db = QSqlDatabase::database("verify", false);
        db.setUserName(m_role);
        db.setPassword(kRolePassword);
        QVERIFY(db.open());
        QString error;
        const QString admin = SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员"));
        QCOMPARE(AccountPassword::check(db, admin, "Admin pw 1", &error),
                 AccountPassword::Check::Ok);
        QCOMPARE(AccountPassword::check(db, admin, "admin pw 1", &error),
                 AccountPassword::Check::Wrong);
        db.close();
    }
    QSqlDatabase::removeDatabase("verify");
}

void TestKestrelAdminPg::cleanupTestCase()
{
    // The name is still empty when the test was skipped for lack of a cluster, and then there is
    // nothing to drop.
    if (m_database.isEmpty())
        return;
    // The database goes first because PostgreSQL does not drop a role that still owns objects.
    TestPgCluster::dropDatabase(m_database);
    TestPgCluster::addConnection("drop-role", TestPgCluster::maintenanceDatabase());
    {
        QSqlDatabase db = QSqlDatabase::database("drop-role", false);
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_role));
        db.close();
    }
    QSqlDatabase::removeDatabase("drop-role");
}

QTEST_GUILESS_MAIN(TestKestrelAdminPg)
#include "tst_KestrelAdminPg.moc"
