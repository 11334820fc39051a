// What a named query answers through the server on PostgreSQL is, byte for byte, the packet of
// the data set the same rows load into in-process through the Qt driver: every field kind,
// NULLs, 4-byte characters and an empty result, for a logged-in sales user.
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"
#include "ServerFixture.h"

#include <DataPacket.h>
#include <NamedQueryRequest.h>
#include <SqlDataLoader.h>
#include <TLQDataPacket.h>
#include <TestPgCluster.h>

#include <QUuid>

using namespace kestrel;

// All rows share one scratch database, one server and one logged-in client, made once in
// initTestCase. The same rows are then fetched twice, through m_client as the named query
// pmx_Kinds and directly over the "setup" connection, and the two encoded packets must be equal.
class TestQueryPacketsPg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsTheDataSetsPacket_data();
    void sameAsTheDataSetsPacket();

private:
    // Looked up by name on each use and never kept: removeDatabase in cleanupTestCase needs every
    // handle to the connection gone.
    QSqlDatabase db() { return QSqlDatabase::database(QStringLiteral("setup")); }

    // Declared before the server and the client, so the folder is removed after both of them are
    // destroyed.
    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
    LoopbackServer m_server;
    std::unique_ptr<loopback::Client> m_client;
};

void TestQueryPacketsPg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_database = TestPgCluster::createScratchDatabase("query_packets");
    QVERIFY(!m_database.isEmpty());
    TestPgCluster::addConnection("setup", m_database);
    QVERIFY(db().open());
    QVERIFY(fixture::run(db(), fixture::schemaStatements()));
    QVERIFY(fixture::run(db(), fixture::seedStatements()));
    // Row 1 has ordinary values with awkward ones among them: a character outside the 16-bit
    // range, a quote, a backslash, 3000 characters of text and a number beyond 32 bits. Row 2
    // leaves every column but k NULL, and row 3 has empty and zero values, so a NULL mistaken for
    // an empty value changes the packet.
    QVERIFY(fixture::run(
        db(), {"create table Kinds (k integer primary key, v_varchar varchar(20), v_text text,"
               " v_smallint smallint, v_bigint bigint, v_double double precision,"
               " v_numeric numeric(12,2), v_bytea bytea, v_boolean boolean, v_date date,"
               " v_time time, v_timestamp timestamp)",
               "insert into Kinds values (1, '𠀀中文''\\', repeat('长', 3000), -3, 9000000000,"
               " 0.1, -1234.56, '\\x00ff10'::bytea, true, '2026-01-02', '08:09:10.5',"
               " '2026-12-17 13:05:09.25')",
               "insert into Kinds (k) values (2)",
               "insert into Kinds values (3, '', '', 0, -1, -0.0, 0, ''::bytea, false,"
               " '0001-01-01', '00:00:00', '1970-01-01 00:00:00')"}));
    // Roles belong to the whole cluster and not to one database, so a random suffix keeps runs
    // apart.
    m_role = "kestrel_packets_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QVERIFY(pgapp::createRole(db(), m_role, "app-pw"));

    m_server.usePostgres(TestPgCluster::host(), quint16(TestPgCluster::port()), m_database, m_role,
                         "app-pw");
    m_server.context.catalogue = fixture::catalogueOf(
        m_dir, {{"pmx_Kinds", "select * from Kinds @where order by k", "", false, "", ""}});
    QString error;
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
    m_client = std::make_unique<loopback::Client>(m_server.port(), 20000);
    // Login passes the Client ID, which stays "0" until the server has sent one.
    QVERIFY(QTest::qWaitFor([&] { return m_client->id() != u"0"; }, 10000));
    m_client->server().Login(QStringLiteral("张三"), m_client->id(), "8000", "u2", "sales-pw");
}

void TestQueryPacketsPg::cleanupTestCase()
{
    m_client.reset();
    m_server.stop();
    // With false, a connection that was never opened is not opened just to be closed.
    QSqlDatabase::database(QStringLiteral("setup"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    // Empty when the setup ended before the database was created; this cleanup runs even then.
    if (!m_database.isEmpty())
        pgapp::dropDatabaseAndRole(m_database, m_role);
}

void TestQueryPacketsPg::sameAsTheDataSetsPacket_data()
{
    QTest::addColumn<QString>("field"); // the request's condition, if any
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("select"); // the same rows in-process
    QTest::newRow("every kind, NULLs, empty values, 4-byte characters")
        << "" << QVariant() << "select * from Kinds order by k";
    QTest::newRow("one row by a bound value")
        << "k" << QVariant(1) << "select * from Kinds where k = 1 order by k";
    // The keys are 1, 2 and 3, so both sides load no rows and must still agree on the packet.
    QTest::newRow("no rows") << "k" << QVariant(-1)
                             << "select * from Kinds where k = -1 order by k";
}

void TestQueryPacketsPg::sameAsTheDataSetsPacket()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, select);
    QString request;
    NamedQueryRequestCodec::Encode(
        {"pmx_Kinds", field, field.isEmpty() ? QVariantList() : QVariantList{value}, {}, {}},
        &request);
    const QVariant answer = m_client->server().SetSQL(request, m_client->id());
    // Without this check, an answer of another type would turn into a default packet and fail less
    // clearly below.
    QVERIFY(answer.canConvert<TLQDataPacket>());

    QSqlQuery query(db());
    // Takes effect only when set before exec.
    query.setForwardOnly(true);
    QVERIFY2(query.exec(select), qPrintable(query.lastError().text()));
    DataSet inProcess;
    SqlDataLoader::load(query, inProcess);
    // Compared as hex so that a difference prints as readable text.
    QCOMPARE(answer.value<TLQDataPacket>().Data.toHex(),
             DataPacket::encode(inProcess, false).toHex());
}

QTEST_MAIN(TestQueryPacketsPg)
#include "tst_QueryPacketsPg.moc"
