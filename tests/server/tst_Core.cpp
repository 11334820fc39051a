// The server's connection events, online list, relay and disconnects against a fake
// transport, with real data modules on SQLite.
#include "ServerFixture.h"

#include <BackupScheduler.h>
#include <DataOpsError.h>
#include <ServerCore.h>
#include <ServerStartup.h>
#include <TCommBlock.h>
#include <TDataModule3.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace kestrel;

namespace {
class FakeLinks : public ClientLinks
{
public:
    std::map<int, std::unique_ptr<TDataModule2>> modules;
    QList<QPair<int, QString>> received;
    QList<int> closed, disconnected, unreachable;

    TDataModule2* module(int id) override
    {
        auto it = modules.find(id);
        return it == modules.end() ? nullptr : it->second.get();
    }
    QString address(int id) override { return QStringLiteral("127.0.0.%1").arg(id); }
    bool setClientID(int id) override { return !unreachable.contains(id); }
    bool receiveMsg(int id, const QString& m) override
    {
        if (unreachable.contains(id))
            return false;
        received.append({id, m});
        return true;
    }
    bool closeClient(int id) override
    {
        closed.append(id);
        return true;
    }
    void disconnect(int id) override { disconnected.append(id); }
};
} // namespace

class TestServerCore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void onlineListAfterLoginsAndLogouts();
    void messagesFanOutToNamedUsers();
    void clientsSendOnlyTheirOwnKinds_data();
    void clientsSendOnlyTheirOwnKinds();
    void disconnectingSelectedRows();
    void goneConnectionGetsNoRow();
    void failingDatabaseClosesTheConnection();
    void startUpInOrder();
    void startUpStopsWithAReason();
    void startUpMakesRelayAndBackupFromSettings_data();
    void startUpMakesRelayAndBackupFromSettings();

private:
    int connect(int id, const QString& name = {}, const QString& userId = {},
                const QString& password = {});

    QTemporaryDir m_dir;
    ServerContext m_context;
    ActivityLog m_log;
    std::unique_ptr<FakeLinks> m_links;
    std::unique_ptr<ServerCore> m_core;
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
    m_context.database.driver = "QSQLITE";
    m_context.database.database = path;
    m_context.catalogue = fixture::catalogue(m_dir);
    m_context.writeRules = fixture::writeRules();
    QVERIFY(m_log.open(m_dir.filePath("ActiveLog.log")));
}

void TestServerCore::init()
{
    m_context.loginGuard = std::make_shared<LoginGuard>();
    m_links = std::make_unique<FakeLinks>();
    m_core = std::make_unique<ServerCore>(*m_links, m_log);
    m_core->setBroadcastDelay(50);
}

int TestServerCore::connect(int id, const QString& name, const QString& userId,
                            const QString& password)
{
    auto module = std::make_unique<TDataModule2>(id, m_context);
    if (!m_core->setUpConnection(*module, m_links->address(id)))
        return -1;
    m_links->modules[id] = std::move(module);
    m_core->clientEvent(id, ServerCore::Connected);
    if (!name.isEmpty()) {
        m_links->modules[id]->login(name, QString::number(8000 + id), userId, password);
        m_core->clientEvent(id, ServerCore::LoggedIn);
    }
    return id;
}

void TestServerCore::onlineListAfterLoginsAndLogouts()
{
    connect(1, QStringLiteral("张三"), "u2", "sales-pw");
    connect(2, QStringLiteral("系统管理员"), "u1", "admin-pw");
    connect(3);
    QVERIFY(m_core->broadcastPending());
    QTRY_VERIFY(!m_core->broadcastPending());
    // Two logins within the delay give one broadcast, of user keys, to the logged-in rows
    // only: a connection that has not logged in learns nothing of who is online.
    QCOMPARE(m_links->received.size(), 2);
    QCOMPARE(m_links->received[0].first, 1);
    QCOMPARE(m_links->received[1].first, 2);
    const TCommBlock list = TCommBlock::decode(m_links->received[0].second);
    QCOMPARE(list.type, QStringLiteral("00"));
    QCOMPARE(list.recipients, QStringLiteral("u2,u1"));

    m_links->received.clear();
    m_links->modules.erase(1);
    m_core->clientEvent(1, ServerCore::Disconnected);
    QTRY_COMPARE(m_links->received.size(), 1);
    QCOMPARE(TCommBlock::decode(m_links->received[0].second).recipients, QStringLiteral("u1"));
    QCOMPARE(m_core->connections().statusText(), QStringLiteral("共 2 个客户端"));
}

void TestServerCore::messagesFanOutToNamedUsers()
{
    connect(1, QStringLiteral("张三"), "u2", "sales-pw");
    connect(2, QStringLiteral("张三"), "u5", "sales-pw");
    connect(3, QStringLiteral("系统管理员"), "u1", "admin-pw");
    connect(4);
    QTRY_VERIFY(!m_core->broadcastPending());
    m_links->received.clear();

    // Two users are named 张三: u2 on connection 1, u5 on connection 2. Sent by the
    // administrator to u2 and to 李四 (u3, not logged in); the claimed sender is replaced
    // by the session's user key.
    m_links->modules[3]->sendMsg(QStringLiteral("78^;&&;^张三^;&&;^task^;&&;^u2,u3"));
    m_core->clientEvent(3, ServerCore::MessageToRelay);
    QCOMPARE(m_links->received.size(), 1);
    QCOMPARE(m_links->received[0].first, 1);
    const TCommBlock got = TCommBlock::decode(m_links->received[0].second);
    QCOMPARE(got.type, QStringLiteral("78"));
    QCOMPARE(got.sender, QStringLiteral("u1"));
    QCOMPARE(got.text, QStringLiteral("task"));

    // A user on two connections gets it on both; a recipient named 2,000 times, once.
    connect(5, QStringLiteral("张三"), "u5", "sales-pw");
    m_links->received.clear();
    QStringList many(2000, QStringLiteral("u5"));
    m_links->modules[3]->sendMsg(QStringLiteral("79^;&&;^^;&&;^a1^;&&;^") + many.join(','));
    m_core->clientEvent(3, ServerCore::MessageToRelay);
    QCOMPARE(m_links->received.size(), 2);
    QCOMPARE(m_links->received[0].first, 2);
    QCOMPARE(m_links->received[1].first, 5);

    // Names, and "未知", reach nobody: recipients are user keys of logged-in rows.
    m_links->received.clear();
    m_links->modules[3]->sendMsg(QStringLiteral("77^;&&;^^;&&;^x^;&&;^未知,张三,系统管理员"));
    m_core->clientEvent(3, ServerCore::MessageToRelay);
    QVERIFY(m_links->received.isEmpty());
}

void TestServerCore::clientsSendOnlyTheirOwnKinds_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("taken");
    QTest::newRow("data changed") << "77^;&&;^^;&&;^pmx_Customer^;&&;^u2" << true;
    QTest::newRow("plan notice") << "78^;&&;^^;&&;^p1^;&&;^u2" << true;
    QTest::newRow("announcement") << "79^;&&;^^;&&;^a1^;&&;^u2" << true;
    QTest::newRow("forged online list") << "00^;&&;^^;&&;^^;&&;^u9" << false;
    QTest::newRow("online list as 0") << "0^;&&;^^;&&;^^;&&;^u9" << false;
    QTest::newRow("leading zero") << "077^;&&;^^;&&;^x^;&&;^u2" << false;
    QTest::newRow("call notice type") << "10^;&&;^^;&&;^k1^;&&;^u2" << false;
    QTest::newRow("no type") << "^;&&;^^;&&;^x^;&&;^u2" << false;
    QTest::newRow("too many recipients") << "77^;&&;^^;&&;^x^;&&;^u2,u3,u4,u5" << false;
}

void TestServerCore::clientsSendOnlyTheirOwnKinds()
{
    QFETCH(QString, message);
    QFETCH(bool, taken);
    ServerContext context = m_context;
    context.maxRecipients = 3;
    auto module = std::make_unique<TDataModule2>(1, context);
    QVERIFY(m_core->setUpConnection(*module, m_links->address(1)));
    m_links->modules[1] = std::move(module);
    m_core->clientEvent(1, ServerCore::Connected);
    m_links->modules[1]->login(QStringLiteral("张三"), "8001", "u2", "sales-pw");
    m_core->clientEvent(1, ServerCore::LoggedIn);
    QTRY_VERIFY(!m_core->broadcastPending());
    m_links->received.clear();
    bool refused = false;
    try {
        m_links->modules[1]->sendMsg(message);
    } catch (const DataOpsError&) {
        refused = true;
    }
    QCOMPARE(!refused, taken);
    m_core->clientEvent(1, ServerCore::MessageToRelay);
    QCOMPARE(m_links->received.size(), taken ? 1 : 0);
}

void TestServerCore::disconnectingSelectedRows()
{
    for (int id = 1; id <= 5; ++id)
        connect(id);
    m_core->disconnectSelected({2, 4, 5});
    QCOMPARE(m_links->closed, (QList<int>{2, 4, 5}));
    QCOMPARE(m_links->disconnected, (QList<int>{2, 4, 5}));
    QCOMPARE(m_core->connections().count(), 2);
    QCOMPARE(m_core->connections().rows()[0].clientId, 1);
    QCOMPARE(m_core->connections().rows()[1].clientId, 3);
    // The disconnect events that follow find no row.
    m_core->clientEvent(2, ServerCore::Disconnected);
    QCOMPARE(m_core->connections().count(), 2);
}

void TestServerCore::goneConnectionGetsNoRow()
{
    auto module = std::make_unique<TDataModule2>(7, m_context);
    QVERIFY(m_core->setUpConnection(*module, "127.0.0.7"));
    // The connection ended before its connect event was handled.
    m_core->clientEvent(7, ServerCore::Connected);
    QCOMPARE(m_core->connections().count(), 0);
    // Or the client could not take its Client ID.
    m_links->unreachable.append(8);
    connect(8);
    QCOMPARE(m_core->connections().count(), 0);
}

void TestServerCore::failingDatabaseClosesTheConnection()
{
    ServerContext broken = m_context;
    broken.database.database = m_dir.filePath("no/such/folder/data.db");
    TDataModule2 module(9, broken);
    QVERIFY(!m_core->setUpConnection(module, "127.0.0.9"));
    m_log.close();
    QFile log(m_dir.filePath("ActiveLog.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(
        QString::fromUtf8(log.readAll()).contains(QStringLiteral("127.0.0.9,未知,数据库连接失败")));
    QVERIFY(m_log.open(m_dir.filePath("ActiveLog.log")));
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

QTEST_MAIN(TestServerCore)
#include "tst_Core.moc"
