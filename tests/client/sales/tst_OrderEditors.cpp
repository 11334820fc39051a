// The sales and purchase order editors, the payment dialog and the order lists on a local
// client: what the line rules compute, what one save writes, and what is refused.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"
#include "SalesFixture.h"
#include "SpreadsheetText.h"

#include <AreaOpeners.h>
#include <ClientError.h>
#include <DM_User.h>
#include <DataSet.h>
#include <GoodsSalesManger.h>
#include <GoodsStocksManger.h>
#include <OrderDesigner.h>
#include <OrderPrintSetup.h>
#include <OrderStore.h>
#include <Set_SaleManger.h>
#include <Set_Sale_Gathering.h>
#include <Set_StockManger.h>
#include <SumGridView.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

using kestrel::DataSet;
using rightsfixture::scalar;

namespace {

// A customer of the user, the product rows of the goods fixture.
void addCustomer(QSqlDatabase db, const QString& userId)
{
    // Later tests lean on these values: Cust_Prompt 15 shows up in the limit box of a new sales
    // order, and the name and address are searched for in the printed PDF. User_Sale_Man_ID ties
    // the customer to the user who is logged in.
    salesfixture::exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, "
                                          "User_Sale_Man_ID, Cust_Prompt, Cust_Address) values "
                                          "('K1', '华联商厦', '%1', 15, '南京路1号')")
                               .arg(userId));
}

// The product picker answers with the product of that key.
void pickProduct(const QString& productId)
{
    // The key is captured by value because the opener is called long after pickProduct has
    // returned. The opener positions the source on the product and answers whether the row was
    // found. It stays installed until AreaOpeners::clear() runs in init or cleanup.
    AreaOpeners::pickGoods = [productId](QWidget*, DataSet& source, int) {
        return source.locate(u"Product_ID", productId);
    };
}

// Changes one field of the current row and posts straight away, so a test can read the computed
// columns after each call. The caller must have the right row current; nothing is located here.
void setLine(DataSet& lines, const char* field, const QVariant& value)
{
    lines.edit();
    lines.setValue(QString::fromLatin1(field), value);
    lines.post();
}

} // namespace

// Each test function runs between init and cleanup on a local client and database of its own, so
// order numbers start again at 000001 and row counts can be compared exactly. The tests drive the
// real editors through their click handlers and then read the result back with plain SQL.
class TestOrderEditors : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void linesComputeTotalsAndSaveInOneCall();
    void typedTotalSetsTheDiscount();
    void renumberedOrderMovesItsChildren();
    void duplicateNumberAndApprovalAreRefused();
    void approvedMeanwhileRefusesTheSave();
    void purchaseLineAndPaymentsAboveTotal();
    void paymentBalance();
    void fileOfStoredOrderIsWrittenAtOnce();
    void listDeletesAndRefusesApproved();
    void listConditionsQueryBothWays();
    void listMenusFollowRightsAndRows();
    void builtInTemplatePrintsToPdf();
    void designerTemplateServesTheNextPreview();

private:
    // Usable between init and cleanup, while m_local holds a client.
    TDM_ClientForm& client() const { return *m_local->form; }
    DataSet& module(const char* name) const
    {
        // The tests count on getting the same data set for the same name: newSavedOrder opens
        // pmx_Sale_Order, and its callers then locate the saved row in module("pmx_Sale_Order")
        // without opening it again.
        return *client().module("DM_CustManageForm")->addDataSet(QString::fromLatin1(name));
    }
    // The customer list positioned on K1 and the user's sales orders.
    DataSet& customers() const;
    // Saves a sales order for K1 with one line of product P1 through the real editor. Returns the
    // order's number, or an empty string when the editor refused the save.
    QString newSavedOrder(double price, double num);

    // Replaced in init and released in cleanup. References taken from client() or module() must
    // not outlive the test function.
    std::unique_ptr<rightsfixture::LocalClient> m_local;
};

void TestOrderEditors::init()
{
    // The openers are global, so a picker or document stub installed elsewhere would otherwise
    // answer in this test too.
    AreaOpeners::clear();
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    salesfixture::addGoods(m_local->db());
    // Needs the client from above: the customer is stored under the id of its current user.
    addCustomer(m_local->db(), client().CurrentUserID);
}

void TestOrderEditors::cleanup()
{
    AreaOpeners::clear();
    m_local.reset();
}

DataSet& TestOrderEditors::customers() const
{
    DataSet& list = module("pmx_CustManage");
    // Opened on the first call of a test and reused after that. The locate below runs on each
    // call, because the editors take the current row as the order's customer.
    if (!list.isActive())
        client().OpenNamedQuery(list, "pmx_CustManage");
    list.locate(u"Cust_ID", "K1");
    return list;
}

// Runs the whole path of a new order: open the list for K1, show the editor, add a line through
// the picker, set price and quantity, choose a responsible person and confirm. Since the picker
// stays installed and the list stays open, callers can go on working with both.
QString TestOrderEditors::newSavedOrder(double price, double num)
{
    pickProduct("P1");
    DataSet& orders = module("pmx_Sale_Order");
    client().OpenNamedQuery(orders, "pmx_Sale_Order", "Cust_ID", {"K1"});
    TSet_SaleMangerform editor(client());
    // 0 starts a new order; the tests that change a stored one set 1 and position OrderData on it
    // first. Mode, order and customer data are all set before show(), which fills the form from
    // them.
    editor.ActionCode = 0;
    editor.OrderData = &orders;
    editor.CustomerData = &customers();
    editor.show();
    editor.N1Click();
    setLine(editor.Lines(), "Product_Price", price);
    setLine(editor.Lines(), "Sale_Order_Detail_Num", num);
    // A sales order without a responsible person is refused by Confirm, so one has to be chosen
    // here.
    editor.responsibleBox()->setCurrentIndex(0);
    editor.Confirm();
    // A refusal reaches the caller as an empty number; a test that cares compares the number or
    // counts the stored orders.
    return editor.Saved ? editor.LoadedOrderID : QString();
}

// Follows one new sales order from the first line to the database: line amounts, order discount,
// clamping, dates, a refused confirm, and then a save whose parts must reach the service together.
void TestOrderEditors::linesComputeTotalsAndSaveInOneCall()
{
    pickProduct("P1");
    DialogRecorder dialogs;
    DataSet& orders = module("pmx_Sale_Order");
    client().OpenNamedQuery(orders, "pmx_Sale_Order", "Cust_ID", {"K1"});
    TSet_SaleMangerform editor(client());
    editor.ActionCode = 0;
    editor.OrderData = &orders;
    editor.CustomerData = &customers();
    editor.show();
    // The editor works on the order in a view of its own (OrderData after the show).
    QCOMPARE(editor.numberEdit()->text(), QStringLiteral("XS000001"));
    // The 15 comes from the customer's Cust_Prompt.
    QCOMPARE(editor.limitBox()->value(), 15);
    QCOMPARE(editor.OrderData->text(u"Cust_Name"), QStringLiteral("华联商厦"));

    editor.N1Click();
    QCOMPARE(editor.Lines().recordCount(), 1);
    editor.N1Click(); // the same product again adds nothing
    QCOMPARE(editor.Lines().recordCount(), 1);
    // The new line at the standard price 1.5, quantity 1: computed at once.
    QCOMPARE(editor.OrderData->value(u"Sale_Order_Sum_Money").toDouble(), 1.5);

    DataSet& lines = editor.Lines();
    // Price 10 times quantity 3 at 90 percent gives 27. Each setLine posts, so the amount is
    // worked out again after each of the three changes.
    setLine(lines, "Product_Price", 10);
    setLine(lines, "Sale_Order_Detail_Num", 3);
    setLine(lines, "Sale_Order_Detail_Agio", 90);
    QCOMPARE(lines.value(u"Sale_Order_Detail_Money").toDouble(), 27.0);
    // The fee comes off the amount: 27 - 7 = 20 profit, and the rate is profit over amount, 20 /
    // 27.
    setLine(lines, "Sale_Order_Detail_fee", 7);
    QCOMPARE(lines.value(u"Sale_Order_Detail_profit").toDouble(), 20.0);
    QCOMPARE(lines.value(u"Sale_Order_Detail_rate").toDouble(), 20.0 / 27.0);
    // The order discount applies to the sum of the line amounts but not to the fees: 27 at 50
    // percent is 13.5, less the fee of 7 leaves 6.5, and 6.5 / 13.5 is shown as 48.15.
    editor.agioBox()->setValue(50);
    QCOMPARE(editor.OrderData->value(u"Sale_Order_Sum_Money").toDouble(), 13.5);
    QCOMPARE(editor.OrderData->value(u"Sale_Order_Sum_profit").toDouble(), 6.5);
    QCOMPARE(editor.rateEdit()->text(), QStringLiteral("48.15"));
    // Values outside 0 to 100 are pulled back to the nearer bound. The discount is then put back
    // to 100, so that the stored total further down is the plain 27.
    editor.agioBox()->setValue(200);
    QCOMPARE(editor.agioBox()->value(), 100);
    editor.agioBox()->setValue(-5);
    QCOMPARE(editor.agioBox()->value(), 0);
    editor.agioBox()->setValue(100);
    // Both the first and the last day count, so a span that starts and ends on the same day is 1
    // day long.
    setLine(lines, "Sale_Order_Detail_StartDate", "2024-03-01");
    setLine(lines, "Sale_Order_Detail_EndDate", "2024-03-01");
    QCOMPARE(lines.value(u"Sale_Order_Detail_AllDate").toInt(), 1);

    // Without a responsible person the order stays open; a collection goes with the save.
    editor.Confirm();
    QCOMPARE(dialogs.allTexts().value(0), QStringLiteral("请选择负责人！"));
    DataSet& payments = editor.Collections();
    // The collection is posted to the editor's own data set and not yet written. Its 20 stays
    // below the order total of 27, which keeps the check of payments against the total from
    // refusing the save.
    payments.append();
    payments.setValue(u"Sale_Gathering_ID", "G1");
    payments.setValue(u"Sale_Order_ID", editor.OrderData->text(u"Sale_Order_ID"));
    payments.setValue(u"Sale_Gathering_Money", 20.0);
    payments.post();
    editor.responsibleBox()->setCurrentIndex(0);
    // Taken just before the second confirm. Exactly one more apply call afterwards shows that the
    // order, its line and the collection were sent together and not one by one.
    const int calls = m_local->service->applyCalls;
    editor.Confirm();
    QVERIFY2(editor.Saved, qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(m_local->service->applyCalls, calls + 1);
    QSqlDatabase db = m_local->db();
    QCOMPARE(scalar(db, "select Sale_Order_Sum_Money from Sale_Order").toDouble(), 27.0);
    // The first entry of the responsible box was the current user, whose id must end up in the
    // stored order.
    QCOMPARE(scalar(db, "select User_Sale_Man_ID from Sale_Order").toString(),
             client().CurrentUserID);
    QCOMPARE(scalar(db, "select count(*) from Sale_Order_Detail where Sale_Order_ID = "
                        "'XS000001'")
                 .toInt(),
             1);
    QCOMPARE(scalar(db, "select Sale_Order_ID from Sale_Gathering").toString(),
             QStringLiteral("XS000001"));
}

// Typing an order total works backwards to a whole discount percent, and the total is then
// computed again from that percent.
void TestOrderEditors::typedTotalSetsTheDiscount()
{
    pickProduct("P1");
    DialogRecorder dialogs;
    DataSet& orders = module("pmx_Sale_Order");
    client().OpenNamedQuery(orders, "pmx_Sale_Order", "Cust_ID", {"K1"});
    TSet_SaleMangerform editor(client());
    editor.ActionCode = 0;
    editor.OrderData = &orders;
    editor.CustomerData = &customers();
    editor.show();
    editor.N1Click();
    // One piece at 300 makes the line sum 300, the base for the discount below.
    setLine(editor.Lines(), "Product_Price", 300);
    editor.totalEdit()->setText("12a");
    // Setting text from code does not move the focus, so the handler for leaving the field is
    // called by hand.
    editor.suiDBEdit5Exit();
    // Compares the whole list of recorded texts, so a second message would fail as well.
    QCOMPARE(dialogs.allTexts(), QStringList{"金额必须是数字!"});
    // 250 of 300 is 83.33 percent, rounded to 83; 83 percent of 300 is 249, which replaces the
    // typed 250. No fee was entered, so the profit is 249 too.
    editor.totalEdit()->setText("250");
    editor.suiDBEdit5Exit();
    QCOMPARE(editor.agioBox()->value(), 83);
    // Total, discount and profit agree: the total is snapped to the whole percent.
    QCOMPARE(editor.OrderData->value(u"Sale_Order_Agio").toInt(), 83);
    QCOMPARE(editor.OrderData->value(u"Sale_Order_Sum_Money").toDouble(), 249.0);
    QCOMPARE(editor.OrderData->value(u"Sale_Order_Sum_profit").toDouble(), 249.0);
    // Rejecting must leave no pending change behind, neither in the list the caller handed over
    // nor in the lines. Otherwise a later save could write remains of the dropped order.
    editor.reject();
    QVERIFY(!orders.hasChanges());
    QVERIFY(!editor.Lines().hasChanges());
}

// Changing the number of a stored order must update that order and carry its lines along to the
// new number.
void TestOrderEditors::renumberedOrderMovesItsChildren()
{
    const QString number = newSavedOrder(5, 2);
    QCOMPARE(number, QStringLiteral("XS000001"));
    DataSet& orders = module("pmx_Sale_Order");
    QVERIFY(orders.locate(u"Sale_Order_ID", number));
    DialogRecorder dialogs;
    TSet_SaleMangerform editor(client());
    // In this mode the editor loads the order that OrderData is positioned on, hence the locate
    // above.
    editor.ActionCode = 1;
    editor.OrderData = &orders;
    editor.CustomerData = &customers();
    editor.show();
    QCOMPARE(editor.Lines().recordCount(), 1);
    editor.numberEdit()->setText("XS000777");
    editor.Confirm();
    QVERIFY2(editor.Saved, qPrintable(dialogs.allTexts().join('\n')));
    QSqlDatabase db = m_local->db();
    // One order after the save means that the renumbering changed the stored row and did not
    // insert a second one. The line then has to carry the new number, or it would belong to no
    // order.
    QCOMPARE(scalar(db, "select count(*) from Sale_Order").toInt(), 1);
    QCOMPARE(scalar(db, "select Sale_Order_ID from Sale_Order_Detail").toString(),
             QStringLiteral("XS000777"));
}

// Confirm checks a changed order twice against the database: its number must not belong to another
// order, and the order must not have been approved in the meantime.
void TestOrderEditors::duplicateNumberAndApprovalAreRefused()
{
    // The two saves get the numbers XS000001 and XS000002. The second order is then edited and
    // given the number of the first.
    newSavedOrder(5, 2);
    newSavedOrder(6, 1);
    QSqlDatabase db = m_local->db();
    QCOMPARE(scalar(db, "select count(*) from Sale_Order").toInt(), 2);
    DataSet& orders = module("pmx_Sale_Order");
    QVERIFY(orders.locate(u"Sale_Order_ID", "XS000002"));
    DialogRecorder dialogs;
    {
        TSet_SaleMangerform editor(client());
        editor.ActionCode = 1;
        editor.OrderData = &orders;
        editor.CustomerData = &customers();
        editor.show();
        editor.numberEdit()->setText("XS000001");
        editor.Confirm();
        QVERIFY(!editor.Saved);
        QVERIFY(dialogs.allTexts().last().endsWith(QStringLiteral(" 已经存在，请检查！")));
        // Its own number passes the uniqueness check; the stored order approved meanwhile
        // is refused.
        editor.numberEdit()->setText("XS000002");
        // Written straight to the database, so the editor's loaded row still says not approved.
        // The refusal can only come from asking the stored order again.
        salesfixture::exec(db, "update Sale_Order set Sale_Order_Checked = 1 where "
                               "Sale_Order_ID = 'XS000002'");
        editor.Confirm();
        QVERIFY(!editor.Saved);
        QCOMPARE(dialogs.allTexts().last(), QStringLiteral("已经审核，不能修改！"));
    }
    QCOMPARE(scalar(db, "select count(*) from Sale_Order").toInt(), 2);
}

// Approval can also arrive between the check and the write. This test skips the check by calling
// the store directly and expects the write itself to fail.
void TestOrderEditors::approvedMeanwhileRefusesTheSave()
{
    newSavedOrder(5, 2);
    DataSet& orders = module("pmx_Sale_Order");
    QVERIFY(orders.locate(u"Sale_Order_ID", "XS000001"));
    QSqlDatabase db = m_local->db();
    TSet_SaleMangerform editor(client());
    editor.ActionCode = 1;
    editor.OrderData = &orders;
    editor.CustomerData = &customers();
    editor.show();
    setLine(editor.Lines(), "Sale_Order_Detail_Num", 9);
    // Approved after the check: the write matches the approval flag as read and fails.
    salesfixture::exec(db, "update Sale_Order set Sale_Order_Checked = 1");
    try {
        // LoadedOrderID names the order as it was read, which is how the store finds the row even
        // when the number was edited.
        editor.store().save(*editor.OrderData, editor.LoadedOrderID);
        QFAIL("an approved order was overwritten");
    } catch (const ClientError&) {
    }
    // The quantity is still the 2 from newSavedOrder and not the 9 set above, so the refused order
    // write took its line change down with it.
    QCOMPARE(scalar(db, "select Sale_Order_Detail_Num from Sale_Order_Detail").toDouble(), 2.0);
    // Refused through OK as well: the editor stays, and the user goes on changing it
    // (withdrawing the submission edits the row the refused save had posted).
    DialogRecorder dialogs;
    editor.Confirm();
    QVERIFY(!editor.Saved);
    QVERIFY(!dialogs.shown.isEmpty());
    // Toggles the submission. The comparison derives the flag from the caption: a button offering
    // to withdraw (取消提交) must go with 1, any other caption with 0, so form and data cannot drift
    // apart.
    editor.suiButton3Click();
    QCOMPARE(editor.OrderData->value(u"Sale_Order_Refered").toInt(),
             editor.submitButton()->text() == QStringLiteral("取消提交") ? 1 : 0);
    editor.reject();
}

// The purchase editor differs from the sales editor in its line rule and in what it asks for. The
// test covers a cleared price, payments above the total, and a save without choosing a responsible
// person.
void TestOrderEditors::purchaseLineAndPaymentsAboveTotal()
{
    pickProduct("P1");
    // Set before the line is added, because the new line takes its price from the product.
    salesfixture::exec(m_local->db(), "update Product set Stock_Standard_Price = 25");
    DialogRecorder dialogs;
    DataSet& orders = module("pmx_Stock_Order");
    client().OpenNamedQuery(orders, "pmx_Stock_Order", "Cust_ID", {"K1"});
    TSet_StockMangerForm editor(client());
    editor.ActionCode = 0;
    editor.OrderData = &orders;
    editor.CustomerData = &customers();
    editor.show();
    QCOMPARE(editor.numberEdit()->text(), QStringLiteral("CG000001"));
    editor.N1Click();
    DataSet& lines = editor.Lines();
    // A new purchase line starts with the amount 0, whereas the sales line in the first test has
    // an amount at once.
    QCOMPARE(lines.value(u"Stock_Order_Detail_Money").toDouble(), 0.0);
    // 25 at 90 percent is 22.5, times 4 pieces is 90. The discount alone, set first, has no effect
    // that is checked here.
    setLine(lines, "Stock_Order_Detail_Agio", 90);
    setLine(lines, "Stock_Order_Detail_Num", 4);
    QCOMPARE(lines.value(u"Stock_Order_Detail_Money").toDouble(), 90.0);
    QCOMPARE(editor.OrderData->value(u"Stock_Order_Sum_Money").toDouble(), 90.0);
    // A cleared price clears the amount and leaves the total.
    setLine(lines, "Product_Price", QVariant());
    QVERIFY(lines.isNull(u"Stock_Order_Detail_Money"));
    QCOMPARE(editor.OrderData->value(u"Stock_Order_Sum_Money").toDouble(), 90.0);
    // Brings the line back to 90; the payment check below compares against that total.
    setLine(lines, "Product_Price", 25);
    DataSet& payments = editor.Collections();
    payments.append();
    payments.setValue(u"Stock_Gathering_ID", "SG1");
    payments.setValue(u"Stock_Order_ID", "CG000001");
    // 100 is above the total of 90 and must be refused. The corrected payment of exactly 90 is
    // accepted, so the limit includes the total itself.
    payments.setValue(u"Stock_Gathering_Money", 100.0);
    payments.post();
    editor.Confirm();
    QCOMPARE(dialogs.allTexts().last(), QStringLiteral("付款金额不能大于采购总额！请检查。"));
    // The payment is still the current row after the refused confirm, so it can be edited in
    // place.
    payments.edit();
    payments.setValue(u"Stock_Gathering_Money", 90.0);
    payments.post();
    editor.Confirm();
    QVERIFY2(editor.Saved, qPrintable(dialogs.allTexts().join('\n')));
    // No responsible person was chosen on the form; the stored order carries the name of the
    // current user.
    QCOMPARE(scalar(m_local->db(), "select User_Sale_Man_Name from Stock_Order").toString(),
             client().CurrentUserName);
}

// Each payment stores what remains open after it: the order total less the other payments less its
// own amount. The three blocks add a first payment, try one too many, and edit the first one
// again.
void TestOrderEditors::paymentBalance()
{
    newSavedOrder(1000, 1);
    DataSet& orders = module("pmx_Sale_Order");
    QVERIFY(orders.locate(u"Sale_Order_ID", "XS000001"));
    // The dialog works on a store and needs no order editor. The details have to be opened first,
    // since the balance is computed from the payments already recorded for the order.
    OrderStore store(client(), OrderKind::sales());
    store.openDetails("XS000001");
    DialogRecorder dialogs;
    {
        TSet_Sale_GatheringForm first(store);
        first.ActionCode = 0;
        first.OrderID = "XS000001";
        first.OrderTotal = 1000;
        first.show();
        // With no earlier payment the dialog offers the full total, which would leave a balance of
        // 0.
        QCOMPARE(first.amountEdit()->text(), QStringLiteral("1000"));
        QCOMPARE(first.balanceEdit()->text(), QStringLiteral("0"));
        first.amountEdit()->setText("400");
        // Payment mode and collector are required, so both are chosen before confirming.
        first.modeBox()->setCurrentIndex(0);
        first.userBox()->setCurrentIndex(0);
        first.Confirm();
        QVERIFY2(dialogs.allTexts().isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    }
    // The order is stored: the collection was written at once.
    QCOMPARE(scalar(m_local->db(), "select Sale_Gathering_Balance from Sale_Gathering").toDouble(),
             600.0);
    {
        TSet_Sale_GatheringForm second(store);
        second.ActionCode = 0;
        second.OrderID = "XS000001";
        second.OrderTotal = 1000;
        second.show();
        // Once a payment exists, the dialog offers 0 and shows what is still open, 1000 - 400 =
        // 600.
        QCOMPARE(second.amountEdit()->text(), QStringLiteral("0"));
        QCOMPARE(second.balanceEdit()->text(), QStringLiteral("600"));
        // 1000 - 400 - 700 would leave -100, and a negative balance is refused.
        second.amountEdit()->setText("700");
        second.modeBox()->setCurrentIndex(0);
        second.userBox()->setCurrentIndex(0);
        second.Confirm();
        QVERIFY(dialogs.allTexts().last().endsWith(QStringLiteral(" 不能为负数，请检查！")));
        // The refused record is dropped here, so that the 400 is the one payment left for the next
        // block.
        second.reject();
    }
    // The edit mode works on the current row of the store's payments.
    QVERIFY(store.payments().locate(u"Sale_Gathering_Money", 400.0));
    {
        TSet_Sale_GatheringForm edit(store);
        edit.ActionCode = 1;
        edit.OrderTotal = 1000;
        edit.show();
        edit.amountEdit()->setText("300");
        // The record being edited is left out of the sum of the others: 1000 - 300 = 700. Counting
        // its stored 400 as well would give 300.
        QCOMPARE(edit.balanceEdit()->text(), QStringLiteral("700"));
        edit.reject();
    }
}

// A document linked to an order takes one of two ways: with a stored order the link is written
// immediately, with an unsaved one it waits in the data set for the order's save.
void TestOrderEditors::fileOfStoredOrderIsWrittenAtOnce()
{
    newSavedOrder(5, 1);
    // Stands in for the document picker. When a link is wanted, it fills the row it is handed and
    // reports success; a request just to open a document is declined.
    AreaOpeners::linkDocument = [](DataSet& links, bool openOnly) {
        if (openOnly)
            return false;
        links.setValue(u"Document_ID", "D1");
        links.setValue(u"Document_Name", "报价.doc");
        return true;
    };
    OrderStore store(client(), OrderKind::sales());
    store.openDetails("XS000001");
    QVERIFY(store.addFile("XS000001"));
    QCOMPARE(scalar(m_local->db(), "select Document_Name from Sale_Order_Files where "
                                   "Sale_Order_ID = 'XS000001'")
                 .toString(),
             QStringLiteral("报价.doc"));
    // An order not stored yet keeps the link for its save.
    store.openDetails("XS000099");
    QVERIFY(store.addFile("XS000099"));
    QCOMPARE(scalar(m_local->db(), "select count(*) from Sale_Order_Files").toInt(), 1);
    QVERIFY(store.files().hasChanges());
}

// Deleting from the order list asks the database about approval, removes the lines with the order,
// and keeps the row count and the sum row in step.
void TestOrderEditors::listDeletesAndRefusesApproved()
{
    newSavedOrder(5, 1);
    newSavedOrder(6, 1);
    QSqlDatabase db = m_local->db();
    TGoodsSalesMangerForm window(&client());
    window.show();
    QCOMPARE(window.ClientDataSet1.recordCount(), 2);
    // The sum of the two order totals, 5 and 6, in column 2 of the grid.
    QCOMPARE(window.sumView()->sum(2), 11.0);
    QVERIFY(window.ClientDataSet1.locate(u"Sale_Order_ID", "XS000002"));
    // Approved after the list loaded: the server is asked.
    salesfixture::exec(db, "update Sale_Order set Sale_Order_Checked = 1 where Sale_Order_ID = "
                           "'XS000002'");
    DialogRecorder dialogs;
    // Deletes the current row of the list, which is why each call is preceded by a locate.
    window.N3Click();
    QCOMPARE(dialogs.allTexts().last(), QStringLiteral("已经审核，不能删除！"));
    // Both orders still have their line, so the refusal came before anything was removed.
    QCOMPARE(scalar(db, "select count(*) from Sale_Order_Detail").toInt(), 2);
    QVERIFY(window.ClientDataSet1.locate(u"Sale_Order_ID", "XS000001"));
    window.N3Click();
    QCOMPARE(scalar(db, "select count(*) from Sale_Order").toInt(), 1);
    QCOMPARE(scalar(db, "select count(*) from Sale_Order_Detail").toInt(), 1);
    QCOMPARE(window.ClientDataSet1.recordCount(), 1);
    // Order XS000001 with its 5 is gone and 6 remains, without the test reloading the list.
    QCOMPARE(window.sumView()->sum(2), 6.0);
}

// Runs the list's conditions through the real query, where a mistake in the generated SQL would
// show as an error or a wrong row count.
void TestOrderEditors::listConditionsQueryBothWays()
{
    newSavedOrder(5, 1);
    TGoodsSalesMangerForm window(&client());
    window.show();
    window.box("suiComboBox3")->setCurrentText(QStringLiteral("[全部]"));
    window.suiButton1Click();
    QCOMPARE(window.ClientDataSet1.recordCount(), 1);
    // The name is added to the box because no such user exists. Its apostrophe would end an SQL
    // string early if it were not escaped; the expected result is simply an empty list.
    window.box("suiComboBox8")->addItem(QStringLiteral("O'Brien"));
    window.box("suiComboBox8")->setCurrentText(QStringLiteral("O'Brien"));
    window.suiButton1Click();
    QCOMPARE(window.ClientDataSet1.recordCount(), 0);
    // F5 lists the orders of the user's customers again.
    window.RefreshData();
    QCOMPARE(window.ClientDataSet1.recordCount(), 1);
}

// A menu entry needs both the right for its action and, for edit and delete, a row to act on.
void TestOrderEditors::listMenusFollowRightsAndRows()
{
    // Grants the sales order class all actions except 2. That this number belongs to deleting
    // shows below, where the delete entry stays disabled on a filled list while edit is enabled.
    auto noDelete = [](const QString& rightClass, int action) {
        return rightClass == QLatin1String("rotSale_Order") && action != 2;
    };
    TGoodsSalesMangerForm sales(&client());
    sales.show();
    sales.ApplyMenuRights(noDelete);
    QVERIFY(sales.newAction()->isEnabled());
    QVERIFY(!sales.editAction()->isEnabled()); // an empty list
    newSavedOrder(5, 1);
    // The state of the menu is worked out again from the rows that are loaded, so the list is
    // refreshed before the rights are applied a second time.
    sales.RefreshData();
    sales.ApplyMenuRights(noDelete);
    QVERIFY(sales.editAction()->isEnabled());
    QVERIFY(!sales.deleteAction()->isEnabled());
    QVERIFY(sales.deleteAction()->text().startsWith(QStringLiteral("删除")));
    TGoodsStocksMangerForm purchases(&client());
    purchases.show();
    // All actions are granted for purchase orders, so the delete entry can be disabled here only
    // because the list has no rows.
    purchases.ApplyMenuRights([](const QString& rightClass, int) {
        return rightClass == QLatin1String("rotStock_Order");
    });
    QVERIFY(purchases.newAction()->isEnabled());
    QVERIFY(!purchases.deleteAction()->isEnabled());
}

namespace {

// Extracts the text with the external tool pdftotext, writing to standard output. If the tool
// cannot be started or fails, the result is an empty string and the text checks of the caller
// fail.
QString pdfText(const QString& path)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    run.waitForFinished(20000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// A word of a PDF page and its box in points (pdftotext -bbox).
struct PdfWord
{
    // May hold several words of the sentence or just a part; the tool decides where a word ends,
    // so callers search with contains.
    QString text;
    QRectF box;
};

// Parses the markup that pdftotext prints with -bbox into words with their boxes, and stores the
// page size in *page. Coordinates start at the top left and y grows downwards, so a word further
// down has the larger top. Without usable output the list is empty and the size is 0 by 0.
QList<PdfWord> pdfWords(const QString& path, QSizeF* page)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    run.waitForFinished(20000);
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    static const QRegularExpression pageSize(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    const auto size = pageSize.match(html);
    *page = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words << PdfWord{m.captured(5),
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return words;
}

// Returns the first word containing the text, or nullptr. The pointer leads into the list passed
// in, so that list must stay alive and unchanged while the pointer is used.
const PdfWord* wordWith(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words) {
        if (w.text.contains(text))
            return &w;
    }
    return nullptr;
}

} // namespace

// Exports one order as PDF, CSV and spreadsheet and checks the content in each, plus the placing
// of the text on the PDF page.
void TestOrderEditors::builtInTemplatePrintsToPdf()
{
    // Set before the order is saved, so that line and report can carry the bar code instead of the
    // key P1.
    salesfixture::exec(
        m_local->db(),
        "update Product set Product_BarCode = '6901234567892' where Product_ID = 'P1'");
    newSavedOrder(12.5, 4);
    DataSet& orders = module("pmx_Sale_Order");
    QVERIFY(orders.locate(u"Sale_Order_ID", "XS000001"));
    // A template path that is gone: the built-in template serves.
    QVERIFY(OrderPrintSetup::setTemplatePath(client(), "/nonexistent/old.frf", nullptr));
    TSet_SaleMangerform editor(client());
    editor.ActionCode = 1;
    editor.OrderData = &orders;
    editor.CustomerData = &customers();
    editor.show();
    const OrderReport report = editor.BuildReport();
    QCOMPARE(report.layout(), OrderTemplate::builtIn());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("order.pdf");
    QString error;
    QVERIFY2(report.exportTo(pdf, &error), qPrintable(error));
    // The text copies as the characters printed ("金" not a radical look-alike).
    const QString text = pdfText(pdf);
    // The order has 4 pieces at 12.5, hence 12.50 for the line price and 50.00 for the amount.
    for (const char* expected : {"销售订单", "华联商厦", "南京路1号", "螺栓", "12.50￥", "50.00￥",
                                 "合计", "金额", "生产批号", "6901234567892"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + QStringLiteral(" not in:\n") + text));
    // The amount of space before the page count depends on how pdftotext lays out the line, so any
    // run of whitespace is accepted.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Page 1 of\\s+1"))));

    // Laid out for the page: the title at its point size across the top, centred; the
    // lines at theirs, below it; all of it on the page.
    QSizeF page;
    const QList<PdfWord> words = pdfWords(pdf, &page);
    // A4 portrait in points, rounded to whole numbers.
    QCOMPARE(page.toSize(), QSize(595, 842));
    const PdfWord* title = wordWith(words, QStringLiteral("销售订单"));
    const PdfWord* product = wordWith(words, QStringLiteral("螺栓"));
    const PdfWord* pageLine = wordWith(words, QStringLiteral("Page"));
    // The boxes are dereferenced from here on, so a word that was not found must end the test
    // first.
    QVERIFY(title && product && pageLine);
    const double points = OrderReport::kTitlePoints;
    // A word's box is somewhat taller than its point size because it spans the font's ascent and
    // descent. The bounds of 1 to 1.8 times the size leave room for that and still catch text
    // scaled wrongly for the page.
    QVERIFY2(title->box.height() > points && title->box.height() < points * 1.8,
             qPrintable(QString::number(title->box.height())));
    QVERIFY2(product->box.height() > OrderReport::kBodyPoints &&
                 product->box.height() < OrderReport::kBodyPoints * 1.8,
             qPrintable(QString::number(product->box.height())));
    // Up to 30 points off the middle of the page counts as centred.
    QVERIFY2(std::abs(title->box.center().x() - page.width() / 2) < 30,
             qPrintable(QString::number(title->box.center().x())));
    QVERIFY(title->box.top() > 30 && title->box.bottom() < product->box.top());
    QVERIFY(pageLine->box.bottom() < page.height() && pageLine->box.top() > page.height() / 2);
    for (const PdfWord& w : words)
        QVERIFY2(QRectF(QPointF(0, 0), page).contains(w.box), qPrintable(w.text));

    // The code the user gave the product, not its key; the total sums the quantity and
    // the amount and leaves the per-unit columns empty.
    QVERIFY2(report.exportTo(dir.filePath("order.csv"), &error), qPrintable(error));
    QFile csv(dir.filePath("order.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(csv.readAll());
    // Between name and unit two columns are empty; then come price 12.50, discount 100, quantity 4
    // and amount 50.00.
    QVERIFY2(lines.contains(QStringLiteral("6901234567892;螺栓;;;个;12.50￥;100;4;50.00￥")),
             qPrintable(lines));
    // Price and discount stay blank in the total row, since adding them up over lines would mean
    // nothing.
    QVERIFY2(lines.contains(QStringLiteral("合计;;;;;;;4.00;50.00￥")), qPrintable(lines));

    // The spreadsheet export holds numbers a spreadsheet program adds up.
    const QString xlsx = dir.filePath("order.xlsx");
    QVERIFY2(report.exportTo(xlsx, &error), qPrintable(error));
    // Reading the workbook back needs an office program; without one the test ends here, with the
    // PDF and CSV checks done.
    if (!sheettest::officeAvailable())
        return;
    const sheettest::Sheet sheet = sheettest::readWorkbooks({xlsx}).value(xlsx);
    // The second member of a cell tells text (true) from a number (false). The bar code has to be
    // text, as it is an identifier and not something to add up; price, quantity and amount have to
    // be numbers.
    QCOMPARE(sheettest::at(sheet, 1, 0), (sheettest::Cell{"6901234567892", true}));
    QCOMPARE(sheettest::at(sheet, 1, 1), (sheettest::Cell{"螺栓", true}));
    QCOMPARE(sheettest::at(sheet, 1, 5), (sheettest::Cell{"¥12.50", false}));
    QCOMPARE(sheettest::at(sheet, 1, 7), (sheettest::Cell{"4", false}));
    QCOMPARE(sheettest::at(sheet, 1, 8), (sheettest::Cell{"¥50.00", false}));
    QCOMPARE(sheettest::at(sheet, 2, 0), (sheettest::Cell{"合计", true}));
    QCOMPARE(sheettest::at(sheet, 2, 5), sheettest::Cell{});
    QCOMPARE(sheettest::at(sheet, 2, 8), (sheettest::Cell{"¥50.00", false}));
    editor.reject();
}

// A template saved in the designer becomes the one the next report uses, without any further
// setting.
void TestOrderEditors::designerTemplateServesTheNextPreview()
{
    newSavedOrder(3, 1);
    QTemporaryDir dir;
    {
        TOrderDesignerForm designer(client(), OrderTemplate::builtIn());
        designer.titleEdit()->setText("发货单");
        // Removing the first column makes the product name the first one, which is checked in the
        // report's layout below.
        designer.columnTable()->removeRow(0);
        // Saved without an extension; the path stored afterwards ends in .frf, so saveAs both
        // completes the name and records the file as the current template.
        QVERIFY(designer.saveAs(dir.filePath("mine")));
    }
    QCOMPARE(OrderPrintSetup::templatePath(client()), dir.filePath("mine.frf"));
    DataSet& orders = module("pmx_Sale_Order");
    QVERIFY(orders.locate(u"Sale_Order_ID", "XS000001"));
    TSet_SaleMangerform editor(client());
    editor.ActionCode = 1;
    editor.OrderData = &orders;
    editor.CustomerData = &customers();
    editor.show();
    // The report is built by an editor opened after the designer closed, so the changed title can
    // only have come through the saved template.
    const OrderReport report = editor.BuildReport();
    QCOMPARE(report.layout().title, QStringLiteral("发货单"));
    QCOMPARE(report.layout().columns.first().caption, QStringLiteral("产品名称"));
    QVERIFY(report.html().contains(QStringLiteral("发货单")));
    editor.reject();
}

KESTREL_CLIENT_TEST_MAIN(TestOrderEditors)
#include "tst_OrderEditors.moc"
