// The customer windows as an ordinary salesman uses them, in the local run mode and through
// the application server on PostgreSQL, with the windows that share the customer module open
// together: what the record tabs show, whom the share and SMS entries reach, the contact
// manager's menu and the editor's tab grids.
#include "ClientTestMain.h"
#include "ConditionRows.h"
#include "CustBandMan.h"
#include "CustManage.h"
#include "CustQuery.h"
#include "CustomerTabs.h"
#include "CustomersWindows.h"
#include "DialogRecorder.h"
#include "Set_Cust_Bond_Man.h"
#include "Set_Cust_Share.h"
#include "Set_Customer.h"
#include "TestInstallation.h"
#include "WindowTestSupport.h"

#include <AreaOpeners.h>
#include <DM_Client.h>
#include <LQDBGrid.h>
#include <SalesWindows.h>
#include <TestPgCluster.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <map>

using kestrel::DataSet;
using Mode = TestInstallation::Mode;
using namespace windowtest;

// Qt's test tables keep their values in QVariant, so the mode must be a registered type to serve
// as a column.
Q_DECLARE_METATYPE(TestInstallation::Mode)

namespace {

// 孙八, a salesman whose group also ticks 共享客户 and 发送短信.
RightsProfile fieldSalesman()
{
    // Starts from the ordinary salesman's rights and adds two boxes. User and group get names of
    // their own, so the plain salesman keeps his smaller set of rights for the other tests.
    RightsProfile p = rightsprofiles::salesman();
    p.user = QStringLiteral("孙八");
    p.group = QStringLiteral("外勤销售");
    p.password = QStringLiteral("sb-pw");
    p.boxes << QStringLiteral("rotShareCustomer__System") << QStringLiteral("rotNodeSend__System");
    return p;
}

} // namespace

// Each test runs once for each mode. The installations are kept from test to test, so the rows
// pile up in their databases. A test therefore uses an ID prefix of its own (PRD, SHR, BND, EDG)
// and must expect to meet rows of the others.
class TestCustomerWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The installations are released here, while the test application is still running, and not
    // when the test object is destroyed.
    void cleanupTestCase() { m_sites.clear(); }
    void init();
    void cleanup();

    void recordTabsNameProducts_data() { modes(); }
    void recordTabsNameProducts();
    void shareAndSmsFromEitherWindow_data() { modes(); }
    void shareAndSmsFromEitherWindow();
    void contactManagerEditsAndTexts_data() { modes(); }
    void contactManagerEditsAndTexts();
    void editorGridsAnswerDoubleClicks_data() { modes(); }
    void editorGridsAnswerDoubleClicks();

private:
    // Fills the table for each of the test functions, with one row for each mode.
    void modes();
    // Returns the installation for a mode and creates it at first use. It can be one that failed
    // to start, so SITE_OR_SKIP checks it before a test goes on.
    TestInstallation* site(Mode mode);
    std::unique_ptr<TDM_ClientForm> login(TestInstallation& s, const RightsProfile& profile);
    // A customer of the owner with one contact person (mobile as given).
    bool addCustomer(TestInstallation& s, const QString& id, const QString& name,
                     const QString& owner, const QString& mobile);

    std::map<Mode, std::unique_ptr<TestInstallation>> m_sites;
    std::unique_ptr<DialogRecorder> m_dialogs;
    // One entry for each request to send; the numbers within an entry are separated by line
    // breaks.
    QStringList m_sms;
};

void TestCustomerWindows::initTestCase()
{
    RegisterCustomersWindows();
    RegisterSalesWindows();
}

void TestCustomerWindows::init()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    m_sms.clear();
    // Takes the place of the real SMS window, so a menu entry ends in a list the test can compare.
    AreaOpeners::sendSms = [this](const QString& numbers) { m_sms << numbers; };
}

void TestCustomerWindows::cleanup()
{
    // The function captures this test object, so it is taken out again once the test has ended.
    AreaOpeners::sendSms = {};
    m_dialogs.reset();
}

void TestCustomerWindows::modes()
{
    QTest::addColumn<Mode>("mode");
    // The mode's name becomes the row's name, so a failure tells which of the two modes it belongs
    // to.
    for (Mode mode : {Mode::Local, Mode::Server})
        QTest::newRow(qPrintable(TestInstallation::modeName(mode))) << mode;
}

TestInstallation* TestCustomerWindows::site(Mode mode)
{
    // The slot is a reference into the map, so the assignment below stores the installation for
    // the tests that follow. The first access creates an empty slot.
    auto& slot = m_sites[mode];
    if (!slot) {
        slot = TestInstallation::make(mode);
        // Users and groups are created once, together with the installation. One that failed to
        // start is kept as well and not tried again; each later test in that mode then reports the
        // same error.
        if (slot->ok())
            slot->makeProfiles(rightsprofiles::all() << fieldSalesman());
    }
    return slot.get();
}

std::unique_ptr<TDM_ClientForm> TestCustomerWindows::login(TestInstallation& s,
                                                           const RightsProfile& profile)
{
    // A refused login gives a null pointer, which is passed on so the caller can show the
    // installation's error. The lookup tables are opened for a successful login, before a test
    // creates a window on the client.
    auto client = s.login(profile);
    if (client)
        client->OpenLookupDataSets();
    return client;
}

bool TestCustomerWindows::addCustomer(TestInstallation& s, const QString& id, const QString& name,
                                      const QString& owner, const QString& mobile)
{
    // The contact person is derived from the customer: 'PRD-A' with the name 产品甲 gets the contact
    // 'B-PRD-A' named 产品甲的联系人. The second insert runs only if the first succeeded. The
    // placeholders are numbered anew in each statement, so %3 is the owner in the first and the
    // mobile in the second.
    QSqlDatabase db = s.db();
    return exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                                   "Cust_RegTime, Cust_Prompt) values ('%1', '%2', '%3', "
                                   "'2026-01-05', 0)")
                        .arg(id, name, owner)) &&
           exec(db, QStringLiteral("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                                   "Cust_Bond_Man_Name, Cust_Bond_Man_Mobile, User_Sale_Man_ID) "
                                   "values ('B-%1', '%1', '%2的联系人', '%3', '%4')")
                        .arg(id, name, mobile, owner));
}

// This is a macro because a failed check must return from the test function itself, which a helper
// function could not do. It also declares s for the rest of the test, so it can stand just once in
// a function. The site is asked for after the PostgreSQL requirement, so no server installation is
// started before that check.
#define SITE_OR_SKIP(mode)                                                                         \
    if ((mode) == Mode::Server)                                                                    \
        KESTREL_REQUIRE_PG();                                                                      \
    TestInstallation* s = site(mode);                                                              \
    QVERIFY2(s->ok() && s->error().isEmpty(), qPrintable(s->error()))

// 销售记录 names the products of each order, 服务记录 the goods complained about, in the
// customer window and in the query window open beside it.
void TestCustomerWindows::recordTabsNameProducts()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    // The rows belong to the salesman who logs in below, so his windows list them.
    const QString me = s->userId(rightsprofiles::salesman().user);
    QSqlDatabase db = s->db();
    QVERIFY(addCustomer(*s, "PRD-A", "产品甲", me, QString()));
    QVERIFY(exec(db, "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                     "Product_Type_Name) values ('PT-PRD', '0', '产品类')"));
    QVERIFY(exec(db, "insert into Product (Product_ID, Product_Type_ID, Product_Name) values "
                     "('P-DESK', 'PT-PRD', '办公桌'), ('P-LAMP', 'PT-PRD', '台灯')"));
    // The three orders cover one product, several products and none.
    QVERIFY(exec(db, QStringLiteral("insert into Sale_Order (Sale_Order_ID, Cust_ID, "
                                    "User_Sale_Man_ID, Sale_Order_Date) values "
                                    "('SO-ONE', 'PRD-A', '%1', '2026-02-01'), "
                                    "('SO-TWO', 'PRD-A', '%1', '2026-02-02'), "
                                    "('SO-NONE', 'PRD-A', '%1', '2026-02-03')")
                         .arg(me)));
    // In SO-TWO the lamp is entered first and the desk twice. The expected "办公桌 等" therefore
    // depends on sorting by name and not on the order of entry.
    QVERIFY(exec(db, "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, "
                     "Product_ID, Product_Name) values ('D1', 'SO-ONE', 'P-LAMP', '台灯'), "
                     "('D2', 'SO-TWO', 'P-LAMP', '台灯'), ('D3', 'SO-TWO', 'P-DESK', '办公桌'), "
                     "('D4', 'SO-TWO', 'P-DESK', '办公桌')"));
    // The service record holds just the product's ID, so the name shown in its tab has to come
    // from the Product table.
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Service (Cust_Service_ID, Cust_ID, "
                                    "User_Sale_Man_ID, Cust_Service_Date, "
                                    "Cust_Service_Product_ID) values ('SV-1', 'PRD-A', '%1', "
                                    "'2026-02-04', 'P-LAMP')")
                         .arg(me)));
    auto client = login(*s, rightsprofiles::salesman());
    QVERIFY2(client, qPrintable(s->error()));
    TCustManageForm window(client.get());
    window.show();
    // The query window works on the same client as the customer window. With both open at once,
    // the test would notice if one of them disturbed the other's tabs.
    TCustQueryForm query(client.get());
    query.show();
    query.conditionRows()->valueBox(0)->setEditText(QStringLiteral("产品甲"));
    query.QueryClick();
    // The tabs follow the current customer, so both windows are placed on PRD-A before their tabs
    // are read.
    QVERIFY(window.Customers().locate(u"Cust_ID", "PRD-A"));
    QVERIFY(query.Customers().locate(u"Cust_ID", "PRD-A"));

    for (TCustomerTabs* tabs : {window.tabs(), query.tabs()}) {
        // The two tabs spell the column differently, product_name for the orders and Product_Name
        // for the services, and the lookups below use the same spelling.
        QVERIFY(tabs->grid(3)->findColumn(QStringLiteral("product_name")) >= 0);
        QVERIFY(tabs->grid(5)->findColumn(QStringLiteral("Product_Name")) >= 0);
        const DataSet* orders = tabs->tabData(3);
        // The names are collected by order ID, so the comparison does not depend on how the tab
        // sorts its rows.
        QMap<QString, QString> products;
        for (int row = 0; row < orders->recordCount(); ++row)
            products.insert(orders->textAt(row, orders->indexOf(u"Sale_Order_ID")),
                            orders->textAt(row, orders->indexOf(u"product_name")));
        QCOMPARE(products.value("SO-ONE"), QStringLiteral("台灯"));
        // Several products: the first by name, marked as one of more.
        QCOMPARE(products.value("SO-TWO"), QStringLiteral("办公桌 等"));
        QCOMPARE(products.value("SO-NONE"), QString());
        QCOMPARE(column(*tabs->tabData(5), "Product_Name"), QStringList{"台灯"});
    }
    // An error dialog from either window would fail the test even if the columns came out right.
    // The recorded texts are printed with the failure.
    QVERIFY2(m_dialogs->texts(DialogKind::Error).isEmpty(),
             qPrintable(m_dialogs->allTexts().join('\n')));
}

// "共享当前客户" in 客户信息 starts from the customer's sharers, in 客户信息查询 from nobody;
// the query window's contact SMS takes any mobile longer than 7 characters, the customer
// window's only 11-character ones.
void TestCustomerWindows::shareAndSmsFromEitherWindow()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = s->userId(fieldSalesman().user);
    const QString other = s->userId(rightsprofiles::salesman().user);
    // The mobile has 8 characters, more than 7 but fewer than 11, so it falls between the two
    // windows' limits. The second contact's 11 characters satisfy both.
    QVERIFY(addCustomer(*s, "SHR-A", "共享甲", me, QStringLiteral("87654321")));
    QVERIFY(exec(s->db(), QStringLiteral("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                                         "Cust_Bond_Man_Name, Cust_Bond_Man_Mobile, "
                                         "User_Sale_Man_ID) values ('B-SHR-A2', 'SHR-A', "
                                         "'手机联系人', '13800000001', '%1')")
                              .arg(me)));
    // The customer is already shared with the other salesman. That user is what the customer
    // window's dialog should start with.
    QVERIFY(exec(s->db(), QStringLiteral("insert into Cust_Sale_Man_List (Cust_Sale_Man_List_ID, "
                                         "Cust_ID, User_Sale_Man_ID) values ('SL-SHR', "
                                         "'SHR-A', '%1')")
                              .arg(other)));
    auto client = login(*s, fieldSalesman());
    QVERIFY2(client, qPrintable(s->error()));
    TCustManageForm window(client.get());
    window.show();
    TCustQueryForm query(client.get());
    query.show();
    query.conditionRows()->valueBox(0)->setEditText(QStringLiteral("共享甲"));
    query.QueryClick();
    QVERIFY(window.Customers().locate(u"Cust_ID", "SHR-A"));
    QVERIFY(query.Customers().locate(u"Cust_ID", "SHR-A"));
    // The menu is brought up to date first because trigger() does nothing on a disabled action. A
    // customer of this user's own is current in both windows, which sharing requires.
    window.UpdateMenuRights();
    query.UpdateMenuRights();

    // Opens the share dialog from a window's menu, notes which users it starts with and cancels,
    // so the stored shares are the same for the second window. The handler is set up before
    // trigger(), which does not return until the modal dialog is closed. For the same reason the
    // local list may be captured by reference.
    auto chosenBy = [this](QMenu* menu) {
        QStringList chosen;
        onModal<TSet_Cust_ShareForm>(this, [&chosen](TSet_Cust_ShareForm* dialog) {
            chosen = dialog->chosenUserIds();
            dialog->cancelButton()->click();
        });
        auto* share = menu->findChild<QAction*>(QStringLiteral("actShareCurrent"));
        if (share)
            share->trigger();
        return chosen;
    };
    QCOMPARE(chosenBy(window.customerMenu()), QStringList{other});
    QCOMPARE(chosenBy(query.customerMenu()), QStringList());

    query.customerMenu()->findChild<QAction*>(QStringLiteral("actSmsContactsCurrent"))->trigger();
    // Both numbers arrive in a single request, separated by a line break.
    QCOMPARE(m_sms, QStringList{"87654321\n13800000001"});
    // Emptied so that the next comparison sees the customer window's request alone.
    m_sms.clear();
    window.customerMenu()->findChild<QAction*>(QStringLiteral("actSmsContactsCurrent"))->trigger();
    QCOMPARE(m_sms, QStringList{"13800000001"});
}

// 联系人管理: "编辑" and a double click edit the contact person, saved for every window; the
// SMS entries reach the current, the selected and all listed persons with an 11-character
// mobile. A user whose group holds no contact rights gets the entries disabled.
void TestCustomerWindows::contactManagerEditsAndTexts()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = s->userId(fieldSalesman().user);
    // The customers differ in their contact's mobile: 11 characters for A and C, 7 for B, which is
    // too short for an SMS.
    QVERIFY(addCustomer(*s, "BND-A", "联系人甲", me, QStringLiteral("13900000001")));
    QVERIFY(addCustomer(*s, "BND-B", "联系人乙", me, QStringLiteral("1390000")));
    QVERIFY(addCustomer(*s, "BND-C", "联系人丙", me, QStringLiteral("13900000003")));
    auto client = login(*s, fieldSalesman());
    QVERIFY2(client, qPrintable(s->error()));
    TCustManageForm window(client.get());
    window.show();
    // The customer window is placed on BND-A before the contact manager opens, so a later check
    // can tell whether the manager moved it.
    QVERIFY(window.Customers().locate(u"Cust_ID", "BND-A"));
    TCustBandManForm contacts(client.get());
    contacts.show();
    QMenu* menu = contacts.gridMenu();
    // Sets the entries by the user's rights and the current contact before their state is read.
    contacts.UpdateMenuRights();
    QAction* edit = actionNamed(menu, QStringLiteral("编辑"));
    QVERIFY(edit && edit->isEnabled());
    QVERIFY(actionNamed(menu, QStringLiteral("发送短信"))->isEnabled());

    QVERIFY(contacts.Contacts().locate(u"Cust_Bond_Man_ID", "B-BND-A"));
    // The handler must be in place before the menu entry is triggered, because the editor is modal
    // and holds up the test until it is closed.
    onModal<TSet_Cust_Bond_ManForm>(this, [](TSet_Cust_Bond_ManForm* editor) {
        editor->textEdit("Cust_Bond_Man_Func")->setText(QStringLiteral("采购经理"));
        editor->okButton()->click();
    });
    edit->trigger();
    // Read from the database, since the change could otherwise exist in the client's data alone.
    QCOMPARE(scalar(s->db(), "select Cust_Bond_Man_Func from Cust_Bond_Man "
                             "where Cust_Bond_Man_ID = 'B-BND-A'")
                 .toString(),
             QStringLiteral("采购经理"));
    // The customer window beside it stays on its own customer's contact persons.
    QCOMPARE(column(*window.tabs()->tabData(1), "Cust_Bond_Man_ID"), QStringList{"B-BND-A"});

    // The data set's row number is used as the grid's row number below, so no search in the grid
    // is needed.
    const int row = contacts.Contacts().findRow({QStringLiteral("Cust_Bond_Man_ID")}, {"B-BND-C"});
    QVERIFY(row >= 0);
    // Stays false if no editor opens or if it shows another contact, such as BND-A, which was
    // current before.
    bool edited = false;
    onModal<TSet_Cust_Bond_ManForm>(this, [&edited](TSet_Cust_Bond_ManForm* editor) {
        edited =
            editor->textEdit("Cust_Bond_Man_Name")->text() == QStringLiteral("联系人丙的联系人");
        editor->cancelButton()->click();
    });
    const QModelIndex cell = contacts.grid()->model()->index(row, 0);
    // The cell is made current first, as a real click would do, so that the double click finds
    // BND-C selected. The signal is emitted directly and needs no mouse position on the screen.
    contacts.grid()->setCurrentIndex(cell);
    emit contacts.grid()->doubleClicked(cell);
    QVERIFY(edited);

    QMenu* sms = actionNamed(menu, QStringLiteral("发送短信"))->menu();
    // With 7 characters B's mobile cannot be used, so the entry answers with a message and sends
    // nothing.
    contacts.Contacts().locate(u"Cust_Bond_Man_ID", "B-BND-B");
    actionNamed(sms, QStringLiteral("当前联系人"))->trigger();
    QCOMPARE(m_dialogs->texts(DialogKind::Information),
             QStringList{"当前联系人没有可用的手机号码！"});
    QItemSelectionModel* selection = contacts.grid()->selectionModel();
    // Cleared first because Select adds to what is already selected, and the row left from the
    // double click would otherwise be included.
    selection->clearSelection();
    for (const char* id : {"B-BND-A", "B-BND-B"}) {
        const int r = contacts.Contacts().findRow({QStringLiteral("Cust_Bond_Man_ID")}, {id});
        selection->select(contacts.grid()->model()->index(r, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A and B are selected, but B's short number drops out, so the first request holds A's number
    // alone.
    actionNamed(sms, QStringLiteral("选中联系人"))->trigger();
    actionNamed(sms, QStringLiteral("所有联系人"))->trigger();
    // Two requests from three entries confirm that the attempt with contact B sent nothing.
    QCOMPARE(m_sms.size(), 2);
    QCOMPARE(m_sms.at(0), QStringLiteral("13900000001"));
    // Every person the group sees is listed; those of this test have "139" mobiles.
    QStringList all = m_sms.at(1).split('\n').filter(QStringLiteral("139"));
    // Sorted because the order of the contacts in the grid is not part of what is tested.
    all.sort();
    QCOMPARE(all, QStringList({"13900000001", "13900000003"}));

    // The fax clerk's group ticks no contact box: nothing to edit, nothing to text.
    auto clerk = login(*s, rightsprofiles::faxOnly());
    QVERIFY2(clerk, qPrintable(s->error()));
    // The clerk has a client and a contact window of his own beside those of the salesman, so the
    // rights must come from each window's login.
    TCustBandManForm clerkContacts(clerk.get());
    clerkContacts.show();
    clerkContacts.UpdateMenuRights();
    // Without the rights the entries are still found in the menu, but disabled.
    QVERIFY(!actionNamed(clerkContacts.gridMenu(), QStringLiteral("编辑"))->isEnabled());
    QVERIFY(!actionNamed(clerkContacts.gridMenu(), QStringLiteral("发送短信"))->isEnabled());
}

// The customer editor opened from 客户信息 edits a tab's record on a double click, through
// the window's own tab menu; the home page box shows the hand while it holds an address.
void TestCustomerWindows::editorGridsAnswerDoubleClicks()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = s->userId(rightsprofiles::salesman().user);
    QVERIFY(addCustomer(*s, "EDG-A", "双击甲", me, QString()));
    // The address is stored before the login, so it is in the data when the editor opens.
    QVERIFY(exec(s->db(), "update Customers set Cust_HomePage = 'www.example.com' "
                          "where Cust_ID = 'EDG-A'"));
    auto client = login(*s, rightsprofiles::salesman());
    QVERIFY2(client, qPrintable(s->error()));
    TCustManageForm window(client.get());
    window.show();
    QVERIFY(window.Customers().locate(u"Cust_ID", "EDG-A"));
    // Tab 1 holds the contact persons. It is made current in the window because the double click
    // in the editor goes through the window's tab menu.
    window.tabs()->setCurrentIndex(1);
    // Both variables begin with values that differ from the expected ones, so a dialog that never
    // opens fails the comparisons at the end.
    QString contactEdited;
    Qt::CursorShape homeCursor = Qt::ArrowCursor;
    // Two modal dialogs are nested here. The outer handler runs once the customer editor is open
    // and sets up the inner one before the double click opens the contact editor. The contact
    // editor closes first, then the customer editor, and only then does the trigger below return,
    // so capturing the locals by reference holds.
    onModal<TSet_CustomerForm>(this, [&](TSet_CustomerForm* editor) {
        homeCursor = editor->textEdit("Cust_HomePage")->cursor().shape();
        onModal<TSet_Cust_Bond_ManForm>(this, [&](TSet_Cust_Bond_ManForm* contact) {
            contactEdited = contact->textEdit("Cust_Bond_Man_Name")->text();
            contact->cancelButton()->click();
        });
        TLQDBGrid* grid = editor->relatedTabs()->grid(1);
        // The customer has one contact person, so row 0 is the record to expect.
        const QModelIndex cell = grid->model()->index(0, 0);
        grid->setCurrentIndex(cell);
        emit grid->doubleClicked(cell);
        // Both dialogs are cancelled, so the test reads what they show and changes no record.
        editor->cancelButton()->click();
    });
    // Enables the edit entry for the customer now current; triggering it while disabled would open
    // nothing.
    window.UpdateMenuRights();
    window.customerMenu()->findChild<QAction*>(QStringLiteral("actEdit"))->trigger();
    QCOMPARE(contactEdited, QStringLiteral("双击甲的联系人"));
    QCOMPARE(homeCursor, Qt::PointingHandCursor);
    QVERIFY2(m_dialogs->texts(DialogKind::Error).isEmpty(),
             qPrintable(m_dialogs->allTexts().join('\n')));
}

KESTREL_CLIENT_TEST_MAIN(TestCustomerWindows)
#include "tst_CustomerWindowsPg.moc"
