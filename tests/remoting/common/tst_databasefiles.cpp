// Compaction of the local database file and the list of known database servers.
#include "DatabaseCompaction.h"
#include "SqlServerList.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;

namespace {

// Builds a SQLite file with much unused space: rows of over 200 characters are inserted, then
// those other than Cust_ID 7 are deleted, which leaves their pages in the file. The row count must
// be at least 8, or no customer 7 is there to survive.
bool makeDatabase(const QString& path, int rows)
{
    bool ok = false;
    {
        // The inner scope destroys the database handle and the query before removeDatabase, which
        // must not be called while either still uses the connection.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(
                QStringLiteral("create table Customers (Cust_ID varchar(50), Cust_Name text)"));
            // One transaction around the inserts spares SQLite a separate commit to disk for each
            // row.
            db.transaction();
            for (int i = 0; ok && i < rows; ++i) {
                q.prepare(QStringLiteral("insert into Customers values (?, ?)"));
                q.addBindValue(QString::number(i));
                q.addBindValue(QStringLiteral("客户%1").arg(i) + QString(200, QLatin1Char('x')));
                ok = q.exec();
            }
            ok = ok && db.commit();
            ok = ok && q.exec(QStringLiteral("delete from Customers where Cust_ID <> '7'"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    return ok;
}

// Reads the first customer's name, cut to four characters: 客户7 followed by the first filler x. An
// empty result means that the file could not be opened or read as such a database, so a comparison
// also proves the file usable.
QString customerName(const QString& path)
{
    QString name;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select Cust_Name from Customers")) && q.next())
                name = q.value(0).toString().left(4);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
    return name;
}

// QVERIFY returns without a value on failure, so this helper has to be void. The file is closed
// and flushed when it goes out of scope, before the caller hands the path on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestDatabaseFiles : public QObject
{
    Q_OBJECT

private slots:
    void compactsIntoTarget();
    void compactReplacesExistingTarget();
    void compactRefuses_data();
    void compactRefuses();
    void serverList();
    void serverListEmpty();
};

// About 2000 long rows were deleted, so a true compaction gives a clearly smaller file, where a
// plain copy would keep the size. The surviving row must be readable in both files, as the source
// has to stay intact.
void TestDatabaseFiles::compactsIntoTarget()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("UserData.dll"));
    const QString target = dir.filePath(QStringLiteral("备份.dll"));
    QVERIFY(makeDatabase(source, 2000));
    QString error;
    QVERIFY2(CompactAccessDatabase(source, target, &error), qPrintable(error));
    QVERIFY(QFileInfo(target).size() < QFileInfo(source).size());
    QCOMPARE(customerName(target), QStringLiteral("客户7x"));
    QCOMPARE(customerName(source), QStringLiteral("客户7x"));
}

void TestDatabaseFiles::compactReplacesExistingTarget()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("UserData.dll"));
    const QString target = dir.filePath(QStringLiteral("copy.dll"));
    QVERIFY(makeDatabase(source, 10));
    writeFile(target, "an older backup");
    QVERIFY(CompactAccessDatabase(source, target));
    QCOMPARE(customerName(target), QStringLiteral("客户7x"));
    // Exactly source and target may remain; hidden files are listed too, so a leftover working
    // file would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestDatabaseFiles::compactRefuses_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("missing source") << "missing";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("target is source") << "same";
}

void TestDatabaseFiles::compactRefuses()
{
    QFETCH(QString, case_);
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("UserData.dll"));
    QString target = dir.filePath(QStringLiteral("copy.dll"));
    // The older backup is written before the case is chosen, so a refused compaction has something
    // it could wrongly destroy.
    writeFile(target, "an older backup");
    if (case_ == QLatin1String("garbage"))
        writeFile(source, QByteArray(4096, 'g'));
    if (case_ == QLatin1String("same")) {
        QVERIFY(makeDatabase(source, 10));
        // With the target redirected to the source, copy.dll stays behind unused; this case
        // therefore checks the database itself and not the number of files.
        target = source;
    }
    QString error;
    QVERIFY(!CompactAccessDatabase(source, target, &error));
    QVERIFY(!error.isEmpty());
    if (case_ != QLatin1String("same")) {
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an older backup"));
        // The garbage case has its source and the target, the missing case just the target. A
        // higher count would mean that a failed run left a working file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 case_ == QLatin1String("garbage") ? 2 : 1);
    } else {
        QCOMPARE(customerName(source), QStringLiteral("客户7x"));
    }
}

// Local servers are found by socket file name: 5432 is the default port and gives plain localhost,
// 5433 keeps its port, and the .lock file is no server. From the service file, spaces around = are
// accepted, a section without a host adds nothing, and [again] without a port equals the first
// entry and is not repeated. The absent second file does no harm.
void TestDatabaseFiles::serverList()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sockets"));
    writeFile(dir.filePath(QStringLiteral("sockets/.s.PGSQL.5432")), {});
    writeFile(dir.filePath(QStringLiteral("sockets/.s.PGSQL.5433")), {});
    writeFile(dir.filePath(QStringLiteral("sockets/.s.PGSQL.5432.lock")), {});
    const QString services = dir.filePath(QStringLiteral("pg_service.conf"));
    writeFile(services, "# company servers\n"
                        "[crm]\nhost=db.example.test\nport=5432\ndbname=crm\n"
                        "[backup]\nhost = 10.0.0.5\nport = 6543\n"
                        "[local]\ndbname=x\n"
                        "[again]\nhost=db.example.test\n");
    QStringList items{"stale"};
    QVERIFY(ListSqlServersIn({dir.filePath(QStringLiteral("sockets"))},
                             {services, dir.filePath(QStringLiteral("missing.conf"))}, items));
    QCOMPARE(items,
             (QStringList{"localhost", "localhost:5433", "db.example.test", "10.0.0.5:6543"}));
}

void TestDatabaseFiles::serverListEmpty()
{
    QTemporaryDir dir;
    // The stale entry shows that the list is cleared even when no server is found and the result
    // is false.
    QStringList items{"stale"};
    QVERIFY(!ListSqlServersIn({dir.path()}, {dir.filePath(QStringLiteral("none.conf"))}, items));
    QVERIFY(items.isEmpty());
}

// Adds the class to the registry at static initialisation, so the shared main finds it without
// being edited.
KESTREL_TEST_CLASS(TestDatabaseFiles)
#include "tst_databasefiles.moc"
