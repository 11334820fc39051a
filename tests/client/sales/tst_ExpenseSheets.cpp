// The expense editor and list on a local client: a new sheet is numbered, dated by the
// server and saved only with a type and an amount above 0; a submission withdrawn before
// OK is saved withdrawn; renumbering onto another sheet is refused; the review and its
// cancellation are saved at once; a reviewed sheet is read-only and cannot be deleted;
// the list's filter matches a customer name with a quote and totals what it shows.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"
#include "SalesFixture.h"

#include <AreaModuleRegistry.h>
#include <Cust_ExpensesManger.h>
#include <DM_Goods.h>
#include <DataSet.h>
#include <ExpenseSheets.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <Set_Cust_Expenses.h>
#include <SumGridView.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::scalar;

// init() gives each test a new local client with the same three sheets, so a test may save, review
// or renumber without disturbing the next. The editor works on the current record of the shared
// set, which is why the tests call locate() before opening it.
class TestExpenseSheets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newSheetChecksAndSaves();
    void withdrawnSubmissionSavesWithdrawn();
    void renumberOntoAnotherSheetRefused();
    void reviewAndCancelSaveAtOnce();
    void reviewedSheetIsFixed();
    void listFilterAndTotal();
    void listRowGroups();

private:
    void addSheets();
    // Dereferences the set without a check; init() has verified the pointer before a test uses it.
    DataSet& sheets() { return *m_data->sheets(); }

    // Must outlive m_data, which is built on this client's form. Hence the order of the two
    // members and of the resets in cleanup().
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    std::unique_ptr<ExpenseSheets> m_data;
};

void TestExpenseSheets::initTestCase()
{
    // The registration is kept outside the individual clients, so once for the whole run is
    // enough.
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
}

void TestExpenseSheets::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    // The captions are loaded because the tests build the expected messages from fieldCaption().
    m_local->form->LoadFieldCaptions();
    m_local->form->LoadTableCaptions();
    salesfixture::exec(m_local->db(), "insert into Cust_Expenses_Type (Cust_Expenses_Type_ID, "
                                      "Cust_Expenses_Type_Name) values ('T1', '差旅费'), "
                                      "('T2', '餐费')");
    // The sheets are inserted before ExpenseSheets is constructed, whose set is already open right
    // afterwards; rows added later would not be in it.
    addSheets();
    m_data = std::make_unique<ExpenseSheets>(*m_local->form);
    QVERIFY(m_data->sheets() && sheets().isActive());
}

void TestExpenseSheets::cleanup()
{
    m_data.reset();
    m_local.reset();
}

// One sheet per state, all owned by the current user: FY01 a draft, FY02 submitted, FY03 submitted
// and reviewed. The amounts 100, 20.5 and 7 make 127.50, and only FY03 lies in February. The
// doubled quotes store the name as O'Brien's.
void TestExpenseSheets::addSheets()
{
    const QString me = m_local->form->CurrentUserID;
    salesfixture::exec(
        m_local->db(),
        QStringLiteral("insert into Cust_Expenses (Cust_Expenses_ID, User_Sale_Man_ID, "
                       "Cust_Expenses_Cust_Name, Cust_Expenses_Date, Cust_Expenses_Sum_Money, "
                       "Cust_Expenses_Type_ID, Cust_Expenses_IsSubmit, Cust_Expenses_IsReView) "
                       "values ('FY01', '%1', 'O''Brien''s', '2026-03-02', 100, 'T1', 0, 0), "
                       "('FY02', '%1', '甲公司', '2026-03-05', 20.5, 'T2', 1, 0), "
                       "('FY03', '%1', 'O''Brien''s', '2026-02-27', 7, 'T1', 1, 1)")
            .arg(me));
}

void TestExpenseSheets::newSheetChecksAndSaves()
{
    DialogRecorder dialogs;
    TSet_Cust_ExpensesForm editor(*m_data);
    // Action code 0 opens a new sheet, 1 edits, 2 reviews and 3 cancels a review. Code, data set
    // and customer are set before show(), after which the fields are already filled.
    editor.ActionCode = 0;
    editor.ExpenseData = &sheets();
    editor.CustName = QStringLiteral("乙公司");
    editor.show();
    // Read from the open editor, because the number is assigned there and the queries below need
    // it to find the saved row.
    const QString number = editor.textEdit("Cust_Expenses_ID")->text();
    QVERIFY(!number.isEmpty());
    QCOMPARE(editor.textEdit("Cust_Expenses_Cust_Name")->text(), QStringLiteral("乙公司"));
    QCOMPARE(editor.dateEdit()->dateValue(), m_local->form->GetServerTime().date());
    QVERIFY(!editor.reviewButton()->isVisible());

    // With type and date in place the amount is the one thing missing, so the first Confirm() must
    // name it and keep the dialog open.
    editor.typeChoice()->setCurrentText(QStringLiteral("餐费"));
    editor.Confirm();
    // value(0) gives an empty string when no message was shown, so the comparison fails cleanly
    // instead of reading past the end of the list.
    QCOMPARE(dialogs.texts(DialogKind::Information).value(0),
             m_local->form->fieldCaption("Cust_Expenses_Sum_Money") + "不能小于或等于零！");
    QVERIFY(editor.isVisible());

    editor.textEdit("Cust_Expenses_Sum_Money")->setText("35.5");
    editor.Confirm();
    QVERIFY(!editor.isVisible());
    QSqlDatabase db = m_local->db();
    // The editor is given the type's name, the row stores its ID: 餐费 is saved as T2.
    QCOMPARE(
        scalar(db, "select Cust_Expenses_Type_ID from Cust_Expenses where Cust_Expenses_ID = '" +
                       number + "'")
            .toString(),
        QStringLiteral("T2"));
    QCOMPARE(scalar(db, "select Cust_Expenses_Sum_Money from Cust_Expenses where "
                        "Cust_Expenses_ID = '" +
                            number + "'")
                 .toDouble(),
             35.5);
    QCOMPARE(scalar(db, "select Cust_Expenses_Cust_Name from Cust_Expenses where "
                        "Cust_Expenses_ID = '" +
                            number + "'")
                 .toString(),
             QStringLiteral("乙公司"));
}

void TestExpenseSheets::withdrawnSubmissionSavesWithdrawn()
{
    DialogRecorder dialogs;
    QVERIFY(sheets().locate(u"Cust_Expenses_ID", "FY01"));
    TSet_Cust_ExpensesForm editor(*m_data);
    editor.ActionCode = 1;
    editor.ExpenseData = &sheets();
    editor.show();
    QCOMPARE(editor.submitButton()->text(), QStringLiteral("提 交"));
    // The first click marks the sheet as submitted in the editor, the second further down takes
    // that back. The caption names what the next click would do.
    editor.suiButton3Click();
    QCOMPARE(editor.submitButton()->text(), QStringLiteral("取消提交"));
    // Nothing is saved by the toggle alone.
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_Expenses where "
                                  "Cust_Expenses_ID = 'FY01' and Cust_Expenses_IsSubmit = 1"),
             0);
    editor.suiButton3Click();
    editor.Confirm();
    // A save that goes through shows no dialog of any kind.
    QCOMPARE(dialogs.allTexts().join("|"), QString());
    QVERIFY(!editor.isVisible());
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_Expenses where "
                                  "Cust_Expenses_ID = 'FY01' and Cust_Expenses_IsSubmit = 0"),
             1);
}

void TestExpenseSheets::renumberOntoAnotherSheetRefused()
{
    DialogRecorder dialogs;
    QVERIFY(sheets().locate(u"Cust_Expenses_ID", "FY01"));
    TSet_Cust_ExpensesForm editor(*m_data);
    editor.ActionCode = 1;
    editor.ExpenseData = &sheets();
    editor.show();
    // The number at opening is kept apart from the edited one, so the check can tell the sheet's
    // own number from another sheet's.
    QCOMPARE(editor.KeyAtOpen, QStringLiteral("FY01"));
    editor.textEdit("Cust_Expenses_ID")->setText("FY02");
    editor.Confirm();
    QVERIFY(editor.isVisible());
    QCOMPARE(dialogs.texts(DialogKind::Information).value(0),
             "该 " + m_local->form->fieldCaption("Cust_Expenses_ID") + " 已经存在，请检查！");
    // FY01 exists in the table too, but it is this sheet's own number, so going back to it must
    // pass.
    editor.textEdit("Cust_Expenses_ID")->setText("FY01");
    editor.Confirm();
    QVERIFY(!editor.isVisible());
}

void TestExpenseSheets::reviewAndCancelSaveAtOnce()
{
    DialogRecorder dialogs;
    QSqlDatabase db = m_local->db();
    const QString today = m_local->form->GetServerTime().date().toString(Qt::ISODate);
    {
        // FY02 is submitted but not yet reviewed, which the caption "审 核" below depends on.
        QVERIFY(sheets().locate(u"Cust_Expenses_ID", "FY02"));
        TSet_Cust_ExpensesForm editor(*m_data);
        editor.ActionCode = 2;
        editor.ExpenseData = &sheets();
        editor.show();
        QVERIFY(editor.reviewButton()->isVisible() && editor.reviewButton()->isEnabled());
        QCOMPARE(editor.reviewButton()->text(), QStringLiteral("审 核"));
        // An amount that the checks would refuse does not stop the review.
        editor.textEdit("Cust_Expenses_Sum_Money")->setText("0");
        // Asks for confirmation, then saves and closes without a call to Confirm(). The query
        // below finds the amount of 0 stored too, so the edited fields are saved with the review.
        editor.suiButton4Click();
        QVERIFY(!editor.isVisible());
    }
    // Comparing the whole list also proves that the question came once. It is checked before the
    // second editor opens, which may add its own.
    QCOMPARE(dialogs.texts(DialogKind::Question), QStringList{"确实要审核该费用单吗？"});
    QCOMPARE(count(db, "select count(*) from Cust_Expenses where Cust_Expenses_ID = 'FY02' and "
                       "Cust_Expenses_IsSubmit = 1 and Cust_Expenses_IsReView = 1 and "
                       "Cust_Expenses_ReViewDate = '" +
                           today + "' and Cust_Expenses_ReViewMan = '" +
                           m_local->form->CurrentUserName + "' and Cust_Expenses_Sum_Money = 0"),
             1);
    {
        // The record is located again, as the save may have moved the set's position.
        QVERIFY(sheets().locate(u"Cust_Expenses_ID", "FY02"));
        TSet_Cust_ExpensesForm editor(*m_data);
        editor.ActionCode = 3;
        editor.ExpenseData = &sheets();
        editor.show();
        QCOMPARE(editor.reviewButton()->text(), QStringLiteral("取消审核"));
        // The sheet is reviewed, so its fields cannot be saved with OK; cancelling the review is
        // the way on.
        QVERIFY(!editor.okButton()->isEnabled());
        editor.suiButton4Click();
        QVERIFY(!editor.isVisible());
    }
    // The submission stays at 1, and date and reviewer are null again, as reviewMarks() gives them
    // for a cancellation.
    QCOMPARE(count(db, "select count(*) from Cust_Expenses where Cust_Expenses_ID = 'FY02' and "
                       "Cust_Expenses_IsSubmit = 1 and Cust_Expenses_IsReView = 0 and "
                       "Cust_Expenses_ReViewDate is null and Cust_Expenses_ReViewMan is null"),
             1);
}

void TestExpenseSheets::reviewedSheetIsFixed()
{
    DialogRecorder dialogs;
    QVERIFY(sheets().locate(u"Cust_Expenses_ID", "FY03"));
    {
        TSet_Cust_ExpensesForm editor(*m_data);
        // Opened with the code for editing, yet the reviewed mark turns the dialog into a view:
        // title, OK, fields and submit button all follow it.
        editor.ActionCode = 1;
        editor.ExpenseData = &sheets();
        editor.show();
        QVERIFY(editor.windowTitle().startsWith(QStringLiteral("查看")));
        QVERIFY(!editor.okButton()->isEnabled());
        QVERIFY(!editor.textEdit("Cust_Expenses_Sum_Money")->isEnabled());
        QVERIFY(!editor.submitButton()->isEnabled());
        editor.reject();
    }
    QVERIFY(sheets().locate(u"Cust_Expenses_ID", "FY03"));
    // The refusal shows in three places: the return value, the message, and the row that is still
    // in the table.
    QVERIFY(!m_data->deleteSheet(sheets()));
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"已经审核，不能删除！"});
    QCOMPARE(
        count(m_local->db(), "select count(*) from Cust_Expenses where Cust_Expenses_ID = 'FY03'"),
        1);
    // Another user's review while the dialog was open stops the save.
    QVERIFY(sheets().locate(u"Cust_Expenses_ID", "FY01"));
    TSet_Cust_ExpensesForm editor(*m_data);
    editor.ActionCode = 1;
    editor.ExpenseData = &sheets();
    editor.show();
    // Written straight to the database, so the open editor and the loaded set still take the sheet
    // for a draft. The save can learn of the review only by asking the database again.
    salesfixture::exec(m_local->db(), "update Cust_Expenses set Cust_Expenses_IsReView = 1 where "
                                      "Cust_Expenses_ID = 'FY01'");
    // FY09 is free, so the number check passes and the review check is reached. That one has to
    // look up FY01, the number at opening; under FY09 there is no stored sheet and the save would
    // go through.
    editor.textEdit("Cust_Expenses_ID")->setText("FY09");
    editor.Confirm();
    QVERIFY(editor.isVisible());
    // last() is needed because the recorder still holds the message about the refused deletion.
    QCOMPARE(dialogs.texts(DialogKind::Information).last(), QStringLiteral("已经审核，不能修改！"));
}

// Opens the list window beside the shared set and checks that its filter, row count and total
// agree, while the set from init() is left alone.
void TestExpenseSheets::listFilterAndTotal()
{
    DialogRecorder dialogs;
    TCust_ExpensesMangerForm window(m_local->form.get());
    window.show();
    // Every visible sheet until "查 询", although the period reads "本月".
    QCOMPARE(window.periodChoice()->currentText(), QStringLiteral("本月"));
    QCOMPARE(window.sheetGrid()->model()->rowCount(), 3);
    // 100 + 20.50 + 7, always shown with two decimals.
    QCOMPARE(window.totalLabel()->text(), QStringLiteral("127.50"));
    QCOMPARE(window.saleManChoice()->count(), 1);

    // The custom period makes the two dates count. The choices take effect with the click on the
    // query button.
    window.periodChoice()->setCurrentText(QStringLiteral("自定义"));
    window.fromDate()->setDate(QDate(2026, 2, 1));
    window.toDate()->setDate(QDate(2026, 3, 31));
    window.customerBox()->setText(QStringLiteral("O'Brien's"));
    window.suiButton1Click();
    // The window's own view of the sheets; the shared set stays whole.
    const DataSet& listed = *window.data().sheets();
    // FY01 and FY03 carry the name with the quotes; 100 and 7 make the total of 107.00 below.
    QCOMPARE(listed.recordCount(), 2);
    QCOMPARE(sheets().recordCount(), 3);
    QCOMPARE(window.totalLabel()->text(), QStringLiteral("107.00"));
    window.typeChoice()->setCurrentText(QStringLiteral("差旅费"));
    // Moving the start to March drops FY03, dated 2026-02-27, although its type and customer
    // match. FY01 is left.
    window.fromDate()->setDate(QDate(2026, 3, 1));
    window.suiButton1Click();
    QCOMPARE(listed.recordCount(), 1);
    QCOMPARE(listed.text(u"Cust_Expenses_ID"), QStringLiteral("FY01"));
    window.close();
    QVERIFY(!sheets().isFiltered());
}

void TestExpenseSheets::listRowGroups()
{
    TCust_ExpensesMangerForm window(m_local->form.get());
    window.show();
    // Grouped by customer: the list gives way to the groups, each with its total.
    window.groupSheets(window.sheetGrid()->findColumn("Cust_Expenses_Cust_Name"));
    TSumGridView* groups = window.groupView();
    QVERIFY(groups->isVisible() && !window.sheetGrid()->isVisible());
    // Three sheets but two customers, so O'Brien's gathers FY01 and FY03.
    QCOMPARE(groups->groupCount(), 2);
    QCOMPARE(groups->groupValue(0), QStringLiteral("O'Brien's"));
    const int amount = window.sheetGrid()->findColumn("Cust_Expenses_Sum_Money");
    // The footers add up per group, 100 + 7 and 20.50, and the view's own footer holds the sum of
    // both.
    QCOMPARE(groups->groupFooterText(0, amount), QStringLiteral("107.00"));
    QCOMPARE(groups->groupFooterText(1, amount), QStringLiteral("20.50"));
    QCOMPARE(groups->footerText(amount), QStringLiteral("127.50"));
    // The filter's rows only.
    window.periodChoice()->setCurrentText(QStringLiteral("自定义"));
    window.fromDate()->setDate(QDate(2026, 3, 1));
    window.toDate()->setDate(QDate(2026, 3, 31));
    // The query runs while the groups are showing, and they must follow it: without FY03 the first
    // group falls from 107.00 to 100.00.
    window.suiButton1Click();
    QCOMPARE(groups->groupFooterText(0, amount), QStringLiteral("100.00"));
    // A column of -1 ends the grouping and brings the plain list back.
    window.groupSheets(-1);
    QVERIFY(!groups->isVisible() && window.sheetGrid()->isVisible());
    window.close();
}

KESTREL_CLIENT_TEST_MAIN(TestExpenseSheets)
#include "tst_ExpenseSheets.moc"
