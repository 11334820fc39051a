// The customer window on a fresh SQLite database: the classification tree, the tabs that
// follow the current customer, the status text, the menu guards and the hidden columns.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <AreaOpeners.h>
#include <ClientConfig.h>
#include <ClientError.h>
#include <CustManage.h>
#include <CustomerTabs.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <OfficeWindows.h>
#include <Set_Cust_Group.h>
#include <Set_Customer.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using kestrel::DataSet;
using rightsfixture::LocalClient;
using rightsfixture::quoted;

namespace {

// Logs the statement and the driver's message itself, because a QVERIFY around the call would show
// just the failed expression.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// Each case starts from a fresh client and database made by init(), adds the rows or settings it
// needs and then opens a window of its own. The window and the module work on shared data sets, so
// some cases drive the window and then check the module or the tables. The status sink, the SMS
// opener and the memo editor are static hooks that outlast a case; a case that replaces one of the
// latter two puts it back, as its lambda refers to local variables.
class TestCustManageWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void treeGroupsByRate();
    void tabsFollowCurrentCustomer();
    void emptyListGuards();
    void hiddenColumns();
    void dimensionDialogAddsThenEditsRow();
    void smsRecipients();
    void tabDeleteAsksFirst();
    void editorShowsWindowTabs();
    void memoEntriesReachOfficeArea();

private:
    std::unique_ptr<TCustManageForm> openWindow();
    QTreeWidgetItem* node(TCustManageForm& window, const QString& text);

    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
    // Last text sent to the status sink. It is not cleared between cases, so a case has to cause a
    // new text before it compares.
    QString m_status;
};

void TestCustManageWindow::initTestCase()
{
    RegisterCustomersWindows();
    // The memo case looks up the office area's module, so that area is registered beside the
    // customers.
    RegisterOfficeWindows();
    // Set once for the whole run; the lambda holds this, which outlives the cases.
    TT_MDIForm::setStatusSink([this](const QString& text) { m_status = text; });
}

void TestCustManageWindow::init()
{
    // The recorder exists before the client and is released after it, so dialogs raised while the
    // client is built or taken down still meet a recorder.
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlDatabase db = m_local->db();
    const QString me = quoted(m_local->form->CurrentUserID);
    // The doubled quote stores O'Neil级, which tests quoting in the tree's filter. No customer uses
    // R-EMPTY, which gives a node with an empty list.
    QVERIFY(exec(db, "insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) values "
                     "('R-A', 'A级'), ('R-Q', 'O''Neil级'), ('R-EMPTY', '无人级')"));
    // R-A has C1 and C3, R-Q has C2. The placeholders carry no quotes of their own, as quoted()
    // supplies them with the id.
    QVERIFY(exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                                    "Base_Cust_Rate_ID, Cust_LastTime) values "
                                    "('C1', '甲', %1, 'R-A', '2026-01-02'), "
                                    "('C2', '乙', %1, 'R-Q', '2026-01-03'), "
                                    "('C3', 'O''Brien', %1, 'R-A', '2026-01-01')")
                         .arg(me)));
    // Two contact records for C1, one for C3 and none for C2, so that each move between customers
    // changes the count.
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID) "
                                    "values ('K1', 'C1', %1), ('K2', 'C1', %1), ('K3', 'C3', %1)")
                         .arg(me)));
    // Expense sheets hold the customer's name and no id: E1 belongs to C3 through O'Brien, E2 to
    // C1.
    QVERIFY(exec(db, QStringLiteral("insert into Cust_Expenses (Cust_Expenses_ID, User_Sale_Man_ID, "
                                    "Cust_Expenses_Cust_Name) values ('E1', %1, 'O''Brien'), "
                                    "('E2', %1, '甲')")
                         .arg(me)));
    // Loaded before a window opens, because the tree's root is expected to show the caption of its
    // table.
    m_local->form->LoadTableCaptions();
    m_local->form->LoadFieldCaptions();
}

void TestCustManageWindow::cleanup()
{
    m_local.reset();
    m_dialogs.reset();
}

// The caller owns the window. It is a local of the case and so is destroyed before cleanup()
// releases the client form passed to its constructor.
std::unique_ptr<TCustManageForm> TestCustManageWindow::openWindow()
{
    auto window = std::make_unique<TCustManageForm>(m_local->form.get());
    // With delete-on-close left on, close() would delete the window while the unique_ptr still
    // holds it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    return window;
}

// Searches below the root as well, for the exact text. Gives the first match, or null if there is
// none.
QTreeWidgetItem* TestCustManageWindow::node(TCustManageForm& window, const QString& text)
{
    const auto found = window.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void TestCustManageWindow::treeGroupsByRate()
{
    auto window = openWindow();
    QTreeWidget* tree = window->tree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    // No Cust_Group row: the customer rate, captioned as its table.
    QCOMPARE(window->TreeTable, QString("Base_Cust_Rate"));
    QCOMPARE(tree->topLevelItem(0)->text(0), QString("客户等级"));
    QCOMPARE(window->Customers().recordCount(), 3);
    QCOMPARE(m_status, QString("共计3个客户"));

    // Making a node current filters the list: A级 leaves C1 and C3.
    tree->setCurrentItem(node(*window, "A级"));
    QCOMPARE(window->Customers().recordCount(), 2);
    // The quote in the label must not break the filter; C2 is the one customer with this rate.
    tree->setCurrentItem(node(*window, "O'Neil级"));
    QCOMPARE(window->Customers().recordCount(), 1);
    QCOMPARE(window->Customers().text(u"Cust_ID"), QString("C2"));
    // A rate without customers still has a node. Choosing it empties the list and updates the
    // status text to 0.
    tree->setCurrentItem(node(*window, "无人级"));
    QCOMPARE(window->Customers().recordCount(), 0);
    QCOMPARE(m_status, QString("共计0个客户"));
    // The root stands for no filter, so all three customers return.
    tree->setCurrentItem(tree->topLevelItem(0));
    QCOMPARE(window->Customers().recordCount(), 3);
}

// Moves through the customer list with locate() and reads the tabs' sets after each move, without
// any call to refresh them.
void TestCustManageWindow::tabsFollowCurrentCustomer()
{
    auto window = openWindow();
    DataSet& list = window->Customers();
    // The sets are fetched once and kept: the same pointers must show the new customer's rows
    // after each move. Tab 0 holds the contact records, tab 7 the expense sheets.
    DataSet* keep = window->tabs()->tabData(0);
    DataSet* expenses = window->tabs()->tabData(7);
    QVERIFY(list.locate(u"Cust_ID", "C1"));
    // K1 and K2, and by name the sheet E2.
    QCOMPARE(keep->recordCount(), 2);
    QCOMPARE(expenses->recordCount(), 1);
    QVERIFY(list.locate(u"Cust_ID", "C3"));
    QCOMPARE(keep->recordCount(), 1);
    // The expense tab finds its sheets by the customer's name, quote and all.
    QCOMPARE(expenses->recordCount(), 1);
    QCOMPARE(expenses->text(u"Cust_Expenses_ID"), QString("E1"));
    // C2 has neither kind of row, so the tabs must become empty and not keep those of C3.
    QVERIFY(list.locate(u"Cust_ID", "C2"));
    QCOMPARE(keep->recordCount(), 0);
    QCOMPARE(expenses->recordCount(), 0);

    // The window filtered views of its own: the module's sets stay whole and loaded.
    auto* module = m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    DataSet& shared = module->set(QStringLiteral("pmx_Cust_Keep"));
    QVERIFY(!shared.isFiltered());
    // K1 to K3, although the window's own view is empty for C2 at this point.
    QCOMPARE(shared.recordCount(), 3);
    window->close();
    window.reset();
    // Closing and destroying the window must not close a set that belongs to the module.
    QVERIFY(shared.isActive());
    QCOMPARE(shared.recordCount(), 3);
}

void TestCustManageWindow::emptyListGuards()
{
    // Done before the window opens, so its list is empty from the start.
    QVERIFY(exec(m_local->db(), "delete from Customers"));
    auto window = openWindow();
    // Called directly because no menu is popped up here to bring the actions up to date.
    window->UpdateMenuRights();
    // Adding a customer and choosing fields need no current record; the actions in the loop below
    // do.
    QVERIFY(window->action("actNew")->isEnabled());
    QVERIFY(window->action("actFields")->isEnabled());
    for (const char* name : {"actEdit", "actDelete", "mnuShareAction", "actMemo", "mnuMailAction",
                             "mnuSmsAction", "mnuFaxAction"})
        QVERIFY2(!window->action(name)->isEnabled(), name);
}

void TestCustManageWindow::hiddenColumns()
{
    // Written before the window is created, which applies the setting as it opens. The entries are
    // column indexes from zero: 0 and 4 become hidden and 1 stays visible.
    m_local->form->UserSettings.setValue(UserInterfaceSettings::customerSection(), "隐藏字段",
                                         "0,4");
    auto window = openWindow();
    TLQDBGrid* grid = window->customerGrid();
    QVERIFY(grid->isColumnHidden(0));
    QVERIFY(grid->isColumnHidden(4));
    QVERIFY(!grid->isColumnHidden(1));
    // A bad entry stops the rest, the columns before it keep their state.
    m_local->form->UserSettings.setValue(UserInterfaceSettings::customerSection(), "隐藏字段",
                                         "2,x,3");
    // The window is already open, so the new setting is applied by hand. Reading "2,x,3" hides
    // column 2 and throws at x, so 3 is not reached and column 0 stays hidden from the first
    // setting.
    QVERIFY_THROWS_EXCEPTION(ClientError, window->ApplyHiddenColumns());
    QVERIFY(grid->isColumnHidden(2));
    QVERIFY(!grid->isColumnHidden(3));
    QVERIFY(!grid->isColumnHidden(0));
}

// The first pass meets an empty Cust_Group and adds a row, the second finds that row and changes
// it. The count is therefore 1 after both passes, while FieldName follows the choice.
void TestCustManageWindow::dimensionDialogAddsThenEditsRow()
{
    auto window = openWindow();
    auto* module = m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    for (const QString& choice : {QStringLiteral("Base_Cust_Trade"), QStringLiteral("Base_Cust_Select2")}) {
        TSet_Cust_GroupForm dialog(*module);
        dialog.show();
        // Entries are matched by the table name in their user data, so the test does not depend on
        // the displayed captions.
        for (int i = 0; i < dialog.choices()->count(); ++i) {
            if (dialog.choices()->item(i)->data(Qt::UserRole).toString() == choice)
                dialog.choices()->setCurrentRow(i);
        }
        dialog.okButton()->click();
        QCOMPARE(rightsfixture::count(m_local->db(), "select count(*) from Cust_Group"), 1);
        QCOMPARE(rightsfixture::scalar(m_local->db(), "select FieldName from Cust_Group").toString(),
                 choice);
    }
    // The window was opened before the dialogs and still groups by the rate, so the tree is
    // rebuilt by hand. The id field is the chosen table's name with _ID added.
    window->BuildTree();
    QCOMPARE(window->TreeIdField, QString("Base_Cust_Select2_ID"));
    // No seeded customer has a value for this dimension, yet all three are listed after the
    // rebuild.
    QCOMPARE(window->Customers().recordCount(), 3);
}

void TestCustManageWindow::smsRecipients()
{
    QStringList sent;
    // Replaces the opener with one that collects the numbers, one list entry per call.
    AreaOpeners::sendSms = [&sent](const QString& numbers) { sent << numbers; };
    // C3 has a number in Cust_Back and others in Cust_Phone; the one in Cust_Back is expected to
    // be sent. The value given to C1 below does not count as a mobile number, and C2 has none.
    QVERIFY(exec(m_local->db(), "update Customers set Cust_Back = '1380000000', "
                                "Cust_Phone = '0571-1,13900000003' where Cust_ID = 'C3'"));
    QVERIFY(exec(m_local->db(), "update Customers set Cust_Back = '1234567' where Cust_ID = 'C1'"));
    auto window = openWindow();
    window->UpdateMenuRights();
    QVERIFY(window->Customers().locate(u"Cust_ID", "C1"));
    // C1 has no usable number, so a message appears and the opener is not called; a call would add
    // an entry to the list compared at the end.
    window->action("actSmsCurrent")->trigger();
    QCOMPARE(m_dialogs->texts(DialogKind::Information), QStringList({"当前客户没有可用的手机号码！"}));
    // "All" reaches customers the tree hides as well.
    window->tree()->setCurrentItem(node(*window, "O'Neil级"));
    window->action("actSmsAll")->trigger();
    QCOMPARE(sent, QStringList({"1380000000"}));
    // The lambda refers to the local list, so it must not stay in the static hook after the case.
    AreaOpeners::sendSms = {};
}

// Runs the same delete action twice, first with the question declined and then with it confirmed.
void TestCustManageWindow::tabDeleteAsksFirst()
{
    auto window = openWindow();
    QVERIFY(window->Customers().locate(u"Cust_ID", "C1"));
    window->tabs()->setCurrentIndex(0);
    QCOMPARE(window->CurrentTabData()->recordCount(), 2);
    QMenu* menu = window->tabMenu();
    // Looks the action up at each use, so no pointer from before prepareTabMenu() is kept.
    auto remove = [menu] { return menu->findChild<QAction*>("tabDelete"); };
    // Answers are used in order: the first delete is declined and leaves 2 records, the second is
    // confirmed and leaves 1.
    m_dialogs->answers = {false, true};
    // Sets the action's text and enabled state for the current tab, so it has to run before either
    // is checked.
    window->prepareTabMenu();
    QCOMPARE(remove()->text(), QString("删除联系记录"));
    QVERIFY(remove()->isEnabled());
    remove()->trigger();
    QCOMPARE(window->CurrentTabData()->recordCount(), 2);
    remove()->trigger();
    QCOMPARE(window->CurrentTabData()->recordCount(), 1);
    QCOMPARE(m_dialogs->texts(DialogKind::Question).first(), QString("确实要删除该联系记录吗？"));
    // Counts in the table as well, to show that the record has gone from the database and not just
    // from the tab.
    QCOMPARE(rightsfixture::count(m_local->db(), "select count(*) from Cust_Keep where Cust_ID = 'C1'"),
             1);
}

// The editor and the window share the tab index and the data sets behind the tabs; a change of tab
// in the editor must carry back to the window.
void TestCustManageWindow::editorShowsWindowTabs()
{
    // The seed leaves both columns null. They are filled before the window loads its customers.
    QVERIFY(exec(m_local->db(), "update Customers set Cust_RegTime = '2026-01-01', Cust_Prompt = 0"));
    auto window = openWindow();
    QVERIFY(window->Customers().locate(u"Cust_ID", "C1"));
    // Chosen before the editor is shown, which is expected to open on the same tab.
    window->tabs()->setCurrentIndex(2);
    auto* module = m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    TSet_CustomerForm editor(*module, window.get());
    // The customer set, the action code and the window are handed over before show(), so the
    // editor has them when it sets itself up.
    editor.CustomerData = &window->Customers();
    editor.ActionCode = 1;
    editor.CustManageForm = window.get();
    editor.show();
    QCOMPARE(editor.relatedTabs()->currentIndex(), 2);
    QCOMPARE(editor.relatedTabs()->tabData(0)->recordCount(), 2);
    editor.relatedTabs()->setCurrentIndex(0);
    QCOMPARE(window->tabs()->currentIndex(), 0);
    // Compares pointers: both must use the same set, not two sets with equal rows.
    QCOMPARE(window->CurrentTabData(), editor.relatedTabs()->tabData(0));
    // Ends the editing while the window still exists. The editor is declared after the window and
    // so is destroyed before it.
    editor.cancelButton()->click();
}

void TestCustManageWindow::memoEntriesReachOfficeArea()
{
    const QString me = quoted(m_local->form->CurrentUserID);
    // M1 and M2 belong to C1, M3 to C2, so the tab must leave M3 out and the delete must not touch
    // it.
    QVERIFY(exec(m_local->db(),
                 QStringLiteral("insert into Plan_Calendar (Calendar_ID, User_Sale_Man_ID, "
                                "Calendar_Date, Calendar_Time, Calendar_Contents, Cust_ID, "
                                "Calendar_Completed) values "
                                "('M1', %1, '2026-12-01', '09:00:00', 'a', 'C1', '未完成'), "
                                "('M2', %1, '2026-12-02', '09:00:00', 'b', 'C1', '未完成'), "
                                "('M3', %1, '2026-12-03', '09:00:00', 'c', 'C2', '未完成')")
                     .arg(me)));
    auto* office = m_local->form->findAreaModule<TDM_MyOfficeForm>("DM_MyOfficeForm");
    QVERIFY(office);
    office->OpenCalendar();
    QStringList edited;
    // Kept so that the static hook can be put back; the replacement refers to the local list and
    // must not outlive the case.
    const auto editor = TDM_MyOfficeForm::memoEditor;
    // Records the memo's id instead of opening an editor, so the case can tell which memo was
    // requested.
    TDM_MyOfficeForm::memoEditor = [&edited](TDM_MyOfficeForm&, const MemoRequest& request) {
        edited << request.memoId;
    };
    auto window = openWindow();
    QVERIFY(window->Customers().locate(u"Cust_ID", "C1"));
    window->tabs()->setCurrentIndex(12);
    DataSet* memos = window->CurrentTabData();
    QVERIFY(memos);
    QCOMPARE(memos->recordCount(), 2);
    // M2 is the second memo of C1. Standing on it shows whether the actions take the current
    // record or the first one.
    QVERIFY(memos->locate(u"Calendar_ID", "M2"));
    window->prepareTabMenu();
    QMenu* menu = window->tabMenu();
    QAction* edit = menu->findChild<QAction*>("tabEdit");
    QAction* remove = menu->findChild<QAction*>("tabDelete");
    QVERIFY(edit->isEnabled());
    QVERIFY(remove->isEnabled());
    edit->trigger();
    QCOMPARE(edited, QStringList{"M2"});
    // The delete goes for the memo the user stands on, not the first of the list.
    QVERIFY(memos->locate(u"Calendar_ID", "M2"));
    m_dialogs->answers = {true};
    remove->trigger();
    TDM_MyOfficeForm::memoEditor = editor;
    // M1 and M3 are both left and the total is 2, so M2 is the one that was deleted.
    QCOMPARE(rightsfixture::count(m_local->db(), "select count(*) from Plan_Calendar where "
                                                 "Calendar_ID in ('M1', 'M3')"),
             2);
    QCOMPARE(rightsfixture::count(m_local->db(), "select count(*) from Plan_Calendar"), 2);
    // The open tab follows the delete without being reopened: of C1's memos just M1 is left.
    QCOMPARE(memos->recordCount(), 1);
    QCOMPARE(memos->text(u"Calendar_ID"), QStringLiteral("M1"));
    QVERIFY(office->Timer1.isActive());
}

KESTREL_CLIENT_TEST_MAIN(TestCustManageWindow)
#include "tst_CustManageWindow.moc"
