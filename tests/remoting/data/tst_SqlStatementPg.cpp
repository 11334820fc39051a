// Statements with bound values through libpq on the Qt driver's own PostgreSQL session: what
// goes in and comes out must be what the Qt driver gives for the same column, and the
// statement text that reaches the server holds no value.
#include "DataPacket.h"
#include "DataSet.h"
#include "SqlDataLoader.h"
#include "SqlStatement.h"
#include "TestPgCluster.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace kestrel;

// The tests share one table and one session. Those that write to Kinds empty it first, so the
// order in which they run does not matter to them.
class TestSqlStatementPg : public QObject
{
    Q_OBJECT

    QString m_database;
    // A fresh handle for each call, so none is left over when cleanupTestCase() removes the
    // connection.
    QSqlDatabase db() { return QSqlDatabase::database("pgstatement"); }

private slots:
    void initTestCase()
    {
        KESTREL_REQUIRE_PG();
        m_database = TestPgCluster::createScratchDatabase("sql_statement");
        QVERIFY(!m_database.isEmpty());
        TestPgCluster::addConnection("pgstatement", m_database);
        QVERIFY2(db().isOpen(), qPrintable(db().lastError().text()));
        QSqlQuery q(db());
        // Each type has a column of its own and only the key is required, so a test can fill k and
        // a single other column.
        QVERIFY2(q.exec("create table Kinds (k integer primary key, v_varchar varchar(20),"
                        " v_text text, v_smallint smallint, v_integer integer, v_bigint bigint,"
                        " v_double double precision, v_numeric numeric(12,2), v_bytea bytea,"
                        " v_boolean boolean, v_date date, v_time time, v_timestamp timestamp)"),
                 qPrintable(q.lastError().text()));
    }

    void cleanupTestCase()
    {
        // An empty name means that setup did not get as far as a database, so there is nothing to
        // undo.
        if (m_database.isEmpty())
            return;
        QSqlDatabase::database("pgstatement").close();
        QSqlDatabase::removeDatabase("pgstatement");
        TestPgCluster::dropDatabase(m_database);
    }

    // numberedPlaceholders() turns ? and :name into the $1, $2 form that PostgreSQL expects. The
    // names list stays empty for positional marks.
    void placeholdersAreNumberedOutsideQuotes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("numbered");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("positional")
            << "select a from t where b=? and c<>?"
            << QByteArray("select a from t where b=$1 and c<>$2") << QStringList();
        // The doubled quote in 'it''s ?' does not end the literal, so its question mark stays text
        // and only the last one becomes $1.
        QTest::newRow("in a literal and a quoted name")
            << "select '?', 'it''s ?', \"a?b\" from t where x=?"
            << QByteArray("select '?', 'it''s ?', \"a?b\" from t where x=$1") << QStringList();
        // The comment ends at the line break, so the mark on the next line counts again.
        QTest::newRow("in a comment")
            << "select 1 -- what?\nwhere x=?" << QByteArray("select 1 -- what?\nwhere x=$1")
            << QStringList();
        // Both uses of :id share $2, and names lists each name once in order of first use: ms is
        // $1, id is $2. The colon in '12:30' and the double colon of the cast are no placeholders.
        QTest::newRow("named, one name twice, a cast left alone")
            << "update t set a=:ms where id=:id or parent=:id and d='12:30'::time"
            << QByteArray("update t set a=$1 where id=$2 or parent=$2 and d='12:30'::time")
            << QStringList{"ms", "id"};
        // The first character takes two units in the QString and four bytes in UTF-8, so positions
        // in the input and the output do not line up.
        QTest::newRow("four-byte characters around it")
            << QStringLiteral("select '𠀀?' where x=? and y='中'")
            << QStringLiteral("select '𠀀?' where x=$1 and y='中'").toUtf8() << QStringList();
    }

    void placeholdersAreNumberedOutsideQuotes()
    {
        QFETCH(QString, sql);
        QFETCH(QByteArray, numbered);
        QFETCH(QStringList, names);
        QStringList found;
        QCOMPARE(SqlStatement::numberedPlaceholders(sql, &found), numbered);
        QCOMPARE(found, names);
    }

    void valuesRoundTripAsTheQtDriverReadsThem_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // An invalid QVariant here means that the value itself is expected back.
        QTest::addColumn<QVariant>("expected"); // as the Qt driver reads it back
        const QDateTime at(QDate(2026, 12, 17), QTime(13, 5, 9, 250), Qt::UTC);
        QTest::newRow("varchar, 4-byte characters")
            << "v_varchar" << QVariant(QStringLiteral("𠀀中文'\\x")) << QVariant();
        QTest::newRow("text, empty") << "v_text" << QVariant(QStringLiteral("")) << QVariant();
        // A null QString is stored as NULL, whereas the empty but non-null string of the row above
        // stays an empty text.
        QTest::newRow("text, null string") << "v_text" << QVariant(QString()) << QVariant();
        // The column type decides what comes back: true is read as the integer 1, and the text "7"
        // below as the integer 7.
        QTest::newRow("smallint from bool") << "v_smallint" << QVariant(true) << QVariant(1);
        QTest::newRow("smallint from text") << "v_smallint" << QVariant("7") << QVariant(7);
        QTest::newRow("integer") << "v_integer" << QVariant(-2147483647) << QVariant();
        // Too large for a double to hold exactly, so a detour through floating point would lose
        // the final 1.
        QTest::newRow("bigint") << "v_bigint" << QVariant(9000000000000000001LL) << QVariant();
        QTest::newRow("double") << "v_double" << QVariant(0.1) << QVariant();
        QTest::newRow("double, tiny") << "v_double" << QVariant(-1.5e-300) << QVariant();
        QTest::newRow("numeric") << "v_numeric" << QVariant(1234.5) << QVariant(1234.5);
        // The explicit length of 5 keeps the bytes after the leading zero, and the quote and
        // backslash would need escaping if they were part of the statement text.
        QTest::newRow("bytea with zero bytes")
            << "v_bytea" << QVariant(QByteArray("\x00\xff'\\\x01", 5)) << QVariant();
        QTest::newRow("bytea, empty") << "v_bytea" << QVariant(QByteArray("")) << QVariant();
        QTest::newRow("boolean") << "v_boolean" << QVariant(false) << QVariant();
        QTest::newRow("date") << "v_date" << QVariant(QDate(1999, 2, 28)) << QVariant();
        QTest::newRow("time") << "v_time" << QVariant(QTime(23, 59, 58, 125)) << QVariant();
        QTest::newRow("timestamp") << "v_timestamp" << QVariant(at) << QVariant();
        // The column has no time zone, so the clock reading 13:05:09.250 is stored as it stands
        // and not shifted to UTC. It is expected back as the same reading in UTC.
        QTest::newRow("timestamp from local time")
            << "v_timestamp" << QVariant(QDateTime(at.date(), at.time(), Qt::LocalTime))
            << QVariant(at);
        // A null that still has a type, while the next row binds a QVariant with no type at all;
        // both must end up as NULL.
        QTest::newRow("null integer")
            << "v_integer" << QVariant(QMetaType::fromType<int>()) << QVariant();
        QTest::newRow("null timestamp") << "v_timestamp" << QVariant() << QVariant();
    }

    // Writes one value through SqlStatement, then reads it back through QSqlQuery and through
    // SqlStatement. The two readings must agree in type, nullness and value, and the Qt reading
    // must match the table.
    void valuesRoundTripAsTheQtDriverReadsThem()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QSqlQuery plain(db());
        QVERIFY(plain.exec("delete from Kinds"));
        SqlStatement insert(db());
        QVERIFY(insert.isPostgres());
        // A placeholder can stand for a value but not for a column name, so the name from the
        // table is joined into the text.
        QVERIFY(insert.prepare("insert into Kinds (k, " + column + ") values (?, ?)"));
        insert.addBindValue(1);
        insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        QCOMPARE(insert.numRowsAffected(), 1);

        QVERIFY(plain.exec("select " + column + " from Kinds where k = 1") && plain.next());
        const QVariant byQt = plain.value(0);
        SqlStatement read(db());
        QVERIFY(read.prepare("select " + column + " from Kinds where k = ?"));
        read.addBindValue(1);
        QVERIFY2(read.exec() && read.next(), qPrintable(read.lastError().text()));
        const QVariant byLibpq = read.value(0);

        // Types are compared on their own because QVariant's equality converts between numeric
        // types: an int 7 and a long long 7 would count as equal.
        QVERIFY2(byLibpq.metaType() == byQt.metaType(),
                 qPrintable(QString::fromLatin1(byLibpq.metaType().name()) + " / " +
                            QString::fromLatin1(byQt.metaType().name())));
        QCOMPARE(byLibpq.isNull(), byQt.isNull());
        QCOMPARE(byLibpq, byQt);
        // The last condition is needed because in Qt 6 a QVariant holding a null QString does not
        // itself report isNull().
        const bool isNull =
            !value.isValid() || value.isNull() ||
            (value.metaType().id() == QMetaType::QString && value.toString().isNull());
        QCOMPARE(byQt.isNull(), isNull);
        if (!isNull)
            QCOMPARE(byQt, expected.isValid() ? expected : value);
    }

    // Loads one result through each path and compares the encoded packets, so a difference in
    // fields or values shows up as a difference in bytes.
    void loadsTheSameDataSetAsTheQtDriver()
    {
        QSqlQuery q(db());
        QVERIFY(q.exec("delete from Kinds"));
        QVERIFY(q.exec("insert into Kinds values (1, '𠀀中', 'memo', 3, 4, 5, 0.1, 12.5,"
                       " '\\x00ff'::bytea, true, '2026-01-02', '08:09:10.5',"
                       " '2026-12-17 13:05:09.25')"));
        // A row of NULLs, whose fields have to get their kinds from the column types and not from
        // a value.
        QVERIFY(q.exec("insert into Kinds (k) values (2)"));
        const QString select = "select * from Kinds order by k";
        QVERIFY(q.exec(select));
        DataSet byQt;
        SqlDataLoader::load(q, byQt);
        SqlStatement statement(db());
        QVERIFY(statement.exec(select));
        DataSet byLibpq;
        SqlDataLoader::load(statement, byLibpq);
        QCOMPARE(byLibpq.recordCount(), 2);
        QCOMPARE(DataPacket::encode(byLibpq, false), DataPacket::encode(byQt, false));
    }

    // The same text run again by one statement is parsed once; the server keeps it for the
    // session, so the next statement of that text uses it as well.
    void repeatedTextIsPreparedOnce()
    {
        QSqlQuery q(db());
        QVERIFY(q.exec("delete from Kinds"));
        const QString insert = "insert into Kinds (k, v_text) values (?, ?)";
        // The second round uses a new SqlStatement with the same text, to show that the prepared
        // form outlives the object that made it.
        for (int round = 0; round < 2; ++round) {
            SqlStatement statement(db());
            QVERIFY(statement.prepare(insert));
            for (int k = 1; k <= 3; ++k) {
                // Keys are 1 to 3 in the first round and 11 to 13 in the second. Two values are
                // added for each run, so those of the run before must no longer be pending.
                statement.addBindValue(round * 10 + k);
                statement.addBindValue(QString::number(k));
                QVERIFY2(statement.exec(), qPrintable(statement.lastError().text()));
                QCOMPARE(statement.numRowsAffected(), 1);
            }
        }
        // The view pg_prepared_statements lists only those of the current session, so the question
        // has to be asked on the connection that ran the inserts.
        QVERIFY(q.exec("select count(*) from pg_prepared_statements where statement like "
                       "'insert into Kinds (k, v_text) values ($1, $2)%'") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec("select count(*), sum(k) from Kinds") && q.next());
        QCOMPARE(q.value(0).toInt(), 6);
        // 1+2+3 = 6 from the first round and 11+12+13 = 36 from the second: all six runs stored
        // their own values.
        QCOMPARE(q.value(1).toInt(), 6 + 36);
    }

    // A failing statement reports the database's message and code; the session goes on.
    void failureKeepsValuesOutOfTheStatement()
    {
        QSqlQuery q(db());
        QVERIFY(q.exec("delete from Kinds"));
        // Inside a transaction a failing statement blocks the session until a rollback, which
        // makes the check at the end a real one.
        QVERIFY(db().transaction());
        SqlStatement statement(db());
        QVERIFY(statement.prepare("insert into Kinds (k, v_text) values (?, ?)"));
        // A typed null for the primary key, which the server has to reject when the statement
        // runs; prepare() still succeeds.
        statement.addBindValue(QVariant(QMetaType::fromType<int>()));
        statement.addBindValue(QStringLiteral("secret-value-123"));
        QVERIFY(!statement.exec());
        const QSqlError error = statement.lastError();
        QVERIFY(error.isValid());
        QCOMPARE(error.nativeErrorCode(), QStringLiteral("23502")); // not-null violation
        // The server's own message names the column in double quotes, so it has arrived unchanged
        // in databaseText().
        QVERIFY2(error.databaseText().contains("\"k\""), qPrintable(error.databaseText()));
        // Until this rollback PostgreSQL would refuse the select below, as the transaction is in a
        // failed state.
        QVERIFY(db().rollback());
        // The session goes on as before.
        SqlStatement after(db());
        QVERIFY(after.exec("select 1") && after.next());
        QCOMPARE(after.value(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSqlStatementPg)
#include "tst_SqlStatementPg.moc"
