// The logged-in clients' calls on the server's shared database sessions, on PostgreSQL with
// the application's schema, as users of ordinary rights groups: a crowd holds no more
// sessions than the pool and the pre-login ones, every call carries its own caller (a user
// sees his own rows on a session another user used just before), a failing write takes back
// its own work and nobody else's, and a call that finds no free session in time is told so.
#include "ClientTestMain.h"
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "TestInstallation.h"

#include <DataOperations.h>
#include <DataPacket.h>
#include <DataSet.h>
#include <ELQError.h>
#include <NamedQueryRequest.h>
#include <SessionPool.h>
#include <TLQDataPacket.h>
#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace kestrel;
using loopback::Client;

namespace {

constexpr int kCrowd = 200;

struct Person
{
    QString name;
    QString id;
    QString password;
};

QString mailConfigRequest()
{
    QString out;
    NamedQueryRequestCodec::Encode({QStringLiteral("pmx_MailConfig"), {}, {}, {}, {}}, &out);
    return out;
}

// A mail account row of the owner; a second row with the same key makes the call fail.
QVariant mailAccounts(const QString& owner, const QString& key, bool failing = false)
{
    DataDelta delta({DataField("Mail_Config_ID", FieldKind::Text),
                     DataField("User_Sale_Man_ID", FieldKind::Text),
                     DataField("Mail_Config_Name", FieldKind::Text)});
    delta.addInserted({key, owner, key});
    if (failing)
        delta.addInserted({key, owner, key + QStringLiteral("-again")});
    return QVariantList{TLQDataPacket::ToVariant(DataPacket::encodeDelta(delta))};
}

// The names of the mail accounts the caller is shown.
QStringList shownAccounts(Client& client)
{
    DataSet set;
    set.loadPacket(
        client.server().SetSQL(mailConfigRequest(), client.id()).value<TLQDataPacket>().Data);
    QStringList names;
    for (int row = 0; row < set.recordCount(); ++row)
        names.append(set.textAt(row, set.fieldIndex(QStringLiteral("Mail_Config_Name"))));
    names.sort();
    return names;
}

QString faultOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ELQError& e) {
        return e.Message().isEmpty() ? QStringLiteral("<empty fault>") : e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Lets the threads of a case end (stop() first) and joins them, also when a check fails.
struct Joined
{
    std::function<void()> stop;
    std::vector<std::thread> threads;
    ~Joined()
    {
        stop();
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
    }
};

} // namespace

class TestSessionPool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void crowdHoldsNoMoreThanThePool();
    void writesOfSeveralUsersStayApart();
    void callWaitingTooLongIsTurnedAway();
    void endedSessionIsReplaced();
    void callLeavesNoTransactionBehind();

private:
    // The application role's sessions other than this test's own.
    int serverSessions();
    // Ends every session of the application role but this test's own.
    int endServerSessions();
    bool exec(const QString& sql);
    Person person(const RightsProfile& profile) const;
    std::unique_ptr<Client> loggedIn(quint16 port, const Person& who, QString* error);
    // A second server on the same database, with its own pool and wait limit.
    std::unique_ptr<LoopbackServer> smallServer(int sessions, int waitLimitMs);

    std::unique_ptr<TestInstallation> m_site;
    QTemporaryDir m_dir;
};

void TestSessionPool::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_site = TestInstallation::make(TestInstallation::Mode::Server, [](LoopbackServer& server) {
        // The whole crowd comes from 127.0.0.1 and logs in at once.
        server.limits.maxAnonymous = 2 * kCrowd;
        server.limits.maxAnonymousPerAddress = 2 * kCrowd;
    });
    QVERIFY2(m_site->ok() && m_site->makeProfiles(), qPrintable(m_site->error()));
}

void TestSessionPool::cleanupTestCase()
{
    m_site.reset();
}

int TestSessionPool::serverSessions()
{
    QSqlQuery q(m_site->db());
    if (!q.exec(QStringLiteral("select count(*) from pg_stat_activity where usename = "
                               "current_user and pid <> pg_backend_pid()")) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

int TestSessionPool::endServerSessions()
{
    QSqlQuery q(m_site->db());
    if (!q.exec(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                               "where usename = current_user and pid <> pg_backend_pid()")) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

bool TestSessionPool::exec(const QString& sql)
{
    QSqlQuery q(m_site->db());
    if (q.exec(sql))
        return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

Person TestSessionPool::person(const RightsProfile& profile) const
{
    return {profile.user, m_site->userId(profile.user), profile.password};
}

std::unique_ptr<Client> TestSessionPool::loggedIn(quint16 port, const Person& who, QString* error)
{
    auto client = std::make_unique<Client>(port, 60000);
    // The Client ID goes out from the server's events, which the main thread turns.
    const auto hasId = [&] { return client->id() != u"0"; };
    if (QThread::currentThread() == qApp->thread()) {
        if (!QTest::qWaitFor(hasId, 60000))
            qWarning("no Client ID arrived");
    } else {
        QElapsedTimer wait;
        wait.start();
        while (!hasId() && wait.elapsed() < 60000)
            QThread::msleep(10);
    }
    *error = faultOf(
        [&] { client->server().Login(who.name, client->id(), "8000", who.id, who.password); });
    return error->isEmpty() ? std::move(client) : nullptr;
}

std::unique_ptr<LoopbackServer> TestSessionPool::smallServer(int sessions, int waitLimitMs)
{
    auto server = std::make_unique<LoopbackServer>();
    server->context = m_site->server()->context;
    server->limits.databaseSessions = sessions;
    server->limits.sessionWaitMs = waitLimitMs;
    QString error;
    if (!server->start(m_dir.path(), &error)) {
        qWarning() << error;
        return nullptr;
    }
    return server;
}

void TestSessionPool::crowdHoldsNoMoreThanThePool()
{
    const ConnectionLimits limits = m_site->server()->limits;
    const int bound = limits.databaseSessions + limits.preLoginSessions;
    const Person people[] = {person(rightsprofiles::salesman()),
                             person(rightsprofiles::otherDepartment())};
    const quint16 port = m_site->server()->port();

    std::atomic<bool> working{true};
    std::atomic<bool> go{false};
    std::atomic<int> peak{0};
    Joined sampler{[&] { working = false; }, {}};
    Joined threads{[&] { go = true; }, {}};
    sampler.threads.emplace_back([&] {
        // A connection of its own: the test's is used on the main thread.
        QSqlDatabase db = m_site->server()->context.database.addConnection("pool-sampler");
        if (db.open()) {
            QSqlQuery q(db);
            while (working) {
                if (q.exec(QStringLiteral("select count(*) from pg_stat_activity where usename = "
                                          "current_user and pid <> pg_backend_pid()")) &&
                    q.next())
                    peak = std::max(peak.load(), q.value(0).toInt() - 1); // its own
                QThread::msleep(20);
            }
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("pool-sampler");
    });

    // Every client logs in, writes an account of its own, then all read at once while all
    // of them stay connected.
    std::vector<std::unique_ptr<Client>> crowd(kCrowd);
    std::vector<QString> failures(kCrowd);
    std::atomic<int> ready{0};
    for (int i = 0; i < kCrowd; ++i)
        threads.threads.emplace_back([&, i] {
            const Person& who = people[i % 2];
            const QString key = QStringLiteral("crowd-%1").arg(i);
            QString error;
            crowd[i] = loggedIn(port, who, &error);
            if (crowd[i])
                error = faultOf([&] {
                    crowd[i]->server().UpdateDataTables("Mail_Config", "Mail_Config_ID",
                                                        mailAccounts(who.id, key), crowd[i]->id());
                });
            ++ready;
            while (!go)
                QThread::msleep(5);
            if (error.isEmpty() && crowd[i]) {
                const QStringList shown = shownAccounts(*crowd[i]);
                // Each shared session served both users: the rows follow the caller.
                const bool own = !shown.isEmpty() && shown.contains(key) &&
                                 std::all_of(shown.begin(), shown.end(), [&](const QString& n) {
                                     return n.mid(6).toInt() % 2 == i % 2;
                                 });
                if (!own)
                    error = QStringLiteral("shown %1").arg(shown.join(','));
            }
            failures[i] = error.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(i).arg(error);
        });
    QTRY_VERIFY_WITH_TIMEOUT(ready.load() == kCrowd, 240000);
    go = true;
    for (std::thread& t : threads.threads)
        t.join();
    working = false;
    sampler.threads.front().join();
    QStringList failed;
    for (const QString& f : failures)
        if (!f.isEmpty())
            failed.append(f);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.mid(0, 5).join('\n')));

    // All two hundred still logged in, and still no more sessions.
    QVERIFY(serverSessions() <= bound);
    QVERIFY2(peak.load() <= bound,
             qPrintable(QStringLiteral("%1 sessions at most, %2 seen").arg(bound).arg(peak)));
    QVERIFY(peak.load() > 0);
    crowd.clear();
}

void TestSessionPool::writesOfSeveralUsersStayApart()
{
    // Two sessions for three users: every session serves each of them in turn.
    auto server = smallServer(2, 30000);
    QVERIFY(server);
    const Person people[] = {person(rightsprofiles::salesman()), person(rightsprofiles::reviewer()),
                             person(rightsprofiles::otherDepartment())};
    constexpr int kRounds = 20;
    std::vector<QString> failures(3);
    std::atomic<int> done{0};
    Joined threads{[] {}, {}};
    for (int u = 0; u < 3; ++u)
        threads.threads.emplace_back([&, u] {
            QString error;
            auto client = loggedIn(server->port(), people[u], &error);
            for (int round = 0; client && error.isEmpty() && round < kRounds; ++round) {
                // The second user's every other call fails on its own second row.
                const bool failing = u == 1 && round % 2 == 1;
                const QString key = QStringLiteral("apart-%1-%2").arg(u).arg(round);
                const QString fault = faultOf([&] {
                    client->server().UpdateDataTables("Mail_Config", "Mail_Config_ID",
                                                      mailAccounts(people[u].id, key, failing),
                                                      client->id());
                });
                if (failing == fault.isEmpty())
                    error = QStringLiteral("%1: %2").arg(key, fault);
                else if (fault == u"<empty fault>")
                    error = key + QStringLiteral(": a fault without the database's message");
            }
            failures[u] = error;
            ++done;
        });
    QTRY_VERIFY_WITH_TIMEOUT(done.load() == 3, 120000);
    for (std::thread& t : threads.threads)
        t.join();
    for (const QString& f : failures)
        QVERIFY2(f.isEmpty(), qPrintable(f));

    QSqlQuery q(m_site->db());
    QVERIFY(q.exec("select Mail_Config_ID from Mail_Config where Mail_Config_ID like 'apart-%' "
                   "order by Mail_Config_ID"));
    QStringList stored;
    while (q.next())
        stored.append(q.value(0).toString());
    QStringList expected;
    for (int u = 0; u < 3; ++u)
        for (int round = 0; round < kRounds; ++round)
            if (!(u == 1 && round % 2 == 1))
                expected.append(QStringLiteral("apart-%1-%2").arg(u).arg(round));
    expected.sort();
    QCOMPARE(stored, expected);
    const ConnectionLimits& site = m_site->server()->limits;
    QVERIFY(serverSessions() <= site.databaseSessions + site.preLoginSessions +
                                    server->limits.databaseSessions +
                                    server->limits.preLoginSessions);
}

void TestSessionPool::callWaitingTooLongIsTurnedAway()
{
    auto server = smallServer(1, 1000);
    QVERIFY(server);
    const Person salesman = person(rightsprofiles::salesman());
    const Person reviewer = person(rightsprofiles::reviewer());
    QString error;
    auto writer = loggedIn(server->port(), salesman, &error);
    QVERIFY2(writer, qPrintable(error));
    auto reader = loggedIn(server->port(), reviewer, &error);
    QVERIFY2(reader, qPrintable(error));

    // The one session waits behind a lock held here, with the writer's call on it.
    QVERIFY(exec("begin") && exec("lock table Mail_Config in access exclusive mode"));
    bool locked = true;
    QString writeFault = QStringLiteral("not run");
    // However the checks end, the lock goes and the writer's call with it.
    Joined write{[&] {
                     if (locked)
                         exec("rollback");
                 },
                 {}};
    write.threads.emplace_back([&] {
        writeFault = faultOf([&] {
            writer->server().UpdateDataTables("Mail_Config", "Mail_Config_ID",
                                              mailAccounts(salesman.id, "waited"), writer->id());
        });
    });
    QTest::qWait(300);
    QElapsedTimer waited;
    waited.start();
    const QString readFault = faultOf([&] { shownAccounts(*reader); });
    QCOMPARE(readFault, SessionPool::busyMessage(1000));
    QVERIFY(waited.elapsed() >= 900);

    locked = false;
    QVERIFY(exec("commit"));
    write.threads.front().join();
    QCOMPARE(writeFault, QString()); // a call that had its session runs to its end
    QVERIFY(!shownAccounts(*reader).contains("waited"));
    QVERIFY(shownAccounts(*writer).contains("waited"));
}

void TestSessionPool::endedSessionIsReplaced()
{
    // One session: whatever the call, it is the one that was ended.
    auto server = smallServer(1, 30000);
    QVERIFY(server);
    const Person salesman = person(rightsprofiles::salesman());
    QString error;
    auto client = loggedIn(server->port(), salesman, &error);
    QVERIFY2(client, qPrintable(error));
    client->server().UpdateDataTables("Mail_Config", "Mail_Config_ID",
                                      mailAccounts(salesman.id, "ended-1"), client->id());

    QVERIFY(endServerSessions() > 0);
    QVERIFY(shownAccounts(*client).contains("ended-1")); // read once more on a new session

    QVERIFY(endServerSessions() > 0);
    const QString fault = faultOf([&] {
        client->server().UpdateDataTables("Mail_Config", "Mail_Config_ID",
                                          mailAccounts(salesman.id, "ended-2"), client->id());
    });
    QVERIFY(!fault.isEmpty());
    QVERIFY2(fault != u"<empty fault>", "the fault must carry the database's message");
    QVERIFY(fault != SessionPool::busyMessage(server->limits.sessionWaitMs));
    client->server().UpdateDataTables("Mail_Config", "Mail_Config_ID",
                                      mailAccounts(salesman.id, "ended-3"), client->id());
    const QStringList shown = shownAccounts(*client);
    QVERIFY(!shown.contains("ended-2"));
    QVERIFY(shown.contains("ended-3"));
    // The ended sessions were replaced, not added to: one of the pool, one before login.
    QVERIFY(serverSessions() <= server->limits.databaseSessions + 1);
}

void TestSessionPool::callLeavesNoTransactionBehind()
{
    SessionPool pool(m_site->server()->context.database, m_site->server()->context.catalogue,
                     {QStringLiteral("leftover"), 1, 30000, {}});
    const auto run = [&](const QStringList& statements) {
        QString error;
        pool.run(SessionPool::Kind::Write, [&](DataOperations& ops) {
            QSqlQuery q(ops.database());
            for (const QString& sql : statements)
                if (error.isEmpty() && !q.exec(sql))
                    error = q.lastError().text();
        });
        return error;
    };
    const auto stored = [&](const QString& key) {
        QSqlQuery q(m_site->db());
        return q.exec(QStringLiteral("select count(*) from Mail_Config where Mail_Config_ID = '%1'")
                          .arg(key)) &&
               q.next() && q.value(0).toInt() == 1;
    };
    const QString insert = QStringLiteral("insert into Mail_Config (Mail_Config_ID, "
                                          "User_Sale_Man_ID, Mail_Config_Name) values "
                                          "('%1', '%2', '%1')");
    const QString owner = m_site->userId(rightsprofiles::salesman().user);
    // A call that began a transaction and did not end it: its work must not stay open on the
    // session, where the next caller's statements would join it.
    QCOMPARE(run({"begin", insert.arg("left-open", owner)}), QString());
    QVERIFY(!stored("left-open"));
    QCOMPARE(run({insert.arg("next-call", owner)}), QString());
    QVERIFY(stored("next-call"));
    QVERIFY(!stored("left-open"));
}

KESTREL_CLIENT_TEST_MAIN(TestSessionPool)
#include "tst_SessionPoolPg.moc"
