/*
 * Tests that the installer and the SQLite file creator either finish the whole job or leave
 * nothing behind. The success cases create a database file, reopen it on a separate connection and
 * inspect its contents and foreign key behaviour. The failure cases add a broken script to the
 * real sources, or pass a path that must be refused, and then look at what remains. One temporary
 * folder serves most of the tests, so they use different file names in it.
 */
#include "SeedChecks.h"

#include <DbSources.h>
#include <SchemaInstaller.h>
#include <SqliteDatabaseCreator.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The schema and seed rows on SQLite, and the making of UserData.dll.
class TestSchemaInstaller : public QObject
{
    Q_OBJECT

private slots:
    void freshDatabase();
    void foreignKeysAreDeferred();
    void failureInTheMiddleLeavesNothing_data();
    void failureInTheMiddleLeavesNothing();
    void creatorRefuses_data();
    void creatorRefuses();
    void creatorLeavesNoFileOnFailure();

private:
    QTemporaryDir m_dir;
};

namespace {
// Opens path under a connection of its own for the life of the object.
class SqliteFile
{
public:
    // SQLite creates a missing file on opening, and the test of a failed install uses this to
    // start from an empty database.
    explicit SqliteFile(const QString& path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~SqliteFile()
    {
        m_db.close();
        // The member must let go of the connection before removeDatabase, or Qt warns that it is
        // still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
    QSqlDatabase& db() { return m_db; }

private:
    QSqlDatabase m_db;
};

// Works on a copy of the list and puts the script last, after the real ones. Its first statement
// is valid and its second names a table that doesn't exist, so the failure comes when there is
// already work to undo.
QList<SqlSourceFile> withBrokenStatement(QList<SqlSourceFile> sources)
{
    sources.append(SqlSourceFile{"99_broken.sql",
                                 "CREATE TABLE Broken_One (x int);\nINSERT INTO Nowhere (x) "
                                 "VALUES (1);\n"});
    return sources;
}
} // namespace

void TestSchemaInstaller::freshDatabase()
{
    const QString path = m_dir.filePath(QStringLiteral("fresh.dll"));
    QString error;
    QVERIFY2(SqliteDatabaseCreator().create(path, &error), qPrintable(error));
    SqliteFile file(path);
    QVERIFY(file.db().isOpen());
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::missingTables(file.db()));
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::seedProblems(file.db()));
    KESTREL_EXPECT_NO_PROBLEMS(SeedChecks::captionProblems(file.db()));
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({"fresh.dll*"}, QDir::Files), QStringList{"fresh.dll"});
}

void TestSchemaInstaller::foreignKeysAreDeferred()
{
    // The client's delete sets remove a user before the user's account; the
    // transaction commits as long as the account goes too.
    const QString path = m_dir.filePath(QStringLiteral("fk.dll"));
    QString error;
    QVERIFY2(SqliteDatabaseCreator().create(path, &error), qPrintable(error));
    SqliteFile file(path);
    // SQLite keeps foreign key enforcement as a setting of each connection, so this new connection
    // has to be configured before the commits below can be judged.
    QVERIFY(SchemaInstaller::configureConnection(file.db(), &error));
    QSqlQuery query(file.db());
    QVERIFY(query.exec("select User_Sale_Man_ID from User_Sale_Man "
                       "where User_Sale_Man_Name = '回收客户'") &&
            query.next());
    const QString id = query.value(0).toString();
    // Reuses the query that read the ID, which is why id was copied out first. A table name can't
    // be a bound value, so it is put into the text.
    const auto remove = [&](const QString& table) {
        return query.exec(
            QStringLiteral("delete from %1 where User_Sale_Man_ID = '%2'").arg(table, id));
    };

    QVERIFY(file.db().transaction());
    QVERIFY(remove("User_Sale_Man"));
    QVERIFY(!file.db().commit()); // the account still points at the user
    // SQLite keeps the transaction open when a deferred constraint makes the commit fail. Without
    // the rollback the next transaction could not start, and the user would stay deleted within
    // this one.
    QVERIFY(file.db().rollback());

    // Deletes in the same order as before, user first, but now the rows that point at the user go
    // before the commit.
    QVERIFY(file.db().transaction());
    QVERIFY(remove("User_Sale_Man"));
    QVERIFY(remove("Right_UserRight"));
    QVERIFY(remove("Right_QueryRight"));
    QVERIFY2(file.db().commit(), qPrintable(file.db().lastError().text()));
}

void TestSchemaInstaller::failureInTheMiddleLeavesNothing_data()
{
    QTest::addColumn<bool>("brokenSeed"); // else a broken schema source
    QTest::newRow("schema") << false;
    QTest::newRow("seed") << true;
}

void TestSchemaInstaller::failureInTheMiddleLeavesNothing()
{
    QFETCH(bool, brokenSeed);
    // The bool is formatted as a number, giving broken-0.sqlite and broken-1.sqlite, so the two
    // rows don't share a file.
    const QString path = m_dir.filePath(QStringLiteral("broken-%1.sqlite").arg(brokenSeed));
    SqliteFile file(path);
    // Exactly one of the two lists is broken. In the seed case the schema scripts are sound, so
    // their tables must be undone as well.
    const SchemaInstaller installer(
        brokenSeed ? DbSources::schema() : withBrokenStatement(DbSources::schema()),
        brokenSeed ? withBrokenStatement(DbSources::seed()) : DbSources::seed());
    QString error;
    QVERIFY(!installer.install(file.db(), &error));
    QVERIFY2(error.contains(QLatin1String("Nowhere")), qPrintable(error));
    // An empty list shows that Broken_One, which was created without error, is gone along with the
    // real tables.
    QCOMPARE(file.db().tables(), QStringList());
}

void TestSchemaInstaller::creatorRefuses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("existing file") << "existing.dll"
                                   << "exists already";
    QTest::newRow("missing folder") << "no/such/folder/UserData.dll"
                                    << "does not exist";
}

void TestSchemaInstaller::creatorRefuses()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    // Written anew for both rows; WriteOnly truncates, so the content is the same each time.
    // Closing it puts the bytes on disk before the creator runs.
    QFile existing(m_dir.filePath(QStringLiteral("existing.dll")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    QString error;
    QVERIFY(!SqliteDatabaseCreator().create(m_dir.filePath(path), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The refusal must come before anything is written, so the old bytes have to be intact.
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
}

void TestSchemaInstaller::creatorLeavesNoFileOnFailure()
{
    // Has a folder of its own because the check below wants it entirely empty, and m_dir holds
    // files from other tests.
    QTemporaryDir dir;
    const SchemaInstaller broken(withBrokenStatement(DbSources::schema()), DbSources::seed());
    QString error;
    QVERIFY(!SqliteDatabaseCreator(broken).create(dir.filePath(QStringLiteral("UserData.dll")),
                                                  &error));
    // Lists folders as well as files, so a leftover temporary file under another name would also
    // show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestSchemaInstaller)
#include "tst_SchemaInstaller.moc"
