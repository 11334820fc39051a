// The server's connection events, online list, relay and disconnects, on connections made
// the way the listener makes them (loopback clients and bare sockets), with the
// connections' databases on SQLite; and the start-up that comes before the listener.
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "ProcessFigures.h"
#include "ServerFixture.h"

#include <BackupScheduler.h>
#include <DatabaseUnavailable.h>
#include <ELQSoapFault.h>
#include <ServerCore.h>
#include <ServerStartup.h>
#include <TCommBlock.h>
#include <TDataModule3.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <sys/stat.h>

#include <atomic>
#include <thread>

using namespace kestrel;

namespace {

using loopback::Client;

// The messages of one type a client got, decoded.
QList<TCommBlock> received(Client& client, const QString& type)
{
    QList<TCommBlock> out;
    for (const QString& text : client.messages()) {
        const TCommBlock block = TCommBlock::decode(text);
        if (block.type == type)
            out.append(block);
    }
    return out;
}

// Waits, turning the server's events, until the transport holds no connection and the list
// no row: what one test leaves must not reach the next.
bool settle(LoopbackServer& server)
{
    return QTest::qWaitFor(
        [&] {
            return server.listener().connectionCount() == 0 &&
                   server.listener().core().connections().count() == 0;
        },
        10000);
}

// Blocks without turning events, until the transport holds count connections: their connect
// events are still waiting for the main thread.
bool acceptedUnseen(LoopbackServer& server, int count)
{
    for (int i = 0; i < 500 && server.listener().connectionCount() != count; ++i)
        QThread::msleep(10);
    return server.listener().connectionCount() == count;
}

} // namespace

class TestServerCore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void onlineListAfterLoginsAndLogouts();
    void onlineListUnderConnectionChurn();
    void messagesFanOutToNamedUsers();
    void clientsSendOnlyTheirOwnKinds_data();
    void clientsSendOnlyTheirOwnKinds();
    void disconnectingSelectedRows();
    void disconnectingAllReachesConnectionsNotYetListed();
    void goneConnectionGetsNoRow();
    void unreachableDatabaseRefusesTheLoginPlainly();
    void startUpInOrder();
    void startUpStopsWithAReason();
    void startUpMakesRelayAndBackupFromSettings_data();
    void startUpMakesRelayAndBackupFromSettings();
    void secretFilesOthersMayReadAreNamed_data();
    void secretFilesOthersMayReadAreNamed();

private:
    std::unique_ptr<Client> connectClient();
    std::unique_ptr<Client> loggedIn(const QString& name, const QString& userId,
                                     const QString& password);
    ServerCore& core() { return m_server.listener().core(); }

    QTemporaryDir m_dir;
    LoopbackServer m_server;
};

void TestServerCore::initTestCase()
{
    const QString path = m_dir.filePath("data.db");
    // A second user named 张三, with the first one's password.
    QVERIFY(fixture::createSqliteDatabase(path, [](QSqlDatabase db) {
        return fixture::run(db, {"insert into User_Sale_Man values ('u5', '张三', 'd2')",
                                 "insert into Right_UserRight select 'a5', 'u5', 'g_sales', "
                                 "Right_UserRight_PassWord, 0 from Right_UserRight where "
                                 "Right_UserRight_ID='a2'"});
    }));
    m_server.useSqlite(path);
    m_server.context.catalogue = fixture::catalogue(m_dir);
    m_server.context.writeRules = fixture::writeRules();
    m_server.context.maxRecipients = 3;
    QString error;
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestServerCore::init()
{
    QVERIFY(settle(m_server));
    core().setBroadcastDelay(300);
}

void TestServerCore::cleanupTestCase()
{
    m_server.stop();
}

std::unique_ptr<Client> TestServerCore::connectClient()
{
    auto client = std::make_unique<Client>(m_server.port(), 20000);
    // The Client ID arrives once the main thread handled the connect event.
    if (!QTest::qWaitFor([&] { return client->id() != u"0"; }, 5000))
        qWarning("no Client ID arrived");
    return client;
}

std::unique_ptr<Client> TestServerCore::loggedIn(const QString& name, const QString& userId,
                                                 const QString& password)
{
    auto client = connectClient();
    client->server().Login(name, client->id(), "8000", userId, password);
    return client;
}

void TestServerCore::onlineListAfterLoginsAndLogouts()
{
    auto sales = loggedIn(QStringLiteral("张三"), "u2", "sales-pw");
    auto admin = loggedIn(QStringLiteral("系统管理员"), "u1", "admin-pw");
    auto anonymous = connectClient();
    // Two logins within the delay give one broadcast, of user keys, to the logged-in
    // connections only: one that has not logged in learns nothing of who is online.
    QTRY_COMPARE(received(*admin, "00").size(), 1);
    QTRY_COMPARE(received(*sales, "00").size(), 1);
    QCOMPARE(received(*sales, "00").first().recipients, QStringLiteral("u2,u1"));
    QTest::qWait(500);
    QCOMPARE(received(*admin, "00").size(), 1);
    QVERIFY(received(*anonymous, "00").isEmpty());

    sales.reset();
    QTRY_COMPARE(received(*admin, "00").size(), 2);
    QCOMPARE(received(*admin, "00").last().recipients, QStringLiteral("u1"));
    QTRY_COMPARE(core().connections().statusText(), QStringLiteral("共 2 个客户端"));
}

void TestServerCore::onlineListUnderConnectionChurn()
{
    core().setBroadcastDelay(1000);
    auto watcher = loggedIn(QStringLiteral("系统管理员"), "u1", "admin-pw");
    QTRY_COMPARE_WITH_TIMEOUT(received(*watcher, "00").size(), 1, 5000);
    // A peer opens and closes a connection many times a second, on and on.
    std::atomic<bool> stop{false};
    std::thread churn([&, port = m_server.port()] {
        while (!stop) {
            const int fd = figures::rawConnection(port);
            QThread::msleep(40);
            if (fd >= 0)
                ::close(fd);
        }
    });
    QTest::qWait(1500);
    // Connections that never logged in change nobody's list.
    QVERIFY(!core().broadcastPending());
    QCOMPARE(received(*watcher, "00").size(), 1);
    // A login is still announced, however the churn goes on.
    auto sales = loggedIn(QStringLiteral("张三"), "u2", "sales-pw");
    const bool announced =
        QTest::qWaitFor([&] { return received(*watcher, "00").size() == 2; }, 8000);
    stop = true;
    churn.join();
    QVERIFY(announced);
    QCOMPARE(received(*watcher, "00").last().recipients, QStringLiteral("u1,u2"));

    // Users logging in and out faster than the delay, on and on, hold the list back no longer
    // than the delay after the first of their changes.
    sales.reset();
    const int before = int(received(*watcher, "00").size());
    QDeadlineTimer giveUp(8000);
    while (received(*watcher, "00").size() == before && !giveUp.hasExpired()) {
        auto passing = loggedIn(QStringLiteral("张三"), "u2", "sales-pw");
        QTest::qWait(150);
    }
    QVERIFY(received(*watcher, "00").size() > before);
}

void TestServerCore::messagesFanOutToNamedUsers()
{
    auto first = loggedIn(QStringLiteral("张三"), "u2", "sales-pw");
    auto second = loggedIn(QStringLiteral("张三"), "u5", "sales-pw");
    auto admin = loggedIn(QStringLiteral("系统管理员"), "u1", "admin-pw");
    auto anonymous = connectClient();
    // Two users are named 张三: u2 on the first connection, u5 on the second. Sent by the
    // administrator to u2 and to 李四 (u3, not logged in); the claimed sender is replaced
    // by the session's user key.
    admin->server().SendMsg(QStringLiteral("78^;&&;^张三^;&&;^task^;&&;^u2,u3"), admin->id());
    QTRY_COMPARE(received(*first, "78").size(), 1);
    const TCommBlock got = received(*first, "78").first();
    QCOMPARE(got.sender, QStringLiteral("u1"));
    QCOMPARE(got.text, QStringLiteral("task"));

    // A user on two connections gets it on both; a recipient named many times, once.
    auto again = loggedIn(QStringLiteral("张三"), "u5", "sales-pw");
    admin->server().SendMsg(QStringLiteral("79^;&&;^^;&&;^a1^;&&;^u5,u5,u5,u5,u5"), admin->id());
    // Names, and "未知", reach nobody: recipients are user keys of logged-in rows.
    admin->server().SendMsg(QStringLiteral("77^;&&;^^;&&;^x^;&&;^未知,张三,系统管理员"),
                            admin->id());
    // Calls to one client keep their order: once this last one is in, the others were.
    admin->server().SendMsg(QStringLiteral("77^;&&;^^;&&;^end^;&&;^u2,u5"), admin->id());
    for (Client* c : {first.get(), second.get(), again.get()})
        QTRY_VERIFY(!received(*c, "77").isEmpty());
    QCOMPARE(received(*second, "79").size(), 1);
    QCOMPARE(received(*again, "79").size(), 1);
    QVERIFY(received(*first, "79").isEmpty());
    for (Client* c : {first.get(), second.get(), again.get()}) {
        QCOMPARE(received(*c, "77").size(), 1);
        QCOMPARE(received(*c, "77").first().text, QStringLiteral("end"));
        QCOMPARE(received(*c, "78").size(), c == first.get() ? 1 : 0);
    }
    QVERIFY(received(*anonymous, "77").isEmpty() && received(*admin, "77").isEmpty());
}

void TestServerCore::clientsSendOnlyTheirOwnKinds_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("taken");
    QTest::newRow("data changed") << "77^;&&;^^;&&;^pmx_Customer^;&&;^u2" << true;
    QTest::newRow("plan notice") << "78^;&&;^^;&&;^p1^;&&;^u2" << true;
    QTest::newRow("announcement") << "79^;&&;^^;&&;^a1^;&&;^u2" << true;
    QTest::newRow("forged online list") << "00^;&&;^^;&&;^forged^;&&;^u2" << false;
    QTest::newRow("online list as 0") << "0^;&&;^^;&&;^forged^;&&;^u2" << false;
    QTest::newRow("leading zero") << "077^;&&;^^;&&;^x^;&&;^u2" << false;
    QTest::newRow("call notice type") << "10^;&&;^^;&&;^k1^;&&;^u2" << false;
    QTest::newRow("no type") << "^;&&;^^;&&;^x^;&&;^u2" << false;
    QTest::newRow("too many recipients") << "77^;&&;^^;&&;^x^;&&;^u2,u3,u4,u5" << false;
}

void TestServerCore::clientsSendOnlyTheirOwnKinds()
{
    QFETCH(QString, message);
    QFETCH(bool, taken);
    auto receiver = loggedIn(QStringLiteral("张三"), "u2", "sales-pw");
    auto sender = loggedIn(QStringLiteral("系统管理员"), "u1", "admin-pw");
    QString fault;
    try {
        sender->server().SendMsg(message, sender->id());
    } catch (const ELQSoapFault& e) {
        fault = e.Message();
    }
    QCOMPARE(fault.isEmpty(), taken);
    sender->server().SendMsg(QStringLiteral("77^;&&;^^;&&;^end^;&&;^u2"), sender->id());
    QTRY_VERIFY(!received(*receiver, "77").isEmpty() &&
                received(*receiver, "77").last().text == u"end");
    const TCommBlock sent = TCommBlock::decode(message);
    const QList<TCommBlock> got = received(*receiver, sent.type);
    QCOMPARE(std::count_if(got.begin(), got.end(),
                           [&](const TCommBlock& b) { return b.text == sent.text; }),
             taken ? 1 : 0);
}

void TestServerCore::disconnectingSelectedRows()
{
    std::vector<std::unique_ptr<Client>> clients;
    QList<int> ids;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(connectClient());
        ids.append(clients.back()->id().toInt());
    }
    core().disconnectSelected({ids[1], ids[3], ids[4]});
    QCOMPARE(core().connections().count(), 2);
    QCOMPARE(core().connections().rows()[0].clientId, ids[0]);
    QCOMPARE(core().connections().rows()[1].clientId, ids[2]);
    for (int i : {1, 3, 4}) {
        // Told first, then cut off.
        QTRY_VERIFY(!clients[i]->transport.Connected());
        QMutexLocker lock(&clients[i]->state.lock);
        QCOMPARE(clients[i]->state.closed, 1);
    }
    QTRY_COMPARE(m_server.listener().connectionCount(), 2);
    // The disconnect events that follow find no row; the others are served on.
    QCOMPARE(core().connections().count(), 2);
    QCOMPARE(clients[2]->server().GetParam(clients[2]->id()).toString(), QStringLiteral("100110"));
}

void TestServerCore::disconnectingAllReachesConnectionsNotYetListed()
{
    auto listed = loggedIn(QStringLiteral("张三"), "u2", "sales-pw");
    QTRY_COMPARE(core().connections().count(), 1);
    // Three more whose connect events still wait for the main thread: no row yet.
    std::vector<int> unseen;
    for (int i = 0; i < 3; ++i)
        unseen.push_back(figures::rawConnection(m_server.port()));
    QVERIFY(acceptedUnseen(m_server, 4));
    QCOMPARE(core().connections().count(), 1);

    core().disconnectAll();
    QCOMPARE(core().connections().count(), 0);
    QTRY_VERIFY(!listed->transport.Connected());
    QTRY_VERIFY(std::all_of(unseen.begin(), unseen.end(), figures::closedByServer));
    for (int fd : unseen)
        ::close(fd);
    // Their connect events, handled only now, add no row.
    QVERIFY(settle(m_server));
}

void TestServerCore::goneConnectionGetsNoRow()
{
    // The peer leaves before the main thread handled its connect event.
    const int fd = figures::rawConnection(m_server.port());
    QVERIFY(acceptedUnseen(m_server, 1));
    ::close(fd);
    QVERIFY(acceptedUnseen(m_server, 0));
    QTest::qWait(100);
    QCOMPARE(core().connections().count(), 0);
}

void TestServerCore::unreachableDatabaseRefusesTheLoginPlainly()
{
    LoopbackServer broken;
    broken.context = m_server.context;
    broken.useSqlite(m_dir.filePath("no/such/folder/data.db"));
    QTemporaryDir folder;
    QString error;
    QVERIFY2(broken.start(folder.path(), &error), qPrintable(error));
    auto client = std::make_unique<Client>(broken.port(), 20000);
    QVERIFY(QTest::qWaitFor([&] { return client->id() != u"0"; }, 5000));
    // Connecting needs no database: its own session opens with the login, which fails
    // without saying where the database is.
    QString fault;
    try {
        client->server().Login(QStringLiteral("张三"), client->id(), "8002", "u2", "sales-pw");
    } catch (const ELQSoapFault& e) {
        fault = e.Message();
    }
    QCOMPARE(fault, DatabaseUnavailable::serviceMessage());
    QCOMPARE(broken.listener().core().connections().rows().value(0).status,
             ConnectionList::kLoggingIn);
}

namespace {
void writeConfig(const QString& folder, const QString& text)
{
    QFile file(QDir(folder).filePath("ConfigServer.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}
} // namespace

void TestServerCore::startUpInOrder()
{
    // The fixture's folder holds data.db and ClientCtrl.dll.
    writeConfig(m_dir.path(),
                QStringLiteral("[服务器配置]\r\n数据库类型=SQLite\r\n数据库名=data.db\r\n"
                               "客户类型=1\r\n"));
    ActivityLog log;
    ServerStartup startup(m_dir.path());
    QString message;
    QVERIFY2(startup.run(log, &message), qPrintable(message));
    QVERIFY(startup.mainDatabase().isOpen());
    QCOMPARE(startup.context().catalogue.size(), 3);
    // A database file: kind digit 0, and the catalogue serves the SQLite texts.
    QCOMPARE(startup.context().features.digits(), QStringLiteral("100011"));
    QVERIFY(startup.context().catalogue.textChoice() == QueryCatalogue::TextChoice::MemoOrQuery);
    QVERIFY(log.isOpen());
    TDataModule2 module(1, startup.context());
    QVERIFY(module.openDatabase(&message));
}

void TestServerCore::startUpStopsWithAReason()
{
    QTemporaryDir empty;
    writeConfig(empty.path(),
                QStringLiteral("[服务器配置]\n数据库类型=SQLite\n数据库名=no/such/dir/x.db\n"));
    ActivityLog log;
    QString message;
    {
        ServerStartup startup(empty.path());
        QVERIFY(!startup.run(log, &message));
        QVERIFY(message.startsWith(ServerStartup::kDatabaseFailed));
    }
    writeConfig(empty.path(), QStringLiteral("[服务器配置]\n数据库类型=SQLite\n数据库名=x.db\n"));
    ServerStartup startup(empty.path());
    QVERIFY(!startup.run(log, &message));
    QVERIFY(message.contains("ClientCtrl.dll"));
    QVERIFY(!log.isOpen());
}

void TestServerCore::startUpMakesRelayAndBackupFromSettings_data()
{
    QTest::addColumn<QString>("relayLine");
    QTest::addColumn<bool>("relayExpected");
    QTest::newRow("relay on") << QStringLiteral("是否使用中转=1") << true;
    QTest::newRow("relay off") << QStringLiteral("是否使用中转=0") << false;
    QTest::newRow("relay unset") << QString() << false;
}

void TestServerCore::startUpMakesRelayAndBackupFromSettings()
{
    QFETCH(QString, relayLine);
    QFETCH(bool, relayExpected);
    QTemporaryDir backups;
    const QString folder = backups.path() + QLatin1Char('/');
    writeConfig(m_dir.path(),
                QStringLiteral("[服务器配置]\n数据库类型=SQLite\n数据库名=data.db\n端口=13999\n"
                               "[IP服务]\n%1\n中转服务器=127.0.0.1\n用户名=relay-user\n")
                    .arg(relayLine));
    {
        QFile file(QDir(m_dir.path()).filePath("BackUpConfig.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[备份配置]\n备份日期=%1\n备份时间=23:59:59\n备份目录=%2\n")
                       .arg(QDate::currentDate().toString("yyyy-MM-dd"), folder)
                       .toUtf8());
    }
    ActivityLog log;
    ServerStartup startup(m_dir.path());
    QString message;
    QVERIFY2(startup.run(log, &message), qPrintable(message));

    QCOMPARE(startup.relay() != nullptr, relayExpected);
    if (relayExpected) {
        // The tunnel waits for its first tick before it reaches out.
        QVERIFY(!startup.relay()->relayConnected());
        QVERIFY(startup.relay()->timer().isActive());
    }

    BackupScheduler* backup = startup.backup();
    QVERIFY(backup);
    QCOMPARE(backup->schedule().folder, folder);
    QCOMPARE(backup->databaseName(), QStringLiteral("data"));
    // The tray's "数据备份" reaches the server's own database.
    QSignalSpy finished(backup, &BackupScheduler::backupFinished);
    QVERIFY(backup->backupNow());
    QVERIFY(finished.wait(10000));
    QVERIFY2(finished.first().at(1).toBool(), qPrintable(finished.first().at(2).toString()));
    QVERIFY(QFile::exists(backup->todaysFile()));
    QVERIFY(backup->todaysFile().startsWith(folder));

    startup.stopPeriphery();
    QVERIFY(!startup.relay());
    QVERIFY(!startup.backup());
    QFile::remove(QDir(m_dir.path()).filePath("BackUpConfig.ini"));
}

void TestServerCore::secretFilesOthersMayReadAreNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("named");
    QTest::newRow("settings readable by all") << "ConfigServer.ini" << 0644 << true;
    QTest::newRow("key readable by the group") << "MailKey.key" << 0640 << true;
    QTest::newRow("key writable by all") << "MailKey.key" << 0602 << true;
    QTest::newRow("settings of the owner alone") << "ConfigServer.ini" << 0600 << false;
}

void TestServerCore::secretFilesOthersMayReadAreNamed()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, named);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(name + " of 'ours'");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    const QString warning = ServerStartup::openFileWarning(path);
    QCOMPARE(!warning.isEmpty(), named);
    if (!named)
        return;
    // The command given closes the file up, even with a quote in its name.
    QVERIFY2(warning.startsWith(path), qPrintable(warning));
    const QString command = warning.mid(warning.indexOf(QStringLiteral("run: ")) + 5);
    QCOMPARE(QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}), 0);
    QVERIFY(ServerStartup::openFileWarning(path).isEmpty());
}

QTEST_MAIN(TestServerCore)
#include "tst_Core.moc"
