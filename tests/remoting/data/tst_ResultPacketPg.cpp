// The packet written straight from libpq's result must be the very bytes of the packet of the
// data set the Qt driver's rows load into: clients decode either, files keep either.
#include "DataPacket.h"
#include "DataSet.h"
#include "ResultPacket.h"
#include "SqlDataLoader.h"
#include "SqlStatement.h"
#include "TestPgCluster.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace kestrel;

// Each select is run twice on one session, once through QSqlQuery and a DataSet and once through
// SqlStatement and ResultPacket, and the two byte arrays are compared.
class TestResultPacketPg : public QObject
{
    Q_OBJECT

    QString m_database;
    // Looks the connection up by name on each call. No member keeps a handle, which would make
    // removeDatabase() complain that the connection is still in use.
    QSqlDatabase db() { return QSqlDatabase::database("pgpacket"); }

    // Gives the reference bytes. QVERIFY cannot be used in a function that returns a value, so a
    // select that fails is only printed here.
    QByteArray throughDataSet(const QString& select)
    {
        QSqlQuery query(db());
        // Has to be set before exec() to have an effect.
        query.setForwardOnly(true);
        if (!query.exec(select))
            qWarning() << query.lastError().text();
        DataSet dataSet;
        SqlDataLoader::load(query, dataSet);
        return DataPacket::encode(dataSet, false);
    }

private slots:
    void initTestCase()
    {
        KESTREL_REQUIRE_PG();
        // The name is kept because cleanupTestCase() uses it to tell whether there is anything to
        // take down.
        m_database = TestPgCluster::createScratchDatabase("result_packet");
        QVERIFY(!m_database.isEmpty());
        TestPgCluster::addConnection("pgpacket", m_database);
        QVERIFY2(db().isOpen(), qPrintable(db().lastError().text()));
        QSqlQuery q(db());
        QVERIFY2(q.exec("create table Kinds (k integer primary key, v_varchar varchar(20),"
                        " v_char char(4), v_text text, v_smallint smallint, v_bigint bigint,"
                        " v_double double precision, v_numeric numeric(12,2), v_bytea bytea,"
                        " v_boolean boolean, v_date date, v_time time, v_timestamp timestamp)"),
                 qPrintable(q.lastError().text()));
        // Row 1 has telling values: a 4-byte character, a quote and a backslash, "ab" that char(4)
        // pads with blanks, a text of 9000 UTF-8 bytes, the largest bigint and a zero byte in the
        // bytea.
        QVERIFY(q.exec("insert into Kinds values (1, '𠀀中文''\\', 'ab', repeat('长', 3000),"
                       " -3, 9223372036854775807, 0.1, -1234.56, '\\x00ff10'::bytea, true,"
                       " '2026-01-02', '08:09:10.5', '2026-12-17 13:05:09.25')"));
        // Row 2 is NULL in all columns but the key; row 3 has empty and zero values instead, so
        // the two must stay distinct in the packet.
        QVERIFY(q.exec("insert into Kinds (k) values (2)"));
        QVERIFY(q.exec("insert into Kinds values (3, '', '', '', 0, -1, -0.0, 0, ''::bytea,"
                       " false, '0001-01-01', '00:00:00', '1970-01-01 00:00:00')"));
    }

    void cleanupTestCase()
    {
        if (m_database.isEmpty())
            return;
        // The temporary handle is gone at the end of the statement, so the connection can be
        // removed; the database is dropped only once no session of this test is in it.
        QSqlDatabase::database("pgpacket").close();
        QSqlDatabase::removeDatabase("pgpacket");
        TestPgCluster::dropDatabase(m_database);
    }

    void sameBytesAsThroughTheDataSet_data()
    {
        QTest::addColumn<QString>("setting"); // for the session while the select runs
        QTest::addColumn<QString>("select");
        QTest::newRow("every kind, NULLs, empty values") << ""
                                                         << "select * from Kinds order by k";
        QTest::newRow("no rows") << ""
                                 << "select * from Kinds where k < 0";
        // PostgreSQL accepts an empty select list. The result has three rows and no column, unlike
        // "no rows", which has columns but no row.
        QTest::newRow("no columns") << ""
                                    << "select from Kinds";
        // Lengths differ by encoding: the 3 characters of t take 4+4+3 = 11 bytes in UTF-8 but
        // 2+2+1 = 5 units in a QString.
        QTest::newRow("4-byte characters")
            << ""
            << "select '𠀀😀中' as t, repeat('𠀀', 300) as long, ''::varchar(3) as e";
        // Values with no plain decimal form, values at the ends of the double range, and a numeric
        // with more digits than a double can hold.
        QTest::newRow("numbers left to the data set's way")
            << ""
            << "select 'NaN'::float8 a, 'Infinity'::float8 b, '-Infinity'::numeric c,"
               " 1e308::float8 d, 5e-324::float8 e, 1234567890123456789012.5::numeric f,"
               " 'NaN'::numeric g, 1.5::real h";
        // The server keeps microseconds and a QTime milliseconds, so .123456, .999999 and .9996
        // have to be cut or rounded alike on both paths. The infinite timestamp is no calendar
        // date at all.
        QTest::newRow("times")
            << ""
            << "select '2026-01-02 03:04:05.123456'::timestamp a, 'infinity'::timestamp b,"
               " '2026-01-02 03:04:05+08'::timestamptz c, '0001-01-01'::timestamp d,"
               " '23:59:59.999999'::time e, '2026-02-28'::date f,"
               " '1999-12-31 23:59:59.5'::timestamp g, '2026-01-02 03:04:05.9996'::timestamp h";
        QTest::newRow("bytes") << ""
                               << "select ''::bytea a, '\\x00ff'::bytea b,"
                                  " decode(repeat('ab', 5000), 'hex') c";
        // The setting changes the text form in which the server gives a bytea: hex digits after \x
        // by default, octal escapes and doubled backslashes here.
        QTest::newRow("bytes in the escape form") << "set bytea_output = escape"
                                                  << "select '\\x00ff5c27'::bytea a, ''::bytea b";
        // Here a comes twice, "A" differs from it only in case, and a_1 is already taken, though
        // it is the kind of name a duplicate is given. The last column has no name of its own.
        QTest::newRow("names the data set renames")
            << ""
            << "select 1 as a, 2 as \"A\", 3 as a, 4 as a_1, 5";
        QTest::newRow("kinds rare in results")
            << ""
            << "select 42::oid a, 'x'::\"char\" b, 'nm'::name c, '{1,2}'::int[] d,"
               " interval '1 day' e, 1::smallint f, (-5)::bigint g, 'ok'::text h,"
               " '12345678-1234-1234-1234-123456789012'::uuid i, 0::bigint j";
    }

    void sameBytesAsThroughTheDataSet()
    {
        QFETCH(QString, setting);
        QFETCH(QString, select);
        QSqlQuery q(db());
        // Applies to the session, which both paths share through db(), so both see the same server
        // output.
        if (!setting.isEmpty())
            QVERIFY2(q.exec(setting), qPrintable(q.lastError().text()));
        const QByteArray expected = throughDataSet(select);
        SqlStatement statement(db());
        QVERIFY2(statement.exec(select), qPrintable(statement.lastError().text()));
        const QByteArray direct = ResultPacket::encode(statement);
        // Puts the session back to its defaults, since the later rows run on the same connection.
        if (!setting.isEmpty())
            QVERIFY(q.exec("reset all"));
        // Only a help for diagnosis: both packets are decoded and their values printed side by
        // side. The comparison after it decides the test.
        if (direct != expected) {
            DataSet a;
            DataSet b;
            a.loadPacket(direct);
            b.loadPacket(expected);
            // The expected data set drives the loop and the other is moved along in step.
            for (b.first(), a.first(); !b.eof(); b.next(), a.next()) {
                for (int f = 0; f < b.fieldCount(); ++f)
                    qWarning() << b.field(f).name << b.value(f) << a.value(f);
            }
        }
        // Hex keeps a failure message readable where the packets hold zero bytes.
        QCOMPARE(direct.toHex(), expected.toHex());
    }

    // The same text with bound values, as the server runs a named query.
    void boundStatementFromItsPosition()
    {
        SqlStatement statement(db());
        QVERIFY(statement.prepare("select k, v_varchar from Kinds where k >= ? order by k"));
        statement.addBindValue(1);
        QVERIFY(statement.exec());
        QVERIFY(statement.next()); // the first row is taken already
        DataSet rest;
        rest.loadPacket(ResultPacket::encode(statement));
        // k >= 1 selects rows 1, 2 and 3. next() has taken row 1, so encode() writes the two that
        // remain, and the first of them has key 2.
        QCOMPARE(rest.recordCount(), 2);
        QCOMPARE(rest.value(0).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestResultPacketPg)
#include "tst_ResultPacketPg.moc"
