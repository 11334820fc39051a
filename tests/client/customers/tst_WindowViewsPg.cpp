// Two windows over the same data sets at once, as an ordinary salesman, reviewer or the
// administrator works with them, in the local run mode and through the application server
// on PostgreSQL: an editor writes only the record it edits, a window's tabs stay on its own
// customer whatever another window's editor does, and a list's filter is its own.
#include "ClientTestMain.h"
#include "ConditionRows.h"
#include "CustBandMan.h"
#include "CustManage.h"
#include "CustQuery.h"
#include "CustomerTabMenu.h"
#include "CustomerTabs.h"
#include "CustomersWindows.h"
#include "DM_CustManage.h"
#include "DialogRecorder.h"
#include "Set_Cust_Expenses.h"
#include "Set_Cust_SaleWren.h"
#include "Set_Customer.h"
#include "Set_RepetitiveCust.h"
#include "TestInstallation.h"

#include <Cust_ExpensesManger.h>
#include <DM_Client.h>
#include <DataError.h>
#include <DataSet.h>
#include <DM_User.h>
#include <LQDBGrid.h>
#include <Review.h>
#include <ReviewQueue.h>
#include <ReviewRules.h>
#include <SalesWindows.h>
#include <TestPgCluster.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>

using kestrel::DataSet;
using Mode = TestInstallation::Mode;

// Opens customer, query, contact, review and expense windows over one login's shared data sets and
// checks that work in one leaves the others' rows and position alone. Installations are built on
// first use, one for each run mode, and kept for the whole run, so rows written by one test stay
// for the next and the tests use ids of their own. Modal editors are handled by onModal, which has
// to be armed before the action that opens them. Results are read from the windows' sets and from
// the tables by SQL.
Q_DECLARE_METATYPE(TestInstallation::Mode)

namespace {

bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
    // A QSqlQuery is active only after a successful exec, so this reports whether the statement
    // ran. The failed statement and its error have been logged by then.
    return q.isActive();
}

QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    // The first column of the first row. A failed query or an empty result gives an invalid
    // QVariant.
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

QStringList column(const DataSet& set, const QString& field)
{
    QStringList values;
    // Reads by row number and leaves the set's current row alone, so a window's position can be
    // checked afterwards. A closed set gives an empty list.
    for (int row = 0; set.isActive() && row < set.recordCount(); ++row)
        values << set.textAt(row, set.indexOf(field));
    return values;
}

// Runs work on the modal dialog of that class as soon as it is up (the opener's exec()
// returns once work closes it).
template <typename Dialog>
void onModal(QObject* context, std::function<void(Dialog*)> work)
{
    // Arm this before triggering the opener: exec() blocks the caller, and the timer then fires
    // inside the dialog's own event loop. The context owns the timer and must outlive the wait.
    auto* timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, work] {
        // A modal widget of another class is passed over, and the timer keeps looking every 10 ms.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before work runs, because work may open dialogs with event loops of their
            // own and would otherwise be started a second time. deleteLater is used because this
            // code runs in the timer's own signal.
            timer->stop();
            timer->deleteLater();
            work(dialog);
        }
    });
    timer->start();
}

// Finds a menu entry by its visible text and returns null when there is none, so callers check the
// result before they trigger it.
QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

class TestWindowViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_sites.clear(); }
    // A new recorder for each data row, so the dialog checks at the end of a test see only the
    // dialogs of that row.
    void init() { m_dialogs = std::make_unique<DialogRecorder>(); }
    void cleanup() { m_dialogs.reset(); }

    void everySharedSetRefusesWindowFilters();
    void callEditorWritesOnlyItsCustomer_data() { modes(); }
    void callEditorWritesOnlyItsCustomer();
    void cancelledEditorLeavesWindowTabsOnItsCustomer_data() { modes(); }
    void cancelledEditorLeavesWindowTabsOnItsCustomer();
    void contactManagerOpensTheWholeCustomer_data() { modes(); }
    void contactManagerOpensTheWholeCustomer();
    void reviewQueueAndExpenseWindowListTheirOwn_data();
    void reviewQueueAndExpenseWindowListTheirOwn();
    void administratorsNewSheetIsListed_data() { modes(); }
    void administratorsNewSheetIsListed();
    void duplicateCheckByCustomerType_data();
    void duplicateCheckByCustomerType();
    void opportunityEditorShowsFollowUpsWithoutError_data() { modes(); }
    void opportunityEditorShowsFollowUpsWithoutError();

private:
    void modes();
    TestInstallation* site(Mode mode);
    QString salesmanId(TestInstallation& s) { return s.userId(rightsprofiles::salesman().user); }
    // A login with what the main window opens when it shows: the lookup lists.
    std::unique_ptr<TDM_ClientForm> login(TestInstallation& s, const RightsProfile* profile);
    // A customer of the user with a contact person and a contact record.
    bool addCustomer(TestInstallation& s, const QString& id, const QString& name,
                     const QString& phone, const QString& owner);

    // Filled by site(). The map owns the installations; the tests hold plain pointers, which stay
    // valid until cleanupTestCase.
    std::map<Mode, std::unique_ptr<TestInstallation>> m_sites;
    std::unique_ptr<DialogRecorder> m_dialogs;
};

void TestWindowViews::initTestCase()
{
    // Only the windows are registered here. The installations wait for site(), so the local rows
    // do not depend on a server being there.
    RegisterCustomersWindows();
    RegisterSalesWindows();
}

void TestWindowViews::modes()
{
    // Shared by the _data slots whose only parameter is the run mode. Each row carries the mode's
    // name, which then shows in the test output.
    QTest::addColumn<Mode>("mode");
    for (Mode mode : {Mode::Local, Mode::Server})
        QTest::newRow(qPrintable(TestInstallation::modeName(mode))) << mode;
}

TestInstallation* TestWindowViews::site(Mode mode)
{
    // The reference points into the map, and the first access for a mode creates an empty entry
    // that is filled here. An installation that failed is stored too, so later tests of that mode
    // report its error without building it again.
    auto& slot = m_sites[mode];
    if (!slot) {
        slot = TestInstallation::make(mode);
        if (slot->ok())
            slot->makeProfiles();
    }
    return slot.get();
}

std::unique_ptr<TDM_ClientForm> TestWindowViews::login(TestInstallation& s,
                                                      const RightsProfile* profile)
{
    // A null profile means the administrator. The result can be null when the login fails, so
    // callers verify it before use.
    auto client = profile ? s.login(*profile) : s.administrator();
    if (client)
        client->OpenLookupDataSets();
    return client;
}

bool TestWindowViews::addCustomer(TestInstallation& s, const QString& id, const QString& name,
                                  const QString& phone, const QString& owner)
{
    QSqlDatabase db = s.db();
    // The three inserts stop at the first failure. Contact and record ids are derived from the
    // customer's: CALL-X gets B-CALL-X and K-CALL-X, which the tests look for later. The record
    // has Cust_Keep_IsQuote 1, which the opportunity test depends on.
    return exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, "
                                   "User_Sale_Man_ID, Cust_RegTime, Cust_Prompt) values "
                                   "('%1', '%2', '%3', '%4', '2026-01-05', 0)")
                        .arg(id, name, phone, owner)) &&
           exec(db, QStringLiteral("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                                   "Cust_Bond_Man_Name, User_Sale_Man_ID) values "
                                   "('B-%1', '%1', '%2的联系人', '%3')")
                        .arg(id, name, owner)) &&
           exec(db, QStringLiteral("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                   "User_Sale_Man_ID, Cust_Keep_TrackDate, Cust_Keep_Content, "
                                   "Cust_Keep_IsQuote) values ('K-%1', '%1', '%2', "
                                   "'2026-12-01', '%3的联系记录', 1)")
                        .arg(id, owner, name));
}

// Expands to several statements and declares s, so it can be used once in a function body and not
// under an if. The PostgreSQL requirement stands before site(), so it is settled before a server
// installation is built.
#define SITE_OR_SKIP(mode)                                                                         \
    if ((mode) == Mode::Server)                                                                    \
        KESTREL_REQUIRE_PG();                                                                      \
    TestInstallation* s = site(mode);                                                              \
    QVERIFY2(s->ok() && s->error().isEmpty(), qPrintable(s->error()))

// Every data set an area module shares refuses a filter, a sort or a grid of its own, so a
// window that tried would fail at once instead of narrowing another window's rows.
void TestWindowViews::everySharedSetRefusesWindowFilters()
{
    TestInstallation* s = site(Mode::Local);
    QVERIFY2(s->ok() && s->error().isEmpty(), qPrintable(s->error()));
    const RightsProfile salesman = rightsprofiles::salesman();
    auto client = login(*s, &salesman);
    QVERIFY2(client, qPrintable(s->error()));
    // The window is opened first because showing it opens data sets, and the loop should also meet
    // sets that are in use.
    TCustManageForm window(client.get());
    window.show();
    QStringList open;
    for (TDM_UserForm* module : client->areaModules()) {
        for (DataSet* set : module->dataSets()) {
            // The rule is checked for every set of each module, open or not. The message names
            // module and set, so a set that breaks it can be found.
            QVERIFY2(set->viewsOnly(), qPrintable(module->objectName() + "/" + set->objectName()));
            if (set->isActive())
                open << set->objectName();
        }
    }
    // Shows that the loop really met the window's customer list as an open set.
    QVERIFY(open.contains(TDM_CustManageForm::customerListName()));
    DataSet& customers = *client->areaModules().first()->dataSets().first();
    QVERIFY_THROWS_EXCEPTION(kestrel::DataError, customers.setFiltered(true));
}

// A call notice's editor is on customer X while the customer window stands on Y; X is given
// Y's telephone and saved with "继续添加": X changes, Y stays as it was.
void TestWindowViews::callEditorWritesOnlyItsCustomer()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = salesmanId(*s);
    QVERIFY(addCustomer(*s, "CALL-X", "呼入甲", "111", me));
    QVERIFY(addCustomer(*s, "CALL-Y", "呼入乙", "222", me));
    const RightsProfile salesman = rightsprofiles::salesman();
    auto client = login(*s, &salesman);
    QVERIFY2(client, qPrintable(s->error()));
    client->ClientType = 0; // the telephone check
    auto* module = client->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    TCustManageForm window(client.get());
    window.show();
    // The window stands on the customer that must not change. Y already has the number 222 that X
    // is about to receive.
    QVERIFY(window.Customers().locate(u"Cust_ID", "CALL-Y"));

    // The caller comes from a set of its own that is opened for CALL-X alone, apart from the list
    // the window shows.
    DataSet& caller = module->set(QStringLiteral("wkt_CustManageOne"));
    client->OpenNamedQuery(caller, caller.objectName(), QStringLiteral("Cust_ID"), {"CALL-X"});
    QStringList asked;
    // The hook takes the place of the modal question, so it shows the dialog and clicks the button
    // itself. It is static and captures locals by reference, so it must be cleared before the test
    // returns.
    TSet_CustomerForm::dialogHook = [&](TT_SetForm* dialog) {
        auto* duplicate = qobject_cast<TSet_RepetitiveCustForm*>(dialog);
        QVERIFY(duplicate);
        asked << duplicate->messageText();
        dialog->show();
        dialog->okButton()->click(); // 继续添加
    };
    QString editing;
    // Armed before EditCustomerFromCall, which returns only after the editor has closed. The id is
    // noted first to show which record the editor really opened.
    onModal<TSet_CustomerForm>(this, [&](TSet_CustomerForm* editor) {
        editing = editor->record()->text(u"Cust_ID");
        // The order follows a user: remove the shown number, type the new one, then confirm it
        // with Enter so that it enters the list before OK.
        editor->phoneDoubleClick(); // the shown number goes
        editor->phoneList()->setEditText(QStringLiteral("222"));
        editor->phoneEnter();
        editor->okButton()->click();
    });
    module->EditCustomerFromCall(caller, &window, nullptr);
    TSet_CustomerForm::dialogHook = {};

    QCOMPARE(editing, QStringLiteral("CALL-X"));
    // Exactly one question: the number 222 clashed with Y once, and accepting it did not ask
    // again.
    QCOMPARE(asked.size(), 1);
    QSqlDatabase db = s->db();
    QCOMPARE(scalar(db, "select Cust_Phone from Customers where Cust_ID = 'CALL-X'").toString(),
             QStringLiteral("222"));
    // Both customers have 222 at the end, so the telephones alone could not show a write to the
    // wrong row. The two names do.
    QCOMPARE(scalar(db, "select Cust_Name from Customers where Cust_ID = 'CALL-Y'").toString(),
             QStringLiteral("呼入乙"));
    QCOMPARE(scalar(db, "select Cust_Phone from Customers where Cust_ID = 'CALL-Y'").toString(),
             QStringLiteral("222"));
    QCOMPARE(scalar(db, "select Cust_Name from Customers where Cust_ID = 'CALL-X'").toString(),
             QStringLiteral("呼入甲"));
    // The window never followed the caller: it and its tabs are still on Y.
    QCOMPARE(window.Customers().text(u"Cust_ID"), QStringLiteral("CALL-Y"));
    QCOMPARE(column(*window.tabs()->tabData(0), "Cust_Keep_ID"), QStringList{"K-CALL-Y"});
    QVERIFY(m_dialogs->texts(DialogKind::Error).isEmpty());
}

// 客户信息 stands on A; 客户信息查询 edits B and cancels. 客户信息's record tab still lists A's
// records, and deleting there deletes A's record.
void TestWindowViews::cancelledEditorLeavesWindowTabsOnItsCustomer()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = salesmanId(*s);
    QVERIFY(addCustomer(*s, "TAB-A", "页签甲", "301", me));
    QVERIFY(addCustomer(*s, "TAB-B", "页签乙", "302", me));
    const RightsProfile salesman = rightsprofiles::salesman();
    auto client = login(*s, &salesman);
    QVERIFY2(client, qPrintable(s->error()));
    TCustManageForm window(client.get());
    window.show();
    QVERIFY(window.Customers().locate(u"Cust_ID", "TAB-A"));
    QCOMPARE(column(*window.tabs()->tabData(0), "Cust_Keep_ID"), QStringList{"K-TAB-A"});

    TCustQueryForm query(client.get());
    query.show();
    // Both customers' names begin with this text, so the query should find both, and the row to
    // edit is chosen explicitly below.
    query.conditionRows()->valueBox(0)->setEditText(QStringLiteral("页签"));
    query.QueryClick();
    QVERIFY(query.Customers().locate(u"Cust_ID", "TAB-B"));
    QStringList editorRecords;
    bool ownMenu = false;
    onModal<TSet_CustomerForm>(this, [&](TSet_CustomerForm* editor) {
        // Read while the editor is open, since its tabs belong to the dialog. They have to show
        // B's record while the other window stays on A.
        editorRecords = column(*editor->relatedTabs()->tabData(0), "Cust_Keep_ID");
        ownMenu = editor->ownTabMenu() != nullptr;
        editor->cancelButton()->click();
    });
    QAction* edit = query.customerMenu()->findChild<QAction*>(QStringLiteral("actEdit"));
    // Menu rights are refreshed before the trigger because a disabled QAction ignores trigger().
    query.UpdateMenuRights();
    QVERIFY(edit && edit->isEnabled());
    edit->trigger();
    QCOMPARE(editorRecords, QStringList{"K-TAB-B"});
    QVERIFY(ownMenu);

    QCOMPARE(window.Customers().text(u"Cust_ID"), QStringLiteral("TAB-A"));
    QCOMPARE(column(*window.tabs()->tabData(0), "Cust_Keep_ID"), QStringList{"K-TAB-A"});
    // The menu is prepared for the current tab, so the record tab is chosen first. Otherwise
    // tabDelete could act on another tab's rows.
    window.tabs()->setCurrentIndex(0);
    window.prepareTabMenu();
    QAction* remove =
        window.tabMenu()->findChild<QAction*>(QStringLiteral("tabDelete"));
    QVERIFY(remove && remove->isEnabled());
    remove->trigger(); // the question is answered yes
    QSqlDatabase db = s->db();
    // The two counts belong together: A's record is gone, and the record of B, the last customer
    // edited, is still there.
    QCOMPARE(scalar(db, "select count(*) from Cust_Keep where Cust_Keep_ID = 'K-TAB-A'").toInt(), 0);
    QCOMPARE(scalar(db, "select count(*) from Cust_Keep where Cust_Keep_ID = 'K-TAB-B'").toInt(), 1);
    QVERIFY(m_dialogs->texts(DialogKind::Error).isEmpty());
}

// 编辑客户资料 in 联系人管理 opens the contact's customer with all its fields, its own tabs
// and a tab menu of its own, while 客户信息 stays on its customer.
void TestWindowViews::contactManagerOpensTheWholeCustomer()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = salesmanId(*s);
    QVERIFY(addCustomer(*s, "MAN-A", "联系甲", "401", me));
    QVERIFY(addCustomer(*s, "MAN-B", "联系乙", "402", me));
    const RightsProfile salesman = rightsprofiles::salesman();
    auto client = login(*s, &salesman);
    QVERIFY2(client, qPrintable(s->error()));
    TCustManageForm window(client.get());
    window.show();
    QVERIFY(window.Customers().locate(u"Cust_ID", "MAN-A"));

    TCustBandManForm contacts(client.get());
    contacts.show();
    // The test selects a contact, not a customer. MAN-B has to be found through the contact, while
    // the other window stands on MAN-A.
    QVERIFY(contacts.Contacts().locate(u"Cust_Bond_Man_ID", "B-MAN-B"));
    QString name;
    QStringList tabContacts;
    bool ownMenu = false;
    onModal<TSet_CustomerForm>(this, [&](TSet_CustomerForm* editor) {
        name = editor->textEdit("Cust_Name")->text();
        // Tab 1 lists contact persons, so the only entry expected is the one addCustomer made for
        // MAN-B.
        tabContacts = column(*editor->relatedTabs()->tabData(1), "Cust_Bond_Man_ID");
        ownMenu = editor->ownTabMenu() != nullptr;
        // addCustomer leaves the address out, so finding it in the table later proves that this
        // save wrote it.
        editor->textEdit("Cust_Address")->setText(QStringLiteral("杭州"));
        editor->okButton()->click();
    });
    contacts.UpdateMenuRights();
    QAction* edit = actionNamed(contacts.gridMenu(), QStringLiteral("编辑客户资料"));
    QVERIFY(edit && edit->isEnabled());
    edit->trigger();
    QCOMPARE(name, QStringLiteral("联系乙"));
    QCOMPARE(tabContacts, QStringList{"B-MAN-B"});
    QVERIFY(ownMenu);
    // Stricter than a check for errors: no recorded dialog of any kind may have appeared.
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join('\n')));
    QCOMPARE(scalar(s->db(), "select Cust_Address from Customers where Cust_ID = 'MAN-B'")
                 .toString(),
             QStringLiteral("杭州"));
    QCOMPARE(window.Customers().text(u"Cust_ID"), QStringLiteral("MAN-A"));
    // The same tab in the other window still lists A's contact, so the save did not move it.
    QCOMPARE(column(*window.tabs()->tabData(1), "Cust_Bond_Man_ID"), QStringList{"B-MAN-A"});
}

void TestWindowViews::reviewQueueAndExpenseWindowListTheirOwn_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("queueFirst");
    for (Mode mode : {Mode::Local, Mode::Server}) {
        // Two modes with two opening orders give four rows, because a shared filter might show up
        // in only one of the orders.
        for (bool queueFirst : {true, false})
            QTest::addRow("%s, %s first", qPrintable(TestInstallation::modeName(mode)),
                          queueFirst ? "待审核信息" : "费用管理")
                << mode << queueFirst;
    }
}

// The reviewer opens 待审核信息 and 费用管理 in either order: the queue lists the submitted,
// unreviewed sheets alone, the expense window every sheet of its period, each filter its own.
void TestWindowViews::reviewQueueAndExpenseWindowListTheirOwn()
{
    QFETCH(Mode, mode);
    QFETCH(bool, queueFirst);
    SITE_OR_SKIP(mode);
    const QString salesman = salesmanId(*s);
    // Both orders of a mode use the same installation, so each needs its own prefix. Without it
    // the second run would insert ids that already exist.
    const QString prefix = queueFirst ? QStringLiteral("RQ") : QStringLiteral("EQ");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // One sheet for each stage: a draft (0, 0), one submitted and waiting (1, 0), and one
    // submitted and reviewed (1, 1). The queue should list only the second at first.
    QVERIFY(exec(s->db(), QStringLiteral("insert into Cust_Expenses (Cust_Expenses_ID, "
                                         "User_Sale_Man_ID, Cust_Expenses_Date, "
                                         "Cust_Expenses_Sum_Money, Cust_Expenses_IsSubmit, "
                                         "Cust_Expenses_IsReView) values "
                                         "('%1-DRAFT', '%2', '%3', 10, 0, 0), "
                                         "('%1-PENDING', '%2', '%3', 20, 1, 0), "
                                         "('%1-DONE', '%2', '%3', 30, 1, 1)")
                              .arg(prefix, salesman, today)));
    const RightsProfile reviewer = rightsprofiles::reviewer();
    auto client = login(*s, &reviewer);
    QVERIFY2(client, qPrintable(s->error()));
    // Declared after the client, so the windows are destroyed before the login they were made
    // with.
    std::unique_ptr<TReviewForm> queue;
    std::unique_ptr<TCust_ExpensesMangerForm> expenses;
    auto openQueue = [&] {
        queue = std::make_unique<TReviewForm>(client.get());
        queue->show();
        queue->pages()->setCurrentIndex(ReviewRules::Expenses);
        queue->pendingButton(ReviewRules::Expenses)->click();
    };
    auto openExpenses = [&] {
        expenses = std::make_unique<TCust_ExpensesMangerForm>(client.get());
        expenses->show();
        // The period is set first and the query run afterwards, since the expense list is expected
        // to change only with the query.
        expenses->periodChoice()->setCurrentText(QStringLiteral("[全部]"));
        expenses->suiButton1Click();
    };
    if (queueFirst) {
        openQueue();
        openExpenses();
    } else {
        openExpenses();
        openQueue();
    }
    const auto mine = [&](const DataSet* set) {
        // Other tests leave sheets in the same tables, so only this row's ids are kept. Sorting
        // makes the result independent of the list's order.
        QStringList ids = column(*set, "Cust_Expenses_ID").filter(prefix + "-");
        ids.sort();
        return ids;
    };
    // Both pointers are kept through the later clicks, so those checks also need each window to
    // refill the same set instead of replacing it.
    const DataSet* queued = queue->queue().list(ReviewRules::Expenses);
    const DataSet* listed = expenses->sheetGrid()->dataSet();
    QCOMPARE(mine(queued), QStringList{prefix + "-PENDING"});
    QCOMPARE(mine(listed),
             QStringList({prefix + "-DONE", prefix + "-DRAFT", prefix + "-PENDING"}));
    // The queue's other choice and a narrower period change only their own window.
    queue->approvedButton(ReviewRules::Expenses)->click();
    expenses->periodChoice()->setCurrentText(QStringLiteral("自定义"));
    // The sheets are dated today, so these two days in 2000 hold none of them. The expense list
    // empties while the queue still shows its reviewed sheet.
    expenses->fromDate()->setDate(QDate(2000, 1, 1));
    expenses->toDate()->setDate(QDate(2000, 1, 2));
    expenses->suiButton1Click();
    QCOMPARE(mine(queued), QStringList{prefix + "-DONE"});
    QVERIFY(mine(listed).isEmpty());
    queue->close();
    expenses->periodChoice()->setCurrentText(QStringLiteral("[全部]"));
    expenses->suiButton1Click();
    // Closing the queue must not take the expense window's rows with it: all three sheets come
    // back.
    QCOMPARE(mine(listed).size(), 3);
    QVERIFY(m_dialogs->texts(DialogKind::Error).isEmpty());
}

// The administrator, with 待审核信息 open, saves a new sheet in 费用管理: it is listed with
// [全部], after 查询 and after 刷新.
void TestWindowViews::administratorsNewSheetIsListed()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    // Inserted before the login, because login() opens the lookup lists from which the editor's
    // type choice is filled.
    exec(s->db(), "insert into Cust_Expenses_Type (Cust_Expenses_Type_ID, "
                  "Cust_Expenses_Type_Name) values ('ADM-T', '差旅费')");
    auto client = login(*s, nullptr);
    QVERIFY2(client, qPrintable(s->error()));
    TReviewForm queue(client.get());
    queue.show();
    queue.pages()->setCurrentIndex(ReviewRules::Expenses);
    TCust_ExpensesMangerForm expenses(client.get());
    expenses.show();
    QString number;
    onModal<TSet_Cust_ExpensesForm>(this, [&](TSet_Cust_ExpensesForm* editor) {
        // The editor shows the number before saving. It is noted now because the dialog is no
        // longer available after OK.
        number = editor->textEdit("Cust_Expenses_ID")->text();
        editor->typeChoice()->setCurrentText(QStringLiteral("差旅费"));
        editor->textEdit("Cust_Expenses_Sum_Money")->setText(QStringLiteral("12"));
        editor->okButton()->click();
    });
    // Returns only after the editor has closed, so the saved row can be read right away.
    expenses.N1Click();
    QVERIFY(!number.isEmpty());
    QCOMPARE(scalar(s->db(), "select count(*) from Cust_Expenses where Cust_Expenses_ID = '" +
                                 number + "'")
                 .toInt(),
             1);
    const DataSet* listed = expenses.sheetGrid()->dataSet();
    // The sheet has to be listed directly after saving, before any query runs. The later checks
    // repeat this after the query and after the refresh.
    QVERIFY(column(*listed, "Cust_Expenses_ID").contains(number));
    expenses.periodChoice()->setCurrentText(QStringLiteral("[全部]"));
    expenses.suiButton1Click();
    QVERIFY(column(*listed, "Cust_Expenses_ID").contains(number));
    expenses.RefreshData();
    QVERIFY(column(*listed, "Cust_Expenses_ID").contains(number));
    // A draft: not the queue's to review.
    QVERIFY(!column(*queue.queue().list(ReviewRules::Expenses), "Cust_Expenses_ID")
                 .contains(number));
    QVERIFY2(m_dialogs->texts(DialogKind::Error).isEmpty(),
             qPrintable(m_dialogs->texts(DialogKind::Error).join('\n')));
}

void TestWindowViews::duplicateCheckByCustomerType_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("clientType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phones");
    // The two flags are separate because the outcomes differ: asked puts a question that can be
    // declined, refused shows a message. When both are false the customer is saved.
    QTest::addColumn<bool>("asked");   // the 客户资料重复 dialog
    QTest::addColumn<bool>("refused"); // the name message
    for (Mode mode : {Mode::Local, Mode::Server}) {
        const QByteArray m = TestInstallation::modeName(mode).toUtf8();
        // The telephones equal the stored 501,502 while the name is new, so only a comparison of
        // telephones can react.
        QTest::addRow("%s, 0, same telephone", m.constData())
            << mode << 0 << QStringLiteral("重号新客户") << QStringLiteral("501,502") << true
            << false;
        QTest::addRow("%s, 0, same name", m.constData())
            << mode << 0 << QStringLiteral("重号老客户") << QStringLiteral("509") << false << false;
        // Here the name matches and the telephone does not. The row with type 0 and the same name
        // passes, so the outcome depends on the type alone.
        QTest::addRow("%s, 1, same name", m.constData())
            << mode << 1 << QStringLiteral("重号老客户") << QStringLiteral("508") << false << true;
        QTest::addRow("%s, 1, same telephone", m.constData())
            << mode << 1 << QStringLiteral("重号另一客户") << QStringLiteral("501,502") << false
            << false;
    }
}

// What each 客户类型 compares, in both run modes: 0 the whole telephone list (declining the
// question keeps the dialog open, nothing saved), 1 the name (refused with a message); the
// other field passes.
void TestWindowViews::duplicateCheckByCustomerType()
{
    QFETCH(Mode, mode);
    QFETCH(int, clientType);
    QFETCH(QString, name);
    QFETCH(QString, phones);
    QFETCH(bool, asked);
    QFETCH(bool, refused);
    SITE_OR_SKIP(mode);
    const QString me = salesmanId(*s);
    // Inserted for each row and deleted at the end of the test, so every row starts with exactly
    // one customer to clash with.
    exec(s->db(), QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, "
                                 "User_Sale_Man_ID, Cust_RegTime, Cust_Prompt) values "
                                 "('DUP-OLD', '重号老客户', '501,502', '%1', '2026-01-05', 0)")
                      .arg(me));
    const RightsProfile salesman = rightsprofiles::salesman();
    auto client = login(*s, &salesman);
    QVERIFY2(client, qPrintable(s->error()));
    // The local run mode compares names and the server's default telephones, unless set.
    QCOMPARE(client->ClientType, mode == Mode::Local ? 1 : 0);
    // Set explicitly after the default has been checked, so both types are tested in both run
    // modes.
    client->ClientType = clientType;
    TCustManageForm window(client.get());
    window.show();
    int questions = 0;
    // Declines the question and counts it. The hook has to be in place before the add action runs,
    // because the question comes up inside the editor's OK click.
    TSet_CustomerForm::dialogHook = [&](TT_SetForm* dialog) {
        ++questions;
        dialog->show();
        dialog->cancelButton()->click(); // 取消添加
    };
    bool stillOpen = false;
    onModal<TSet_CustomerForm>(this, [&](TSet_CustomerForm* editor) {
        editor->textEdit("Cust_Name")->setText(name);
        // Each number is confirmed on its own, so 501,502 becomes two entries in the list, as a
        // user would enter them.
        for (const QString& phone : phones.split(',')) {
            editor->phoneList()->setEditText(phone);
            editor->phoneEnter();
        }
        editor->okButton()->click();
        // Read directly after the click. A declined question or a refused name leaves the editor
        // open, and it then has to be cancelled or the add action would never return.
        stillOpen = editor->isVisible();
        if (stillOpen)
            editor->cancelButton()->click();
    });
    QAction* add = window.action(QStringLiteral("actNew"));
    window.UpdateMenuRights();
    add->trigger();
    TSet_CustomerForm::dialogHook = {};
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(m_dialogs->texts(DialogKind::Information).filter("已经存在").size(), refused ? 1 : 0);
    QCOMPARE(stillOpen, asked || refused);
    // The old customer is left out because two of the cases reuse its name and would count it as
    // saved.
    const int saved = scalar(s->db(), "select count(*) from Customers where Cust_Name = '" +
                                          name + "' and Cust_ID <> 'DUP-OLD'")
                          .toInt();
    QCOMPARE(saved, asked || refused ? 0 : 1);
    // Removes whatever this row saved and then the old customer, so the next row of the same mode
    // can use the same id and names.
    exec(s->db(), "delete from Customers where Cust_ID <> 'DUP-OLD' and Cust_Name = '" + name + "'");
    exec(s->db(), "delete from Customers where Cust_ID = 'DUP-OLD'");
}

// The opportunity editor opened from 客户信息 starts without a filter error and lists the
// customer's follow-up records alone; 客户信息's record tab keeps every record.
void TestWindowViews::opportunityEditorShowsFollowUpsWithoutError()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = salesmanId(*s);
    QVERIFY(addCustomer(*s, "OPP-A", "机会甲", "601", me));
    // A second record that differs in Cust_Keep_IsQuote: 0 here, 1 in the one from addCustomer.
    // The follow-up list has to tell them apart by that.
    QVERIFY(exec(s->db(), QStringLiteral("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                         "User_Sale_Man_ID, Cust_Keep_TrackDate, "
                                         "Cust_Keep_IsQuote) values ('K-OPP-PLAIN', 'OPP-A', "
                                         "'%1', '2026-12-02', 0)")
                              .arg(me)));
    const RightsProfile salesman = rightsprofiles::salesman();
    auto client = login(*s, &salesman);
    QVERIFY2(client, qPrintable(s->error()));
    TCustManageForm window(client.get());
    window.show();
    QVERIFY(window.Customers().locate(u"Cust_ID", "OPP-A"));
    // The current tab decides which editor tabNew opens, so the opportunity tab is chosen before
    // the menu is prepared.
    window.tabs()->setCurrentIndex(2);
    QStringList followUps;
    onModal<TSet_Cust_SaleWrenForm>(this, [&](TSet_Cust_SaleWrenForm* editor) {
        // Taken while the editor is open, to see the rows its own record set shows. Cancelling
        // then leaves the tables unchanged.
        followUps = column(*editor->KeepData, "Cust_Keep_ID");
        editor->cancelButton()->click();
    });
    window.prepareTabMenu();
    QAction* add = window.tabMenu()->findChild<QAction*>(QStringLiteral("tabNew"));
    QVERIFY(add && add->isEnabled());
    add->trigger();
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join('\n')));
    QCOMPARE(followUps, QStringList{"K-OPP-A"});
    // The window's record tab still has both records, so the editor's narrower list did not act as
    // a filter on the shared set.
    QStringList all = column(*window.tabs()->tabData(0), "Cust_Keep_ID");
    all.sort();
    QCOMPARE(all, QStringList({"K-OPP-A", "K-OPP-PLAIN"}));
}

KESTREL_CLIENT_TEST_MAIN(TestWindowViews)
#include "tst_WindowViewsPg.moc"
