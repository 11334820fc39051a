// Many clients at once over loopback against the server on PostgreSQL: each client runs
// its own mix of inserts, existence checks, named queries and clock reads and checks every
// answer against what it asked, while misbehaving peers (garbage, a link dropped mid-frame,
// a peer that never answers the Client ID call) come and go. Afterwards the rows are counted
// and the server's threads and database sessions are back where they started. A second case
// puts a hostile crowd (a thousand silent peers, a hundred that send a byte a second, fifty
// that send 45 MiB frames) around fifty working clients; the server ends every anonymous
// peer by itself, and threads, files, database sessions and memory come back down.
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"
#include "ProcessFigures.h"
#include "ServerFixture.h"

#include <DataPacket.h>
#include <ELQSoapFault.h>
#include <ILQAPPServer.h>
#include <ILQClientInfo.h>
#include <LQFrame.h>
#include <NamedQueryRequest.h>
#include <ServerListener.h>
#include <TLQDataPacket.h>
#include <TLQInvokeRegistry.h>
#include <TLQInvoker.h>
#include <TLQRIO.h>
#include <TLQTCPClient.h>
#include <TestPgCluster.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUuid>

#include <atomic>
#include <thread>

using namespace kestrel;

namespace {

using loopback::Client;
using namespace figures;

constexpr int kClients = 200;
// Four calls per round: a hundred calls per client.
constexpr int kRounds = 25;

QString request(const QString& name, const QString& condFields, const QVariantList& condValues)
{
    QString out;
    NamedQueryRequestCodec::Encode({name, condFields, condValues, {}, {}}, &out);
    return out;
}

QVariant insertDelta(const QString& key, const QString& name)
{
    DataDelta delta({DataField("Cust_ID", FieldKind::Text), DataField("Cust_Name", FieldKind::Text),
                     DataField("User_Sale_Man_ID", FieldKind::Text)});
    delta.addInserted({key, name, "u2"});
    return QVariantList{TLQDataPacket::ToVariant(DataPacket::encodeDelta(delta))};
}

// Runs one client's rounds; returns an empty text or what went wrong.
QString runClient(quint16 port, int index, int rounds = kRounds)
{
    // Clients arrive over a few seconds, as at the start of a working day.
    QThread::msleep(30 * index);
    try {
        Client client(port, 60000);
        // The server's calls to a client wait for no other client, so the ID comes however
        // many peers misbehave; on a small busy machine two hundred connects take a while.
        QElapsedTimer idWait;
        idWait.start();
        while (client.id() == u"0" && idWait.elapsed() < 60000)
            QThread::msleep(10);
        if (client.id() == u"0")
            return QStringLiteral("client %1: no Client ID").arg(index);
        client.server().Login(QStringLiteral("张三"), client.id(), "8002", "u2", "sales-pw");
        for (int round = 0; round < rounds; ++round) {
            const QString key = QStringLiteral("L%1_%2").arg(index).arg(round);
            const QString name = QStringLiteral("客户%1_%2").arg(index).arg(round);
            client.server().UpdateDataTables("Customer", "Cust_ID", insertDelta(key, name),
                                             client.id());
            if (client.server().IsExist("Cust_ID", "", "Customer", "Cust_Name", QVariantList{name},
                                        client.id()) != 1)
                return QStringLiteral("client %1: %2 not found").arg(index).arg(name);
            DataSet set;
            set.loadPacket(client.server()
                               .SetSQL(request("pmx_Customer", "Cust_ID", {key}), client.id())
                               .value<TLQDataPacket>()
                               .Data);
            if (set.recordCount() != 1 || set.textAt(0, 0) != key || set.textAt(0, 1) != name)
                return QStringLiteral("client %1: wrong rows for %2").arg(index).arg(key);
            const QDateTime now = client.server().GetDateTime();
            if (!now.isValid() || qAbs(now.secsTo(QDateTime::currentDateTime())) > 60)
                return QStringLiteral("client %1: wrong clock").arg(index);
        }
    } catch (const std::exception& e) {
        return QStringLiteral("client %1: %2").arg(index).arg(QString::fromUtf8(e.what()));
    }
    return {};
}

} // namespace

class TestServerLoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void manyClientsWithMisbehavingPeers();
    void hostileCrowdWhileClientsWork();

private:
    int databaseSessions();

    QTemporaryDir m_dir;
    QString m_pgDatabase;
    QString m_role;
    LoopbackServer m_server;
};

void TestServerLoad::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_pgDatabase = TestPgCluster::createScratchDatabase("serverload");
    QVERIFY(!m_pgDatabase.isEmpty());
    TestPgCluster::addConnection("setup", m_pgDatabase);
    QSqlDatabase db = QSqlDatabase::database("setup");
    QVERIFY(db.open());
    m_role = "kestrel_load_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QVERIFY(fixture::run(db, fixture::schemaStatements()));
    QVERIFY(fixture::run(db, fixture::seedStatements()));
    QVERIFY(pgapp::createRole(db, m_role, "app-pw"));
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_pgDatabase, m_role,
                         "app-pw");
    m_server.context.catalogue = fixture::catalogue(m_dir);
    // Two hundred users, all on 127.0.0.1 here, may wait for their login at once.
    m_server.limits.maxAnonymousPerAddress = m_server.limits.maxAnonymous;
    m_server.context.writeRules = fixture::writeRules();
    QString error;
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestServerLoad::cleanupTestCase()
{
    m_server.stop();
    QSqlDatabase::database("setup", false).close();
    QSqlDatabase::removeDatabase("setup");
    pgapp::dropDatabaseAndRole(m_pgDatabase, m_role);
}

int TestServerLoad::databaseSessions()
{
    QSqlQuery q(QSqlDatabase::database("setup"));
    if (!q.exec(QStringLiteral("select count(*) from pg_stat_activity where usename = '%1'")
                    .arg(m_role)) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

void TestServerLoad::manyClientsWithMisbehavingPeers()
{
    const int baseThreads = threadCount();
    QCOMPARE(databaseSessions(), 0);
    const quint16 port = m_server.port();

    std::vector<QString> failures(kClients);
    std::atomic<int> done{0};
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            failures[i] = runClient(port, i);
            ++done;
        });

    // The peers that misbehave while the others are served.
    QTcpSocket silent; // never answers the Client ID call
    silent.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(silent.waitForConnected(5000));
    for (int i = 0; i < 5; ++i) {
        QTcpSocket garbage;
        garbage.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(garbage.waitForConnected(5000));
        garbage.write(QByteArray(4096, char(0xff)) + "\r\nnot a frame\r\n");
        garbage.waitForBytesWritten(1000);
        QTcpSocket dropping;
        dropping.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(dropping.waitForConnected(5000));
        const QByteArray frame = LQFrame::ComposeFrame(QByteArray(2000, 'x'));
        dropping.write(frame.left(frame.size() / 2));
        dropping.waitForBytesWritten(1000);
        dropping.abort();
        QTest::qWait(50);
    }
    // The main thread keeps turning its events, where the server handles connects.
    QTRY_VERIFY_WITH_TIMEOUT(done.load() == kClients, 240000);
    for (std::thread& t : clients)
        t.join();
    silent.abort();

    QStringList failed;
    for (const QString& f : failures)
        if (!f.isEmpty())
            failed.append(f);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.mid(0, 5).join('\n')));

    QSqlQuery q(QSqlDatabase::database("setup"));
    QVERIFY(q.exec("select count(*) from Customer where Cust_ID like 'L%'") && q.next());
    QCOMPARE(q.value(0).toInt(), kClients * kRounds);

    QTRY_COMPARE_WITH_TIMEOUT(m_server.listener().connectionCount(), 0, 20000);
    // What stays is the server's shared sessions, however many clients came and went.
    const ConnectionLimits limits;
    QTRY_VERIFY_WITH_TIMEOUT(
        databaseSessions() <= limits.preLoginSessions + limits.databaseSessions, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= baseThreads, 20000);
}

void TestServerLoad::hostileCrowdWhileClientsWork()
{
    constexpr int kSilent = 1000;
    constexpr int kTrickling = 100;
    constexpr int kLargeFrames = 50;
    constexpr int kWorking = 50;
    constexpr qint64 kLargeFrameBytes = 45LL * 1024 * 1024;
    raiseOpenFileLimit(16384);

    LoopbackServer crowd;
    crowd.context = m_server.context;
    crowd.limits.maxAnonymous = 2000;
    crowd.limits.maxAnonymousPerAddress = 2000; // everyone comes from 127.0.0.1 here
    crowd.limits.loginTimeoutMs = 12000;
    crowd.limits.readTimeoutMs = 3000;
    QTemporaryDir folder;
    QString error;
    QVERIFY2(crowd.start(folder.path(), &error), qPrintable(error));
    const quint16 port = crowd.port();
    // The crowd's own server has made no session yet; the other server keeps its shared ones.
    const int baseSessions = databaseSessions();
    const int baseThreads = threadCount();
    const int baseFiles = openFiles();
    const qint64 baseKiB = residentKiB();

    std::vector<int> silent;
    for (int i = 0; i < kSilent; ++i)
        silent.push_back(rawConnection(port));
    QVERIFY(std::count(silent.begin(), silent.end(), -1) == 0);
    QTRY_VERIFY(crowd.listener().connectionCount() == kSilent);
    // A thousand connections that have not logged in hold no database session.
    QCOMPARE(databaseSessions(), baseSessions);

    // Each of these sends its frame one byte a second; the frame never ends.
    std::atomic<bool> stop{false};
    std::atomic<int> trickleCut{0};
    std::thread trickle([&] {
        std::vector<int> fds;
        for (int i = 0; i < kTrickling; ++i)
            fds.push_back(rawConnection(port));
        const QByteArray frame = LQFrame::ComposeFrame(QByteArray(500, 't'));
        std::vector<bool> cut(fds.size(), false);
        for (int second = 0; !stop && trickleCut < kTrickling && second < 60; ++second) {
            for (size_t i = 0; i < fds.size(); ++i) {
                if (cut[i])
                    continue;
                if (fds[i] < 0 || closedByServer(fds[i]) ||
                    ::send(fds[i], frame.constData() + second % frame.size(), 1, MSG_NOSIGNAL) <
                        0) {
                    cut[i] = true;
                    ++trickleCut;
                }
            }
            QThread::msleep(1000);
        }
        for (int fd : fds)
            ::close(fd);
    });

    // Each of these tries to send one 45 MiB frame.
    std::atomic<int> largeCut{0};
    std::vector<std::thread> large;
    for (int i = 0; i < kLargeFrames; ++i)
        large.emplace_back([&] {
            const int fd = rawConnection(port);
            QByteArray chunk = LQFrame::ComposeFrame("K").left(60);
            chunk.append(QByteArray(256 * 1024 - chunk.size(), 'L'));
            qint64 sent = 0;
            while (fd >= 0 && sent < kLargeFrameBytes) {
                const ssize_t n = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
                chunk = QByteArray(256 * 1024, 'L');
            }
            if (sent < kLargeFrameBytes)
                ++largeCut;
            if (fd >= 0)
                ::close(fd);
        });

    std::vector<QString> failures(kWorking);
    std::atomic<int> done{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kWorking; ++i)
        clients.emplace_back([&, i] {
            failures[i] = runClient(port, 1000 + i, 10);
            ++done;
        });
    QTRY_VERIFY_WITH_TIMEOUT(done.load() == kWorking, 120000);
    for (std::thread& t : clients)
        t.join();
    for (std::thread& t : large)
        t.join();
    QStringList failed;
    for (const QString& f : failures)
        if (!f.isEmpty())
            failed.append(f);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.mid(0, 5).join('\n')));
    QCOMPARE(largeCut.load(), kLargeFrames); // no 45 MiB frame was taken in

    // Every anonymous peer is ended by the server itself: the trickling ones by the login
    // time limit, the silent ones by that or by their unanswered Client ID.
    QTRY_COMPARE_WITH_TIMEOUT(trickleCut.load(), kTrickling, 40000);
    stop = true;
    trickle.join();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.begin(), silent.end(), closedByServer), 40000);
    for (int fd : silent)
        ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(crowd.listener().connectionCount(), 0, 20000);
    crowd.listener().waitForClientCalls();

    QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= baseThreads + 2, 20000);
    // The crowd's server keeps its shared database sessions open.
    const int shared = crowd.limits.preLoginSessions + crowd.limits.databaseSessions;
    QTRY_VERIFY_WITH_TIMEOUT(openFiles() <= baseFiles + shared + 2, 5000);
    QVERIFY2(
        openFiles() <= baseFiles + shared + 2,
        qPrintable(QStringLiteral("%1 files open, %2 before").arg(openFiles()).arg(baseFiles)));
    QTRY_VERIFY_WITH_TIMEOUT(databaseSessions() <= baseSessions + shared, 20000);
    const qint64 grownKiB = residentKiB() - baseKiB;
    qInfo() << "resident memory after the crowd:" << grownKiB << "KiB above the start";
    // What the allocator keeps for reuse (freed thread stacks, small free blocks), far below
    // what 1,200 peers and fifty 45 MiB frames would leave behind.
    QVERIFY2(grownKiB < 64 * 1024, qPrintable(QString::number(grownKiB)));
}

QTEST_MAIN(TestServerLoad)
#include "tst_LoadPg.moc"
