// The sales editors as an ordinary salesman opens them from the sales area's own lists, in the
// local run mode and through the application server on PostgreSQL: an order started before
// the customer window was ever opened, the purchase editor's buttons and the expense sheet's
// pickers; the order editor in review mode as an ordinary reviewer sees it.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "ReviewFixture.h"
#include "TestInstallation.h"
#include "WindowTestSupport.h"

#include <AreaOpeners.h>
#include <CustManage.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <GoodsSalesManger.h>
#include <GoodsStocksManger.h>
#include <LQDBGrid.h>
#include <ListPicker.h>
#include <Review.h>
#include <ReviewQueue.h>
#include <ReviewRules.h>
#include <SalesWindows.h>
#include <SelectCust_Bond_Man.h>
#include <SelectCustomer.h>
#include <Set_Cust_Contract.h>
#include <Set_Cust_Expenses.h>
#include <Set_ReviewSale_Order.h>
#include <Set_SaleManger.h>
#include <Set_StockManger.h>
#include <TestPgCluster.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <map>

using kestrel::DataSet;
using Mode = TestInstallation::Mode;
using namespace windowtest;

// Lets a Mode be stored in a QVariant, which the "mode" test column needs. It has to stand outside
// any namespace and before the first use in modes().
Q_DECLARE_METATYPE(TestInstallation::Mode)

class TestSalesEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The installations are released only here, after the last test, because the tests share them.
    void cleanupTestCase() { m_sites.clear(); }
    // Every data row gets a new recorder, so counts of messages start from zero and do not include
    // dialogs of an earlier row.
    void init() { m_dialogs = std::make_unique<DialogRecorder>(); }
    void cleanup();

    void orderBeforeCustomerWindow_data() { modes(); }
    void orderBeforeCustomerWindow();
    void expenseSheetPickers_data() { modes(); }
    void expenseSheetPickers();
    void reviewModeAsReviewer_data() { modes(); }
    void reviewModeAsReviewer();

private:
    void modes();
    TestInstallation* site(Mode mode);

    // Holds one installation per mode, created on first use. Its database is shared by the tests
    // of that mode, so each test inserts records under ids of its own, such as ORD-A and EXP-A.
    std::map<Mode, std::unique_ptr<TestInstallation>> m_sites;
    std::unique_ptr<DialogRecorder> m_dialogs;
};

void TestSalesEditors::initTestCase()
{
    RegisterCustomersWindows();
    RegisterSalesWindows();
}

// The hooks are static and outlive a test. Qt Test calls this after a failed check too, so no
// later test meets a picker that searches for the wrong text or writes to a local variable that is
// gone.
void TestSalesEditors::cleanup()
{
    TSelectCustomerForm::runHook = {};
    TSelectCust_Bond_ManForm::runHook = {};
    m_dialogs.reset();
}

// Supplies the rows for all three tests, so each scenario runs once locally and once through the
// server.
void TestSalesEditors::modes()
{
    QTest::addColumn<Mode>("mode");
    for (Mode mode : {Mode::Local, Mode::Server})
        QTest::newRow(qPrintable(TestInstallation::modeName(mode))) << mode;
}

// Creates the installation for a mode on the first call and returns the same one afterwards. The
// map keeps ownership. A failed installation is kept as well and not retried, so each later test
// in that mode reports its error again.
TestInstallation* TestSalesEditors::site(Mode mode)
{
    auto& slot = m_sites[mode];
    if (!slot) {
        slot = TestInstallation::make(mode);
        if (slot->ok())
            slot->makeProfiles();
    }
    return slot.get();
}

// This is a macro because QVERIFY2 leaves the function it is expanded in, which from a helper
// would only end the helper. It also declares s for the rest of the test, so it can stand only
// once in a scope.
#define SITE_OR_SKIP(mode)                                                                         \
    if ((mode) == Mode::Server)                                                                    \
        KESTREL_REQUIRE_PG();                                                                      \
    TestInstallation* s = site(mode);                                                              \
    QVERIFY2(s->ok() && s->error().isEmpty(), qPrintable(s->error()))

// 销售售出's "新增" before 客户信息 was opened: the caption names the record once, and once a
// customer is picked "添加到日程备忘" and "新建合同" act on that customer. The purchase editor
// has no memo button.
void TestSalesEditors::orderBeforeCustomerWindow()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = s->userId(rightsprofiles::salesman().user);
    // Both customers belong to the salesman who logs in. The second one is picked later, so taking
    // simply the first of the two would be noticed.
    QVERIFY(exec(s->db(), QStringLiteral("insert into Customers (Cust_ID, Cust_Name, "
                                         "User_Sale_Man_ID, Cust_RegTime, Cust_Prompt) values "
                                         "('ORD-A', '订单甲', '%1', '2026-01-05', 0), "
                                         "('ORD-B', '订单乙', '%1', '2026-01-05', 0)")
                              .arg(me)));
    auto client = s->login(rightsprofiles::salesman());
    QVERIFY2(client, qPrintable(s->error()));
    client->OpenLookupDataSets();
    auto* customers = client->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    QVERIFY(customers);
    // Guards the point of the test: the customer list must not be open yet, otherwise the order
    // would not be started before the customer window.
    QVERIFY(!customers->set(TDM_CustManageForm::customerListName()).isActive());

    QStringList memos;
    const auto memoBefore = AreaOpeners::newCustomerMemo;
    // Replaces the opener so that a memo request is recorded as "id/name" instead of opening a
    // window.
    AreaOpeners::newCustomerMemo = [&memos](const QString& custId, const QString& custName,
                                            const QDateTime&) { memos << custId + "/" + custName; };
    // Stands in for the user in the picker: it searches for one customer and confirms. It is set
    // before the sales window opens and serves the customer button below.
    TSelectCustomerForm::runHook = [](TListPickerForm* picker) {
        picker->show();
        picker->searchBox()->setText(QStringLiteral("订单乙"));
        picker->okButton()->click();
    };
    TGoodsSalesMangerForm sales(client.get());
    sales.show();
    QString caption, contractCustomer;
    // The handler has to be registered before N1Click(), which opens the editor modally and
    // returns only once it is closed.
    onModal<TSet_SaleMangerform>(this, [&](TSet_SaleMangerform* editor) {
        caption = editor->windowTitle();
        // No customer yet: the buttons say so instead of doing nothing.
        editor->memoButton()->click();
        // From here the order has a customer. The same memo button that only gave a message before
        // must now pass on ORD-B.
        editor->customerButton()->click();
        editor->memoButton()->click();
        // The contract window opens on top of the editor, so its handler is registered inside this
        // one, just before the button that opens it.
        onModal<TSet_Cust_ContractForm>(this, [&](TSet_Cust_ContractForm* contract) {
            contractCustomer = contract->customerNameBox()->text();
            contract->cancelButton()->click();
        });
        editor->contractButton()->click();
        editor->cancelButton()->click();
    });
    sales.N1Click();
    // Restored before the first check, since a failing QCOMPARE leaves the function at once and
    // would leave behind an opener that refers to the local list memos.
    AreaOpeners::newCustomerMemo = memoBefore;
    QCOMPARE(caption, QStringLiteral("新增销售记录"));
    // Exactly one message is expected, from the memo click without a customer. A second one would
    // mean that the chosen customer had not been noticed.
    QCOMPARE(m_dialogs->texts(DialogKind::Information).size(), 1);
    QVERIFY(m_dialogs->texts(DialogKind::Information).first().startsWith(QStringLiteral("请选择")));
    QCOMPARE(memos, QStringList{"ORD-B/订单乙"});
    QCOMPARE(contractCustomer, QStringLiteral("订单乙"));

    TGoodsStocksMangerForm purchases(client.get());
    purchases.show();
    // Starts at the failing value, so the check also fails if the purchase editor never opens.
    bool memoShown = true;
    onModal<TSet_StockMangerForm>(this, [&](TSet_StockMangerForm* editor) {
        caption = editor->windowTitle();
        // isVisibleTo() asks whether the button would show along with the editor, so the result
        // does not depend on the editor itself being on screen.
        memoShown = editor->memoButton()->isVisibleTo(editor);
        editor->cancelButton()->click();
    });
    purchases.N1Click();
    QCOMPARE(caption, QStringLiteral("新增采购记录"));
    QVERIFY(!memoShown);
    QVERIFY2(m_dialogs->texts(DialogKind::Error).isEmpty(),
             qPrintable(m_dialogs->allTexts().join('\n')));
}

// The expense sheet's opportunity and staff boxes take what their "..." pickers choose.
void TestSalesEditors::expenseSheetPickers()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString me = s->userId(rightsprofiles::salesman().user);
    QVERIFY(exec(s->db(), QStringLiteral("insert into Customers (Cust_ID, Cust_Name, "
                                         "User_Sale_Man_ID, Cust_RegTime, Cust_Prompt) values "
                                         "('EXP-A', '费用甲', '%1', '2026-01-05', 0)")
                              .arg(me)));
    // The opportunity belongs to the customer for whom the sheet is opened and to the salesman who
    // logs in.
    QVERIFY(exec(s->db(), QStringLiteral("insert into Cust_SaleWren (Cust_SaleWren_ID, Cust_ID, "
                                         "User_Sale_Man_ID, Cust_SaleWren_Name) values "
                                         "('SW-EXP', 'EXP-A', '%1', '展会项目')")
                              .arg(me)));
    auto client = s->login(rightsprofiles::salesman());
    QVERIFY2(client, qPrintable(s->error()));
    client->OpenLookupDataSets();
    // The opportunity button runs its picker through this same hook, which is why the text
    // searched for is the opportunity's name and not a customer's.
    TSelectCustomerForm::runHook = [](TListPickerForm* picker) {
        picker->show();
        picker->searchBox()->setText(QStringLiteral("展会"));
        picker->okButton()->click();
    };
    QString staffCaption;
    TSelectCust_Bond_ManForm::runHook = [&staffCaption](TSelectCust_Bond_ManForm* picker) {
        staffCaption = picker->windowTitle();
        picker->show();
        // The user is looked up by name instead of by a fixed row, so the test does not depend on
        // how many users the installation has or on their order.
        const int row = picker->users().findRow({QStringLiteral("User_Sale_Man_Name")},
                                                {rightsprofiles::reviewer().user});
        picker->userGrid()->selectRow(row);
        // Selecting a row is not enough: the user has to be added to the chosen ones before OK is
        // clicked.
        picker->addSelected();
        picker->okButton()->click();
    };
    QString opportunity, staff;
    onModal<TSet_Cust_ExpensesForm>(this, [&](TSet_Cust_ExpensesForm* editor) {
        QVERIFY(editor->opportunityButton()->isEnabled());
        QVERIFY(editor->staffButton()->isEnabled());
        editor->opportunityButton()->click();
        editor->staffButton()->click();
        // The boxes are read while the editor is still open. The values are copied out so that
        // they can be compared after it has closed.
        opportunity = editor->textEdit("Cust_Expenses_Cust_SaleWren")->text();
        staff = editor->textEdit("Cust_Expenses_Detail_User")->text();
        editor->cancelButton()->click();
    });
    // Opens the sheet directly for the customer, without a list window, so the handler above must
    // already be in place.
    AreaOpeners::newExpenseSheet(nullptr, QStringLiteral("EXP-A"), QStringLiteral("费用甲"));
    QCOMPARE(opportunity, QStringLiteral("展会项目"));
    QCOMPARE(staff, rightsprofiles::reviewer().user);
    QVERIFY(staffCaption.startsWith(QStringLiteral("选择")));
    // Stricter than in the other tests: no dialog of any kind may appear, not just no error.
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join('\n')));
}

// 李四 of the group 审核员 approves 张三's submitted order from the queue window while the
// sales list (the same goods module) is open too: the order editor in review mode lets him
// change nothing of the order and offers nothing on its grids; cancelling the approval takes
// only a note. Both are written, and the queue follows at once.
void TestSalesEditors::reviewModeAsReviewer()
{
    QFETCH(Mode, mode);
    SITE_OR_SKIP(mode);
    const QString maker = s->userId(rightsprofiles::salesman().user);
    // Orders are submitted to a group, so the reviewer's own group is read from the rights table
    // and the fixture's orders are addressed to it.
    const QString group =
        reviewfixture::value(s->db(), QStringLiteral("select Right_Module_ID from Right_UserRight "
                                                     "where User_Sale_Man_ID = '%1'")
                                          .arg(s->userId(rightsprofiles::reviewer().user)))
            .toString();
    QVERIFY(!group.isEmpty());
    QVERIFY(reviewfixture::addOrders(s->db(), group, maker));
    auto client = s->login(rightsprofiles::reviewer());
    QVERIFY2(client, qPrintable(s->error()));
    client->OpenLookupDataSets();

    TGoodsSalesMangerForm sales(client.get());
    sales.show();
    // Taken before the approval and compared afterwards, to show that working in the queue leaves
    // the open sales list's rows in place.
    const int salesRows = sales.grid()->model()->rowCount();
    TReviewForm queue(client.get());
    queue.show();
    TLQDBGrid* pending = queue.grid(ReviewRules::SaleOrders);
    QCOMPARE(pending->model()->rowCount(), 1);

    // The flags start at the values that fail, and the texts start empty, so a dialog that never
    // opens cannot pass the checks.
    struct Seen
    {
        bool locked = false;
        bool gridsOffer = true;
        bool productOffered = true;
        QString ok;
        QString submit;
    } seen;
    onModal<TSet_ReviewSale_OrderForm>(this, [&](TSet_ReviewSale_OrderForm* dialog) {
        auto* memo = dialog->findChild<QPlainTextEdit*>();
        seen.locked = dialog->numberEdit()->isReadOnly() && dialog->agioBox()->isReadOnly() &&
                      dialog->limitBox()->isReadOnly() && dialog->totalEdit()->isReadOnly() &&
                      memo && memo->isReadOnly() &&
                      !dialog->contractButton()->isVisibleTo(dialog) &&
                      !dialog->customerButton()->isVisibleTo(dialog);
        // Reset here and then set again by any grid that has a context menu or allows editing, so
        // one such grid among the three is enough to fail.
        seen.gridsOffer = false;
        for (TLQDBGrid* grid : {dialog->linesGrid(), dialog->paymentsGrid(), dialog->filesGrid()})
            seen.gridsOffer = seen.gridsOffer || grid->contextMenuPolicy() != Qt::NoContextMenu ||
                              grid->editTriggers() != QAbstractItemView::NoEditTriggers;
        // A double click on a line's product would offer another product in the editor.
        const auto pickGoods = AreaOpeners::pickGoods;
        bool offered = false;
        // Records whether the goods picker was requested. The real opener is put back right after
        // the double click, because this one refers to a local variable.
        AreaOpeners::pickGoods = [&offered](QWidget*, DataSet&, int) { return offered = true; };
        // The signal is emitted directly for the first line, so the result does not depend on cell
        // positions or mouse events.
        emit dialog->linesGrid()->doubleClicked(dialog->linesGrid()->model()->index(0, 0));
        AreaOpeners::pickGoods = pickGoods;
        seen.productOffered = offered;
        seen.ok = dialog->okButton()->text();
        seen.submit = dialog->submitButton()->text();
        // In this mode the OK button carries out the approval itself, which the checked flag and
        // the stock below confirm.
        dialog->okButton()->click();
    });
    queue.N1Click();
    QVERIFY(seen.locked);
    QVERIFY(!seen.gridsOffer);
    QVERIFY(!seen.productOffered);
    QCOMPARE(seen.ok, QStringLiteral("审 核"));
    QCOMPARE(seen.submit, QStringLiteral("取消提交"));
    QVERIFY2(m_dialogs->texts(DialogKind::Error).isEmpty(),
             qPrintable(m_dialogs->allTexts().join('\n')));
    QCOMPARE(reviewfixture::value(s->db(), "select Sale_Order_Checked from Sale_Order where "
                                           "Sale_Order_ID = 'XS1'")
                 .toInt(),
             1);
    // Approval takes the ordered goods out of stock. Cancelling it later brings the figure back to
    // 10, so the order accounts for 3 of product A.
    QCOMPARE(reviewfixture::stock(s->db(), "A"), 7.0);
    // The order has left the pending list without the queue being reopened or refreshed by the
    // test.
    QCOMPARE(pending->model()->rowCount(), 0);
    QCOMPARE(sales.grid()->model()->rowCount(), salesRows);

    // The approved list: only the note takes input, and it is kept with the cancellation.
    queue.approvedButton(ReviewRules::SaleOrders)->click();
    // The same grid now shows approved orders, so the order just approved appears in it.
    QCOMPARE(pending->model()->rowCount(), 1);
    bool noteOnly = false;
    onModal<TSet_ReviewSale_OrderForm>(this, [&](TSet_ReviewSale_OrderForm* dialog) {
        auto* memo = dialog->findChild<QPlainTextEdit*>();
        // The reverse of the first pass for the note, which was read-only then and is writable
        // now, while the order number stays locked.
        noteOnly = memo && !memo->isReadOnly() && dialog->numberEdit()->isReadOnly() &&
                   dialog->okButton()->isEnabled() &&
                   dialog->okButton()->text() == QStringLiteral("取消审核");
        if (memo)
            memo->setPlainText(QStringLiteral("单价有误"));
        dialog->okButton()->click();
    });
    queue.N1Click();
    QVERIFY(noteOnly);
    QCOMPARE(reviewfixture::value(s->db(), "select Sale_Order_Checked from Sale_Order where "
                                           "Sale_Order_ID = 'XS1'")
                 .toInt(),
             0);
    // The note is stored together with the cancellation, as no separate save took place.
    QCOMPARE(reviewfixture::value(s->db(), "select Sale_Order_Memo from Sale_Order where "
                                           "Sale_Order_ID = 'XS1'")
                 .toString(),
             QStringLiteral("单价有误"));
    QCOMPARE(reviewfixture::stock(s->db(), "A"), 10.0);
    // The grid still lists approved orders, so the order must vanish from it once its approval is
    // cancelled.
    QCOMPARE(pending->model()->rowCount(), 0);
    QVERIFY2(m_dialogs->texts(DialogKind::Error).isEmpty(),
             qPrintable(m_dialogs->allTexts().join('\n')));
}

KESTREL_CLIENT_TEST_MAIN(TestSalesEditors)
#include "tst_SalesEditorsPg.moc"
