// The telephony windows end to end: the application server on PostgreSQL works the fake
// switch and answers the client's dial and transfer requests at the client's listener; the
// call statistics window marks and deletes calls on the server, links them to contact
// records in the customers' editor, and finds their recordings on the fake recording server.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <ClientConfig.h>
#include <CustomersWindows.h>
#include <DM_Analyse.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <FakeRecordServer.h>
#include <FakeSwitch.h>
#include <LQDBGrid.h>
#include <MainTelephony.h>
#include <PgDatabaseSetup.h>
#include <ServerTelephonyHost.h>
#include <Set_CallOtherPhone.h>
#include <Set_Cust_Keep.h>
#include <Set_DialPhone.h>
#include <TelRecordAnalyse.h>
#include <TelRecordData.h>
#include <TelephonyService.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUuid>

using kestrel::DataSet;

namespace {

const QString kSales = QStringLiteral("SALES-TEL");
const QString kExtension = QStringLiteral("8001");
const QString kCaller = QStringLiteral("075566667777");

} // namespace

class TestTelephonyNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialGoesThroughOnceTheHandsetIsLifted();
    void transferLeavesTheDialogOpen();
    void markReadAndDelete();
    void contactRecordLinks();
    void playbackOpensTheRecording_data();
    void playbackOpensTheRecording();

private:
    QSqlDatabase db() const { return QSqlDatabase::database("tel_net"); }
    QString dialledSince(int from) const;
    void addCall(const QString& id, const QString& type, const QString& phone,
                 const QDateTime& when);
    std::unique_ptr<TTelRecordAnalyseForm> openWindow();
    QVariant value(const QString& sql, const QVariantList& binds = {}) const
    {
        return basedatafixture::value(db(), sql, binds);
    }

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

void TestTelephonyNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_quiet = std::make_unique<DialogRecorder>();
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    RegisterCustomersWindows();
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_tel_%1").arg(suffix),
        QStringLiteral("kestrel_tel_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_name = o.database;
    m_role = o.role;
    for (const QString& connection : {QStringLiteral("tel_net"), QStringLiteral("tel_main")}) {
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
    const QString group =
        value("select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {adminId})
            .toString();
    QVERIFY(basedatafixture::exec(d,
                                  "insert into User_Sale_Man (User_Sale_Man_ID, "
                                  "User_Sale_Man_Name) values (?, '张三'), ('OTHER', '李四')",
                                  {kSales}));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Right_UserRight (Right_UserRight_ID, "
                                  "User_Sale_Man_ID, Right_Module_ID) values ('UR-T', ?, ?)",
                                  {kSales, group}));
    QVERIFY2(AccountPassword::set(d, kSales, QStringLiteral("sales-pw"), &error),
             qPrintable(error));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                  "values ('N1', '华为', ?), ('N9', '别家', 'OTHER')",
                                  {kSales}));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                                  "Cust_Bond_Man_Name, User_Sale_Man_ID) values "
                                  "('NB1', 'N1', '王五', ?)",
                                  {kSales}));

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
    m_client->LoadFieldCaptions();
    m_client->LoadTableCaptions();
    m_client->TelephonyOn = true;
    m_client->NoticePort = 0;
    m_window = std::make_unique<QWidget>();
    m_telephony = new TMainTelephony(m_window.get());
    m_telephony->ApplyFeatureSwitches(m_client.get());
    QVERIFY(m_telephony->isListening());

    m_switch = std::make_unique<FakeSwitch>();
    m_switch->addExtension(1, kExtension, QStringLiteral("分机1"));
    m_switch->addTrunk(9);
    m_switch->addAccount("ops", "switch-pw");
    QVERIFY(m_switch->listen(0));
    m_host = std::make_unique<kestrel::ServerTelephonyHost>(m_server.listener().core(),
                                                            m_server.log, "tel_main", 0);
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
    QTRY_COMPARE(m_host->service()->channels().size(), 2);
    m_client->CommandPort = m_host->service()->commandPort();
}

void TestTelephonyNet::cleanupTestCase()
{
    m_window.reset();
    if (m_host)
        m_host->stop();
    m_host.reset();
    m_switch.reset();
    m_client.reset();
    m_server.stop();
    m_quiet.reset();
    AreaOpeners::clear();
    AreaModuleRegistry::clear();
    if (m_name.isEmpty())
        return;
    for (const QString& connection : {QStringLiteral("tel_net"), QStringLiteral("tel_main")}) {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

QString TestTelephonyNet::dialledSince(int from) const
{
    const QList<QByteArray> frames = m_switch->received();
    for (int i = from; i < frames.size(); ++i) {
        const QString number = FakeSwitch::dialledNumber(frames[i]);
        if (!number.isEmpty() && !number.contains(u'?'))
            return number;
    }
    return {};
}

void TestTelephonyNet::addCall(const QString& id, const QString& type, const QString& phone,
                               const QDateTime& when)
{
    QVERIFY(basedatafixture::exec(
        db(),
        "insert into Cust_Tel_Record (Cust_Tel_Record_ID, Cust_ID, "
        "User_Sale_Man_ID, Cust_Tel_Record_Type, Cust_Tel_Record_Phone, "
        "Cust_Tel_Record_ChildPhone, Cust_Tel_Record_Date) values "
        "(?, 'N1', ?, ?, ?, ?, ?)",
        {id, kSales, type, phone, kExtension, when.toString("yyyy-MM-dd HH:mm:ss")}));
}

std::unique_ptr<TTelRecordAnalyseForm> TestTelephonyNet::openWindow()
{
    auto window = std::make_unique<TTelRecordAnalyseForm>(m_client.get());
    window->show();
    return window;
}

void TestTelephonyNet::dialGoesThroughOnceTheHandsetIsLifted()
{
    const int before = int(m_switch->received().size());
    TSet_DialPhoneForm dialog(*m_client);
    dialog.PhoneNumber = QStringLiteral("88001234");
    dialog.ActionCode = 1;
    dialog.show();
    // The handset is down: the server refuses, and the dialog asks again on its next tick.
    QTRY_COMPARE(m_client->DialState, 1);
    QVERIFY(dialledSince(before).isEmpty());
    m_switch->pickUpLine(1);
    QTRY_COMPARE_WITH_TIMEOUT(dialledSince(before), QStringLiteral("988001234"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 5000);
    m_switch->hangUpLine(1);
}

void TestTelephonyNet::transferLeavesTheDialogOpen()
{
    m_switch->ringLine(1, kCaller);
    m_switch->answerLine(1);
    QTRY_VERIFY([this] {
        const auto line = m_host->service()->channels().lineByExtension(kExtension);
        return line && line->state == TIS_CONNECT;
    }());
    const int before = int(m_switch->received().size());
    TSet_CallOtherPhoneForm dialog(*m_client);
    dialog.ActionCode = 0;
    dialog.show();
    dialog.numberBox()->setText(QStringLiteral("8302"));
    m_client->DialState = 0;
    dialog.okButton()->click();
    QTRY_COMPARE(m_client->DialState, 2);
    QTRY_COMPARE_WITH_TIMEOUT(dialledSince(before), QStringLiteral("8302"), 5000);
    QVERIFY(dialog.isVisible());
    dialog.reject();
    m_switch->hangUpLine(1);
}

void TestTelephonyNet::markReadAndDelete()
{
    const QDateTime now = m_client->ClockTime();
    addCall("M1", "已接电话", "88110001", now.addSecs(-60));
    addCall("M2", "已拔电话", "88110002", now.addSecs(-120));
    addCall("M3", "未接电话", "88110003", now.addSecs(-180));
    DialogRecorder dialogs;
    auto window = openWindow();
    DataSet& calls = window->data().calls();
    const auto select = [&](const QStringList& ids) {
        QItemSelectionModel* selection = window->DetailGrid->selectionModel();
        selection->clearSelection();
        for (const QString& id : ids) {
            const int row = calls.findRow({"Cust_Tel_Record_ID"}, {id});
            QVERIFY(row >= 0);
            selection->select(window->DetailGrid->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };
    select({"M1", "M2"});
    window->MarkRead(false);
    QCOMPARE(value("select sum(Cust_Tel_Record_Readed) from Cust_Tel_Record where "
                   "Cust_Tel_Record_ID in ('M1', 'M2', 'M3')")
                 .toInt(),
             2);
    QVERIFY(!calls.hasChanges());
    select({"M2", "M3"});
    window->DeleteCalls(false);
    QCOMPARE(value("select count(*) from Cust_Tel_Record where Cust_Tel_Record_ID in "
                   "('M1', 'M2', 'M3')")
                 .toInt(),
             1);
    QCOMPARE(calls.findRow({"Cust_Tel_Record_ID"}, {"M2"}), -1);
    QVERIFY(!calls.hasChanges());
    QVERIFY2(dialogs.texts(DialogKind::Error).isEmpty(), qPrintable(dialogs.allTexts().join('|')));
}

void TestTelephonyNet::contactRecordLinks()
{
    addCall("L1", "已接电话", "88220001", m_client->ClockTime().addSecs(-30));
    QVERIFY(basedatafixture::exec(db(), "update Cust_Tel_Record set Cust_Bond_Man_ID = 'NB1' "
                                        "where Cust_Tel_Record_ID = 'L1'"));
    DialogRecorder dialogs;
    auto window = openWindow();
    DataSet& calls = window->data().calls();
    QVERIFY(calls.locate(u"Cust_Tel_Record_ID", QStringLiteral("L1")));

    // "添加联系记录" in the customers' editor, saved: the call is linked to it.
    QString preset;
    QTimer::singleShot(0, this, [&] {
        auto* editor = qobject_cast<TSet_Cust_KeepForm*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        preset = editor->contactChoice()->currentText();
        editor->fashionChoice()->setCurrentIndex(0);
        editor->natureChoice()->setCurrentIndex(0);
        editor->contentEdit()->setPlainText(QStringLiteral("来电咨询"));
        editor->okButton()->click();
        if (editor->isVisible())
            editor->reject();
    });
    QVERIFY2(window->data().AddContactRecord(window.get()),
             qPrintable(dialogs.allTexts().join('|')));
    QCOMPARE(preset, QStringLiteral("王五"));
    const QString keepId =
        value("select Cust_Keep_ID from Cust_Tel_Record where Cust_Tel_Record_ID = 'L1'")
            .toString();
    QVERIFY(!keepId.isEmpty());
    QCOMPARE(value("select Cust_ID from Cust_Keep where Cust_Keep_ID = ?", {keepId}).toString(),
             QStringLiteral("N1"));

    // "编辑联系记录" opens that record.
    QString editing;
    QTimer::singleShot(0, this, [&] {
        auto* editor = qobject_cast<TSet_Cust_KeepForm*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        editing = editor->KeepData->text(u"Cust_Keep_ID");
        editor->reject();
    });
    QVERIFY(window->data().EditContactRecord(window.get()));
    QCOMPARE(editing, keepId);

    // A call linked to a contact record of a customer the salesman does not see keeps its
    // link; one whose contact record is gone on the server loses it.
    QVERIFY(basedatafixture::exec(db(), "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                        "User_Sale_Man_ID) values ('K-OTHER', 'N9', 'OTHER')"));
    QVERIFY(basedatafixture::exec(db(), "update Cust_Tel_Record set Cust_Keep_ID = 'K-OTHER', "
                                        "Cust_ID = 'N9' where Cust_Tel_Record_ID = 'L1'"));
    window->suiButton1Click();
    QVERIFY(calls.locate(u"Cust_Tel_Record_ID", QStringLiteral("L1")));
    QVERIFY(!window->data().EditContactRecord(window.get()));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("关联的联系记录不存在,可能被删除!"));
    QCOMPARE(value("select Cust_Keep_ID from Cust_Tel_Record where Cust_Tel_Record_ID = 'L1'")
                 .toString(),
             QStringLiteral("K-OTHER"));
    QVERIFY(basedatafixture::exec(db(), "delete from Cust_Keep where Cust_Keep_ID = 'K-OTHER'"));
    QVERIFY(!window->data().EditContactRecord(window.get()));
    QVERIFY(
        value("select Cust_Keep_ID from Cust_Tel_Record where Cust_Tel_Record_ID = 'L1'").isNull());
    QVERIFY(dialogs.texts(DialogKind::Error).isEmpty());
}

void TestTelephonyNet::playbackOpensTheRecording_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::newRow("dialled") << "已拔电话"
                             << "out-1.wav";
    QTest::newRow("answered") << "已接电话"
                              << "in-1.wav";
}

void TestTelephonyNet::playbackOpensTheRecording()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    const QDateTime when = m_client->ClockTime().addSecs(-300);
    const QString id = QStringLiteral("P-") + file;
    const QString phone = QStringLiteral("0208833") + QString::number(file.size());
    addCall(id, type, phone,
            QDateTime::fromString(when.toString("yyyy-MM-dd HH:mm:ss"), "yyyy-MM-dd HH:mm:ss"));
    FakeRecordServer recordings;
    recordings.addAccount("rec-user", "rec-pw");
    // The other file of the pair lies beside it with the parties the other way round.
    const bool dialled = type == QStringLiteral("已拔电话");
    recordings.addRecording("2026/12", file, dialled ? kExtension : phone,
                            dialled ? phone : kExtension, when.addSecs(60));
    recordings.addRecording("2026/12", "wrong-" + file, dialled ? phone : kExtension,
                            dialled ? kExtension : phone, when);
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
    m_telephony->ApplyFeatureSwitches(m_client.get());
    QTRY_VERIFY(m_client->RecordingConnected);

    auto window = openWindow();
    window->UpdateMenuRights();
    QVERIFY(window->Playback->isEnabled());
    QVERIFY(window->data().calls().locate(u"Cust_Tel_Record_ID", id));
    window->PlayRecording();
    QTRY_COMPARE(opened.size(), 1);
    TMainTelephony::openUrl = {};
    QCOMPARE(opened.first(), QUrl("http://127.0.0.1:8097/2026/12/" + file));

    recordings.dropConnections();
    QTRY_VERIFY(!m_client->RecordingConnected);
    window->UpdateMenuRights();
    QVERIFY(!window->Playback->isEnabled());
}

KESTREL_CLIENT_TEST_MAIN(TestTelephonyNet)
#include "tst_TelephonyNetPg.moc"
