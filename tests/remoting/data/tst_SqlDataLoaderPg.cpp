/*
 * Checks which field kind each PostgreSQL column type gets when the Qt driver's result is loaded
 * into a DataSet. A scratch database is created for the run and dropped at the end. The single
 * test makes a table with one column per type, one full row and one row that is NULL but for its
 * key, then loads both in key order.
 */
#include "DataSet.h"
#include "SqlDataLoader.h"
#include "TestPgCluster.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace kestrel;

class TestSqlDataLoaderPg : public QObject
{
    Q_OBJECT

    QString m_database;

private slots:
    void initTestCase()
    {
        KESTREL_REQUIRE_PG();
        m_database = TestPgCluster::createScratchDatabase("data_loader");
        QVERIFY(!m_database.isEmpty());
        TestPgCluster::addConnection("pgloader", m_database);
        QSqlDatabase db = QSqlDatabase::database("pgloader");
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    }

    void cleanupTestCase()
    {
        // Without a database name nothing was set up, so there is no connection to close and
        // nothing to drop.
        if (m_database.isEmpty())
            return;
        // Closes the session before the database is dropped, as PostgreSQL refuses to drop one
        // that is in use.
        QSqlDatabase::database("pgloader").close();
        QSqlDatabase::removeDatabase("pgloader");
        TestPgCluster::dropDatabase(m_database);
    }

    void columnTypesGiveFieldKinds()
    {
        QSqlDatabase db = QSqlDatabase::database("pgloader");
        QSqlQuery q(db);
        // The names are not quoted, so the server stores them in lower case. The lookups below
        // still use the mixed-case spelling, which works because indexOf() ignores case.
        QVERIFY2(
            q.exec("create table Cust (Cust_ID varchar(50), Cust_Memo text, Cust_Flag smallint,"
                   " Cust_N bigint, Cust_Money double precision, Cust_Doc bytea,"
                   " Cust_B boolean, Cust_At timestamp)"),
            qPrintable(q.lastError().text()));
        QVERIFY(q.exec(
            "insert into Cust values ('k1', '中文备注', 1, 9000000000, 1.25, '\\x00ff'::bytea,"
            " true, '2026-12-17 13:05:09')"));
        QVERIFY(q.exec("insert into Cust values ('k2', null, null, null, null, null, null, null)"));
        QVERIFY(q.exec("select * from Cust order by Cust_ID"));
        DataSet ds;
        SqlDataLoader::load(q, ds);
        QCOMPARE(ds.field(0).name, QStringLiteral("cust_id")); // folded by the server
        QCOMPARE(ds.field(ds.indexOf(u"Cust_ID")).kind, FieldKind::Text);
        // Taken from varchar(50). The text column next to it has no declared length and becomes a
        // Memo instead.
        QCOMPARE(ds.field(ds.indexOf(u"Cust_ID")).size, 50);
        QCOMPARE(ds.field(ds.indexOf(u"Cust_Memo")).kind, FieldKind::Memo);
        QCOMPARE(ds.field(ds.indexOf(u"Cust_Flag")).kind, FieldKind::Integer);
        QCOMPARE(ds.field(ds.indexOf(u"Cust_N")).kind, FieldKind::Integer);
        QCOMPARE(ds.field(ds.indexOf(u"Cust_Money")).kind, FieldKind::Float);
        QCOMPARE(ds.field(ds.indexOf(u"Cust_Doc")).kind, FieldKind::Blob);
        QCOMPARE(ds.field(ds.indexOf(u"Cust_B")).kind, FieldKind::Boolean);
        QCOMPARE(ds.field(ds.indexOf(u"Cust_At")).kind, FieldKind::DateTime);

        QCOMPARE(ds.text(u"Cust_Memo"), QStringLiteral("中文备注"));
        // Nine billion does not fit in 32 bits, so this shows that an Integer field holds the full
        // bigint.
        QCOMPARE(ds.value(u"Cust_N").toLongLong(), 9000000000LL);
        QCOMPARE(ds.value(u"Cust_Doc").toByteArray(), QByteArray("\x00\xff", 2));
        QCOMPARE(ds.value(u"Cust_At").toDateTime(),
                 QDateTime(QDate(2026, 12, 17), QTime(13, 5, 9)));
        ds.next();
        // Column 0 is the key 'k2'; the other seven were inserted as NULL and must not come out as
        // zero, false or empty text.
        for (int f = 0; f < ds.fieldCount(); ++f)
            QCOMPARE(ds.isNull(f), f == 0 ? false : true);
    }
};

QTEST_GUILESS_MAIN(TestSqlDataLoaderPg)
#include "tst_SqlDataLoaderPg.moc"
