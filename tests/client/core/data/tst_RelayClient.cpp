// A remote client reaching the application server through the relay, end to end: the
// server's listener with its relay tunnel, the fake relay on a thread of its own (it is a
// process of its own in real life) and a networked client whose start-up logs in to the
// relay. Everything on 127.0.0.1.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "ServerFixture.h"

#include <ClientConfig.h>
#include <DM_Client.h>
#include <DM_Server.h>
#include <DM_User.h>
#include <DataSet.h>
#include <FakeRelayThread.h>
#include <IniFile.h>
#include <LocalDataService.h>
#include <RelayProtocol.h>
#include <TDataModule3.h>
#include <WriteRuleSource.h>

using kestrel::DataSet;
using kestrel::FakeRelayThread;
using kestrel::RelaySettings;
using kestrel::TDataModule3;

namespace {
const QString kRelayUser = QStringLiteral("中转帐户");
const QString kRelayPassword = QStringLiteral("relay-pw");
constexpr int kPartTables = 8; // more than the six data sets of one save

// Tables below a customer, more of them than one save of data sets may hold.
QStringList partTables()
{
    QStringList names;
    for (int i = 1; i <= kPartTables; ++i)
        names << QStringLiteral("Cust_Part%1").arg(i);
    return names;
}

bool createParts(QSqlDatabase db)
{
    QStringList statements;
    for (const QString& table : partTables()) {
        statements << QStringLiteral("create table %1 (Part_ID varchar(50) primary key, "
                                     "Cust_ID varchar(50), Part_Note varchar(50))")
                          .arg(table);
        for (const char* cust : {"d1", "d2", "keep"})
            statements << QStringLiteral("insert into %1 values ('%2-%3', '%3', 'x')")
                              .arg(table, QString::number(statements.size()), QLatin1String(cust));
    }
    return fixture::run(db, statements);
}

int countRows(QSqlDatabase db, const QString& cust)
{
    int rows = 0;
    for (const QString& table : partTables()) {
        QSqlQuery q(db);
        if (!q.exec(
                QStringLiteral("select count(*) from %1 where Cust_ID='%2'").arg(table, cust)) ||
            !q.next())
            return -1;
        rows += q.value(0).toInt();
    }
    return rows;
}
} // namespace

class TestRelayClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void remoteClientWorksThroughTheRelay();
    void refusedRelayLoginEndsStartup();
    void deleteAcrossManyTables_data();
    void deleteAcrossManyTables();
    void relayLossWarnsTheClient();

private:
    // A program folder whose ConfigClient.ini sends the client through the relay.
    QString programFolder(QTemporaryDir& dir, const QString& relayPassword) const;
    // A client started from its program folder through the relay, logged in as 张三.
    std::unique_ptr<TDM_ClientForm> remoteClient(QTemporaryDir& program);
    std::unique_ptr<TDM_ClientForm> directClient(const QString& userName, const QString& userId,
                                                 const QString& password);

    QTemporaryDir m_dir;
    LoopbackServer m_server;
    std::unique_ptr<FakeRelayThread> m_relay;
    std::unique_ptr<TDataModule3> m_tunnel;
};

void TestRelayClient::initTestCase()
{
    const QString path = m_dir.filePath("data.db");
    QVERIFY(fixture::createSqliteDatabase(path, createParts));
    m_server.useSqlite(path);
    m_server.context.catalogue = fixture::catalogue(m_dir);
    {
        // The part tables are the company's: every logged-in user cleans them.
        QList<kestrel::WriteRule> rules = fixture::writeRules()->rules();
        for (const QString& table : partTables()) {
            kestrel::WriteRule rule;
            rule.table = table;
            rule.scope = kestrel::WriteRule::Scope::Company;
            rules.append(rule);
        }
        m_server.context.writeRules =
            std::make_shared<const kestrel::WriteRules>(rules, QStringLiteral("u1"));
    }
    QString error;
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));

    m_relay = std::make_unique<FakeRelayThread>(kRelayUser, kRelayPassword);
    QVERIFY(m_relay->port() != 0);
    RelaySettings settings;
    settings.enabled = true;
    settings.relayHost = QStringLiteral("127.0.0.1");
    settings.relayPort = m_relay->port();
    settings.user = kRelayUser;
    settings.password = kRelayPassword;
    // The server's own listener port, as the server's start-up passes it.
    m_tunnel = std::make_unique<TDataModule3>(settings, m_server.port());
    QSignalSpy statuses(m_tunnel.get(), &TDataModule3::RelayStatus);
    m_tunnel->Timer1Timer();
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QVariantList{int(RelayProtocol::StatusConnected)}),
                             5000);
    QVERIFY(m_relay->serverLoggedIn());
}

void TestRelayClient::cleanupTestCase()
{
    TDM_ClientForm::setNetworkServiceFactory({});
    m_tunnel.reset();
    m_relay.reset();
    m_server.stop();
}

QString TestRelayClient::programFolder(QTemporaryDir& dir, const QString& relayPassword) const
{
    ClientConnectionSettings settings;
    settings.useRelay = true;
    settings.relayServer = QStringLiteral("127.0.0.1");
    settings.relayPort = m_relay->port();
    settings.relayUser = kRelayUser;
    settings.relayPassword = relayPassword;
    // Where the client would go without the relay: nobody listens there.
    settings.port = 1;
    IniFile ini(dir.filePath(ClientConnectionSettings::fileName()));
    settings.write(ini);
    // Writing the settings leaves this key out; the key is read all the same.
    ini.setIntValue(ClientConnectionSettings::section(), QStringLiteral("中转端口"),
                    m_relay->port());
    if (!ini.save())
        qWarning() << "cannot write" << ini.path();
    return dir.path();
}

std::unique_ptr<TDM_ClientForm> TestRelayClient::directClient(const QString& userName,
                                                              const QString& userId,
                                                              const QString& password)
{
    auto form = netclient::connectedClient(m_server.port());
    if (!form)
        return nullptr;
    form->CurrentUserName = userName;
    form->CurrentUserID = userId;
    form->ServerLogin(password);
    return form;
}

std::unique_ptr<TDM_ClientForm> TestRelayClient::remoteClient(QTemporaryDir& program)
{
    TDM_ServerForm::install();
    auto form = std::make_unique<TDM_ClientForm>();
    form->ProgramDir = programFolder(program, kRelayPassword);
    if (!form->CreateDataModules())
        return nullptr;
    form->CurrentUserName = QStringLiteral("张三");
    form->CurrentUserID = QStringLiteral("u2");
    form->ServerLogin(QStringLiteral("sales-pw"));
    return form;
}

void TestRelayClient::remoteClientWorksThroughTheRelay()
{
    QTemporaryDir program;
    TDM_ServerForm::install();
    DialogRecorder dialogs;
    QSignalSpy opened(m_tunnel.get(), &TDataModule3::sessionOpened);
    TDM_ClientForm remote;
    remote.ProgramDir = programFolder(program, kRelayPassword);
    QSignalSpy online(&remote, &TDM_ClientForm::onlineUsersChanged);

    // Start-up: relay login, the session announced to the server, the Client ID handed out
    // by the server through the tunnel.
    QVERIFY(remote.CreateDataModules());
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QVERIFY(remote.ClientID != 0);
    QCOMPARE(remote.Tag, 0);
    QVERIFY(!remote.StartupFailed);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(m_tunnel->sessionIds().size(), 1);
    QCOMPARE(m_relay->sessions().size(), 1);
    QVERIFY(m_server.listener().liveConnections().contains(remote.ClientID));

    // A query allowed before the login, then the login and a query on the user's own rows.
    DataSet modules;
    remote.OpenNamedQuery(modules, "pmx_Right_Module");
    QVERIFY(modules.isActive());
    QCOMPARE(modules.recordCount(), 2);
    remote.CurrentUserName = QStringLiteral("张三");
    remote.CurrentUserID = QStringLiteral("u2");
    remote.OwnExtension = QStringLiteral("8003");
    remote.ServerLogin(QStringLiteral("sales-pw"));
    DataSet own;
    remote.OpenNamedQuery(own, "pmx_MyCustomers");
    QVERIFY(own.isActive());
    QCOMPARE(own.recordCount(), 2);
    QCOMPARE(remote.dataService()->getParam(), QStringLiteral("100110"));

    // The server's online list reaches the remote client.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(online.cbegin(), online.cend(),
                                         [](const QVariantList& args) {
                                             return args.at(0).toStringList().contains(
                                                 QStringLiteral("u2"));
                                         }),
                             10000);

    // A user on the company network saves a customer and tells the remote user; the remote
    // client reloads its open data set from the message.
    DataSet* seen = remote.module("DM_CustManageForm")->addDataSet("pmx_Customer");
    remote.OpenNamedQuery(*seen, "pmx_Customer");
    const int before = seen->recordCount();
    QSignalSpy reloaded(&remote, &TDM_ClientForm::dataSetReloaded);
    auto office = directClient(QStringLiteral("系统管理员"), QStringLiteral("u1"),
                               QStringLiteral("admin-pw"));
    QVERIFY(office);
    DataSet* edited = office->module("DM_CustManageForm")->addDataSet("pmx_Customer");
    office->OpenNamedQuery(*edited, "pmx_Customer");
    edited->append();
    edited->setValue(u"Cust_ID", QStringLiteral("r1"));
    edited->setValue(u"Cust_Name", QStringLiteral("经中转推送"));
    edited->post();
    QVERIFY(office->ApplyUpdates("Customer", "Cust_ID", {edited}));
    office->SendUserMessage("77", office->CurrentUserID, "pmx_Customer", remote.CurrentUserID);
    QTRY_VERIFY_WITH_TIMEOUT(reloaded.contains(QVariantList{QStringLiteral("pmx_Customer")}),
                             10000);
    QCOMPARE(seen->recordCount(), before + 1);

    // And the other way: the remote user's save and message reach the office.
    QSignalSpy officeReloaded(office.get(), &TDM_ClientForm::dataSetReloaded);
    seen->append();
    seen->setValue(u"Cust_ID", QStringLiteral("r2"));
    seen->setValue(u"Cust_Name", QStringLiteral("来自远程"));
    seen->post();
    QVERIFY(remote.ApplyUpdates("Customer", "Cust_ID", {seen}));
    remote.SendUserMessage("77", remote.CurrentUserID, "pmx_Customer", office->CurrentUserID);
    QTRY_VERIFY_WITH_TIMEOUT(officeReloaded.contains(QVariantList{QStringLiteral("pmx_Customer")}),
                             10000);
    QCOMPARE(edited->recordCount(), before + 2);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));

    // The remote client leaves: the relay closes its session and the server its connection.
    const int id = remote.ClientID;
    QSignalSpy closed(m_tunnel.get(), &TDataModule3::sessionClosed);
    static_cast<TDM_ServerForm*>(remote.dataService())->disconnectFromServer();
    QVERIFY(closed.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.listener().liveConnections().contains(id), 5000);
}

void TestRelayClient::refusedRelayLoginEndsStartup()
{
    QTemporaryDir program;
    TDM_ServerForm::install();
    DialogRecorder dialogs;
    TDM_ClientForm remote;
    remote.ProgramDir = programFolder(program, QStringLiteral("wrong"));
    QVERIFY(!remote.CreateDataModules());
    // the cause once, before the start-up's own message
    QCOMPARE(dialogs.allTexts(),
             (QStringList{"中转帐户名、密码无效！", "连接软件应用服务器失败！"}));
    QCOMPARE(dialogs.texts(DialogKind::Warning), QStringList{"中转帐户名、密码无效！"});
    QCOMPARE(remote.Tag, 2);
    QVERIFY(remote.StartupFailed);
    QCOMPARE(remote.ClientID, 0);
    QVERIFY(m_tunnel->sessionIds().isEmpty());
}

void TestRelayClient::deleteAcrossManyTables_data()
{
    QTest::addColumn<bool>("local");
    QTest::newRow("local run mode") << true;
    QTest::newRow("through the relay to the server") << false;
}

// Two groups of four tables each, in one update call: every row of the two customers goes,
// the other customer's rows stay.
void TestRelayClient::deleteAcrossManyTables()
{
    QFETCH(bool, local);
    QTemporaryDir folder;
    DialogRecorder dialogs;
    QSqlDatabase db;
    std::unique_ptr<TDM_ClientForm> form;
    if (local) {
        db = QSqlDatabase::addDatabase("QSQLITE", "local");
        db.setDatabaseName(folder.filePath("UserData.dll"));
        QVERIFY(db.open());
        QVERIFY(createParts(db));
        form = std::make_unique<TDM_ClientForm>();
        form->useDataService(
            std::make_unique<LocalDataService>(db, int(DbKindFile), kestrel::QueryCatalogue()));
        // The test's own tables have no rule of the schema: the administrator writes them.
        form->SetLoginState(WriteRuleSource::administratorId(), QStringLiteral("系统管理员"),
                            QStringLiteral("男"), QString(), QString());
    } else {
        db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(m_server.context.database.database);
        QVERIFY(db.open());
        form = remoteClient(folder);
        QVERIFY(form);
    }
    QCOMPARE(countRows(db, "d1"), kPartTables);
    const QStringList tables = partTables();
    QVERIFY(form->DeleteRowsByKey({tables.mid(0, 4).join(','), tables.mid(4).join(',')},
                                  {"Cust_ID", "Cust_ID"}, {"d1", "d2"}));
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(countRows(db, "d1"), kPartTables / 2);
    QCOMPARE(countRows(db, "d2"), kPartTables / 2);
    QCOMPARE(countRows(db, "keep"), kPartTables);

    form.reset();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(local ? "local" : "check");
}

// The server's link to the relay breaks: the relay tells its remote clients, which warn and
// drop their link; the server's next tick frees the session and logs in again.
void TestRelayClient::relayLossWarnsTheClient()
{
    QTemporaryDir program;
    DialogRecorder dialogs;
    auto remote = remoteClient(program);
    QVERIFY(remote);
    const int id = remote->ClientID;
    auto* net = static_cast<TDM_ServerForm*>(remote->dataService());
    QVERIFY(net->connected());

    m_relay->dropServerLink();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts(DialogKind::Warning),
                              QStringList{"与中转服务器的连接已断开！"}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!net->connected(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_tunnel->relayConnected(), 5000);

    QSignalSpy statuses(m_tunnel.get(), &TDataModule3::RelayStatus);
    m_tunnel->Timer1Timer();
    QCOMPARE(statuses.first().first().toInt(), int(RelayProtocol::StatusConnectFailed));
    QVERIFY(m_tunnel->sessionIds().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.listener().liveConnections().contains(id), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QVariantList{int(RelayProtocol::StatusConnected)}),
                             5000);
    QVERIFY(m_relay->serverLoggedIn());
}

KESTREL_CLIENT_TEST_MAIN(TestRelayClient)
#include "tst_RelayClient.moc"
