// The main window's telephony on a fresh SQLite database (the local data side, telephony
// switched on for the test): call datagrams over loopback UDP become notices naming the
// caller, a click opens his editor, do-not-disturb sends its request, and a contact record
// is linked to a call in one update.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <AreaOpeners.h>
#include <CallRecordings.h>
#include <CustManage.h>
#include <CustomerTabs.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <Main.h>
#include <MainTelephony.h>
#include <MsnPopForm.h>
#include <Set_Cust_Bond_Man.h>
#include <Set_Customer.h>
#include <TelephonyDatagram.h>
#include <TelephonyRules.h>

#include <QAction>
#include <QNetworkDatagram>
#include <QToolButton>
#include <QUdpSocket>
#include <QtTest>

using kestrel::DataSet;
using rightsfixture::LocalClient;
using rightsfixture::quoted;
namespace tel = kestrel::telephony;

namespace {

// Logs the statement with the database's message and returns false, so that a QVERIFY around the
// call stops the test at the faulty setup.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// Builds a call datagram with the same encoder type the program uses. The extension is always
// 8001, and the type decides whether the ids are read as customer, contact or new caller.
QByteArray call(std::uint8_t type, const QString& custId, const QString& contactId,
                const QString& phone)
{
    tel::TelCallRecord r;
    r.customerId = custId;
    r.contactId = contactId;
    r.phone = phone;
    r.extension = QStringLiteral("8001");
    return tel::callDatagram(type, r);
}

} // namespace

// Every test runs on its own database, client and telephony object, set up in init and taken down
// in cleanup. Some tests send real datagrams through a socket and have to wait for the effect.
// Others call HandleDatagram directly, which acts before it returns and needs no waiting.
class TestCallNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mainWindowFollowsTelephony_data();
    void mainWindowFollowsTelephony();
    void datagrams_data();
    void datagrams();
    void clickPairing();
    void callerNumber_data();
    void callerNumber();
    void noDisturbRequests();
    void customerClickOpensEditorOnCaller();
    void contactClickOpensContactEditor();
    void linkCallRecordInOneUpdate();
    void refusedLinkWritesNeitherHalf();

private:
    // The sender's address can be chosen because the telephony listens to its server only. A
    // second loopback address plays the other machine.
    void send(const QByteArray& datagram, const QString& from = QStringLiteral("127.0.0.1"));
    // Waits until everything sent before has been handled: a dial answer behind it.
    void settle();
    // Usable only while m_local still holds the form. mainWindowFollowsTelephony moves it out, and
    // after that this must not be called.
    TDM_ClientForm& client() { return *m_local->form; }
    // The call-record picker stands in as choosing the user's first call.
    void pickFirstCall();

    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child. The pointer is only borrowed and has to be cleared when the
    // window goes.
    TMainTelephony* m_telephony = nullptr;
};

void TestCallNotices::initTestCase()
{
    // Done once, ahead of the first client that init builds.
    RegisterCustomersWindows();
}

void TestCallNotices::init()
{
    // In place before the client exists, so that no message box raised during the setup can escape
    // it.
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlDatabase db = m_local->db();
    const QString me = quoted(client().CurrentUserID);
    QVERIFY(exec(db, "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) "
                     "values ('OTHER', '李四')"));
    // C1 belongs to the signed-in user and C2 to OTHER. The notice for a call from C2 must
    // therefore leave out the customer's name.
    QVERIFY(exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, "
                                    "User_Sale_Man_ID) values ('C1', '华为', '075512345678', %1), "
                                    "('C2', '隐藏', '02000000000', 'OTHER')")
                         .arg(me)));
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                                    "Cust_Bond_Man_Name, User_Sale_Man_ID) values "
                                    "('B1', 'C1', '王五', %1)")
                         .arg(me)));
    // The one known area code. 075512345678 begins with 0755 and so resolves to 广东深圳, while
    // numbers beginning with 0571 or 020 find no area.
    QVERIFY(exec(db, "insert into Base_Cust_Area (Base_Cust_Area_ID, Base_Cust_Area_Country, "
                     "Base_Cust_Area_Province, Base_Cust_Area_City, Base_Cust_Area_Code) values "
                     "('A1', '中国', '广东', '深圳', '0755')"));
    // The areas have to be loaded for a notice to name the caller's region. The data set's own
    // name also serves as the name of the query.
    DataSet* areas = client().baseData()->addDataSet(QStringLiteral("pmx_Cust_Area"));
    client().OpenNamedQuery(*areas, areas->objectName());

    client().TelephonyOn = true;
    // Port 0 lets the system pick a free one, so test runs side by side do not collide. Both
    // settings must be made before ApplyFeatureSwitches, which starts the listening.
    client().NoticePort = 0; // a free port
    m_window = std::make_unique<QWidget>();
    m_telephony = new TMainTelephony(m_window.get());
    m_telephony->ApplyFeatureSwitches(&client());
    // Without a listening socket the datagram tests would only run into their timeouts, so the
    // setup fails here instead.
    QVERIFY(m_telephony->isListening());
}

void TestCallNotices::cleanup()
{
    // The window takes its child, the telephony, with it while the client that the telephony
    // refers to is still alive. Only then may the client go.
    m_window.reset();
    m_telephony = nullptr;
    m_local.reset();
    m_dialogs.reset();
    // The openers are global and their lambdas hold references to a test's local variables or to
    // this object. Left in place, they would reach into the next test after those variables are
    // gone.
    AreaOpeners::newCaller = {};
    AreaOpeners::pickCallRecord = {};
}

void TestCallNotices::send(const QByteArray& datagram, const QString& from)
{
    QUdpSocket sender;
    // Binding sets the source address the receiver sees, and port 0 takes any free port.
    QVERIFY(sender.bind(QHostAddress(from), 0));
    // The target port is asked for each time, since the system chose it in init.
    QCOMPARE(sender.writeDatagram(datagram, QHostAddress::LocalHost, m_telephony->listenPort()),
             qint64(datagram.size()));
}

// Shows that earlier datagrams have been handled, which matters most when the expected result is
// that nothing happens. It relies on the socket being read in order of arrival. The answer 5 is
// not 1 and so counts as not carried, which takes DialState from 0 to 1. The state stays at 1
// afterwards.
void TestCallNotices::settle()
{
    client().DialState = 0;
    send(tel::integerDatagram(tel::DialResult, 5));
    QTRY_COMPARE(client().DialState, 1);
}

void TestCallNotices::mainWindowFollowsTelephony_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("telephony on") << true;
    QTest::newRow("telephony off") << false;
}

void TestCallNotices::mainWindowFollowsTelephony()
{
    QFETCH(bool, on);
    // Both values are set before the client is handed over. Port 0 is given again because the
    // telephony built in init is already listening.
    client().TelephonyOn = on;
    client().NoticePort = 0;
    // The main window takes ownership of the client, and m_local's form is empty from here on.
    auto main = std::make_unique<TMainForm>(std::move(m_local->form));
    main->show();
    // The window finishes its start in the event loop, so the buttons are checked only once it
    // reports Ready.
    QTRY_VERIFY(main->Ready);
    for (const char* hint : {"数字键盘拔号", "免打扰开", "免打扰关"})
        QCOMPARE(main->toolButton(QString::fromUtf8(hint))->defaultAction()->isVisible(), on);
    // The dial pad belongs to the communication desk, not built yet.
    QVERIFY(!main->toolButton(QStringLiteral("数字键盘拔号"))->isEnabled());
    // Switched off, the telephony must not hold a port at all, not merely hide its buttons.
    QCOMPARE(main->telephony()->isListening(), on);
}

// Title, text and tag are compared only in rows with shown set. A dialState of 0 means that no
// dial answer is expected, and infos lists the message boxes a datagram must raise, in order.
void TestCallNotices::datagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("dialState");
    QTest::addColumn<QStringList>("infos");

    const QString server = "127.0.0.1";
    const QStringList none;
    // The region line comes from the code 0755. The tag tells the click what to open: 1 the
    // customer, 0 the contact person, 2 a new customer.
    QTest::newRow("customer from a known area")
        << call(tel::CustomerCall, "C1", "", "075512345678") << server << true
        << "点击打开客户的资料!"
        << "客户华为来电\r\r来电号码:075512345678;\r\r来电地区:广东深圳" << 1 << 0 << none;
    // No area has the code 0571, so the region line is missing altogether instead of being shown
    // empty.
    QTest::newRow("customer from an unknown area")
        << call(tel::CustomerCall, "C1", "", "057112345678") << server << true
        << "点击打开客户的资料!"
        << "客户华为来电\r\r来电号码:057112345678;" << 1 << 0 << none;
    // The call is still announced with its number, but without the name, because C2 belongs to
    // another user.
    QTest::newRow("customer the user may not see")
        << call(tel::CustomerCall, "C2", "", "02000000000") << server << true
        << "点击打开客户的资料!"
        << "客户来电\r\r来电号码:02000000000;" << 1 << 0 << none;
    QTest::newRow("contact person") << call(tel::ContactCall, "C1", "B1", "13912345678") << server
                                    << true << "点击打开联系人的资料!"
                                    << "联系人王五来电\r\r来电号码:13912345678;" << 0 << 0 << none;
    // An empty number is shown as 未知.
    QTest::newRow("new caller without number")
        << call(tel::UnknownCall, "", "", "") << server << true << "点击打开添加新客户的页面!"
        << "新客户来电\r\r来电号码:未知;" << 2 << 0 << none;
    // Only the type byte is sent. Fields beyond the end of the datagram read as empty, so the
    // notice equals that of the row above.
    QTest::newRow("short call datagram reads zeros")
        << QByteArray(1, char(tel::UnknownCall)) << server << true << "点击打开添加新客户的页面!"
        << "新客户来电\r\r来电号码:未知;" << 2 << 0 << none;
    // The value 1 leads to state 2 and the value 0 to state 1, which leaves 0 free to mean that no
    // answer has come yet.
    QTest::newRow("dial carried") << tel::integerDatagram(tel::DialResult, 1) << server << false
                                  << ""
                                  << "" << 0 << 2 << none;
    QTest::newRow("dial not carried")
        << tel::integerDatagram(tel::DialResult, 0) << server << false << ""
        << "" << 0 << 1 << none;
    // The missing value reads as 0 and therefore counts as not carried.
    QTest::newRow("short dial answer")
        << QByteArray(1, char(tel::DialResult)) << server << false << ""
        << "" << 0 << 1 << none;
    QTest::newRow("do-not-disturb set")
        << tel::integerDatagram(tel::NoDisturbResult, 1) << server << false << ""
        << "" << 0 << 0 << QStringList{"设置成功"};
    QTest::newRow("do-not-disturb failed")
        << tel::integerDatagram(tel::NoDisturbResult, 0) << server << false << ""
        << "" << 0 << 0 << QStringList{"设置失败"};
    QTest::newRow("channel table") << tel::channelTableDatagram({{}}) << server << false << ""
                                   << "" << 0 << 0 << none;
    // The length is given because the bytes contain a zero, at which a plain string literal would
    // end.
    QTest::newRow("unknown type") << QByteArray("\x63\x01\x00", 3) << server << false << ""
                                  << "" << 0 << 0 << none;
    // The content would raise a notice if it came from the server. Only the source address
    // differs, so this row checks the address test alone.
    QTest::newRow("from another machine")
        << call(tel::UnknownCall, "", "", "110") << "127.0.0.2" << false << ""
        << "" << 0 << 0 << none;
}

void TestCallNotices::datagrams()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, from);
    QFETCH(bool, shown);
    QFETCH(int, dialState);

    TsuiMSNPopForm* notice = m_telephony->suiMSNPopForm1;
    send(datagram, from);
    if (shown) {
        // The datagram travels through a real socket, so the notice appears only after the event
        // loop has run.
        QTRY_VERIFY(notice->isShowingPop());
        QTEST(notice->title(), "title");
        QTEST(notice->text(), "text");
        QTEST(notice->Tag, "tag");
        // The interval is in milliseconds: 8 × 3600 × 1000 = 28,800,000, so a notice stays up for
        // eight hours.
        QCOMPARE(notice->showTimer().interval(), 28'800'000);
        return;
    }
    // Rows with a dial state wait for exactly that value. They must not go through settle, which
    // overwrites DialState.
    if (dialState) {
        QTRY_COMPARE(client().DialState, dialState);
    } else {
        QFETCH(QStringList, infos);
        // Expected boxes are waited for first. The comparison after settle then shows that no
        // further one followed, and for rows without any box it is the only proof that the
        // datagram was handled and stayed silent.
        if (!infos.isEmpty())
            QTRY_COMPARE(m_dialogs->texts(DialogKind::Information), infos);
        settle();
        QCOMPARE(m_dialogs->texts(DialogKind::Information), infos);
    }
    QVERIFY(!notice->isShowingPop());
}

void TestCallNotices::clickPairing()
{
    QStringList numbers;
    // The opener only collects the numbers, so the list shows both how often a click got through
    // and what it passed on.
    AreaOpeners::newCaller = [&numbers](QWidget*, const QString& number) { numbers << number; };
    TsuiMSNPopForm* notice = m_telephony->suiMSNPopForm1;

    // The opener receives the text shown in the notice, so a caller without a number arrives as 未知
    // and not as an empty string.
    m_telephony->HandleDatagram(call(tel::UnknownCall, "", "", ""));
    QVERIFY(notice->isShowingPop());
    emit notice->clicked();
    QCOMPARE(numbers, QStringList{"未知"});
    QVERIFY(!notice->isShowingPop());
    // The click closed the notice itself. Both flags must be down again, or the next click would
    // be swallowed.
    QVERIFY(!m_telephony->ClosedByClick);
    QVERIFY(!m_telephony->IgnoreNextClick);

    // Closed without a click: the click that follows does nothing.
    m_telephony->HandleDatagram(call(tel::UnknownCall, "", "", "0755123"));
    QVERIFY(notice->ClosePop());
    // Closing without a click raises the flag. The click that follows uses it up: the list stays
    // at one entry and the flag is cleared.
    QVERIFY(m_telephony->IgnoreNextClick);
    emit notice->titleClicked();
    QCOMPARE(numbers.size(), 1);
    QVERIFY(!m_telephony->IgnoreNextClick);

    // A new notice takes its first click, whatever closed the one before.
    QVERIFY(!notice->ClosePop());
    // Once with the flag untouched, then again with the flag set by hand. The second notice must
    // clear it, so the click passes on 0755123 as the second entry.
    m_telephony->HandleDatagram(call(tel::UnknownCall, "", "", "0755123"));
    m_telephony->IgnoreNextClick = true; // a close long ago
    m_telephony->HandleDatagram(call(tel::UnknownCall, "", "", "0755123"));
    emit notice->titleClicked();
    QCOMPARE(numbers, (QStringList{"未知", "0755123"}));

    // Without the new-caller dialog the click only closes the notice.
    AreaOpeners::newCaller = {};
    // The opener is empty here and must not be called. Nothing is added to the list, but the
    // notice still has to close.
    m_telephony->HandleDatagram(call(tel::UnknownCall, "", "", "1"));
    emit notice->clicked();
    QVERIFY(!notice->isShowingPop());
}

// The number is the text between the first colon and the semicolon after it. In the notice row
// this gives 0755-8888, and the colon before the region plays no part.
void TestCallNotices::callerNumber_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("number");
    QTest::newRow("notice") << "新客户来电\r\r来电号码:0755-8888;\r\r来电地区:广东深圳"
                            << "0755-8888";
    QTest::newRow("no colon") << "新客户来电;"
                              << "";
    // The semicolon stands before the colon, so there is nothing between them in the right order
    // and the result is empty.
    QTest::newRow("semicolon first") << "a;b:c"
                                     << "";
    QTest::newRow("empty between") << "来电号码:;"
                                   << "";
}

void TestCallNotices::callerNumber()
{
    QFETCH(QString, message);
    QTEST(TelephonyRules::callerNumber(message), "number");
}

void TestCallNotices::noDisturbRequests()
{
    // Plays the telephony server. CommandPort is pointed at the free port it was given, so the
    // requests arrive here.
    QUdpSocket server;
    QVERIFY(server.bind(QHostAddress::LocalHost, 0));
    client().CommandPort = server.localPort();
    client().OwnExtension = QStringLiteral("8001");

    // The first button switches do-not-disturb on and the second switches it off. The loop below
    // reads the requests in that order.
    m_telephony->ToolButton12Click();
    m_telephony->ToolButton11Click();
    // A request is one type byte followed by a whole call record. Apart from the extension the
    // record is all zeros, so the four characters need no terminator of their own. Comparing the
    // full length also catches stray bytes in unused fields.
    QByteArray expected(1 + tel::kCallRecordSize, '\0');
    memcpy(expected.data() + 1 + tel::kExtensionOffset, "8001", 4);
    for (const std::uint8_t type : {tel::NoDisturbOn, tel::NoDisturbOff}) {
        QTRY_VERIFY(server.hasPendingDatagrams());
        expected[0] = char(type);
        QCOMPARE(server.receiveDatagram().data(), expected);
    }
    // OutBuffer keeps the last request. After the loop, expected holds the one that switches
    // do-not-disturb off.
    QCOMPARE(client().OutBuffer, expected);
}

void TestCallNotices::customerClickOpensEditorOnCaller()
{
    // The window stands on another customer of the user, its tabs on his records.
    QVERIFY(exec(m_local->db(),
                 QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                                "Cust_LastTime) values ('C3', '中兴', %1, '2026-12-01 09:00:00')")
                     .arg(quoted(client().CurrentUserID))));
    TCustManageForm window(&client());
    window.show();
    // The starting point must be a customer other than the caller. Otherwise the checks at the end
    // could not tell whether the window had moved.
    QCOMPARE(window.Customers().text(u"Cust_ID"), QStringLiteral("C3"));
    // Tab 1 holds the contact persons. C3 has none, while the caller C1 has 王五, so the two counts
    // cannot be confused.
    QCOMPARE(window.tabs()->tabData(1)->recordCount(), 0);

    m_telephony->HandleDatagram(call(tel::CustomerCall, "C1", "", "075512345678"));
    QString editorCustomer;
    QString editorContacts;
    // Starts at -1, so that the expected 0 can come only from the lambda having run.
    int windowContacts = -1;
    // Queued before the click because the click does not return while the editor is open. The
    // timer fires inside the editor's own event loop, reads the values and closes it. If no editor
    // is up, the strings stay empty and the comparisons fail.
    QTimer::singleShot(0, this, [&] {
        auto* editor = qobject_cast<TSet_CustomerForm*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        editorCustomer = editor->CustomerData->text(u"Cust_Name");
        // The caller's records come in tabs of the editor's own; the window keeps its own.
        if (DataSet* contacts = editor->relatedTabs()->tabData(1); contacts && !contacts->isEmpty())
            editorContacts = contacts->text(u"Cust_Bond_Man_Name");
        windowContacts = window.tabs()->tabData(1)->recordCount();
        editor->reject();
    });
    // Returns only after the lambda has rejected the editor.
    emit m_telephony->suiMSNPopForm1->clicked();
    QCOMPARE(editorCustomer, QStringLiteral("华为"));
    QCOMPARE(editorContacts, QStringLiteral("王五"));
    QCOMPARE(windowContacts, 0);
    // The window must still stand on its own customer after the call has been dealt with.
    QCOMPARE(window.Customers().text(u"Cust_ID"), QStringLiteral("C3"));
    QVERIFY(!m_telephony->suiMSNPopForm1->isShowingPop());
}

void TestCallNotices::contactClickOpensContactEditor()
{
    m_telephony->HandleDatagram(call(tel::ContactCall, "C1", "B1", "13912345678"));
    QString shown;
    // Works like the customer click, again queued first. Title, contact and customer go into one
    // string, which stays empty if another dialog or none at all is open.
    QTimer::singleShot(0, this, [&] {
        if (auto* editor =
                qobject_cast<TSet_Cust_Bond_ManForm*>(QApplication::activeModalWidget())) {
            shown = editor->windowTitle() + ":" + editor->ContactData->text(u"Cust_Bond_Man_Name") +
                    "/" + editor->CustomerData->text(u"Cust_Name");
            editor->reject();
        }
    });
    emit m_telephony->suiMSNPopForm1->clicked();
    QCOMPARE(shown, QStringLiteral("编辑联系人信息:王五/华为"));
}

void TestCallNotices::pickFirstCall()
{
    // Opens the user's call list in the tools module and leaves it on the first record, then
    // returns that call's type, number and extension through the references. True stands for a
    // choice made, as opposed to a cancelled picker.
    AreaOpeners::pickCallRecord = [this](QString& type, QString& phone, QString& child) {
        DataSet* calls = client().module("DM_ToolsForm")->addDataSet("wkt_Cust_Tel_Record");
        client().OpenNamedQueryWithParams(*calls, calls->objectName(),
                                          "@User_Sale_Man_ID,@Right_Module_ID",
                                          {client().CurrentUserID, client().CurrentRightGroupID});
        type = calls->text(u"Cust_Tel_Record_Type");
        phone = calls->text(u"Cust_Tel_Record_Phone");
        child = calls->text(u"Cust_Tel_Record_ChildPhone");
        return true;
    };
}

void TestCallNotices::linkCallRecordInOneUpdate()
{
    QSqlDatabase db = m_local->db();
    const QString me = quoted(client().CurrentUserID);
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                    "User_Sale_Man_ID) values ('K1', 'C1', %1)")
                         .arg(me)));
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Tel_Record (Cust_Tel_Record_ID, "
                                    "User_Sale_Man_ID, Cust_Tel_Record_Type, Cust_Tel_Record_Phone,"
                                    " Cust_Tel_Record_ChildPhone) values "
                                    "('T1', %1, '已接电话', '0755', '8001')")
                         .arg(me)));
    TDM_CustManageForm& module = *TDM_CustManageForm::current();
    DataSet& records = module.set(QStringLiteral("pmx_Cust_Keep"));
    // Narrowed to C1's records, so the set holds K1 alone and stands on it when the link is made.
    client().OpenNamedQuery(records, records.objectName(), "Cust_ID", {"C1"});
    QCOMPARE(records.recordCount(), 1);
    pickFirstCall();
    // Reset right before the link, so that the count covers its writes only. A result of 1 means
    // both tables were changed in the same call.
    m_local->service->applyCalls = 0;
    QVERIFY(module.LinkCallRecord(records));
    QCOMPARE(m_local->service->applyCalls, 1);
    // First half of the link: the call receives the keys of the contact record and of its
    // customer.
    QCOMPARE(rightsfixture::scalar(db, "select Cust_Keep_ID || '/' || Cust_ID from "
                                       "Cust_Tel_Record where Cust_Tel_Record_ID = 'T1'")
                 .toString(),
             QStringLiteral("K1/C1"));
    // Second half: the contact record receives type, number and extension of the call. In SQL,
    // joining with an empty (null) value gives null, so one missing field is enough to fail the
    // comparison.
    QCOMPARE(rightsfixture::scalar(db, "select Cust_Tel_Record_Type || Cust_Tel_Record_Phone || "
                                       "Cust_Tel_Record_ChildPhone from Cust_Keep")
                 .toString(),
             QStringLiteral("已接电话07558001"));
    // The contact record's call is now found by its key.
    DataSet* linked = CallRecordings::OpenContactCalls(client(), "K1");
    QVERIFY(linked);
    QCOMPARE(linked->recordCount(), 1);
}

void TestCallNotices::refusedLinkWritesNeitherHalf()
{
    QSqlDatabase db = m_local->db();
    const QString me = quoted(client().CurrentUserID);
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                    "User_Sale_Man_ID) values ('K1', 'C1', %1)")
                         .arg(me)));
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Tel_Record (Cust_Tel_Record_ID, "
                                    "User_Sale_Man_ID, Cust_Tel_Record_Type) values "
                                    "('T1', %1, '已拔电话')")
                         .arg(me)));
    // The call record cannot be written: the second half of the link fails.
    QVERIFY(exec(db, "create trigger no_call_update before update on Cust_Tel_Record "
                     "begin select raise(abort, 'refused'); end"));
    // The setup up to this point matches the successful link except for the trigger, so the
    // refusal is what makes the difference.
    TDM_CustManageForm& module = *TDM_CustManageForm::current();
    DataSet& records = module.set(QStringLiteral("pmx_Cust_Keep"));
    client().OpenNamedQuery(records, records.objectName(), "Cust_ID", {"C1"});
    pickFirstCall();
    // The failure has to come back to the caller as false, not only as a message box.
    QVERIFY(!module.LinkCallRecord(records));
    // The trigger's abort undoes just the statement it stops. An earlier write to Cust_Keep would
    // remain unless the whole update were rolled back, which is what the empty field shows.
    QVERIFY(rightsfixture::scalar(db, "select Cust_Tel_Record_Type from Cust_Keep")
                .toString()
                .isEmpty());
    // The data set in memory must be back to its old state as well. A change left pending would be
    // written by the next save, without its other half.
    QVERIFY(records.text(u"Cust_Tel_Record_Type").isEmpty());
    QVERIFY(!records.hasChanges());
    // The user is told exactly once.
    QCOMPARE(m_dialogs->texts(DialogKind::Error).size(), 1);
}

KESTREL_CLIENT_TEST_MAIN(TestCallNotices)
#include "tst_CallNotices.moc"
