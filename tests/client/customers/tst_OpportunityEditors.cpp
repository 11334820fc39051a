// The opportunity editor with its quotes, and the service record editor, on a fresh SQLite
// database (the local run mode): defaults and bounds, the lower pages that need a saved
// opportunity, the quote lines' money, the one-call saves and deletes, refusals that keep
// the input.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <AreaOpeners.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <FileListPanel.h>
#include <LQDateEdit.h>
#include <LookupChoice.h>
#include <Set_Cust_SaleWren.h>
#include <Set_Cust_SaleWren_QuoteMe.h>
#include <Set_Cust_SaleWren_QuoteOther.h>
#include <Set_Cust_Service.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::LocalClient;
using rightsfixture::quoted;
using rightsfixture::scalar;

namespace {

// Runs one statement and logs the SQL with the driver's error when it fails. The result only comes
// back as a bool, so the tests wrap the calls in QVERIFY to stop at a failed setup step instead of
// checking data that was not written.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// Picks an entry by its exact visible text. findText() gives -1 for an unknown text and
// setCurrentIndex(-1) clears the box, so a wrong name does not fail here but shows up later as a
// "please choose" refusal from the editor.
void choose(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
}

} // namespace

// Qt Test runs the private slots in declared order: initTestCase() once, then init() and cleanup()
// around each test and around each data row of lineMoney(). The fixture is rebuilt each time, so
// no test may count on rows or set positions left by an earlier one.
class TestOpportunityEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newOpportunityOpensItsPagesOnApply();
    void refusedApplyKeepsEntries();
    void editorBecomesOwner();
    void lineMoney_data();
    void lineMoney();
    void quoteChecksAndSavesWithLines();
    void competitorQuoteFromPicker();
    void quoteDeleteComesBackWhenRefused();
    void opportunityFilesSentAtOnce();
    void opportunityDeleteTakesEverythingInOneCall();
    void servicePhonesStaffAndFiles();

private:
    // The helpers below sit outside the slots section, since Qt Test would otherwise run those
    // without arguments as tests.
    TDM_CustManageForm& module();
    DataSet& openSet(const QString& name);
    std::unique_ptr<TSet_Cust_SaleWrenForm> openOpportunity(int actionCode);
    std::unique_ptr<TSet_Cust_SaleWren_QuoteMeForm> openQuote(int actionCode);
    void addOpportunity(const QString& id, const QString& owner);

    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
    // A view on a set reached through m_local, so it has to be released before m_local; cleanup()
    // does this explicitly.
    std::unique_ptr<DataSet> m_records;
};

void TestOpportunityEditors::initTestCase()
{
    RegisterCustomersWindows();
}

// The rows go in through plain SQL first and the sets are opened after that, because an open set
// does not see rows inserted behind it until it is read again. A failed check in here makes Qt
// Test skip the test that would follow.
void TestOpportunityEditors::init()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlDatabase db = m_local->db();
    const QString me = quoted(m_local->form->CurrentUserID);
    QVERIFY(exec(db, "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                     "('C1', '甲公司', " + me + ")"));
    QVERIFY(exec(db, "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, Cust_Bond_Man_Name, "
                     "Cust_Bond_Man_PhoneWork, Cust_Bond_Man_Mobile) values "
                     "('B1', 'C1', '张三', '010-1234', '13900000001')"));
    // The rate and state names are the texts that choose() looks up in the editors, while the IDs
    // RT1 and ST1 are what addOpportunity() stores.
    QVERIFY(exec(db, "insert into Cust_SaleWren_Rate (Cust_SaleWren_Rate_ID, Cust_SaleWren_Rate_Name) "
                     "values ('RT1', '测试高')"));
    QVERIFY(exec(db, "insert into Cust_SaleWren_State (Cust_SaleWren_State_ID, "
                     "Cust_SaleWren_State_Name) values ('ST1', '测试洽谈')"));
    // Two records of one customer that differ only in Cust_Keep_IsQuote: the customer's view holds
    // both, the opportunity editor's follow-up page only K1.
    QVERIFY(exec(db, "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID, "
                     "Cust_Keep_IsQuote) values ('K1', 'C1', " + me + ", 1), ('K2', 'C1', " + me +
                         ", 0)"));
    QVERIFY(exec(db, "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                     "Product_Type_Name) values ('PT1', '', '测试类')"));
    // The price of 1200 is the base of the money figures in the quote tests, such as 2400 for two
    // and 3600 for three.
    QVERIFY(exec(db, "insert into Product (Product_ID, Product_Type_ID, Product_Name, Product_Unit, "
                     "Sale_Standard_Price) values ('P1', 'PT1', '测试打印机', '台', 1200)"));
    // Two salespeople besides the current user: U2 owns the opportunity in editorBecomesOwner(),
    // and both names serve as the staff list of the service record.
    QVERIFY(exec(db, "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) "
                     "values ('U2', '测试乙'), ('U3', '测试丙')"));
    // Read again after the insert above so that the salesperson list holds U2 and U3.
    m_local->form->ReopenDataSet(*m_local->form->baseData()->addDataSet("pmx_User_Sale_Man"));
    m_local->form->LoadTableCaptions();
    m_local->form->LoadFieldCaptions();
    DataSet& customers = openSet(TDM_CustManageForm::customerListName());
    // Makes C1 the current customer. The editors are handed this set, not an ID, and the tests
    // expect the saved records to carry C1.
    QVERIFY(customers.locate(u"Cust_ID", "C1"));
    openSet("pmx_Cust_Bond_Man");
    openSet("pmx_Cust_SaleWren");
    // The customer window's record tab: a view of the records on the customer.
    m_records.reset(openSet("pmx_Cust_Keep").createView());
    m_records->setFilter("Cust_ID = 'C1'");
    m_records->setFiltered(true);
    // Pins the clock to 17 December 2026, 09:30, so the default dates can be compared with a fixed
    // value. The clock belongs to the form inside m_local, so it has to be set again for each
    // test.
    m_local->form->clock().setTestClock([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 30)); });
}

// The two hooks are static and would carry over into the next test, so they are emptied here. The
// view goes before m_local, whose data it reads, and the dialog recorder goes last, so it is still
// there while the form is torn down.
void TestOpportunityEditors::cleanup()
{
    TSet_Cust_SaleWrenForm::quoteEditor = {};
    TSet_Cust_SaleWrenForm::keepEditor = {};
    m_records.reset();
    m_local.reset();
    m_dialogs.reset();
}

// Looked up on each call and not kept, because the form that holds the module is rebuilt for each
// test and a stored reference would dangle.
TDM_CustManageForm& TestOpportunityEditors::module()
{
    auto* found = m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    Q_ASSERT(found);
    return *found;
}

DataSet& TestOpportunityEditors::openSet(const QString& name)
{
    DataSet& set = module().set(name);
    m_local->form->OpenDataSetForUser(set, true);
    return set;
}

// Writes the opportunity past the editor, then reopens the set and makes the new row current,
// which is the row an editor opened with action code 1 works on. After two calls the second row is
// the current one. A failed QVERIFY marks the test as failed but returns only from this helper.
void TestOpportunityEditors::addOpportunity(const QString& id, const QString& owner)
{
    QVERIFY(exec(m_local->db(),
                 "insert into Cust_SaleWren (Cust_SaleWren_ID, Cust_ID, User_Sale_Man_ID, "
                 "Cust_SaleWren_Rate_ID, Cust_SaleWren_State_ID, Cust_SaleWren_Date, "
                 "Cust_SaleWren_BargainDate, Cust_SaleWren_Odds) values ('" + id + "', 'C1', " +
                     quoted(owner) + ", 'RT1', 'ST1', '2026-12-01', '2027-01-01', 40)"));
    m_local->form->ReopenDataSet(module().set("pmx_Cust_SaleWren"));
    QVERIFY(module().set("pmx_Cust_SaleWren").locate(u"Cust_SaleWren_ID", id));
}

// Action code 0 starts a new opportunity and 1 edits the current row of the set. The sets are
// assigned before show(), since the tests read filled fields straight after it. The caller owns
// the editor; the sets are only lent to it and must outlive it.
std::unique_ptr<TSet_Cust_SaleWrenForm> TestOpportunityEditors::openOpportunity(int actionCode)
{
    auto editor = std::make_unique<TSet_Cust_SaleWrenForm>(module());
    editor->ActionCode = actionCode;
    editor->OpportunityData = &module().set("pmx_Cust_SaleWren");
    editor->CustomerData = &module().set(TDM_CustManageForm::customerListName());
    // The editor puts a view of its own in KeepData, so after show() a test reads the follow-ups
    // through editor->KeepData and uses m_records only to check that the window's filter is
    // untouched.
    editor->KeepData = m_records.get();
    editor->ContactData = &module().set("pmx_Cust_Bond_Man");
    editor->QuoteMeData = module().addDataSet("pmx_Cust_SaleWren_QuoteMe");
    editor->QuoteMeGoodsData = module().addDataSet("pmx_Cust_SaleWren_QuoteMeGoods");
    editor->QuoteOtherData = module().addDataSet("pmx_Cust_SaleWren_QuoteOther");
    editor->QuoteOtherGoodsData = module().addDataSet("pmx_Cust_SaleWren_QuoteOtherGoods");
    editor->show();
    return editor;
}

// Needs the owning opportunity to be the current row, so the tests call addOpportunity() first and
// open the quote set by that opportunity's key. As in openOpportunity(), the data pointers are set
// before show().
std::unique_ptr<TSet_Cust_SaleWren_QuoteMeForm> TestOpportunityEditors::openQuote(int actionCode)
{
    auto editor = std::make_unique<TSet_Cust_SaleWren_QuoteMeForm>(module());
    editor->ActionCode = actionCode;
    editor->OpportunityData = &module().set("pmx_Cust_SaleWren");
    editor->CustomerData = &module().set(TDM_CustManageForm::customerListName());
    editor->QuoteData = module().addDataSet("pmx_Cust_SaleWren_QuoteMe");
    editor->LinesData = module().addDataSet("pmx_Cust_SaleWren_QuoteMeGoods");
    editor->show();
    return editor;
}

void TestOpportunityEditors::newOpportunityOpensItsPagesOnApply()
{
    DataSet& records = *m_records;
    auto editor = openOpportunity(0);
    // Quotes, files and follow-ups hang on the opportunity's ID, so the lower pages stay locked
    // until the row has been saved.
    QVERIFY(!editor->lowerPages()->isEnabled());
    QCOMPARE(editor->oddsEdit()->value(), 0);
    QCOMPARE(editor->dateEdit()->dateValue(), QDate(2026, 12, 17));
    // The follow-up page shows the customer's records entered as follow-ups, in a view of
    // its own: the window's records keep their filter.
    QCOMPARE(editor->KeepData->recordCount(), 1);
    QCOMPARE(editor->KeepData->text(u"Cust_Keep_ID"), QString("K1"));
    QCOMPARE(records.filter(), QString("Cust_ID = 'C1'"));

    // The boxes clamp out of range input instead of refusing it: 150 becomes 100 here and -5
    // becomes 0 below.
    editor->oddsEdit()->setValue(150);
    QCOMPARE(editor->oddsEdit()->value(), 100);
    editor->bargainMoneyEdit()->setValue(-5);
    QCOMPARE(editor->bargainMoneyEdit()->value(), 0);
    // The clamped value is already in the data set although nothing has been applied, so the
    // controls write through to the row as they change.
    QCOMPARE(editor->OpportunityData->value(u"Cust_SaleWren_Odds").toInt(), 100);

    // The checks in order: rate, state, date, bargain date; the name is not required.
    const QString caption = LookupChoice::captionOf(*m_local->form, "Cust_SaleWren_Rate");
    // The caption is first pinned to a literal, so the message check below cannot pass on an empty
    // or missing caption.
    QCOMPARE(caption, QString("成功可能性"));
    editor->applyButton()->click();
    QCOMPARE(m_dialogs->allTexts().constLast(), "请输入 " + caption + "！");
    // With rate and state filled and the date defaulted to the pinned day, the bargain date is the
    // only required entry left, so it is the next one to be named.
    choose(editor->rateChoice(), "测试高");
    choose(editor->stateChoice(), "测试洽谈");
    editor->applyButton()->click();
    QCOMPARE(m_dialogs->allTexts().constLast(),
             "请选择 " + m_local->form->fieldCaption("Cust_SaleWren_BargainDate") + "！");
    editor->bargainDateEdit()->setDateValue(QDate(2027, 3, 1));
    // The dialog count is taken before the click, so an equal count afterwards shows that a good
    // "应 用" raises no message at all.
    const int shown = m_dialogs->shown.size();
    editor->applyButton()->click();
    QCOMPARE(m_dialogs->shown.size(), shown);
    QVERIFY(editor->isVisible());
    // The switch from 0 to 1 turns the open editor from adding to editing. Without it the OK click
    // further down would insert a second opportunity.
    QCOMPARE(editor->ActionCode, 1);
    QVERIFY(editor->lowerPages()->isEnabled());
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_SaleWren where Cust_ID = 'C1' and "
                                  "Cust_SaleWren_Odds = 100 and Cust_SaleWren_BargainMoney = 0 and "
                                  "Cust_SaleWren_Rate_ID = 'RT1'"),
             1);
    // OK after "应 用" saves the same opportunity again, not a second one.
    editor->nameEdit()->setText("测试机会");
    editor->okButton()->click();
    QVERIFY(!editor->isVisible());
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_SaleWren"), 1);
    QCOMPARE(scalar(m_local->db(), "select Cust_SaleWren_Name from Cust_SaleWren").toString(),
             QString("测试机会"));
    QCOMPARE(records.filter(), QString("Cust_ID = 'C1'"));
    // Both K1 and K2 are still visible, so the narrower follow-up filter did not leak into the
    // window's view.
    QCOMPARE(records.recordCount(), 2);
}

void TestOpportunityEditors::refusedApplyKeepsEntries()
{
    auto editor = openOpportunity(0);
    choose(editor->rateChoice(), "测试高");
    choose(editor->stateChoice(), "测试洽谈");
    editor->bargainDateEdit()->setDateValue(QDate(2027, 3, 1));
    editor->nameEdit()->setText("测试被拒");
    // Renaming the table makes the save fail in the database itself, after the editor's own checks
    // have passed. Renaming it back later restores the same table with its data.
    QVERIFY(exec(m_local->db(), "alter table Cust_SaleWren rename to Cust_SaleWren_Gone"));
    editor->applyButton()->click();
    QVERIFY(editor->isVisible());
    QVERIFY(m_dialogs->texts(DialogKind::Error).constLast().startsWith("更新数据出错，错误信息如下："));
    // The action code must stay 0 after a refusal: no row exists yet, so the retry has to insert
    // and not update.
    QCOMPARE(editor->ActionCode, 0);
    QVERIFY(!editor->lowerPages()->isEnabled());
    QCOMPARE(editor->nameEdit()->text(), QString("测试被拒"));
    // Put right, the same entries save once.
    QVERIFY(exec(m_local->db(), "alter table Cust_SaleWren_Gone rename to Cust_SaleWren"));
    editor->applyButton()->click();
    QCOMPARE(editor->ActionCode, 1);
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_SaleWren where Cust_SaleWren_Name = "
                                  "'测试被拒'"),
             1);
}

// Saving takes over the ownership: an opportunity of U2 opened and confirmed without a change ends
// up with the current user as its salesperson.
void TestOpportunityEditors::editorBecomesOwner()
{
    addOpportunity("W1", "U2");
    auto editor = openOpportunity(1);
    QVERIFY(editor->lowerPages()->isEnabled());
    QCOMPARE(editor->oddsEdit()->value(), 40);
    editor->okButton()->click();
    // On failure the texts of the recorded dialogs are printed, which tells what refused the save.
    QVERIFY2(!editor->isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    QCOMPARE(scalar(m_local->db(), "select User_Sale_Man_ID from Cust_SaleWren where "
                                   "Cust_SaleWren_ID = 'W1'")
                 .toString(),
             m_local->form->CurrentUserID);
}

// Money is price times discount in percent times quantity. The rows also separate zero from empty:
// a quantity of 0 gives money 0, while a cleared price or discount leaves the money null, as there
// is nothing to work it out from.
void TestOpportunityEditors::lineMoney_data()
{
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("discount");
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QVariant>("money");
    QTest::newRow("full") << QVariant(1200.0) << QVariant(100) << QVariant(2.0) << QVariant(2400.0);
    // 1200 x 85 / 100 x 2 = 2040.
    QTest::newRow("discount") << QVariant(1200.0) << QVariant(85) << QVariant(2.0) << QVariant(2040.0);
    QTest::newRow("quantity 0") << QVariant(1200.0) << QVariant(100) << QVariant(0.0) << QVariant(0.0);
    QTest::newRow("price cleared") << QVariant() << QVariant(100) << QVariant(2.0) << QVariant();
    QTest::newRow("discount cleared") << QVariant(1200.0) << QVariant() << QVariant(2.0) << QVariant();
}

void TestOpportunityEditors::lineMoney()
{
    QFETCH(QVariant, price);
    QFETCH(QVariant, discount);
    QFETCH(QVariant, quantity);
    QFETCH(QVariant, money);
    addOpportunity("W1", m_local->form->CurrentUserID);
    // Opens the quotes of W1 under the same set name that openQuote() uses, so the editor starts
    // on a quote list that belongs to this opportunity.
    module().OpenByKey(*module().addDataSet("pmx_Cust_SaleWren_QuoteMe"),
                       "Cust_SaleWren_QuoteMe.Cust_SaleWren_ID", "W1");
    auto quote = openQuote(0);
    DataSet& products = *module().addDataSet("pmx_Product");
    m_local->form->OpenNamedQuery(products, "pmx_Product");
    QVERIFY(quote->addLine(products));
    DataSet& lines = *quote->LinesData;
    QCOMPARE(lines.value(quote->priceField()).toDouble(), 1200.0);
    QCOMPARE(lines.value(quote->moneyField()).toDouble(), 0.0);
    lines.edit();
    lines.setValue(quote->priceField(), price);
    lines.setValue(quote->discountField(), discount);
    lines.setValue(quote->quantityField(), quantity);
    lines.post();
    // Writing the money changes the line as well, so the calculation must be armed again once
    // post() is through, or the next edit would not be worked out.
    QVERIFY(quote->lineCalcArmed());
    QCOMPARE(lines.isNull(quote->moneyField()), money.isNull());
    if (!money.isNull())
        QCOMPARE(lines.value(quote->moneyField()).toDouble(), money.toDouble());
    // The same product is not added twice.
    QVERIFY(!quote->addLine(products));
    QCOMPARE(lines.recordCount(), 1);
}

void TestOpportunityEditors::quoteChecksAndSavesWithLines()
{
    addOpportunity("W1", m_local->form->CurrentUserID);
    module().OpenByKey(*module().addDataSet("pmx_Cust_SaleWren_QuoteMe"),
                       "Cust_SaleWren_QuoteMe.Cust_SaleWren_ID", "W1");
    auto quote = openQuote(0);
    // One message covers two cases: a quote without lines, tested first, and a quote with a line
    // whose money is empty, tested after the price is cleared.
    const QString unpriced = "还有 " + m_local->form->fieldCaption("Product_Name") + " 没有计算" +
                             m_local->form->fieldCaption("Cust_SaleWren_QuoteMe_Money") +
                             "！请检查。";
    quote->okButton()->click();
    QVERIFY(quote->isVisible());
    QCOMPARE(m_dialogs->allTexts().constLast(), unpriced);

    DataSet& products = *module().addDataSet("pmx_Product");
    m_local->form->OpenNamedQuery(products, "pmx_Product");
    QVERIFY(quote->addLine(products));
    DataSet& lines = *quote->LinesData;
    lines.edit();
    // A null price empties the money when the line is posted, and that is what OK refuses. The
    // value 0 would not do here, since it counts as a calculated price.
    lines.setValue(quote->priceField(), QVariant());
    lines.post();
    quote->okButton()->click();
    QVERIFY(quote->isVisible());
    QCOMPARE(m_dialogs->allTexts().constLast(), unpriced);
    // Deleting the last line and adding it again works its money out anew.
    quote->deleteLine();
    QVERIFY(quote->addLine(products));
    lines.edit();
    lines.setValue(quote->quantityField(), 3);
    lines.post();
    // 1200 x 3 = 3600 with the discount untouched, so a new line starts at the full price. It also
    // shows that the cleared price of the deleted line is not carried over.
    QCOMPARE(lines.value(quote->moneyField()).toDouble(), 3600.0);
    quote->nameEdit()->setText("测试报价");
    const int calls = m_local->service->applyCalls;
    quote->okButton()->click();
    QVERIFY2(!quote->isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    // Exactly one more call means that the quote and its lines travel together, so they are not
    // stored by separate requests.
    QCOMPARE(m_local->service->applyCalls, calls + 1);
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_SaleWren_QuoteMe where "
                                  "Cust_SaleWren_ID = 'W1' and Cust_SaleWren_QuoteMe_Name = '测试报价'"),
             1);
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_SaleWren_QuoteMeGoods where "
                                  "Cust_SaleWren_ID = 'W1' and Product_ID = 'P1' and "
                                  "Cust_SaleWren_QuoteMe_Money = 3600"),
             1);
}

void TestOpportunityEditors::competitorQuoteFromPicker()
{
    addOpportunity("W1", m_local->form->CurrentUserID);
    QSqlDatabase db = m_local->db();
    QVERIFY(exec(db, "insert into Competitor (Competitor_ID, Competitor_Name) values ('CP', '对手')"));
    QVERIFY(exec(db, "insert into Competitor_Sale_Man_List (Competitor_Sale_Man_List_ID, "
                     "Competitor_ID, User_Sale_Man_ID) values ('CL', 'CP', " +
                         quoted(m_local->form->CurrentUserID) + ")"));
    QVERIFY(exec(db, "insert into Competitor_Product (Competitor_Product_ID, Competitor_ID, "
                     "Competitor_Product_Name, Competitor_Product_Unit, Competitor_Product_Quote) "
                     "values ('X1', 'CP', '对手打印机', '台', 900)"));
    module().OpenByKey(*module().addDataSet("pmx_Cust_SaleWren_QuoteOther"),
                       "Cust_SaleWren_QuoteOther.Cust_SaleWren_ID", "W1");
    QList<int> kinds;
    // Stands in for the product picker: it notes the kind it was asked for and moves the source to
    // X1, as a user's choice would. It captures a local list by reference, so it must not outlive
    // this test.
    AreaOpeners::pickGoods = [&kinds](QWidget*, DataSet& source, int kind) {
        kinds << kind;
        return source.locate(u"Competitor_Product_ID", "X1");
    };
    TSet_Cust_SaleWren_QuoteOtherForm quote(module());
    quote.ActionCode = 0;
    quote.OpportunityData = &module().set("pmx_Cust_SaleWren");
    quote.CustomerData = &module().set(TDM_CustManageForm::customerListName());
    quote.QuoteData = module().addDataSet("pmx_Cust_SaleWren_QuoteOther");
    quote.LinesData = module().addDataSet("pmx_Cust_SaleWren_QuoteOtherGoods");
    quote.show();
    quote.addLineButton()->click();
    // The second click picks the same product again. The picker is asked both times, but only one
    // line results.
    quote.addLineButton()->click();
    // Cleared before the first check that follows, because a failing QCOMPARE returns at once and
    // would leave the static hook pointing at a dead local.
    AreaOpeners::pickGoods = {};
    QCOMPARE(kinds, (QList<int>{1, 1}));
    DataSet& lines = *quote.LinesData;
    QCOMPARE(lines.recordCount(), 1);
    QCOMPARE(lines.text(u"Competitor_Product_Name"), QString("对手打印机"));
    lines.edit();
    lines.setValue(quote.quantityField(), 5);
    lines.setValue(quote.discountField(), 90);
    lines.post();
    quote.okButton()->click();
    QVERIFY2(!quote.isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    // 900 x 90 / 100 x 5 = 4050, the same rule as for the own quotes but based on the competitor's
    // price.
    QCOMPARE(count(db, "select count(*) from Cust_SaleWren_QuoteOtherGoods where "
                       "Cust_SaleWren_ID = 'W1' and Competitor_Product_ID = 'X1' and "
                       "Competitor_Product_Quote = 900 and Cust_SaleWren_QuoteOther_Money = 4050"),
             1);
}

void TestOpportunityEditors::quoteDeleteComesBackWhenRefused()
{
    addOpportunity("W1", m_local->form->CurrentUserID);
    QVERIFY(exec(m_local->db(), "insert into Cust_SaleWren_QuoteMe (Cust_SaleWren_QuoteMe_ID, "
                                "Cust_SaleWren_ID, Cust_SaleWren_QuoteMe_Name) values "
                                "('Q1', 'W1', '一'), ('Q2', 'W1', '二')"));
    auto editor = openOpportunity(1);
    DataSet& quotes = *editor->QuoteMeData;
    QCOMPARE(quotes.recordCount(), 2);
    QVERIFY(quotes.locate(u"Cust_SaleWren_QuoteMe_ID", "Q2"));
    // Only the table of the lines is taken away. The delete has to remove a quote's lines along
    // with the quote, so it fails as a whole although the quote table is intact.
    QVERIFY(exec(m_local->db(), "alter table Cust_SaleWren_QuoteMeGoods rename to Gone"));
    editor->deleteRow();
    QCOMPARE(m_dialogs->texts(DialogKind::Question).constLast(),
             "确实要删除该  " + editor->lowerPages()->tabText(0) + "  吗？");
    // The row is back in the list after the refusal, so the list still agrees with the database.
    QCOMPARE(quotes.recordCount(), 2);
    QVERIFY(exec(m_local->db(), "alter table Gone rename to Cust_SaleWren_QuoteMeGoods"));
    // The row is looked up again because the position after a refused delete is not something to
    // rely on; the second attempt must hit Q2.
    QVERIFY(quotes.locate(u"Cust_SaleWren_QuoteMe_ID", "Q2"));
    editor->deleteRow();
    QCOMPARE(quotes.recordCount(), 1);
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_SaleWren_QuoteMe"), 1);
    editor->cancelButton()->click();
}

void TestOpportunityEditors::opportunityFilesSentAtOnce()
{
    addOpportunity("W1", m_local->form->CurrentUserID);
    QSqlDatabase db = m_local->db();
    QVERIFY(exec(db, "insert into Cust_SaleWren_Files (Cust_SaleWren_Files_ID, Cust_SaleWren_ID, "
                     "Document_Name) values ('F1', 'W1', '旧方案.doc')"));
    auto editor = openOpportunity(1);
    TFileListPanel* files = editor->filesPanel();
    QCOMPARE(files->dataSet()->recordCount(), 1);
    AreaOpeners::pickDocument = [] {
        return StoredDocument{"D2", "新方案.doc", 8192, 1, "2026-12-02 09:00:00", "测试乙"};
    };
    // Neither "应 用" nor OK is clicked before the count below, so the row can only have been sent
    // by addFile() itself. This works because the opportunity is already saved and has an ID to
    // link to.
    files->addFile();
    AreaOpeners::pickDocument = {};
    QCOMPARE(count(db, "select count(*) from Cust_SaleWren_Files where Cust_SaleWren_ID = 'W1' "
                       "and Document_Name = '新方案.doc'"),
             1);
    // A delete the server refuses leaves the row in the list.
    QVERIFY(files->dataSet()->locate(u"Cust_SaleWren_Files_ID", "F1"));
    QVERIFY(exec(db, "alter table Cust_SaleWren_Files rename to Gone"));
    files->deleteFile();
    // Two rows are F1 and the file added above.
    QCOMPARE(files->dataSet()->recordCount(), 2);
    QVERIFY(exec(db, "alter table Gone rename to Cust_SaleWren_Files"));
    QVERIFY(files->dataSet()->locate(u"Cust_SaleWren_Files_ID", "F1"));
    files->deleteFile();
    QCOMPARE(files->dataSet()->recordCount(), 1);
    QCOMPARE(count(db, "select count(*) from Cust_SaleWren_Files"), 1);
    editor->cancelButton()->click();
}

void TestOpportunityEditors::opportunityDeleteTakesEverythingInOneCall()
{
    addOpportunity("W1", m_local->form->CurrentUserID);
    // W2 is the control: its quote and line must survive the delete of W1. Adding it also leaves
    // W2 current, hence the locate() before the delete.
    addOpportunity("W2", m_local->form->CurrentUserID);
    QSqlDatabase db = m_local->db();
    QVERIFY(exec(db, "insert into Cust_SaleWren_QuoteMe (Cust_SaleWren_QuoteMe_ID, Cust_SaleWren_ID) "
                     "values ('Q1', 'W1'), ('Q9', 'W2')"));
    QVERIFY(exec(db, "insert into Cust_SaleWren_QuoteMeGoods (Cust_SaleWren_QuoteMeGoods_ID, "
                     "Cust_SaleWren_QuoteMe_ID, Cust_SaleWren_ID) values ('G1', 'Q1', 'W1'), "
                     "('G9', 'Q9', 'W2')"));
    QVERIFY(exec(db, "insert into Cust_SaleWren_QuoteOther (Cust_SaleWren_QuoteOther_ID, "
                     "Cust_SaleWren_ID) values ('O1', 'W1')"));
    QVERIFY(exec(db, "insert into Cust_SaleWren_QuoteOtherGoods (Cust_SaleWren_QuoteOtherGoods_ID, "
                     "Cust_SaleWren_QuoteOther_ID, Cust_SaleWren_ID) values ('H1', 'O1', 'W1')"));
    QVERIFY(exec(db, "insert into Cust_SaleWren_Files (Cust_SaleWren_Files_ID, Cust_SaleWren_ID) "
                     "values ('F1', 'W1')"));
    DataSet& opportunities = module().set("pmx_Cust_SaleWren");
    QVERIFY(opportunities.locate(u"Cust_SaleWren_ID", "W1"));
    const int calls = m_local->service->applyCalls;
    QVERIFY(module().DeleteOpportunity(opportunities));
    // One call for the opportunity with its quotes, lines and files, so a refusal cannot leave
    // part of them behind.
    QCOMPARE(m_local->service->applyCalls, calls + 1);
    // The one row left in each of these tables belongs to W2; the tables in the next loop had rows
    // of W1 only and must be empty.
    for (const char* table : {"Cust_SaleWren", "Cust_SaleWren_QuoteMe", "Cust_SaleWren_QuoteMeGoods"})
        QCOMPARE(count(db, QString("select count(*) from %1").arg(table)), 1);
    for (const char* table : {"Cust_SaleWren_QuoteOther", "Cust_SaleWren_QuoteOtherGoods",
                              "Cust_SaleWren_Files"})
        QCOMPARE(count(db, QString("select count(*) from %1").arg(table)), 0);
}

void TestOpportunityEditors::servicePhonesStaffAndFiles()
{
    QSqlDatabase db = m_local->db();
    // arg() replaces every %1, so the table name also forms the column names and the entry's text,
    // for example "测试Cust_Service_State". The ID X1 is shared by the three tables, but the texts
    // differ, and choose() goes by the text.
    for (const char* table : {"Cust_Service_State", "Cust_Service_Class", "Cust_Service_Source"})
        QVERIFY(exec(db, QString("insert into %1 (%1_ID, %1_Name) values ('X1', '测试%1')").arg(table)));
    // These lookups belong to the base data and got their rows only now, so they are read again
    // before the editor fills its boxes from them.
    for (const char* set : {"pmx_Cust_Service_State", "pmx_Cust_Service_Class", "pmx_Cust_Service_Source"})
        m_local->form->ReopenDataSet(*m_local->form->baseData()->addDataSet(set));
    DataSet& services = openSet("pmx_Cust_Service");
    DataSet& files = *module().addDataSet("pmx_Cust_Service_Files");
    TSet_Cust_ServiceForm editor(module());
    editor.ActionCode = 0;
    editor.CustomerData = &module().set(TDM_CustManageForm::customerListName());
    editor.ServiceData = &services;
    editor.ContactData = &module().set("pmx_Cust_Bond_Man");
    editor.FilesData = &files;
    editor.show();
    QCOMPARE(editor.windowTitle(), "新增" + QString("服务记录"));
    QCOMPARE(editor.dateEdit()->dateValue(), QDate(2026, 12, 17));
    // A contact's work phone and mobile become the record's.
    choose(editor.contactChoice(), "张三");
    QCOMPARE(editor.phoneEdit()->text(), QString("010-1234"));
    QCOMPARE(editor.mobileEdit()->text(), QString("13900000001"));
    editor.chooseStaff({"测试乙", "测试丙"});
    QCOMPARE(editor.staffEdit()->text(), QString("测试乙,测试丙"));
    // The checks in order: "受理人" first, the content last.
    editor.saleManChoice()->setCurrentIndex(-1);
    editor.okButton()->click();
    QCOMPARE(m_dialogs->allTexts().constLast(), QString("请选择 受理人"));
    editor.saleManChoice()->setCurrentIndex(
        editor.saleManChoice()->findData(m_local->form->CurrentUserID));
    // Fills the three remaining choices, so the empty content is the only thing left for OK to
    // refuse.
    choose(editor.stateChoice(), "测试Cust_Service_State");
    choose(editor.classChoice(), "测试Cust_Service_Class");
    choose(editor.sourceChoice(), "测试Cust_Service_Source");
    editor.okButton()->click();
    QCOMPARE(m_dialogs->allTexts().constLast(),
             "填写 " + m_local->form->fieldCaption("Cust_Service_Content"));
    editor.contentEdit()->setPlainText("更换硒鼓");
    // A document linked while the dialog is open goes with the record in the one call.
    AreaOpeners::pickDocument = [] {
        return StoredDocument{"D1", "方案.doc", 12288, 1, "2026-12-01 08:00:00", "测试乙"};
    };
    editor.findChild<TFileListPanel*>()->addFile();
    AreaOpeners::pickDocument = {};
    // The file is in the set but the new record is not saved yet, unlike the opportunity's files,
    // which are sent at once.
    QCOMPARE(files.recordCount(), 1);
    const int calls = m_local->service->applyCalls;
    editor.okButton()->click();
    QVERIFY2(!editor.isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    QCOMPARE(m_local->service->applyCalls, calls + 1);
    QCOMPARE(count(db, "select count(*) from Cust_Service where Cust_ID = 'C1' and Cust_Bond_Man_ID = "
                       "'B1' and Cust_Service_Phone = '010-1234' and Cust_Service_UserList = "
                       "'测试乙,测试丙' and Cust_Service_State_ID = 'X1'"),
             1);
    // The join succeeds only if the file row carries the ID of the newly saved record, which did
    // not exist in the database when the document was linked.
    QCOMPARE(count(db, "select count(*) from Cust_Service_Files f join Cust_Service s on "
                       "s.Cust_Service_ID = f.Cust_Service_ID where f.Document_Name = '方案.doc'"),
             1);
}

// Supplies the program's entry point for this class. The .moc include after it is needed because a
// class with Q_OBJECT is defined in a .cpp and not in a header.
KESTREL_CLIENT_TEST_MAIN(TestOpportunityEditors)
#include "tst_OpportunityEditors.moc"
