// The review queue on a local client: an order's approval and its cancellation move the
// stock with the order's marks in one call, refusals write nothing, a stale list moves no
// stock twice, the withdrawal and a collection's approval, and the queue window's pages.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "ReviewFixture.h"
#include "RightsFixture.h"

#include <AreaOpeners.h>
#include <DM_User.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <OrderStore.h>
#include <Review.h>
#include <ReviewQueue.h>
#include <ReviewRules.h>
#include <Set_ReviewSale_Gathering.h>
#include <Set_ReviewSale_Order.h>
#include <Set_ReviewStock_Gathering.h>
#include <Set_ReviewStock_Order.h>

#include <QAction>
#include <QRadioButton>
#include <QTabWidget>

using kestrel::DataSet;
using reviewfixture::stock;
using reviewfixture::value;

// init and cleanup run around each test and each data row, so a test starts with a fresh client,
// database and queue and may change them at will. A dialog gets its record from a list of m_queue,
// and the outcome is checked in three places: the database, the list, and the counters of the
// local service, which show how many calls carried the change.
class TestReviewQueue : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void approvalAndCancelMoveStockInOneCall();
    void cancelRestoresProductsStillThere();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void staleListMovesNoStock();
    void withdrawalLeavesTheQueue();
    void recordApprovalLeavesPendingView_data();
    void recordApprovalLeavesPendingView();
    void expensePageShowsSubmittedSheets();
    void queueWindowPages();

private:
    TDM_ClientForm& client() const { return *m_local->form; }
    QSqlDatabase db() const { return m_local->db(); }
    // The list itself, not a copy: dialogs work on it, and the tests see the result in it.
    DataSet& list(int page) const { return *m_queue->list(page); }
    // Runs the order dialog of the page's current order with the action's question
    // answered yes; true when it saved.
    bool runOrder(int page, int action);

    std::unique_ptr<rightsfixture::LocalClient> m_local;
    // Declared after m_local because it refers to the client in there: members are destroyed in
    // reverse order, so the queue goes first.
    std::unique_ptr<ReviewQueue> m_queue;
};

void TestReviewQueue::init()
{
    AreaOpeners::clear();
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    // The orders go to the logged-in user and his rights module, and have to exist before
    // openLists reads them.
    QVERIFY(reviewfixture::addOrders(db(), client().RightModuleID(), client().CurrentUserID));
    // Fixes the day that the approvals write as audit date, which the tests compare literally.
    client().clock().setTestClock([] { return QDateTime(QDate(2026, 12, 18), QTime(9, 30)); });
    m_queue = std::make_unique<ReviewQueue>(client());
    m_queue->openLists();
    // The order and collection pages start in the pending view. The expenses page is not among
    // them; queueWindowPages relies on its list still holding all three sheets.
    for (int page = ReviewRules::SaleOrders; page <= ReviewRules::StockGatherings; ++page)
        m_queue->setPending(page, true);
}

void TestReviewQueue::cleanup()
{
    // The queue refers to the client, so it has to go before it.
    m_queue.reset();
    m_local.reset();
    AreaOpeners::clear();
}

// Any page other than SaleOrders is taken as purchase orders. Both branches make the same steps on
// different types; okClick is called on the concrete dialog before it moves into the base pointer,
// which is enough to read Saved.
bool TestReviewQueue::runOrder(int page, int action)
{
    DialogRecorder dialogs;
    std::unique_ptr<TOrderEditorForm> dialog;
    if (page == ReviewRules::SaleOrders) {
        auto review = std::make_unique<TSet_ReviewSale_OrderForm>(client());
        review->ActionCode = action;
        review->OrderData = &list(page);
        review->show();
        review->okClick();
        dialog = std::move(review);
    } else {
        auto review = std::make_unique<TSet_ReviewStock_OrderForm>(client());
        review->ActionCode = action;
        review->OrderData = &list(page);
        review->show();
        review->okClick();
        dialog = std::move(review);
    }
    if (!dialog->Saved)
        qInfo() << dialogs.allTexts();
    return dialog->Saved;
}

void TestReviewQueue::approvalAndCancelMoveStockInOneCall()
{
    // Only the submitted order waits.
    QCOMPARE(list(ReviewRules::SaleOrders).recordCount(), 1);
    // The counter is compared with its value before the action, so earlier calls do not matter.
    const int calls = m_local->service->applyCalls;
    QVERIFY(runOrder(ReviewRules::SaleOrders, ReviewRules::Approve));
    QCOMPARE(m_local->service->applyCalls, calls + 1);
    // Order and stock travel together in one call; two calls could leave an approved order with
    // its stock not moved.
    QCOMPARE(m_local->service->appliedTables.last(), QStringLiteral("Sale_Order,Product"));
    // The order sells 3 of A and 2 of B: 10 becomes 7, and 1 becomes -1.
    QCOMPARE(stock(db(), "A"), 7.0);
    QCOMPARE(stock(db(), "B"), -1.0);
    QCOMPARE(value(db(), "select Sale_Order_Checked from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toInt(),
             1);
    QCOMPARE(value(db(), "select Sale_Order_Audit_Man from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toString(),
             client().CurrentUserName);
    QCOMPARE(value(db(), "select Sale_Order_Audit_Date from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toString(),
             QStringLiteral("2026-12-18"));
    // Gone from the pending view without a reload.
    QCOMPARE(list(ReviewRules::SaleOrders).recordCount(), 0);

    // The approved order has left the pending view, so the cancellation has to find it in the
    // other one.
    m_queue->setPending(ReviewRules::SaleOrders, false);
    QCOMPARE(list(ReviewRules::SaleOrders).recordCount(), 1);
    QVERIFY(runOrder(ReviewRules::SaleOrders, ReviewRules::CancelApproval));
    QCOMPARE(m_local->service->applyCalls, calls + 2);
    // What the approval took comes back: 7 + 3 and -1 + 2.
    QCOMPARE(stock(db(), "A"), 10.0);
    QCOMPARE(stock(db(), "B"), 1.0);
    // The reviewer's name is cleared to null, not to an empty text.
    QVERIFY(value(db(), "select Sale_Order_Audit_Man from Sale_Order where Sale_Order_ID = 'XS1'")
                .isNull());
    // The view still shows approved orders, which this one no longer is.
    QCOMPARE(list(ReviewRules::SaleOrders).recordCount(), 0);
}

// A product deleted after the approval does not block the cancellation: its line is passed over
// while the others get their stock back.
void TestReviewQueue::cancelRestoresProductsStillThere()
{
    QVERIFY(runOrder(ReviewRules::SaleOrders, ReviewRules::Approve));
    QVERIFY(reviewfixture::exec(db(), "delete from Product where Product_ID = 'B'"));
    m_queue->setPending(ReviewRules::SaleOrders, false);
    QVERIFY(runOrder(ReviewRules::SaleOrders, ReviewRules::CancelApproval));
    // A returns from 7 to 10 although B, the other product of the order, is gone.
    QCOMPARE(stock(db(), "A"), 10.0);
    QCOMPARE(value(db(), "select Sale_Order_Checked from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toInt(),
             0);
    QVERIFY(value(db(), "select Sale_Order_Audit_Date from Sale_Order where Sale_Order_ID = 'XS1'")
                .isNull());
}

// Each row gives the page, an SQL change that spoils the order or its product, and the message
// expected from the dialog.
void TestReviewQueue::refusalsWriteNothing_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // The page is cast to int because QFETCH needs the exact type of the column.
    QTest::newRow("quantity 0") << int(ReviewRules::SaleOrders)
                                << "update Sale_Order_Detail set Sale_Order_Detail_Num = 0 where "
                                   "Sale_Order_Detail_ID = 'L2'"
                                << "'螺母'的数量不能为零或负数！";
    QTest::newRow("negative price")
        << int(ReviewRules::SaleOrders)
        << "update Sale_Order_Detail set Product_Price = -1 where Sale_Order_Detail_ID = 'L2'"
        << "'螺母'的单价不能为负数！";
    // A purchase needs its product to be there on approval, unlike the cancelled sale in
    // cancelRestoresProductsStillThere.
    QTest::newRow("purchase of a deleted product")
        << int(ReviewRules::StockOrders) << "delete from Product where Product_ID = 'B'"
        << "'螺母'在系统中没有被发现！";
}

void TestReviewQueue::refusalsWriteNothing()
{
    QFETCH(int, page);
    QFETCH(QString, change);
    QFETCH(QString, message);
    // Made after init has opened the lists but before the dialog is shown, so the order still
    // stands in the list and the approval meets the changed data.
    QVERIFY(reviewfixture::exec(db(), change));
    const int calls = m_local->service->applyCalls;
    DialogRecorder dialogs;
    // Both dialogs are built and only one is used. The casts give the two branches of the
    // conditional a common type to refer to.
    TSet_ReviewStock_OrderForm purchase(client());
    TSet_ReviewSale_OrderForm sale(client());
    TOrderEditorForm& dialog = page == ReviewRules::SaleOrders
                                   ? static_cast<TOrderEditorForm&>(sale)
                                   : static_cast<TOrderEditorForm&>(purchase);
    dialog.ActionCode = ReviewRules::Approve;
    dialog.OrderData = &list(page);
    dialog.show();
    dialog.Confirm();
    QVERIFY(!dialog.Saved);
    // A refused dialog stays open.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialogs.allTexts().last(), message);
    // The refusal comes from the client itself: the service was not called to apply anything.
    QCOMPARE(m_local->service->applyCalls, calls);
    QCOMPARE(stock(db(), "A"), 10.0);
    QCOMPARE(list(page).recordCount(), 1);
}

void TestReviewQueue::staleListMovesNoStock()
{
    // Another reviewer approved meanwhile: the list still shows the order pending.
    QVERIFY(reviewfixture::exec(db(), "update Sale_Order set Sale_Order_Checked = 1 "
                                      "where Sale_Order_ID = 'XS1'"));
    // With the flag above, these two updates copy what the other reviewer's approval does: 3 of A
    // and 2 of B.
    QVERIFY(reviewfixture::exec(db(), "update Product set Product_Storage = Product_Storage - 3 "
                                      "where Product_ID = 'A'"));
    QVERIFY(reviewfixture::exec(db(), "update Product set Product_Storage = Product_Storage - 2 "
                                      "where Product_ID = 'B'"));
    DialogRecorder dialogs;
    TSet_ReviewSale_OrderForm dialog(client());
    dialog.ActionCode = ReviewRules::Approve;
    dialog.OrderData = &list(ReviewRules::SaleOrders);
    dialog.show();
    dialog.okClick();
    QVERIFY(!dialog.Saved);
    // Only part of the message is compared, the request to refresh and try again.
    QVERIFY(dialogs.allTexts().last().contains(QStringLiteral("请刷新后重试")));
    // Still the other reviewer's figures; a second deduction would have left 4 and -3.
    QCOMPARE(stock(db(), "A"), 7.0);
    QCOMPARE(stock(db(), "B"), -1.0);
    // The list shows the order as it was read, not as refused.
    QCOMPARE(list(ReviewRules::SaleOrders).recordCount(), 1);
    QCOMPARE(list(ReviewRules::SaleOrders).value(u"Sale_Order_Checked").toInt(), 0);
}

void TestReviewQueue::withdrawalLeavesTheQueue()
{
    DialogRecorder dialogs;
    TSet_ReviewSale_OrderForm dialog(client());
    dialog.ActionCode = ReviewRules::Approve;
    dialog.OrderData = &list(ReviewRules::SaleOrders);
    dialog.show();
    // The submit button of the editor serves for the withdrawal in this dialog and is labelled
    // accordingly.
    QCOMPARE(dialog.submitButton()->text(), QStringLiteral("取消提交"));
    dialog.withdrawClick();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(value(db(), "select Sale_Order_Refered from Sale_Order where Sale_Order_ID = 'XS1'")
                 .toInt(),
             0);
    QCOMPARE(list(ReviewRules::SaleOrders).recordCount(), 0);
    // A withdrawal changes the submission mark only; stock moves with approvals and their
    // cancellation.
    QCOMPARE(stock(db(), "A"), 10.0);
}

void TestReviewQueue::recordApprovalLeavesPendingView_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("table");
    QTest::newRow("collection") << int(ReviewRules::SaleGatherings) << "Sale_Gathering";
    QTest::newRow("payment") << int(ReviewRules::StockGatherings) << "Stock_Gathering";
}

// Collections and payments go through the same steps, with the table name from the data row
// telling the column names apart.
void TestReviewQueue::recordApprovalLeavesPendingView()
{
    QFETCH(int, page);
    QFETCH(QString, table);
    DataSet& records = list(page);
    QCOMPARE(records.recordCount(), 1);
    DialogRecorder dialogs;
    const bool sales = page == ReviewRules::SaleGatherings;
    // The store has to be of the same kind as the page, sales for collections and purchases for
    // payments.
    OrderStore store(client(), sales ? OrderKind::sales() : OrderKind::purchases());
    TSet_ReviewSale_GatheringForm collection(store);
    TSet_ReviewStock_GatheringForm payment(store);
    // The payment dialog also derives from the sales one, so the shared steps run through one
    // reference.
    TSet_Sale_GatheringForm& dialog =
        sales ? static_cast<TSet_Sale_GatheringForm&>(collection) : payment;
    dialog.ActionCode = ReviewRules::Approve;
    dialog.Collections = &records;
    dialog.show();
    QVERIFY(dialog.amountEdit()->isReadOnly());
    // okClick is called on the concrete dialog; the common reference serves for the setup and the
    // checks.
    if (sales)
        collection.okClick();
    else
        payment.okClick();
    QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('|')));
    QCOMPARE(records.recordCount(), 0);
    // The table name is used twice: Sale_Gathering with Checked gives "select
    // Sale_Gathering_Checked from Sale_Gathering".
    const auto stored = [this, &table](const char* field) {
        return value(db(), QStringLiteral("select %1_%2 from %1").arg(table, QLatin1String(field)));
    };
    QCOMPARE(stored("Checked").toInt(), 1);
    QCOMPARE(stored("Audit_Man").toString(), client().CurrentUserName);
    QCOMPARE(stored("Audit_Date").toString(), QStringLiteral("2026-12-18"));
    // The read-only amount leaves the balance as stored.
    QCOMPARE(stored("Balance").toDouble(), 18.0);
}

// Of the three sheets, FY2 is waiting and FY3 is approved. The third is in neither view, so each
// view has to show exactly one.
void TestReviewQueue::expensePageShowsSubmittedSheets()
{
    DataSet& sheets = list(ReviewRules::Expenses);
    QVERIFY(sheets.isActive());
    m_queue->setPending(ReviewRules::Expenses, true);
    QCOMPARE(sheets.recordCount(), 1);
    QCOMPARE(sheets.text(u"Cust_Expenses_ID"), QStringLiteral("FY2"));
    m_queue->setPending(ReviewRules::Expenses, false);
    QCOMPARE(sheets.recordCount(), 1);
    QCOMPARE(sheets.text(u"Cust_Expenses_ID"), QStringLiteral("FY3"));
}

void TestReviewQueue::queueWindowPages()
{
    // Without the purchase review right the purchase pages stay empty.
    QVERIFY(reviewfixture::exec(
        db(), QStringLiteral("update Right_Group set Right_Group_RightType = 0 where "
                             "Right_Module_ID = '%1' and Right_Class_ID in (select Right_Class_ID "
                             "from Right_Class where Right_Class_Name = 'rotReviewStock_Order')")
                  .arg(client().RightModuleID())));
    // Closed so that the window does not decide on rights read before the update.
    client().baseData()->addDataSet("pmx_Right_GroupEx")->close();
    TReviewForm window(&client());
    window.show();
    // The page count does not depend on the rights: the purchase pages are there, but their grids
    // get no data set.
    QCOMPARE(window.pages()->count(), 5);
    QCOMPARE(window.grid(ReviewRules::SaleOrders)->model()->rowCount(), 1);
    QVERIFY(!window.grid(ReviewRules::StockOrders)->dataSet());
    QVERIFY(!window.grid(ReviewRules::StockGatherings)->dataSet());
    const int maker = window.grid(ReviewRules::SaleOrders)->findColumn("User_Sale_Man_Name");
    QCOMPARE(window.grid(ReviewRules::SaleOrders)->columnTitle(maker), QStringLiteral("制单人"));
    // The menu's handler sets the text of the open action from the current page and view, so it
    // has to run again after each change before the text is checked.
    window.suiPopupMenu1Popup();
    QCOMPARE(window.openAction()->text(), QStringLiteral("审核销售单"));

    window.approvedButton(ReviewRules::SaleOrders)->click();
    QCOMPARE(window.grid(ReviewRules::SaleOrders)->model()->rowCount(), 0);
    window.pages()->setCurrentIndex(ReviewRules::SaleGatherings);
    window.suiPopupMenu1Popup();
    QCOMPARE(window.openAction()->text(), QStringLiteral("审核收款单"));
    window.pages()->setCurrentIndex(ReviewRules::SaleOrders);
    window.suiPopupMenu1Popup();
    QCOMPARE(window.openAction()->text(), QStringLiteral("查看销售单"));
    // An empty list opens nothing.
    window.N1Click();
    // The flags read "是"/"否".
    window.pendingButton(ReviewRules::SaleOrders)->click();
    TLQDBGrid* orders = window.grid(ReviewRules::SaleOrders);
    int flag = 0;
    // Grid columns and model columns are numbered separately, so the model is searched for the
    // column that the grid shows as the flag. The bound ends the loop if there is none.
    while (flag < orders->model()->columnCount() &&
           orders->columnOfModelColumn(flag) != orders->findColumn("Sale_Order_Checked"))
        ++flag;
    QCOMPARE(orders->model()->index(0, flag).data().toString(), QStringLiteral("否"));
    // The window filters a view of its own: the sheets stay whole for everyone else.
    QCOMPARE(window.queue().list(ReviewRules::Expenses)->recordCount(), 1);
    // The window's queue shows 1 of the sheets while this list keeps its 3, and closing the window
    // must not change that either.
    QCOMPARE(list(ReviewRules::Expenses).recordCount(), 3);
    window.close();
    QCOMPARE(list(ReviewRules::Expenses).recordCount(), 3);
}

KESTREL_CLIENT_TEST_MAIN(TestReviewQueue)
#include "tst_ReviewQueue.moc"
