// The server's start-up with and without the switch section: the telephony service is
// started over the server's own connection list and database, logs in to the (fake)
// switch only when the section is there, and GetParam tells the clients so.
#include "ServerFixture.h"

#include <FakeSwitch.h>
#include <ServerCore.h>
#include <ServerStartup.h>
#include <ServerTelephonyHost.h>
#include <TelephonyService.h>
#include <TextScrambler.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace kestrel;

namespace {
// Stands in for the server's connection list. The map owns the modules, and module() hands out a
// bare pointer that is good only while the entry stays; an unknown id gives null. Sending and
// disconnecting do nothing, and setClientID and closeClient just report success.
class FakeLinks : public ClientLinks
{
public:
    std::map<int, std::unique_ptr<TDataModule2>> modules;

    TDataModule2* module(int id) override
    {
        auto it = modules.find(id);
        return it == modules.end() ? nullptr : it->second.get();
    }
    QString address(int) override { return QStringLiteral("127.0.0.1"); }
    QList<int> liveConnections() const override
    {
        QList<int> ids;
        for (const auto& [id, module] : modules)
            ids.append(id);
        return ids;
    }
    bool setClientID(int) override { return true; }
    void receiveMsg(const QList<int>&, const QString&) override {}
    bool closeClient(int) override { return true; }
    void disconnect(int) override {}
};
} // namespace

class TestServerTelephony : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startUp_data();
    void startUp();
    void featuresFollowTheSettings_data();
    void featuresFollowTheSettings();

private:
    // Replaces the whole file, so no setting of an earlier row reaches the next one. The count
    // written is compared with the size in UTF-8, where a Chinese character takes more than one
    // byte.
    bool writeConfig(const QString& text)
    {
        QFile file(QDir(m_dir.path()).filePath("ConfigServer.ini"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(text.toUtf8()) == text.toUtf8().size();
    }

    // Shared by the tests: it holds the database and catalogue made once by initTestCase, and the
    // ConfigServer.ini that each row writes anew before its start-up.
    QTemporaryDir m_dir;
};

void TestServerTelephony::initTestCase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
    db.setDatabaseName(m_dir.filePath("data.db"));
    QVERIFY(db.open());
    QVERIFY(fixture::run(db, fixture::schemaStatements()));
    QVERIFY(fixture::run(db, fixture::seedStatements()));
    db.close();
    fixture::catalogue(m_dir); // writes ClientCtrl.dll beside the "program"
}

void TestServerTelephony::startUp_data()
{
    QTest::addColumn<bool>("switchSection");
    QTest::newRow("switch configured") << true;
    QTest::newRow("no switch section") << false;
}

void TestServerTelephony::startUp()
{
    QFETCH(bool, switchSection);
    // Used three times: for the switch account, scrambled in the settings, and at the end to check
    // that no log line or status shows it.
    const QString password = QStringLiteral("pw-secret-1");
    FakeSwitch fakeSwitch;
    fakeSwitch.addExtension(1, "801", "张三");
    fakeSwitch.addTrunk(9);
    fakeSwitch.addAccount("ops", password);
    // Port 0 lets the system pick a free port. It is known only after listen, so the settings text
    // is put together afterwards.
    QVERIFY(fakeSwitch.listen(0));

    QString config = QStringLiteral("[服务器配置]\n数据库类型=SQLite\n数据库名=data.db\n");
    if (switchSection)
        config += QStringLiteral("[Ordx交换机配置]\n交换机IP=127.0.0.1\n端口=%1\n用户名=ops\n"
                                 "密码=%2\n")
                      .arg(fakeSwitch.port())
                      .arg(ScrambleSettingText(password));
    QVERIFY(writeConfig(config));

    ActivityLog log;
    ServerStartup startup(m_dir.path());
    QString message;
    QVERIFY2(startup.run(log, &message), qPrintable(message));
    // The telephony digit is checked here in the start-up's context and again below in what
    // getParam gives a client.
    QCOMPARE(startup.context().features.digits().at(1), switchSection ? u'1' : u'0');

    FakeLinks links;
    ServerCore core(links, log);
    // The module's own id and its key in the map must both be 7. It goes into the map before the
    // core is told of the connection, so that a lookup by that id finds it.
    auto module = std::make_unique<TDataModule2>(7, startup.context());
    QVERIFY2(module->openDatabase(&message), qPrintable(message));
    links.modules[7] = std::move(module);
    core.clientEvent(7, ServerCore::Connected);
    QCOMPARE(links.modules[7]->getParam().at(1), switchSection ? u'1' : u'0');
    // The first three arguments are name, extension and user id; they come back below in the list
    // of telephony clients.
    links.modules[7]->login("张三", "801", "u2", "sales-pw");
    core.clientEvent(7, ServerCore::LoggedIn);

    // Made only after the login, so the client it lists must come from what the core and the links
    // already hold, not from an event the host heard itself.
    ServerTelephonyHost host(core, log, ServerStartup::kMainConnection,
                             startup.settings().financeLink());
    // The spies are attached before start, so messages sent during the start are caught too.
    QSignalSpy logLines(&host, &ServerTelephonyHost::logLine);
    QSignalSpy statuses(&host, &ServerTelephonyHost::statusChanged);
    // The command service on a free loopback port rather than the fixed 8849.
    auto settings = startup.telephonySettings();
    settings.commandPort = 0;
    settings.commandBindAddress = QHostAddress::LocalHost;
    QVERIFY(host.start(settings));

    const auto clients = host.telephonyClients();
    QCOMPARE(clients.size(), 1);
    QCOMPARE(clients[0].clientId, 7);
    QCOMPARE(clients[0].userName, QStringLiteral("张三"));
    QCOMPARE(clients[0].userId, QStringLiteral("u2"));
    QCOMPARE(clients[0].extension, QStringLiteral("801"));
    QCOMPARE(clients[0].address, QStringLiteral("127.0.0.1"));
    QVERIFY(host.telephonyDatabase().isOpen());

    if (switchSection) {
        // The login needs the event loop to run, so the state is polled. Once it is reached, the
        // newest status must report the success.
        QTRY_VERIFY(host.service()->switchLoggedIn());
        QCOMPARE(fakeSwitch.loggedInCount(), 1);
        QCOMPARE(statuses.last().at(0).toString(), QStringLiteral("登录Ordx交换机成功！"));
    } else {
        // Nothing signals that no attempt was made, so the event loop gets 300 ms in which an
        // unwanted connection would reach the fake switch.
        QTest::qWait(300);
        QVERIFY(!host.service()->switchLoggedIn());
        QCOMPARE(fakeSwitch.clientCount(), 0);
    }
    for (const auto& args : logLines + statuses)
        QVERIFY(!args.at(0).toString().contains(password));

    host.stop();
    // The fake switch learns of the logout only as events are processed, hence the polling after
    // stop.
    if (switchSection)
        QTRY_COMPARE(fakeSwitch.loggedInCount(), 0);
}

void TestServerTelephony::featuresFollowTheSettings_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("digits"); // empty: the start is refused
    QTest::addColumn<QString>("refusal");
    // A database file is kind 0; an empty switch section still turns telephony on.
    QTest::newRow("empty switch section") << "[Ordx交换机配置]\n"
                                          << "110010"
                                          << "";
    // In 103019 the third digit is the finance link, 3, the fourth the SQLite kind, 0, and the
    // last the client type, 9.
    QTest::newRow("single digits") << "财务接口版本=3\n客户类型=9\n"
                                   << "103019"
                                   << "";
    // Each feature has one character in the string. A 12 here, or the -1 of the next row, would
    // take two and shift what follows or lengthen the string, so the start is refused and the
    // message gives the key with its value.
    QTest::newRow("two-digit finance link") << "财务接口版本=12\n"
                                            << ""
                                            << "财务接口版本=12";
    QTest::newRow("negative client type") << "客户类型=-1\n"
                                          << ""
                                          << "客户类型=-1";
}

void TestServerTelephony::featuresFollowTheSettings()
{
    QFETCH(QString, extra);
    QFETCH(QString, digits);
    QFETCH(QString, refusal);
    const QString config =
        QStringLiteral("[服务器配置]\n数据库类型=SQLite\n数据库名=data.db\n") + extra;
    QVERIFY(writeConfig(config));
    ActivityLog log;
    ServerStartup startup(m_dir.path());
    QString message;
    if (digits.isEmpty()) {
        QVERIFY(!startup.run(log, &message));
        QVERIFY2(message.contains(refusal), qPrintable(message));
        return;
    }
    QVERIFY2(startup.run(log, &message), qPrintable(message));
    QCOMPARE(startup.context().features.digits(), digits);
    // The service and the digit told to the clients must agree, or clients would be told of
    // telephony that is not switched on.
    QCOMPARE(startup.telephonySettings().enabled, digits.at(1) == u'1');
    // The SQLite text of the catalogue, and the same kind on the telephony service's side.
    QCOMPARE(startup.context().catalogue.textChoice(), QueryCatalogue::TextChoice::MemoOrQuery);
    FakeLinks links;
    ServerCore core(links, log);
    // The host is never started here, so the kind must be known without a running service.
    ServerTelephonyHost host(core, log, ServerStartup::kMainConnection, 0);
    QCOMPARE(host.databaseKind(), 0);
}

QTEST_MAIN(TestServerTelephony)
#include "tst_Telephony.moc"
