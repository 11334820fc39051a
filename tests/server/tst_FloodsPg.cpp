// Floods against the server on PostgreSQL: silent peers from many addresses holding the
// slots of connections before login, and a user flooding a client of his that has hung.
// Newcomers are always served and the server drops the hung client, never its own memory.
#include "AddressRelay.h"
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"
#include "ProcessFigures.h"
#include "ServerFixture.h"

#include <TCommBlock.h>
#include <TestPgCluster.h>

#include <QFile>
#include <QScopeGuard>
#include <QUuid>

#include <atomic>
#include <thread>

using namespace kestrel;

namespace {

using loopback::Client;

// The flooders' addresses: 127.0.0.10 and up, apart from the newcomers' 127.0.0.1.
QByteArray floodAddress(int index)
{
    return QByteArray("127.0.0.") + QByteArray::number(10 + index);
}

} // namespace

class TestFloodsPg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void silentPeersNeverShutNewcomersOut_data();
    void silentPeersNeverShutNewcomersOut();
    void hungClientIsDroppedNotTheServersMemory_data();
    void hungClientIsDroppedNotTheServersMemory();

private:
    bool start(LoopbackServer& server, const QString& folder);
    // A client that got its Client ID and logged in; through relay when given.
    std::unique_ptr<Client> loggedIn(quint16 port, const QString& name, const QString& userId,
                                     const QString& password);

    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
};

void TestFloodsPg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    figures::raiseOpenFileLimit(8192);
    m_database = TestPgCluster::createScratchDatabase("floods");
    QVERIFY(!m_database.isEmpty());
    TestPgCluster::addConnection("setup", m_database);
    QSqlDatabase db = QSqlDatabase::database("setup");
    QVERIFY(db.open());
    m_role = "kestrel_floods_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QVERIFY(fixture::run(db, fixture::schemaStatements()));
    QVERIFY(fixture::run(db, fixture::seedStatements()));
    QVERIFY(pgapp::createRole(db, m_role, "app-pw"));
}

void TestFloodsPg::cleanupTestCase()
{
    QSqlDatabase::database("setup", false).close();
    QSqlDatabase::removeDatabase("setup");
    pgapp::dropDatabaseAndRole(m_database, m_role);
}

bool TestFloodsPg::start(LoopbackServer& server, const QString& folder)
{
    server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_database, m_role, "app-pw");
    server.context.catalogue = fixture::catalogue(m_dir);
    server.context.writeRules = fixture::writeRules();
    QString error;
    if (!server.start(folder, &error)) {
        qWarning() << error;
        return false;
    }
    return true;
}

std::unique_ptr<Client> TestFloodsPg::loggedIn(quint16 port, const QString& name,
                                               const QString& userId, const QString& password)
{
    auto client = std::make_unique<Client>(port, 20000);
    if (!QTest::qWaitFor([&] { return client->id() != u"0"; }, 10000)) {
        qWarning("no Client ID arrived");
        return nullptr;
    }
    client->server().Login(name, client->id(), "8000", userId, password);
    return client;
}

void TestFloodsPg::silentPeersNeverShutNewcomersOut_data()
{
    QTest::addColumn<int>("peers");
    QTest::addColumn<int>("addresses");
    QTest::newRow("1,000 from 40 addresses fill every slot") << 1000 << 40;
    QTest::newRow("300 from one address") << 300 << 1;
}

void TestFloodsPg::silentPeersNeverShutNewcomersOut()
{
    QFETCH(int, peers);
    QFETCH(int, addresses);
    LoopbackServer server;
    server.limits.firstByteTimeoutMs = 5000;
    QTemporaryDir folder;
    QVERIFY(start(server, folder.path()));
    std::vector<int> silent;
    for (int i = 0; i < peers; ++i)
        silent.push_back(
            figures::rawConnection(server.port(), floodAddress(i % addresses).constData()));
    QVERIFY(std::count(silent.begin(), silent.end(), -1) == 0);
    // Each arrival past the caps ended an older silent peer: the slots stay full.
    QTRY_VERIFY_WITH_TIMEOUT(
        server.listener().connectionCount() ==
            std::min(peers, std::min(addresses * ConnectionLimits().maxAnonymousPerAddress,
                                     ConnectionLimits().maxAnonymous)),
        10000);

    // A newcomer from a quiet address and one from a flooding address are both served.
    AddressRelay fromFlood(server.port(), floodAddress(0).constData());
    auto quiet = loggedIn(server.port(), QStringLiteral("张三"), "u2", "sales-pw");
    auto neighbour = loggedIn(fromFlood.port(), QStringLiteral("系统管理员"), "u1", "admin-pw");
    QVERIFY(quiet && neighbour);
    QVERIFY(quiet->server().GetDateTime().isValid());
    QVERIFY(neighbour->server().GetDateTime().isValid());

    // Peers that sent no byte are ended by the server; the logged-in ones stay.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.begin(), silent.end(), figures::closedByServer),
                             20000);
    for (int fd : silent)
        ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(server.listener().connectionCount(), 2, 10000);
    QVERIFY(quiet->server().GetDateTime().isValid());
}

void TestFloodsPg::hungClientIsDroppedNotTheServersMemory_data()
{
    QTest::addColumn<int>("messageBytes");
    QTest::addColumn<int>("messages");
    QTest::addColumn<qint64>("bound");
    QTest::newRow("1 MiB messages, the default bound") << (1 << 20) << 40 << qint64(16 << 20);
    QTest::newRow("small messages, a low bound") << (16 << 10) << 400 << qint64(1 << 20);
}

void TestFloodsPg::hungClientIsDroppedNotTheServersMemory()
{
    QFETCH(int, messageBytes);
    QFETCH(int, messages);
    QFETCH(qint64, bound);
    LoopbackServer server;
    server.limits.maxWaitingBytes = bound;
    QTemporaryDir folder;
    QVERIFY(start(server, folder.path()));
    auto sender = loggedIn(server.port(), QStringLiteral("系统管理员"), "u1", "admin-pw");
    auto hung = loggedIn(server.port(), QStringLiteral("张三"), "u2", "sales-pw");
    auto reader = loggedIn(server.port(), QStringLiteral("王五"), "u4", "plain-pw");
    QVERIFY(sender && hung && reader);
    const int hungId = hung->id().toInt();
    const int readerId = reader->id().toInt();
    QTRY_COMPARE(server.listener().core().connections().count(), 3);
    // The online list has gone out: nothing else waits for either of them.
    QTRY_VERIFY(!server.listener().core().broadcastPending() &&
                server.listener().waitingBytes(readerId) == 0 &&
                server.listener().waitingBytes(hungId) == 0);
    hung->state.hung = true;
    // Whatever fails, the hung reader lets go before its client is destroyed.
    const auto unhang = qScopeGuard([&] { hung->state.hung = false; });

    const auto relayed = [&] {
        const QStringList got = reader->messages();
        return std::count_if(got.begin(), got.end(),
                             [](const QString& m) { return m.startsWith(u"77"); });
    };
    const QString payload(messageBytes, QLatin1Char('m'));
    qint64 mostWaiting = 0;
    for (int i = 0; i < messages; ++i) {
        sender->server().SendMsg(
            TCommBlock{
                QStringLiteral("77"), {}, QString::number(i) + payload, QStringLiteral("u2,u4")}
                .encode(),
            sender->id());
        QCoreApplication::processEvents(); // the relay runs on this thread
        mostWaiting = std::max(mostWaiting, server.listener().waitingBytes(hungId));
        // The sender keeps pace with the reader: a reader that falls behind by the whole bound
        // is dropped too, which on a loaded machine is not what this shows.
        QVERIFY(QTest::qWaitFor(
            [&] { return relayed() > i && server.listener().waitingBytes(readerId) == 0; },
            20000));
    }
    // The one that reads got every message; the hung one is dropped and logged.
    QTRY_VERIFY_WITH_TIMEOUT(server.listener().core().connections().indexOf(hungId) < 0, 10000);
    QVERIFY2(mostWaiting <= bound, qPrintable(QString::number(mostWaiting)));
    QCOMPARE(server.listener().waitingBytes(hungId), 0);
    hung->state.hung = false;
    QTRY_VERIFY(!hung->transport.Connected());
    QVERIFY(sender->server().GetDateTime().isValid());
    server.log.close();
    QFile log(folder.filePath("ActiveLog.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(QStringLiteral(",127.0.0.1,张三,待发送数据超过 %1 字节").arg(bound)));
}

QTEST_MAIN(TestFloodsPg)
#include "tst_FloodsPg.moc"
