// Database sessions lost under the server: ended by an administrator (pg_terminate_backend)
// or by a restart of PostgreSQL, in the middle of work. The next calls must succeed on fresh
// sessions (the pre-login ones, the pool the logged-in connections share, and the main
// connection of the telephony), and a write caught in flight must fail with the database's
// message and leave nothing behind.
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"
#include "ServerFixture.h"

#include <DataPacket.h>
#include <ELQError.h>
#include <NamedQueryRequest.h>
#include <ServerStartup.h>
#include <ServerTelephonyHost.h>
#include <TLQDataPacket.h>
#include <TestPgCluster.h>

#include <QProcess>
#include <QSqlError>
#include <QUuid>

#include <thread>
#include <unistd.h>

using namespace kestrel;
using loopback::Client;

namespace {

const QString kMain = QStringLiteral("heal-main");

QString request(const QString& name, const QString& condFields = {},
                const QVariantList& condValues = {})
{
    QString out;
    NamedQueryRequestCodec::Encode({name, condFields, condValues, {}, {}}, &out);
    return out;
}

QVariant insertDelta(const QString& key)
{
    DataDelta delta({DataField("Cust_ID", FieldKind::Text), DataField("Cust_Name", FieldKind::Text),
                     DataField("User_Sale_Man_ID", FieldKind::Text)});
    delta.addInserted({key, QStringLiteral("客户 ") + key, "u2"});
    return QVariantList{TLQDataPacket::ToVariant(DataPacket::encodeDelta(delta))};
}

int rowsOf(Client& client, const QString& query)
{
    DataSet set;
    set.loadPacket(client.server().SetSQL(request(query), client.id()).value<TLQDataPacket>().Data);
    return set.recordCount();
}

// The fault text of a call, or an empty text when it succeeded.
QString faultOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ELQError& e) {
        return e.Message().isEmpty() ? QStringLiteral("<empty fault>") : e.Message();
    }
    return {};
}

} // namespace

class TestSessionHeal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void endedSessionsAreReplaced();
    void writeCaughtByAnEndedSession();
    void restartInTheMiddleOfWork();

private:
    QSqlDatabase setup() { return QSqlDatabase::database("setup"); }
    bool exec(const QString& sql);
    int endSessions();
    int customerRows(const QString& key);
    std::unique_ptr<Client> connect();
    // Starts an insert of key that waits behind a lock held by the setup connection, and
    // returns once the server's session is seen waiting.
    std::thread writeBehindLock(Client& client, const QString& key, QString* fault);
    bool restartCluster();
    bool mainConnectionAnswers();

    QTemporaryDir m_dir;
    QString m_pgDatabase;
    QString m_role;
    LoopbackServer m_server;
};

void TestSessionHeal::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_pgDatabase = TestPgCluster::createScratchDatabase("sessionheal");
    QVERIFY(!m_pgDatabase.isEmpty());
    TestPgCluster::addConnection("setup", m_pgDatabase);
    QVERIFY(setup().open());
    m_role = "kestrel_heal_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QVERIFY(fixture::run(setup(), fixture::schemaStatements()));
    QVERIFY(fixture::run(setup(), fixture::seedStatements()));
    QVERIFY(pgapp::createRole(setup(), m_role, "app-pw"));
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_pgDatabase, m_role,
                         "app-pw");
    m_server.context.catalogue = fixture::catalogue(m_dir);
    m_server.context.writeRules = fixture::writeRules();
    QString error;
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
    QSqlDatabase main = m_server.context.database.addConnection(kMain);
    QVERIFY2(main.open(), qPrintable(main.lastError().text()));
}

void TestSessionHeal::cleanupTestCase()
{
    m_server.stop();
    QSqlDatabase::database(kMain, false).close();
    QSqlDatabase::removeDatabase(kMain);
    setup().close();
    QSqlDatabase::removeDatabase("setup");
    pgapp::dropDatabaseAndRole(m_pgDatabase, m_role);
}

bool TestSessionHeal::exec(const QString& sql)
{
    QSqlQuery q(setup());
    if (q.exec(sql))
        return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

int TestSessionHeal::endSessions()
{
    QSqlQuery q(setup());
    if (!q.exec(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                               "where usename = '%1'")
                    .arg(m_role)) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

int TestSessionHeal::customerRows(const QString& key)
{
    QSqlQuery q(setup());
    if (!q.exec(QStringLiteral("select count(*) from Customer where Cust_ID = '%1'").arg(key)) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

std::unique_ptr<Client> TestSessionHeal::connect()
{
    auto client = std::make_unique<Client>(m_server.port(), 20000);
    // The Client ID call goes out from the server's events on this thread.
    if (!QTest::qWaitFor([&] { return client->id() != u"0"; }, 10000))
        qWarning() << "no Client ID";
    return client;
}

std::thread TestSessionHeal::writeBehindLock(Client& client, const QString& key, QString* fault)
{
    if (!exec("begin") || !exec("lock table Customer in access exclusive mode"))
        return {};
    std::thread writer([&client, key, fault] {
        *fault = faultOf([&] {
            client.server().UpdateDataTables("Customer", "Cust_ID", insertDelta(key), client.id());
        });
    });
    const bool waits = QTest::qWaitFor(
        [&] {
            QSqlQuery q(setup());
            return q.exec(QStringLiteral("select count(*) from pg_stat_activity where usename = "
                                         "'%1' and wait_event_type = 'Lock'")
                              .arg(m_role)) &&
                   q.next() && q.value(0).toInt() == 1;
        },
        10000);
    if (!waits)
        qWarning() << "the write is not seen waiting for the lock";
    return writer;
}

bool TestSessionHeal::restartCluster()
{
    QSqlQuery q(setup());
    if (!q.exec("show data_directory") || !q.next())
        return false;
    const QString dataDir = q.value(0).toString();
    q.finish();
    // The setup session stays as it is (with any lock it holds) until the restart ends it.
    QStringList command{QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
                        "-D",
                        dataDir,
                        "-m",
                        "fast",
                        "-w",
                        "-t",
                        "60",
                        "restart"};
    // The cluster belongs to postgres when the tests run as root (pg_ctl refuses root).
    if (::geteuid() == 0)
        command = QStringList{"runuser", "-u", "postgres", "--"} + command;
    QProcess pgCtl;
    pgCtl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pgCtl.setStandardOutputFile(QProcess::nullDevice());
    pgCtl.start(command.takeFirst(), command);
    if (!pgCtl.waitForFinished(90000) || pgCtl.exitCode() != 0)
        return false;
    setup().close();
    return setup().open();
}

bool TestSessionHeal::mainConnectionAnswers()
{
    ServerTelephonyHost host(m_server.listener().core(), m_server.log, kMain, 0);
    QSqlDatabase db = host.telephonyDatabase();
    QSqlQuery q(db);
    if (q.exec("select count(*) from Customer") && q.next())
        return true;
    // What the telephony does after a failed read: a fresh session, then once more.
    if (!host.recoverTelephonyDatabase())
        return false;
    QSqlQuery again(host.telephonyDatabase());
    return again.exec("select count(*) from Customer") && again.next();
}

void TestSessionHeal::endedSessionsAreReplaced()
{
    auto client = connect();
    // Before login: the shared sessions.
    QCOMPARE(rowsOf(*client, "pmx_Right_Module"), rowsOf(*client, "pmx_Right_Module"));
    QVERIFY(endSessions() > 0);
    const int modules = rowsOf(*client, "pmx_Right_Module");
    QVERIFY(modules > 0);
    QVERIFY(endSessions() > 0);
    client->server().Login(QStringLiteral("张三"), client->id(), "8002", "u2", "sales-pw");

    // After login: the shared pool, for each kind of read.
    const int customers = rowsOf(*client, "pmx_Customer");
    QVERIFY(endSessions() > 0);
    QCOMPARE(rowsOf(*client, "pmx_Customer"), customers);
    QVERIFY(endSessions() > 0);
    QCOMPARE(client->server().IsExist("Cust_ID", "", "Customer", "Cust_Name", QVariantList{"Alpha"},
                                      client->id()),
             1);
    QVERIFY(endSessions() > 0);
    QVERIFY(!client->server()
                 .GetLikeName("Alpha", "Customer", "Cust_Name", client->id())
                 .toString()
                 .isEmpty());

    // A write that meets a lost session fails with the database's message and writes
    // nothing (unless its session was found lost and replaced before it ran); the next works.
    QVERIFY(endSessions() > 0);
    const QString fault = faultOf([&] {
        client->server().UpdateDataTables("Customer", "Cust_ID", insertDelta("h1"), client->id());
    });
    QVERIFY2(fault != u"<empty fault>", "the fault must carry the database's message");
    QCOMPARE(customerRows("h1"), fault.isEmpty() ? 1 : 0);
    client->server().UpdateDataTables("Customer", "Cust_ID", insertDelta("h2"), client->id());
    QCOMPARE(customerRows("h2"), 1);

    QVERIFY(endSessions() > 0);
    QVERIFY(mainConnectionAnswers());
}

void TestSessionHeal::writeCaughtByAnEndedSession()
{
    auto client = connect();
    client->server().Login(QStringLiteral("张三"), client->id(), "8002", "u2", "sales-pw");
    QString fault;
    std::thread writer = writeBehindLock(*client, "w1", &fault);
    QVERIFY(writer.joinable());
    QVERIFY(endSessions() > 0);
    writer.join();
    QVERIFY(exec("rollback"));
    QVERIFY(!fault.isEmpty());
    QVERIFY(fault != u"<empty fault>");
    QCOMPARE(customerRows("w1"), 0);
    // The connection goes on working.
    client->server().UpdateDataTables("Customer", "Cust_ID", insertDelta("w2"), client->id());
    QCOMPARE(customerRows("w2"), 1);
    QCOMPARE(client->server().IsExist("Cust_ID", "", "Customer", "Cust_ID", QVariantList{"w2"},
                                      client->id()),
             1);
}

void TestSessionHeal::restartInTheMiddleOfWork()
{
    auto client = connect();
    client->server().Login(QStringLiteral("张三"), client->id(), "8002", "u2", "sales-pw");
    auto waiting = connect(); // not logged in: its work runs on the shared sessions
    QVERIFY(rowsOf(*waiting, "pmx_Right_Module") > 0);
    QVERIFY(mainConnectionAnswers());

    QString fault;
    std::thread writer = writeBehindLock(*client, "r1", &fault);
    QVERIFY(writer.joinable());
    QVERIFY(restartCluster());
    writer.join();
    QVERIFY(!fault.isEmpty());
    QVERIFY(fault != u"<empty fault>");
    QCOMPARE(customerRows("r1"), 0);

    QVERIFY(rowsOf(*client, "pmx_Customer") > 0);
    client->server().UpdateDataTables("Customer", "Cust_ID", insertDelta("r2"), client->id());
    QCOMPARE(customerRows("r2"), 1);
    QVERIFY(rowsOf(*waiting, "pmx_Right_Module") > 0);
    waiting->server().Login(QStringLiteral("系统管理员"), waiting->id(), "8001", "u1", "admin-pw");
    QVERIFY(mainConnectionAnswers());
}

QTEST_MAIN(TestSessionHeal)
#include "tst_SessionHealPg.moc"
