/*
 * Exercises the schema installer and the application database setup against a running PostgreSQL
 * cluster, then judges the outcome by querying the catalogues. The setup tests draw fresh names
 * from options() and enter them in m_databases and m_roles before run() is called, so cleanup(),
 * which Qt Test calls after each test function, removes leftovers even when an assertion has
 * returned early. Connection opens a session either as configured by the test cluster or as the
 * newly made role, and runMaintenance() looks at the cluster from outside the database under test.
 */
#include "SeedChecks.h"

#include <DbSources.h>
#include <PgDatabaseSetup.h>
#include <SchemaInstaller.h>
#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

// The schema and seed rows on PostgreSQL, and the setup of an application
// database with its own login role.
class TestSchemaInstallerPg : public QObject
{
    Q_OBJECT

private slots:
    void installOnScratchDatabase();
    void setupRoleOwnsOnlyItsSchema();
    void setupFailureInTheMiddleLeavesNothing();
    void setupLeavesExistingRoleAlone();
    void cleanup();

private:
    // Each call makes new random names, so a test calls it once and keeps the result for every
    // later step.
    PgDatabaseSetup::Options options(const QString& tag) const;
    // Without rows the statement is executed; with rows it must be a query that yields one number,
    // which is stored there.
    bool runMaintenance(const QString& statement, int* rows = nullptr);

    // Names cleanup() has to drop. A name may stand here although nothing exists under it, as
    // after a setup that was rolled back.
    QStringList m_databases;
    QStringList m_roles;
};

namespace {
// Spaces, single quotes and non-ASCII characters make the later login fail unless the setup passes
// the password on exactly.
const QString kRolePassword = QStringLiteral("Role pass 'with' quotes 密码");

// A connection under a name of its own, removed when the object goes.
class Connection
{
public:
    // With an empty user the settings made by addConnection() stay as they are, and password is
    // ignored.
    Connection(const QString& database, const QString& user = QString(),
               const QString& password = QString())
        : m_name(QUuid::createUuid().toString(QUuid::Id128))
    {
        TestPgCluster::addConnection(m_name, database);
        // The false matters: by default database() would open the connection here, before the user
        // name and password below are set.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!user.isEmpty()) {
            db.setUserName(user);
            db.setPassword(password);
        }
        m_open = db.open();
        // A refused login is only logged. Tests that depend on the session check isOpen(), and
        // statements on a closed connection simply return false.
        if (!m_open)
            qWarning() << db.lastError().text();
    }
    ~Connection()
    {
        {
            // The inner block destroys this handle before removeDatabase(), which requires that no
            // QSqlDatabase copy of the connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool exec(const QString& sql) const
    {
        QSqlQuery query(db());
        return query.exec(sql);
    }
    int count(const QString& sql) const
    {
        QSqlDatabase handle = db();
        return SeedChecks::scalar(handle, sql);
    }

private:
    QString m_name;
    bool m_open = false;
};
} // namespace

PgDatabaseSetup::Options TestSchemaInstallerPg::options(const QString& tag) const
{
    PgDatabaseSetup::Options o;
    o.host = TestPgCluster::host();
    o.port = TestPgCluster::port();
    o.adminUser = TestPgCluster::user();
    o.adminPassword = TestPgCluster::password();
    o.maintenanceDatabase = TestPgCluster::maintenanceDatabase();
    // Both names share ten hexadecimal digits, for example kestrel_setup_0a1b2c3d4e and
    // kestrel_app_0a1b2c3d4e. Lower-case letters, digits and underscores need no quoting in SQL
    // and match the catalogue's spelling, so a tag has to keep to them too.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    o.database = QStringLiteral("kestrel_%1_%2").arg(tag, suffix);
    o.role = QStringLiteral("kestrel_app_%1").arg(suffix);
    o.rolePassword = kRolePassword;
    return o;
}

bool TestSchemaInstallerPg::runMaintenance(const QString& statement, int* rows)
{
    const Connection admin(TestPgCluster::maintenanceDatabase());
    if (rows)
        *rows = admin.count(statement);
    // A count of 0 is a success here, so callers compare the number themselves; only a negative
    // one means that the query failed.
    return admin.isOpen() && (rows ? *rows >= 0 : admin.exec(statement));
}

void TestSchemaInstallerPg::cleanup()
{
    // Databases go before roles, because PostgreSQL refuses to drop a role that still owns objects
    // in some database.
    for (const QString& database : std::as_const(m_databases))
        TestPgCluster::dropDatabase(database);
    for (const QString& role : std::as_const(m_roles))
        runMaintenance(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    // One test object serves all test functions, so names left here would be dropped again after
    // the next one.
    m_databases.clear();
    m_roles.clear();
}

void TestSchemaInstallerPg::installOnScratchDatabase()
{
    KESTREL_REQUIRE_PG();
    const QString name = TestPgCluster::createScratchDatabase(QStringLiteral("kestrel_schema"));
    QVERIFY(!name.isEmpty());
    m_databases << name;
    const Connection conn(name);
    QVERIFY(conn.isOpen());
    // Declared after conn, so this copy is destroyed first and conn's destructor can remove the
    // connection.
    QSqlDatabase db = conn.db();
    QString error;
    QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::missingTables(db));
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::seedProblems(db));
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::captionProblems(db));
}

void TestSchemaInstallerPg::setupRoleOwnsOnlyItsSchema()
{
    KESTREL_REQUIRE_PG();
    const PgDatabaseSetup::Options o = options(QStringLiteral("setup"));
    m_databases << o.database;
    m_roles << o.role;
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));

    // From here on the checks run as the new role: current_user in the queries stands for o.role,
    // which is also the name expected for its schema.
    const Connection app(o.database, o.role, kRolePassword);
    QVERIFY(app.isOpen());
    QSqlDatabase db = app.db();
    // Unqualified names reach the role's own schema.
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::missingTables(db));
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::seedProblems(db));
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::captionProblems(db));
    // A lower bound rather than an exact number lets the schema gain tables without a change here.
    QVERIFY(app.count("select count(*) from pg_tables where schemaname = current_user and "
                      "tableowner = current_user") > 60);
    // Its tables' own storage of long values (pg_toast) aside.
    QCOMPARE(app.count("select count(*) from pg_class c join pg_namespace n on n.oid = "
                       "c.relnamespace where c.relowner = (select oid from pg_roles where "
                       "rolname = current_user) and n.nspname not in (current_user, 'pg_toast')"),
             0);
    // The right to log in is not in this list, since the role needs it.
    QCOMPARE(app.count("select count(*) from pg_roles where rolname = current_user and "
                       "(rolsuper or rolcreatedb or rolcreaterole or rolreplication or "
                       "rolbypassrls)"),
             0);
    // This includes the database made for the role: as its owner the role could drop it or create
    // further schemas in it.
    QCOMPARE(app.count("select count(*) from pg_database where datdba = (select oid from "
                       "pg_roles where rolname = current_user)"),
             0);
    // What the role may not do.
    for (const QString& statement : {QStringLiteral("CREATE DATABASE %1_more").arg(o.database),
                                     QStringLiteral("CREATE ROLE %1_more").arg(o.role),
                                     QStringLiteral("CREATE SCHEMA other_things"),
                                     QStringLiteral("CREATE TABLE public.outside (x int)"),
                                     QStringLiteral("ALTER ROLE %1 CREATEDB").arg(o.role)})
        QVERIFY2(!app.exec(statement), qPrintable(statement));
    // What the server needs to do.
    QVERIFY(app.exec("update Right_Class set Right_Class_CurCaption = Right_Class_CurCaption"));
    QVERIFY(app.exec("insert into User_Func (User_Func_ID, User_Func_Name) values ('f', '经理')"));
    QVERIFY(app.exec("delete from User_Func where User_Func_ID = 'f'"));
    // Another database of the cluster is closed to the role.
    const Connection elsewhere(TestPgCluster::maintenanceDatabase(), o.role, kRolePassword);
    // Passes whether the server refuses the login or only the statement, as exec() returns false
    // in both cases.
    QVERIFY(!elsewhere.exec("CREATE TABLE public.outside (x int)"));
}

void TestSchemaInstallerPg::setupFailureInTheMiddleLeavesNothing()
{
    KESTREL_REQUIRE_PG();
    const PgDatabaseSetup::Options o = options(QStringLiteral("broken"));
    m_databases << o.database;
    m_roles << o.role;
    QList<SqlSourceFile> seed = DbSources::seed();
    // Appended at the end of the seed list, behind the regular seed files, so the run has work to
    // undo when this statement fails.
    seed.append(SqlSourceFile{"99_broken.sql", "INSERT INTO Nowhere (x) VALUES (1);"});
    QString error;
    QVERIFY(!PgDatabaseSetup(SchemaInstaller(DbSources::schema(), seed)).run(o, &error));
    // PostgreSQL folds the unquoted Nowhere to lower case in its message. Finding it shows that
    // the run failed at this statement and not for another reason.
    QVERIFY2(error.contains(QLatin1String("nowhere")), qPrintable(error));
    // Starting at -1 keeps a value that was never written from passing as the expected 0.
    int rows = -1;
    QVERIFY(runMaintenance(
        QStringLiteral("select count(*) from pg_database where datname = '%1'").arg(o.database),
        &rows));
    QCOMPARE(rows, 0);
    QVERIFY(runMaintenance(
        QStringLiteral("select count(*) from pg_roles where rolname = '%1'").arg(o.role), &rows));
    QCOMPARE(rows, 0);
}

void TestSchemaInstallerPg::setupLeavesExistingRoleAlone()
{
    KESTREL_REQUIRE_PG();
    const PgDatabaseSetup::Options o = options(QStringLiteral("exists"));
    m_databases << o.database;
    m_roles << o.role;
    // Made before run(), so the setup meets a role of the wanted name that is not its own.
    QVERIFY(runMaintenance(QStringLiteral("CREATE ROLE %1").arg(o.role)));
    QString error;
    QVERIFY(!PgDatabaseSetup().run(o, &error));
    QVERIFY2(error.contains(QLatin1String("exists already")), qPrintable(error));
    int rows = -1;
    QVERIFY(runMaintenance(
        QStringLiteral("select count(*) from pg_roles where rolname = '%1'").arg(o.role), &rows));
    // The role is still there: undoing a refused setup must not drop what the setup did not
    // create.
    QCOMPARE(rows, 1);
    QVERIFY(runMaintenance(
        QStringLiteral("select count(*) from pg_database where datname = '%1'").arg(o.database),
        &rows));
    QCOMPARE(rows, 0);
}

QTEST_GUILESS_MAIN(TestSchemaInstallerPg)
#include "tst_SchemaInstallerPg.moc"
