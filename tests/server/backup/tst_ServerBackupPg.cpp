/*
 * Runs the backup job against a real PostgreSQL cluster: a dump has to restore into a second
 * database with the same rows, and a failed dump has to leave nothing behind. BackupJob::run
 * blocks and returns its outcome, so no event loop or signal is involved. During each run
 * PGPASSWORD is taken out of the test's environment, so the password can only come from the
 * BackupSource.
 */
#include <BackupJob.h>
#include <TestPgCluster.h>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;

class TestServerBackupPg : public QObject
{
    Q_OBJECT
private slots:
    void dumpAndRestore();
    void unknownDatabaseLeavesNoFile();
};

namespace {

BackupSource clusterSource(const QString& database)
{
    BackupSource source;
    source.host = TestPgCluster::host();
    source.port = TestPgCluster::port();
    source.user = TestPgCluster::user();
    source.password = TestPgCluster::password();
    source.database = database;
    return source;
}

// pg_dump and friends must find the password only where the job puts it.
struct HiddenPassword
{
    // The member is initialized before the constructor body runs, so the old value is saved before
    // the variable is unset. The change is process-wide and lasts as long as the object, so its
    // scope should cover just the run.
    QByteArray saved = qgetenv("PGPASSWORD");
    HiddenPassword() { qunsetenv("PGPASSWORD"); }
    ~HiddenPassword() { qputenv("PGPASSWORD", saved); }
};

} // namespace

void TestServerBackupPg::dumpAndRestore()
{
    KESTREL_REQUIRE_PG();
    const QString source = TestPgCluster::createScratchDatabase(QStringLiteral("bak_src"));
    const QString target = TestPgCluster::createScratchDatabase(QStringLiteral("bak_dst"));
    // An empty name means that the scratch database could not be created.
    QVERIFY(!source.isEmpty() && !target.isEmpty());
    {
        TestPgCluster::addConnection(QStringLiteral("src"), source);
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("src"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table customer (id serial primary key, name text)")));
        // The doubled quote is SQL's way to write one quote, so the stored name is O'Neil.
        QVERIFY(
            q.exec(QStringLiteral("insert into customer (name) values ('客户甲'), ('O''Neil')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("src"));

    QTemporaryDir dir;
    const QString file = dir.filePath(source + QStringLiteral("-2026-12-17.dat"));
    {
        // The source is filled in before the password is hidden, and the block ends the hiding
        // before pg_restore is prepared.
        const BackupSource from = clusterSource(source);
        HiddenPassword hidden;
        const BackupOutcome outcome = BackupJob::run(from, file);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
    }
    QVERIFY(QFile::exists(file));

    QProcess restore;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The connection string holds no password, so pg_restore gets it through its own environment;
    // --no-password turns a missing one into an error instead of a prompt that would use up the 60
    // seconds.
    env.insert(QStringLiteral("PGPASSWORD"), TestPgCluster::password());
    restore.setProcessEnvironment(env);
    restore.start(QStringLiteral("pg_restore"),
                  {QStringLiteral("--no-password"), QStringLiteral("--exit-on-error"),
                   QStringLiteral("--dbname=") + BackupJob::connectionString(clusterSource(target)),
                   file});
    QVERIFY(restore.waitForFinished(60000));
    // With --exit-on-error the first failed statement ends the restore with a nonzero code, so
    // zero means that the whole dump was taken in.
    QVERIFY2(restore.exitCode() == 0, restore.readAllStandardError().constData());

    {
        TestPgCluster::addConnection(QStringLiteral("dst"), target);
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("dst"));
        QVERIFY(db.open());
        QSqlQuery q(QStringLiteral("select name from customer order by id"), db);
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, (QStringList{QStringLiteral("客户甲"), QStringLiteral("O'Neil")}));
        // PostgreSQL refuses to drop a database that still has sessions, so both connections are
        // closed before the drops at the end.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dst"));
    TestPgCluster::dropDatabase(source);
    TestPgCluster::dropDatabase(target);
}

void TestServerBackupPg::unknownDatabaseLeavesNoFile()
{
    KESTREL_REQUIRE_PG();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("missing-2026-12-17.dat"));
    const BackupSource from = clusterSource(QStringLiteral("no_such_db_x"));
    HiddenPassword hidden;
    const BackupOutcome outcome = BackupJob::run(from, file);
    QVERIFY(!outcome.ok);
    QVERIFY(outcome.error.contains(QStringLiteral("no_such_db_x")));
    // Hidden files count as well, so a partial or temporary dump would fail the check.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot));
}

QTEST_GUILESS_MAIN(TestServerBackupPg)
#include "tst_ServerBackupPg.moc"
