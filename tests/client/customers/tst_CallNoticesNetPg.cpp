// Incoming calls end to end: the fake switch rings an extension, the application server on
// PostgreSQL finds the caller among the customers and sends its notice to the client logged
// in at that extension; the client's notice names the customer, a click opens the editor
// on him with the customer window's tabs on his records, do-not-disturb goes through the
// server's command service, and a contact record's recording is found on the fake
// recording server and opened at its address.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <CallRecordings.h>
#include <ClientConfig.h>
#include <CustManage.h>
#include <CustomerTabs.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <FakeRecordServer.h>
#include <FakeSwitch.h>
#include <MainTelephony.h>
#include <MsnPopForm.h>
#include <PgDatabaseSetup.h>
#include <ServerTelephonyHost.h>
#include <Set_Customer.h>
#include <TelephonyService.h>

#include <QUuid>

using kestrel::DataSet;

namespace {

const QString kSales = QStringLiteral("SALES-CALL");
const QString kCaller = QStringLiteral("075588889999");
const QString kExtension = QStringLiteral("8001");

} // namespace

class TestCallNoticesNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void callPopsNoticeAndClickOpensCaller();
    void noDisturbThroughTheServer();
    void contactRecordPlaysItsRecording();

private:
    QSqlDatabase db() const { return QSqlDatabase::database("calls_net"); }

    QString m_name;
    QString m_role;
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    std::unique_ptr<DialogRecorder> m_quiet;
    std::unique_ptr<FakeSwitch> m_switch;
    std::unique_ptr<kestrel::ServerTelephonyHost> m_host;
    std::unique_ptr<TDM_ClientForm> m_client;
    std::unique_ptr<QWidget> m_window;
    TMainTelephony* m_telephony = nullptr;
};

void TestCallNoticesNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_quiet = std::make_unique<DialogRecorder>();
    RegisterCustomersWindows();
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_calls_%1").arg(suffix),
        QStringLiteral("kestrel_calls_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_name = o.database;
    m_role = o.role;
    for (const QString& connection : {QStringLiteral("calls_net"), QStringLiteral("calls_main")}) {
        TestPgCluster::addConnection(connection, m_name);
        QSqlDatabase d = QSqlDatabase::database(connection, false);
        d.setUserName(m_role);
        d.setPassword(o.rolePassword);
        QVERIFY(d.open());
    }
    QSqlDatabase d = db();
    QString adminId;
    QVERIFY2(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &adminId, &error),
             qPrintable(error));
    const QString group = basedatafixture::value(d,
                                                 "select Right_Module_ID from Right_UserRight "
                                                 "where User_Sale_Man_ID = ?",
                                                 {adminId})
                              .toString();
    QVERIFY(basedatafixture::exec(d,
                                  "insert into User_Sale_Man (User_Sale_Man_ID, "
                                  "User_Sale_Man_Name) values (?, '张三')",
                                  {kSales}));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Right_UserRight (Right_UserRight_ID, "
                                  "User_Sale_Man_ID, Right_Module_ID) values ('UR-C', ?, ?)",
                                  {kSales, group}));
    QVERIFY2(AccountPassword::set(d, kSales, QStringLiteral("sales-pw"), &error),
             qPrintable(error));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Customers (Cust_ID, Cust_Name, Cust_Phone, "
                                  "User_Sale_Man_ID, Cust_LastTime) values "
                                  "('N1', '华为', ?, ?, null), "
                                  "('N2', '中兴', '02100000000', ?, '2026-12-01 09:00:00')",
                                  {kCaller, kSales, kSales}));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                                  "Cust_Bond_Man_Name, User_Sale_Man_ID) values "
                                  "('NB1', 'N1', '王五', ?)",
                                  {kSales}));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                  "User_Sale_Man_ID) values ('NK1', 'N1', ?)",
                                  {kSales}));
    QVERIFY(basedatafixture::exec(d, "insert into Base_Cust_Area (Base_Cust_Area_ID, "
                                     "Base_Cust_Area_Country, Base_Cust_Area_Province, "
                                     "Base_Cust_Area_City, Base_Cust_Area_Code) values "
                                     "('NA1', '中国', '广东', '深圳', '0755')"));

    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));

    // The salesman's client at extension 8001, its listener on a free port.
    m_client = std::make_unique<TDM_ClientForm>();
    QVERIFY2(netclient::connectTo(*m_client, m_server.port(), &error), qPrintable(error));
    m_client->OwnExtension = kExtension;
    m_client->CurrentUserName = QStringLiteral("张三");
    m_client->CurrentUserID = kSales;
    m_client->ServerLogin(QStringLiteral("sales-pw"));
    m_client->SetLoginState(kSales, QStringLiteral("张三"), QStringLiteral("男"), QString(), group);
    m_client->OpenRightDataSets();
    m_client->OpenLookupDataSets();
    m_client->TelephonyOn = true;
    m_client->NoticePort = 0;
    m_window = std::make_unique<QWidget>();
    m_telephony = new TMainTelephony(m_window.get());
    m_telephony->ApplyFeatureSwitches(m_client.get());
    QVERIFY(m_telephony->isListening());

    // The server's telephony on the fake switch, its notices to the client's port.
    m_switch = std::make_unique<FakeSwitch>();
    m_switch->addExtension(1, kExtension, QStringLiteral("分机1"));
    m_switch->addTrunk(9);
    m_switch->addAccount("ops", "switch-pw");
    QVERIFY(m_switch->listen(0));
    m_host = std::make_unique<kestrel::ServerTelephonyHost>(m_server.listener().core(),
                                                            m_server.log, "calls_main", 0);
    kestrel::telephony::TelephonySettings settings;
    settings.enabled = true;
    settings.switchHost = "127.0.0.1";
    settings.switchPort = m_switch->port();
    settings.userName = "ops";
    settings.password = "switch-pw";
    settings.noticePort = m_telephony->listenPort();
    settings.commandPort = 0;
    settings.commandBindAddress = QHostAddress::LocalHost;
    QVERIFY(m_host->start(settings));
    QTRY_VERIFY(m_host->service()->switchLoggedIn());
    // Rings are matched to the users through the channel table: wait until it is read.
    QTRY_COMPARE(m_host->service()->channels().size(), 2);
    m_client->CommandPort = m_host->service()->commandPort();
}

void TestCallNoticesNet::cleanupTestCase()
{
    m_window.reset();
    if (m_host)
        m_host->stop();
    m_host.reset();
    m_switch.reset();
    m_client.reset();
    m_server.stop();
    m_quiet.reset();
    if (m_name.isEmpty())
        return;
    for (const QString& connection : {QStringLiteral("calls_net"), QStringLiteral("calls_main")}) {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

void TestCallNoticesNet::callPopsNoticeAndClickOpensCaller()
{
    TCustManageForm window(m_client.get());
    window.show();
    QCOMPARE(window.Customers().text(u"Cust_ID"), QStringLiteral("N2"));

    TsuiMSNPopForm* notice = m_telephony->suiMSNPopForm1;
    m_switch->ringLine(1, kCaller);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isShowingPop(), 15000);
    QCOMPARE(notice->Tag, 1);
    QCOMPARE(notice->title(), QStringLiteral("点击打开客户的资料!"));
    QCOMPARE(notice->text(), "客户华为来电\r\r来电号码:" + kCaller + ";\r\r来电地区:广东深圳");

    QString editing;
    QString windowContacts;
    QTimer::singleShot(0, this, [&] {
        auto* editor = qobject_cast<TSet_CustomerForm*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        editing = editor->CustomerData->text(u"Cust_ID");
        DataSet* contacts = window.tabs()->tabData(1);
        for (int row = 0; contacts && row < contacts->recordCount(); ++row)
            windowContacts += contacts->textAt(row, contacts->indexOf(u"Cust_Bond_Man_Name"));
        editor->reject();
    });
    emit notice->clicked();
    QCOMPARE(editing, QStringLiteral("N1"));
    QCOMPARE(windowContacts, QStringLiteral("王五"));
    QVERIFY(!notice->isShowingPop());

    // The answered call is written for the salesman at his extension.
    m_switch->answerLine(1);
    QTRY_COMPARE(basedatafixture::value(db(),
                                        "select count(*) from Cust_Tel_Record where "
                                        "Cust_ID = 'N1' and User_Sale_Man_ID = ?",
                                        {kSales})
                     .toInt(),
                 1);
    m_switch->hangUpLine(1);
}

void TestCallNoticesNet::noDisturbThroughTheServer()
{
    DialogRecorder dialogs;
    m_telephony->ToolButton12Click();
    QTRY_COMPARE(dialogs.texts(DialogKind::Information).size(), 1);
    m_telephony->ToolButton11Click();
    QTRY_COMPARE(dialogs.texts(DialogKind::Information).size(), 2);
    QCOMPARE(dialogs.texts(DialogKind::Information), (QStringList{"设置成功", "设置成功"}));
}

void TestCallNoticesNet::contactRecordPlaysItsRecording()
{
    // The call of the first test, linked to the contact record.
    QTRY_VERIFY(!basedatafixture::value(db(), "select Cust_Tel_Record_Date from Cust_Tel_Record "
                                              "where Cust_ID = 'N1'")
                     .toString()
                     .isEmpty());
    QVERIFY(basedatafixture::exec(db(), "update Cust_Tel_Record set Cust_Keep_ID = 'NK1' "
                                        "where Cust_ID = 'N1'"));
    const QDateTime started = QDateTime::fromString(
        basedatafixture::value(db(), "select Cust_Tel_Record_Date from Cust_Tel_Record "
                                     "where Cust_ID = 'N1'")
            .toString(),
        QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(started.isValid());

    FakeRecordServer recordings;
    recordings.addAccount("rec-user", "rec-pw");
    recordings.addRecording("2026/12", "call-1.wav", kCaller, kExtension, started.addSecs(20));
    QVERIFY(recordings.listen());
    ClientConnectionSettings settings = ClientConnectionSettings::read(m_client->ClientSettings);
    settings.useRecording = true;
    settings.recordingServer = QStringLiteral("127.0.0.1");
    settings.recordingUser = QStringLiteral("rec-user");
    settings.recordingPassword = QStringLiteral("rec-pw");
    settings.write(m_client->ClientSettings);
    m_client->RecordingPort = recordings.port();

    QList<QUrl> opened;
    TMainTelephony::openUrl = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    DialogRecorder dialogs;
    // Before the login the request stops with its message.
    QVERIFY(!CallRecordings::PlayContactRecording(*m_client, "NK1"));
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"登录录音服务器失败,请检查配置!"});

    QStringList statuses;
    m_telephony->setStatusSink([&statuses](const QString& text) { statuses << text; });
    m_telephony->ApplyFeatureSwitches(m_client.get());
    QTRY_VERIFY(m_client->RecordingConnected);
    QCOMPARE(statuses, QStringList{"登录录音服务器成功"});
    QVERIFY(CallRecordings::PlayContactRecording(*m_client, "NK1"));
    QTRY_COMPARE(opened.size(), 1);
    TMainTelephony::openUrl = {};
    QCOMPARE(opened.first(), QUrl("http://127.0.0.1:8097/2026/12/call-1.wav"));
    QCOMPARE(m_client->RecordingUrl, QStringLiteral("http://127.0.0.1:8097/2026/12/call-1.wav"));

    // A contact record without a call.
    QVERIFY(!CallRecordings::PlayContactRecording(*m_client, "none"));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("此联系记录没有对应的通话记录"));

    // The recording server goes away: the client is logged out and says so.
    recordings.dropConnections();
    QTRY_VERIFY(!m_client->RecordingConnected);
    QCOMPARE(statuses.last(), QStringLiteral("登录录音服务器失败"));
    m_telephony->setStatusSink({});
}

KESTREL_CLIENT_TEST_MAIN(TestCallNoticesNet)
#include "tst_CallNoticesNetPg.moc"
