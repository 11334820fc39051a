/*
 * Runs the checks of CatalogueChecks over the queries held in m_queries. QtTest calls
 * initTestCase() first and skips the other tests if it fails, so sqlite() and postgres() can rely
 * on a filled list; sampleText() builds a query of its own. The two database tests take the same
 * path: connect, install the schema, collect the problems as a list of lines and show them
 * together, so that one run reports more than the first bad query.
 */
#include "CatalogueChecks.h"

#include <DbSources.h>
#include <NamedQuerySource.h>
#include <QueryCatalogueFile.h>
#include <SchemaInstaller.h>
#include <TestPgCluster.h>

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

// Every named query of the catalogue opens on a fresh database of each kind,
// with no conditions and sample parameters, and none returns the password
// column. The queries are taken from a catalogue file written from the
// sources and read back, as the server and the local mode read it.
class TestCatalogueOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleText();
    void sqlite();
    void postgres();

private:
    QList<NamedQuery> m_queries;
};

void TestCatalogueOpen::initTestCase()
{
    QList<NamedQuery> sources;
    QString error;
    QVERIFY2(NamedQuerySource::parse(DbSources::queries(), &sources, &error), qPrintable(error));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientCtrl.dll"));
    QVERIFY2(QueryCatalogueFile::write(sources, path, &error), qPrintable(error));
    QVERIFY2(QueryCatalogueFile::read(path, &m_queries, &error), qPrintable(error));
    // The samples are copied by index below, so both lists must have the same length, and the file
    // must keep the order of the queries.
    QCOMPARE(m_queries.size(), sources.size());
    // Samples live only in the sources.
    for (int i = 0; i < sources.size(); ++i)
        m_queries[i].samples = sources[i].samples;
}

// Covers each kind of placeholder: &TableName takes the first of its raw identifiers, @where
// becomes a condition that is true for every row, and a parameter without a sample, such as @A or
// &U, becomes '1'.
void TestCatalogueOpen::sampleText()
{
    NamedQuery q;
    q.query = "select * from &TableName @where and a = @A and ab = @AB and u = &U";
    q.memo = "select * from &TableName @where and a = @A";
    q.rawIdentifiers.insert("&TableName", {"Sale_Order", "Stock_Order"});
    // @A is a prefix of @AB. The expected text shows that @AB gets its own sample and not '1'
    // followed by a stray B.
    q.samples.insert("@AB", "2026-01-01");
    QCOMPARE(CatalogueChecks::sampleText(q, false),
             QStringLiteral("select * from Sale_Order  where 1=1  and a = '1' and ab = "
                            "'2026-01-01' and u = '1'"));
    // With true the text comes from memo instead of query.
    QCOMPARE(CatalogueChecks::sampleText(q, true),
             QStringLiteral("select * from Sale_Order  where 1=1  and a = '1'"));
}

void TestCatalogueOpen::sqlite()
{
    QTemporaryDir dir;
    {
        // The handle stays inside this block because removeDatabase() needs every QSqlDatabase of
        // that name to be gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "catalogue");
        db.setDatabaseName(dir.filePath(QStringLiteral("UserData.dll")));
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
        const QStringList problems = CatalogueChecks::openProblems(db, m_queries);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        db.close();
    }
    QSqlDatabase::removeDatabase("catalogue");
}

void TestCatalogueOpen::postgres()
{
    KESTREL_REQUIRE_PG();
    const QString name = TestPgCluster::createScratchDatabase(QStringLiteral("kestrel_catalogue"));
    QVERIFY(!name.isEmpty());
    {
        TestPgCluster::addConnection("catalogue-pg", name);
        // false fetches the connection without opening it, so a failure shows in the open() below.
        QSqlDatabase db = QSqlDatabase::database("catalogue-pg", false);
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
        const QStringList problems = CatalogueChecks::openProblems(db, m_queries);
        db.close();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
    QSqlDatabase::removeDatabase("catalogue-pg");
    // Last, because PostgreSQL refuses to drop a database while a session is still connected to
    // it.
    TestPgCluster::dropDatabase(name);
}

QTEST_GUILESS_MAIN(TestCatalogueOpen)
#include "tst_catalogueopen.moc"
