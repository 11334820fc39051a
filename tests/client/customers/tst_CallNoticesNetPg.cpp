// Incoming calls end to end: the fake switch rings an extension, the application server on
// PostgreSQL finds the caller among the customers and sends its notice to the client logged
// in at that extension; the client's notice names the customer, a click opens the editor
// on him with the customer window's tabs on his records, do-not-disturb goes through the
// server's command service, and a contact record's recording is found on the fake
// recording server and opened at its address.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TelephonyNetBed.h"

#include <CallRecordings.h>
#include <ClientConfig.h>
#include <CustManage.h>
#include <CustomerTabs.h>
#include <CustomersWindows.h>
#include <DataSet.h>
#include <FakeRecordServer.h>
#include <MsnPopForm.h>
#include <Set_Customer.h>

using kestrel::DataSet;

namespace {

// Kept equal in three places: the owner of both seeded customers, the user the client logs in as,
// and the salesman expected on the written call record.
const QString kSales = QStringLiteral("SALES-CALL");
// The whole number is N1's Cust_Phone, and its first four digits, 0755, are the code of the seeded
// area row. One ring therefore has to yield both 华为 and 广东深圳.
const QString kCaller = QStringLiteral("075588889999");
const QString kExtension = QStringLiteral("8001");

} // namespace

// Qt Test runs the slots in declaration order, and they share one bed and one database. The first
// slot leaves the Cust_Tel_Record row that the last one links and plays, so the last cannot pass
// alone or be moved ahead of it.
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
    QSqlDatabase db() const { return m_bed.db(); }

    TelephonyNetBed m_bed;
    // Exists for the whole run; a slot that checks messages makes its own recorder, so its counts
    // begin at zero.
    std::unique_ptr<DialogRecorder> m_quiet;
    // This pointer and the next two are taken from m_bed once it has started and are not deleted
    // here.
    TDM_ClientForm* m_client = nullptr;
    FakeSwitch* m_switch = nullptr;
    TMainTelephony* m_telephony = nullptr;
};

// The database, the salesman with his password and the seed rows come before the bed starts,
// because starting logs the client in as that salesman.
void TestCallNoticesNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_quiet = std::make_unique<DialogRecorder>();
    RegisterCustomersWindows();
    QString error;
    QVERIFY2(
        m_bed.makeDatabase(QStringLiteral("kestrel_calls"), QStringLiteral("calls_net"), &error),
        qPrintable(error));
    QVERIFY2(m_bed.addSalesman(kSales, QStringLiteral("张三"), QStringLiteral("sales-pw"), &error),
             qPrintable(error));
    QSqlDatabase d = db();
    // Both customers belong to the salesman, but only N1 has the caller's number. N2, the one with
    // a last contact time, is where the window is expected to open, so the caller differs from the
    // customer on screen.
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
    // The salesman's client at extension 8001; the server's notices go to its listener.
    QVERIFY2(
        m_bed.start(kSales, QStringLiteral("张三"), QStringLiteral("sales-pw"), kExtension, &error),
        qPrintable(error));
    m_client = m_bed.client.get();
    m_switch = m_bed.fakeSwitch.get();
    m_telephony = m_bed.telephony;
}

void TestCallNoticesNet::cleanupTestCase()
{
    // The bed stops while the recorder still exists, so a dialog raised during shutdown does not
    // come after its end.
    m_bed.stop();
    m_quiet.reset();
}

// Follows one call through ringing, notice, click, answer and hang-up. The open window stays on N2
// throughout, which shows that the editor finds the caller itself rather than taking the window's
// current customer.
void TestCallNoticesNet::callPopsNoticeAndClickOpensCaller()
{
    TCustManageForm window(m_client);
    window.show();
    // Precondition for the later checks: were the window already on N1, they could not tell the
    // caller from the current customer.
    QCOMPARE(window.Customers().text(u"Cust_ID"), QStringLiteral("N2"));

    TsuiMSNPopForm* notice = m_telephony->suiMSNPopForm1;
    m_switch->ringLine(1, kCaller);
    // The ring reaches the notice by way of the switch, the server and the client's listener, so
    // the test keeps events running and allows 15 seconds instead of the macro's usual 5.
    QTRY_VERIFY_WITH_TIMEOUT(notice->isShowingPop(), 15000);
    QCOMPARE(notice->Tag, 1);
    QCOMPARE(notice->title(), QStringLiteral("点击打开客户的资料!"));
    QCOMPARE(notice->text(), "客户华为来电\r\r来电号码:" + kCaller + ";\r\r来电地区:广东深圳");

    QString editing;
    QString editorContacts;
    QString windowCustomer;
    // The click opens a modal editor and does not return until it closes, so this must be queued
    // beforehand; it then runs inside the editor's own event loop. It only copies values out,
    // because a failed QCOMPARE here would leave just the lambda, skip the reject and keep the
    // editor open.
    QTimer::singleShot(0, this, [&] {
        // If another widget or none is modal, the strings stay empty and the comparisons after the
        // click fail.
        auto* editor = qobject_cast<TSet_CustomerForm*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        // The editor's data is read before the reject, while the dialog is certainly still there.
        editing = editor->CustomerData->text(u"Cust_ID");
        // The caller's records in the editor's own tabs; the window stays on its customer.
        DataSet* contacts = editor->relatedTabs()->tabData(1);
        for (int row = 0; contacts && row < contacts->recordCount(); ++row)
            editorContacts += contacts->textAt(row, contacts->indexOf(u"Cust_Bond_Man_Name"));
        windowCustomer = window.Customers().text(u"Cust_ID");
        editor->reject();
    });
    // A direct signal call: by the time it returns, the timer has run and the editor has been
    // closed, so the captured strings can be compared at once.
    emit notice->clicked();
    QCOMPARE(editing, QStringLiteral("N1"));
    // Names of all contact rows are joined without a separator, so equality with 王五 also proves
    // that no second named contact is listed.
    QCOMPARE(editorContacts, QStringLiteral("王五"));
    QCOMPARE(windowCustomer, QStringLiteral("N2"));
    QVERIFY(!notice->isShowingPop());

    // The answered call is written for the salesman at his extension.
    m_switch->answerLine(1);
    // The record is written some time after the answer, hence the polling. The extension's user
    // must be on it as well as the customer.
    QTRY_COMPARE(basedatafixture::value(db(),
                                        "select count(*) from Cust_Tel_Record where "
                                        "Cust_ID = 'N1' and User_Sale_Man_ID = ?",
                                        {kSales})
                     .toInt(),
                 1);
    m_switch->hangUpLine(1);
}

// Each button's outcome comes back later as an information dialog. Waiting for the first before
// pressing the second ties each message to its own button, and the final comparison shows that
// both succeeded.
void TestCallNoticesNet::noDisturbThroughTheServer()
{
    DialogRecorder dialogs;
    m_telephony->ToolButton12Click();
    QTRY_COMPARE(dialogs.texts(DialogKind::Information).size(), 1);
    m_telephony->ToolButton11Click();
    QTRY_COMPARE(dialogs.texts(DialogKind::Information).size(), 2);
    QCOMPARE(dialogs.texts(DialogKind::Information), (QStringList{"设置成功", "设置成功"}));
}

// Links the earlier call to contact record NK1, then asks for its recording in four states: not
// logged in, logged in, a contact record without a call, and finally the server's connections
// dropped.
void TestCallNoticesNet::contactRecordPlaysItsRecording()
{
    // The call of the first test, linked to the contact record.
    QTRY_VERIFY(!basedatafixture::value(db(), "select Cust_Tel_Record_Date from Cust_Tel_Record "
                                              "where Cust_ID = 'N1'")
                     .toString()
                     .isEmpty());
    QVERIFY(basedatafixture::exec(db(), "update Cust_Tel_Record set Cust_Keep_ID = 'NK1' "
                                        "where Cust_ID = 'N1'"));
    // The stored date is read back as text and must match this pattern exactly; otherwise the
    // result is invalid and the next check stops the test before a recording is stamped from it.
    const QDateTime started = QDateTime::fromString(
        basedatafixture::value(db(), "select Cust_Tel_Record_Date from Cust_Tel_Record "
                                     "where Cust_ID = 'N1'")
            .toString(),
        QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(started.isValid());

    FakeRecordServer recordings;
    recordings.addAccount("rec-user", "rec-pw");
    // The recording shares the caller and extension but is stamped 20 seconds after the call
    // record, for example 09:00:20 for a call at 09:00:00. Finding it therefore takes more than an
    // exact match of times. Folder and file name return in the expected address.
    recordings.addRecording("2026/12", "call-1.wav", kCaller, kExtension, started.addSecs(20));
    QVERIFY(recordings.listen());
    // Reading the settings first and writing them back keeps the values that this test does not
    // change.
    ClientConnectionSettings settings = ClientConnectionSettings::read(m_client->ClientSettings);
    settings.useRecording = true;
    settings.recordingServer = QStringLiteral("127.0.0.1");
    settings.recordingUser = QStringLiteral("rec-user");
    settings.recordingPassword = QStringLiteral("rec-pw");
    settings.write(m_client->ClientSettings);
    // The port is handed to the client directly, after listen(), and before the feature switches
    // start the login.
    m_client->RecordingPort = recordings.port();

    QList<QUrl> opened;
    // Replaces the opening of a browser with a list entry. The hook is static and refers to a
    // local list, so it has to be emptied before that list goes out of scope.
    TMainTelephony::openUrl = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    DialogRecorder dialogs;
    // Before the login the request stops with its message.
    QVERIFY(!CallRecordings::PlayContactRecording(*m_client, "NK1"));
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"登录录音服务器失败,请检查配置!"});

    QStringList statuses;
    // Set before the login starts so that its first status text is caught.
    m_telephony->setStatusSink([&statuses](const QString& text) { statuses << text; });
    m_telephony->ApplyFeatureSwitches(m_client);
    // Applying the switches only begins the login; the flag turns true later, while events are
    // processed.
    QTRY_VERIFY(m_client->RecordingConnected);
    QCOMPARE(statuses, QStringList{"登录录音服务器成功"});
    QVERIFY(CallRecordings::PlayContactRecording(*m_client, "NK1"));
    // A true result does not mean the address is already open, so the test waits for the hook to
    // receive it.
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
    // Only the last text is compared, since the success message from the login is still in the
    // list.
    QCOMPARE(statuses.last(), QStringLiteral("登录录音服务器失败"));
    m_telephony->setStatusSink({});
}

KESTREL_CLIENT_TEST_MAIN(TestCallNoticesNet)
#include "tst_CallNoticesNetPg.moc"
