/*
 * Loads SQLite query results into a DataSet and checks the field kinds, the values, the difference
 * between NULL and empty, and the field names that come out. One in-memory database with three
 * customers is filled at the start and only read afterwards, so the tests do not depend on each
 * other. A query that failed to run has to be refused with DataError and leave the data set
 * inactive.
 */
#include "DataError.h"
#include "DataPacket.h"
#include "DataSet.h"
#include "SqlDataLoader.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace kestrel;

class TestSqlDataLoader : public QObject
{
    Q_OBJECT

    QSqlDatabase m_db;

    // QVERIFY2 returns from this helper only. A failing statement is recorded as a failure, but
    // the calling function goes on.
    void exec(const QString& sql)
    {
        QSqlQuery q(m_db);
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }

private slots:
    void initTestCase()
    {
        m_db = QSqlDatabase::addDatabase("QSQLITE", "loader");
        // The database lives as long as this connection stays open, so m_db is held until
        // cleanupTestCase().
        m_db.setDatabaseName(":memory:");
        QVERIFY(m_db.open());
        exec("create table Customers (Cust_ID varchar(50), Cust_Name varchar(100), Cust_Level "
             "integer,"
             " Cust_Money double precision, Cust_Photo blob, Cust_IsVip smallint)");
        exec("insert into Customers values ('c1', '北京远航', 3, 10.5, x'00ff10', 1)");
        // c2 has an empty name and a NULL photo, c3 a NULL name and an empty photo, so both
        // differences are checked in both directions.
        exec("insert into Customers values ('c2', '', null, null, null, 0)");
        exec("insert into Customers values ('c3', null, 7, 2, x'', null)");
    }

    void cleanupTestCase()
    {
        m_db.close();
        // Lets go of the last handle first; Qt warns that the connection is still in use if it is
        // removed while m_db refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase("loader");
    }

    void loadsKindsValuesAndNulls()
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        QVERIFY(q.exec("select * from Customers order by Cust_ID"));
        DataSet ds;
        SqlDataLoader::load(q, ds);
        QVERIFY(ds.isActive());
        QCOMPARE(ds.recordCount(), 3);
        // Records that come from a query do not count as changes made by the user of the data set.
        QCOMPARE(ds.changeCount(), 0);
        QVERIFY(isTextKind(ds.field(ds.indexOf(u"cust_name")).kind));
        QCOMPARE(ds.field(ds.indexOf(u"cust_level")).kind, FieldKind::Integer);
        QCOMPARE(ds.field(ds.indexOf(u"cust_money")).kind, FieldKind::Float);
        QCOMPARE(ds.field(ds.indexOf(u"cust_photo")).kind, FieldKind::Blob);
        QCOMPARE(ds.field(ds.indexOf(u"cust_isvip")).kind, FieldKind::Integer);

        QCOMPARE(ds.value(u"Cust_Name").toString(), QStringLiteral("北京远航"));
        // The length is given because the bytes start with a zero, at which a plain C string would
        // end.
        QCOMPARE(ds.value(u"Cust_Photo").toByteArray(), QByteArray("\x00\xff\x10", 3));
        ds.next();
        QVERIFY(!ds.isNull(u"Cust_Name"));
        QCOMPARE(ds.text(u"Cust_Name"), QString());
        QVERIFY(ds.isNull(u"Cust_Level"));
        QVERIFY(ds.isNull(u"Cust_Photo"));
        ds.next();
        QVERIFY(ds.isNull(u"Cust_Name"));
        QVERIFY(!ds.isNull(u"Cust_Photo"));

        // the loaded set filters on its flag column and travels as a packet
        ds.setFilter("Cust_IsVip");
        // Only c1 has the flag set: c2 has 0 and c3 NULL, so one record shows. The packet still
        // carries all three, since toPacket() does not apply the filter.
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 1);
        DataSet back;
        back.loadPacket(ds.toPacket());
        QCOMPARE(back.recordCount(), 3);
    }

    void expressionColumnsTakeTheKindOfTheirValue()
    {
        // Computed columns have no declared type in SQLite, so the kind has to come from the
        // value. The highest Cust_Money is 10.5, which doubled gives 21.
        QSqlQuery q(m_db);
        QVERIFY(
            q.exec("select count(*) as RowsCount, max(Cust_Money) * 2 as Twice from Customers"));
        DataSet ds;
        SqlDataLoader::load(q, ds);
        QCOMPARE(ds.value(u"rowscount").toLongLong(), 3);
        QCOMPARE(ds.value(u"twice").toDouble(), 21.0);
        QVERIFY(ds.locate(u"RowsCount", 3));
    }

    void duplicateColumnNamesAreMadeUnique()
    {
        QSqlQuery q(m_db);
        QVERIFY(q.exec("select a.Cust_ID, b.Cust_ID from Customers a join Customers b on a.Cust_ID "
                       "= b.Cust_ID"));
        DataSet ds;
        SqlDataLoader::load(q, ds);
        QCOMPARE(ds.fieldCount(), 2);
        QCOMPARE(ds.field(0).name, QStringLiteral("Cust_ID"));
        // The first column keeps its name and the second gets a suffix, so that a lookup by name
        // stays unambiguous.
        QCOMPARE(ds.field(1).name, QStringLiteral("Cust_ID_1"));
    }

    void emptyResultKeepsItsFields()
    {
        QSqlQuery q(m_db);
        QVERIFY(q.exec("select * from Customers where 1=2"));
        DataSet ds;
        SqlDataLoader::load(q, ds);
        QVERIFY(ds.isActive());
        // The fields come from the query's description of its columns, not from a first row, so
        // all six are there without any record.
        QCOMPARE(ds.fieldCount(), 6);
        QCOMPARE(ds.recordCount(), 0);
    }

    void refusesAQueryThatIsNotOpen()
    {
        QSqlQuery q(m_db);
        QVERIFY(!q.exec("select * from Missing"));
        DataSet ds;
        // The statement names a table that does not exist, so exec() fails and there is no result
        // to load.
        QVERIFY_THROWS_EXCEPTION(DataError, SqlDataLoader::load(q, ds));
        QVERIFY(!ds.isActive());
    }
};

QTEST_GUILESS_MAIN(TestSqlDataLoader)
#include "tst_SqlDataLoader.moc"
