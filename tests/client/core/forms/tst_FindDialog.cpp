/*
 * Drives the find dialog of a list window, from choosing a column to the filtered records.
 * CustomerList ties together a data set, a grid and the dialog; on OK the dialog puts a record
 * filter on the data set, and names() reads back which customers remain. The filter depends on the
 * dialog's current inputs, so it has to end when the window does. Other tests cover the status bar
 * text and the menu rights hook, which are static on TT_MDIForm and thus shared by its windows.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "Filter.h"
#include "GridFixtures.h"
#include "LQDBGrid.h"
#include "T_MDI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// A list window with a grid over the customers and its find dialog set on a column.
class CustomerList : public TT_MDIForm
{
public:
    explicit CustomerList(DataSet* ds)
    {
        setObjectName("CustListForm");
        auto* layout = new QVBoxLayout(this);
        grid = new TLQDBGrid(this);
        grid->setObjectName("LQDBGrid1");
        // The spaces around the first caption are deliberate: the dialog's field list must show it
        // trimmed. The false on the last column hides it. Text, integer, boolean, memo, currency
        // and date columns are all present, so each kind of search can be tried.
        grid->setColumns({{"Cust_Name", QStringLiteral(" 客户名称 "), 120},
                          {"Cust_Grade", QStringLiteral("等级"), 50},
                          {"Cust_IsVip", QStringLiteral("重要客户"), 60},
                          {"Cust_Memo", QStringLiteral("备注"), 60},
                          {"Cust_Credit", QStringLiteral("信用额度"), 60},
                          {"Cust_Date", QStringLiteral("建档日期"), 80},
                          {"Cust_ID", QStringLiteral("编号"), 80, false}});
        grid->setDataSet(ds);
        layout->addWidget(grid);
        // The dialog gets just the grid; through it, it finds both the columns to offer and the
        // data set to filter.
        FindDialog->Grid = grid;
    }

    // The count is that of the records passing the filter, so after a search it gives the number
    // of matches.
    void ShowStatus() override { ShowRecordCount(grid->dataSet()->recordCount()); }

    TLQDBGrid* grid = nullptr;
};

// Lists the customers that pass the current filter, in data set order. A closed set is expected to
// give an empty list.
QStringList names(const DataSet& ds)
{
    QStringList list;
    for (int row = 0; row < ds.recordCount(); ++row) {
        list << ds.textAt(row, ds.indexOf(u"Cust_Name"));
    }
    return list;
}

} // namespace

class TestFindDialog : public QObject
{
    Q_OBJECT

private slots:
    // The sink is static and the tests install lambdas that refer to their own local lists, so it
    // is reset after each test function, failed ones included.
    void cleanup() { TT_MDIForm::setStatusSink({}); }
    void fieldListFromVisibleColumns();
    void findCases_data();
    void findCases();
    void booleanColumnUsesTheCheckBox();
    void emptyTextShowsAllAgain();
    void filterEndsWithTheDialog();
    void enterConfirmsEscCloses();
    void recordCountInStatusBar();
    void menuRightsHook();
    void findShowsTheDialogThenTheCount();
};

void TestFindDialog::fieldListFromVisibleColumns()
{
    auto ds = makeCustomerDataSet();
    CustomerList list(ds.get());
    // Lower case on purpose: showing the dialog must still find the column and set FieldName to
    // the column's own spelling, Cust_Grade.
    list.FindDialog->FieldName = "cust_grade";
    list.FindDialog->show();
    QComboBox* fields = list.FindDialog->fieldList();
    QCOMPARE(fields->count(), 6); // the hidden 编号 column is not offered
    QCOMPARE(fields->itemText(0), QStringLiteral("客户名称"));
    QCOMPARE(fields->currentText(), QStringLiteral("等级"));
    QCOMPARE(list.FindDialog->DataSet.data(), ds.get());
    QCOMPARE(list.FindDialog->FieldName, QStringLiteral("Cust_Grade"));
    list.FindDialog->hide();
}

void TestFindDialog::findCases_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // information or error shown; empty: applied
    QTest::addColumn<QStringList>("shown");
    // The four customers in data set order. A refused search must leave this whole list showing.
    const QStringList all{QStringLiteral("北京华信公司"), QStringLiteral("上海Beijing Road商行"),
                          QStringLiteral("天津港务"), QStringLiteral("北京东方")};
    // The spaces around 北京 are ignored. The first and the last customer contain it, so those two
    // remain.
    QTest::newRow("text contains")
        << "Cust_Name" << QStringLiteral(" 北京 ") << QString() << QStringList{all[0], all[3]};
    QTest::newRow("text ignores letter case") << "Cust_Name"
                                              << "beijing" << QString() << QStringList{all[1]};
    QTest::newRow("memo") << "Cust_Memo"
                          << "B" << QString() << QStringList{all[1]};
    QTest::newRow("integer") << "Cust_Grade"
                             << " 12 " << QString() << QStringList{all[1]};
    // A search without a match is still a success: no message, the dialog closes and the list is
    // empty.
    QTest::newRow("integer, no match") << "Cust_Grade"
                                       << "5" << QString() << QStringList{};
    QTest::newRow("integer, not a number")
        << "Cust_Grade"
        << "12a" << QStringLiteral("查询的内容只能为数字，请检查！") << all;
    // Blank text is refused for an integer column, whereas on a text column it removes the filter,
    // as emptyTextShowsAllAgain() checks.
    QTest::newRow("integer, empty") << "Cust_Grade"
                                    << "  " << QStringLiteral("请输入查询内容！") << all;
    // Qt's conversion to double accepts "inf", so a check built on that alone would let this text
    // through.
    QTest::newRow("integer, inf is no number")
        << "Cust_Grade"
        << "inf" << QStringLiteral("查询的内容只能为数字，请检查！") << all;
    // Currency and date columns are offered in the list but cannot be searched: even well-formed
    // input gets the message.
    QTest::newRow("currency") << "Cust_Credit"
                              << "100" << QStringLiteral("该字段类型不可识别！") << all;
    QTest::newRow("date") << "Cust_Date"
                          << "2024-03-01" << QStringLiteral("该字段类型不可识别！") << all;
    QTest::newRow("no field chosen") << ""
                                     << "x" << QStringLiteral("请选择过滤条件！") << all;
    // "closed" is a marker and not a field name; findCases() replaces it with Cust_Name and closes
    // the data set.
    QTest::newRow("closed data set") << "closed"
                                     << "x" << QStringLiteral("数据集尚未打开！") << QStringList{};
}

void TestFindDialog::findCases()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QStringList, shown);
    DialogRecorder dialogs;
    auto ds = makeCustomerDataSet();
    CustomerList list(ds.get());
    TFilterForm* find = list.FindDialog;
    find->FieldName = field == "closed" ? QString("Cust_Name") : field;
    find->show();
    // Closed after the dialog was shown, so it opens normally and the message comes from pressing
    // OK.
    if (field == "closed") {
        ds->close();
    }
    find->searchEdit()->setText(text);
    // A message can arrive in two ways, as a ClientError thrown out of the click handler or as an
    // information dialog. Both are gathered here, so the data rows need not say which.
    QString reported;
    try {
        find->suiButton1Click();
    } catch (const ClientError& e) {
        reported = e.message();
    }
    if (reported.isEmpty() && !dialogs.shown.isEmpty()) {
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().kind, DialogKind::Information);
        reported = dialogs.shown.first().text;
    }
    QCOMPARE(reported, message);
    QCOMPARE(find->Applied, message.isEmpty());
    QCOMPARE(find->isVisible(), !message.isEmpty()); // a message keeps the dialog open
    QCOMPARE(names(*ds), shown);
    // A closed data set is left out, as the check is about the records of an open one.
    if (!message.isEmpty() && ds->isActive()) {
        QVERIFY(!ds->isFiltered()); // the data set's filter is left as it was
    }
}

void TestFindDialog::booleanColumnUsesTheCheckBox()
{
    auto ds = makeCustomerDataSet();
    CustomerList list(ds.get());
    TFilterForm* find = list.FindDialog;
    find->FieldName = "Cust_IsVip";
    find->show();
    QVERIFY(find->booleanCheck()->isVisible());
    QVERIFY(!find->searchEdit()->isVisible());
    QCOMPARE(find->booleanCheck()->text(), QStringLiteral("重要客户"));
    // An unticked box searches for customers who are not VIP; it does not mean "show all".
    find->booleanCheck()->setChecked(false);
    find->suiButton1Click();
    QCOMPARE(names(*ds),
             (QStringList{QStringLiteral("上海Beijing Road商行"), QStringLiteral("北京东方")}));
    // the filter reads the dialog each time it runs
    find->booleanCheck()->setChecked(true);
    // No second OK is pressed. Refiltering alone swaps the result for the other two customers.
    ds->refilter();
    QCOMPARE(names(*ds), (QStringList{QStringLiteral("北京华信公司"), QStringLiteral("天津港务")}));
    // back to a text column: the text box returns
    find->fieldList()->setCurrentText(QStringLiteral("客户名称"));
    // OK has hidden the dialog, so isVisible() would be false for both inputs. isVisibleTo() tells
    // whether each would show with the dialog.
    QVERIFY(find->searchEdit()->isVisibleTo(find));
    QVERIFY(!find->booleanCheck()->isVisibleTo(find));
}

void TestFindDialog::emptyTextShowsAllAgain()
{
    auto ds = makeCustomerDataSet();
    CustomerList list(ds.get());
    TFilterForm* find = list.FindDialog;
    find->FieldName = "Cust_Name";
    find->show();
    find->searchEdit()->setText(QStringLiteral("天津"));
    find->suiButton1Click();
    QCOMPARE(ds->recordCount(), 1);
    find->show();
    find->searchEdit()->clear();
    // The earlier search left one record. Confirming a blank text must remove the filter itself,
    // not install one that matches everything.
    find->suiButton1Click();
    QCOMPARE(ds->recordCount(), 4);
    QVERIFY(!ds->hasRecordFilter());
}

void TestFindDialog::filterEndsWithTheDialog()
{
    auto ds = makeCustomerDataSet();
    {
        // The inner block destroys the window and its dialog while the data set lives on. A filter
        // left behind would read a dialog that no longer exists.
        CustomerList list(ds.get());
        list.FindDialog->FieldName = "Cust_Name";
        list.FindDialog->show();
        list.FindDialog->searchEdit()->setText(QStringLiteral("北京"));
        list.FindDialog->suiButton1Click();
        QCOMPARE(ds->recordCount(), 2);
    }
    QVERIFY(!ds->hasRecordFilter());
    QCOMPARE(ds->recordCount(), 4);
}

void TestFindDialog::enterConfirmsEscCloses()
{
    auto ds = makeCustomerDataSet();
    CustomerList list(ds.get());
    TFilterForm* find = list.FindDialog;
    find->FieldName = "Cust_Name";
    find->show();
    find->searchEdit()->setText(QStringLiteral("东方"));
    QTest::keyClick(find->searchEdit(), Qt::Key_Return);
    QVERIFY(find->Applied);
    QVERIFY(!find->isVisible());
    QCOMPARE(ds->recordCount(), 1);
    // Applied was true after Return. Leaving by Esc must make it false, so a caller does not
    // mistake the closed dialog for a new search.
    find->show();
    QTest::keyClick(find->fieldList(), Qt::Key_Escape);
    QVERIFY(!find->Applied);
    QVERIFY(!find->isVisible());
}

void TestFindDialog::recordCountInStatusBar()
{
    QStringList panel;
    // Each status text is appended, so panel.last() is what the bar shows at that moment.
    TT_MDIForm::setStatusSink([&](const QString& text) { panel << text; });
    QCOMPARE(TT_MDIForm::recordCountText(25), QStringLiteral("共25条记录"));
    QCOMPARE(TT_MDIForm::recordCountText(0, true), QStringLiteral("共计0条记录"));
    auto ds = makeCustomerDataSet();
    // Made with new and not deleted here, because a closed list window deletes itself. The
    // QPointer turns null when that happens, and QTRY_VERIFY lets the event loop run until then.
    QPointer<CustomerList> list = new CustomerList(ds.get());
    QCOMPARE(panel.last(), QString()); // creation clears the panel
    list->ShowStatus();
    QCOMPARE(panel.last(), QStringLiteral("共4条记录"));
    list->show();
    list->close();
    QCOMPARE(panel.last(), QString()); // closing clears it
    QTRY_VERIFY(list.isNull());        // and a closed list window is gone
}

void TestFindDialog::menuRightsHook()
{
    auto ds = makeCustomerDataSet();
    CustomerList list(ds.get());
    list.UpdateMenuRights(); // no hook: nothing
    TT_MDIForm* asked = nullptr;
    // The hook is static and this lambda refers to a local variable, so the test takes it off
    // again at the end; cleanup() resets just the status sink.
    TT_MDIForm::setMenuRightsHook([&](TT_MDIForm* window) { asked = window; });
    list.UpdateMenuRights();
    QCOMPARE(asked, &list);
    TT_MDIForm::setMenuRightsHook({});
}

void TestFindDialog::findShowsTheDialogThenTheCount()
{
    QStringList panel;
    TT_MDIForm::setStatusSink([&](const QString& text) { panel << text; });
    auto ds = makeCustomerDataSet();
    CustomerList list(ds.get());
    list.FindDialog->FieldName = "Cust_Name";
    bool wasModal = false;
    // Queued before Find(), which blocks while the modal dialog is open; the timer fires inside
    // the dialog's own event loop. The result is kept in wasModal and checked later, since a
    // failing QVERIFY in here would leave just the lambda.
    QTimer::singleShot(0, list.FindDialog, [&] {
        wasModal = list.FindDialog->isVisible() && list.FindDialog->isModal();
        list.FindDialog->searchEdit()->setText(QStringLiteral("天津"));
        list.FindDialog->okButton()->click();
    });
    list.Find();
    QVERIFY(wasModal);
    QVERIFY(list.FindDialog->Applied);
    // Find() reports the count after the dialog has closed, so the text shows the one match and
    // not the four records from before.
    QCOMPARE(panel.last(), QStringLiteral("共1条记录"));
}

KESTREL_CLIENT_TEST_MAIN(TestFindDialog)
#include "tst_FindDialog.moc"
