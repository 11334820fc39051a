// The customer query window on a fresh SQLite database: a run loads the result and the tab
// sets and the tabs follow the current customer; the count answers; "所有记录" deletes with
// its progress; the result and a tab exported and read back; a new window by name; the
// panels by screen width.

#include "ClientTestMain.h"
#include "CustQueryBed.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"
#include "SpreadsheetText.h"
#include "ZipEntries.h"

#include <ConditionRows.h>
#include <CustManage.h>
#include <CustQuery.h>
#include <CustomerTabs.h>
#include <CustomersWindows.h>
#include <DataSet.h>
#include <GridExportFlow.h>
#include <LQDBGrid.h>

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using kestrel::DataSet;
using rightsfixture::LocalClient;

namespace {

// Reads every row by its number through a const data set, so the current record, which the tabs
// follow, stays where it is. The values come in the order of the result.
QStringList column(const DataSet& data, const char* field)
{
    QStringList values;
    for (int row = 0; row < data.recordCount(); ++row)
        values << data.textAt(row, data.indexOf(QString::fromLatin1(field)));
    return values;
}

// Answers an export's questions without opening a dialog. A test sets fileName before each export;
// overwriting is always confirmed, and error texts are collected so the test can check that there
// were none.
class ScriptedPrompts : public kestrel::GridExportPrompts
{
public:
    QString fileName;
    QStringList errors;
    QString askSaveFileName() override { return fileName; }
    bool confirmOverwrite(const QString&) override { return true; }
    void showError(const QString& message) override { errors << message; }
};

// The text of a cell ("B2") of the workbook's first sheet; empty when it has none.
QString cell(const QString& path, const QString& ref)
{
    // The sheet is read straight from the zipped XML, so these checks need no spreadsheet program.
    const QString xml =
        QString::fromUtf8(ziptest::readZip(path).value(QStringLiteral("xl/worksheets/sheet1.xml")));
    // The quotes around the reference keep B2 from matching B21. The search has two steps: first
    // the cell element, then the text or value inside it; a cell without either gives an empty
    // string.
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*>(.*?)</c>").arg(ref));
    const QString inside = re.match(xml).captured(1);
    const QRegularExpression value(QStringLiteral("<(?:t|v)[^>]*>(.*?)</(?:t|v)>"));
    return value.match(inside).captured(1).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
}

// Sets the field, then the operator, then the value. QComboBox::setCurrentText leaves a box that
// is not editable unchanged when no entry has the text, so the caption and operator must be
// spelled as the lists show them.
void setRow(TConditionRows* rows, int row, const QString& caption, const QString& op,
            const QString& text)
{
    rows->fieldChoice(row)->setCurrentText(caption);
    rows->operatorChoice(row)->setCurrentText(op);
    rows->valueBox(row)->setEditText(text);
}

} // namespace

class TestCustQueryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void runLoadsResultAndTabs();
    void countAnswers_data();
    void countAnswers();
    void deleteAllCountsEveryCustomer();
    void exportsResultAndTab();
    void queryByCustomerNameReplacesTheWindow();
    void expensesFollowTheCustomerWindowsRefresh();
    void panelsFollowScreenWidth();

private:
    // Gives the success back, so that callers can wrap it in QVERIFY and a failed insert ends the
    // test at once.
    bool exec(const QString& sql) { return basedatafixture::exec(m_local->db(), sql); }

    // One client and one database serve all tests, which run in the order of their declaration.
    // What one test deletes, inserts or sets on the form is still so for the next one.
    std::unique_ptr<LocalClient> m_local;
    // Held as a member and not as a local, so cleanup() also removes the recorder when a failed
    // check leaves a test early.
    std::unique_ptr<DialogRecorder> m_dialogs;
    QStringList m_statuses;
};

void TestCustQueryWindow::initTestCase()
{
    RegisterCustomersWindows();
    TT_MDIForm::setStatusSink([this](const QString& text) { m_statuses << text; });
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    TDM_ClientForm& client = *m_local->form;
    QVERIFY(custquerybed::fill(m_local->db(), client.CurrentUserID, client.RightModuleID()));
    const QString me = rightsfixture::quoted(client.CurrentUserID);
    // 5,000 of his own customers, numbered by their reminder days, and ten to delete.
    QVERIFY(exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                                "Cust_Prompt) with recursive n(i) as (select 0 union all "
                                "select i + 1 from n where i < 4999) "
                                "select 'M' || i, '批量' || i, %1, 1000 + i from n")
                     .arg(me)));
    // The reminder days of -1 keep these ten outside every range from 1000 upwards, so
    // countAnswers() gets the exact numbers it expects, with or without them.
    QVERIFY(exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                                "Cust_Prompt) with recursive n(i) as (select 1 union all "
                                "select i + 1 from n where i < 10) "
                                "select 'T' || i, '十个' || i, %1, -1 from n")
                     .arg(me)));
    client.OpenLookupDataSets();
    client.LoadTableCaptions();
    client.LoadFieldCaptions();
}

void TestCustQueryWindow::cleanup()
{
    m_dialogs.reset();
    // The sink stays installed for the whole run, so the list has to be emptied between tests.
    m_statuses.clear();
}

void TestCustQueryWindow::runLoadsResultAndTabs()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    TCustQueryForm window(m_local->form.get());
    window.show();
    TConditionRows* rows = window.conditionRows();
    QCOMPARE(rows->operatorChoice(0)->currentText(), QString("包含"));
    QCOMPARE(rows->operatorChoice(2)->currentText(), QString("小于等于"));
    // Row 3 is a lookup by default, and its value box must already offer the entries of that
    // lookup before any query is run.
    QVERIFY(rows->valueBox(3)->findText("A级") >= 0);
    rows->valueBox(0)->setEditText("华");
    window.QueryClick();
    QVERIFY(m_dialogs->allTexts().isEmpty());
    DataSet& result = window.Customers();
    const QStringList order = column(result, "Cust_ID");
    QCOMPARE(QStringList(order).size(), 3);
    // Only the set of customers is compared here, so both runs are sorted first.
    QStringList sorted = order;
    sorted.sort();
    QCOMPARE(sorted, (QStringList{"Q1", "Q3", "Q4"}));
    // The last message of a run gives the number of customers and the time in seconds with two
    // decimals; the digits vary, hence the pattern.
    QVERIFY(QRegularExpression("^共计3个客户,本次查询耗时\\d+\\.\\d\\d秒$")
                .match(m_statuses.last())
                .hasMatch());
    QVERIFY(m_statuses.contains("正在查询'将要返回的数量',请稍候..."));

    // The tabs hold the records of the customer the result stands on.
    QVERIFY(result.locate(u"Cust_ID", "Q1"));
    QCOMPARE(window.tabs()->tabData(0)->recordCount(), 2);
    QCOMPARE(column(*window.tabs()->tabData(1), "Cust_Bond_Man_Name"),
             (QStringList{"王一", "王二"}));
    QCOMPARE(column(*window.tabs()->tabData(3), "Sale_Order_ID"), QStringList{"Q-SO1"});
    QVERIFY(result.locate(u"Cust_ID", "Q3"));
    QCOMPARE(column(*window.tabs()->tabData(0), "Cust_Keep_ID"), QStringList{"Q-K4"});
    // Checks only that the data set of this tab is open as well, whatever it holds.
    QVERIFY(window.tabs()->tabData(7)->isActive());

    // The same run again finds the same customers (the sort direction is checked on
    // PostgreSQL, whose text columns the grid sorts).
    window.QueryClick();
    QStringList again = column(result, "Cust_ID");
    again.sort();
    QCOMPARE(again, sorted);
    // The button has to be usable again after the run. isEnabledTo looks at the button and its
    // parents below the panel, so the state of the panel itself and of the window plays no part.
    QVERIFY(window.queryButton()->isEnabledTo(window.secondPanel()));
}

// The column upTo is the distance from 1000 to the upper limit of the reminder days: "1499" gives
// 1000 to 2499, which is 1500 customers. The column rows is what the result must hold afterwards,
// whether it was loaded or left alone.
void TestCustQueryWindow::countAnswers_data()
{
    QTest::addColumn<QString>("upTo");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("rows");
    QTest::newRow("1,500 silent") << "1499" << QList<bool>{} << QString() << QString() << 1500;
    QTest::newRow("1,501 informs")
        << "1500" << QList<bool>{} << "将要返回1501条记录，数据量较大，请耐心等候！" << QString()
        << 1501;
    const QString ask = "将要返回5000条记录，查询将要花比较长的时间！\r"
                        "建议修改查询条件以减少查询结果，是否需要修改查询条件？";
    // The question is whether to change the conditions. Yes therefore stops the query, and the
    // empty result of the run before remains; no loads all 5000.
    QTest::newRow("5,000 asks, yes keeps the old result")
        << "4999" << QList<bool>{true} << QString() << ask << 0;
    QTest::newRow("5,000 asks, no loads")
        << "4999" << QList<bool>{false} << QString() << ask << 5000;
}

void TestCustQueryWindow::countAnswers()
{
    QFETCH(QString, upTo);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, info);
    QFETCH(QString, question);
    QFETCH(int, rows);
    TCustQueryForm window(m_local->form.get());
    window.show();
    m_dialogs = std::make_unique<DialogRecorder>();
    // The result before: nothing found.
    window.conditionRows()->valueBox(0)->setEditText("无此客户");
    // An empty result first gives a known state, so that a stopped query can be told from a loaded
    // one.
    window.QueryClick();
    QCOMPARE(window.Customers().recordCount(), 0);

    // The name condition is cleared so that it sends nothing; rows 3 and 5 then enclose the
    // reminder days from below and from above.
    window.conditionRows()->valueBox(0)->setEditText(QString());
    const QString prompt = m_local->form->fieldCaption("Cust_Prompt");
    setRow(window.conditionRows(), 3, prompt, "大于等于", "1000");
    setRow(window.conditionRows(), 5, prompt, "小于等于", QString::number(1000 + upTo.toInt()));
    // Set after the first run, so the answer is there for the question of the second one.
    m_dialogs->answers = answers;
    window.QueryClick();
    QCOMPARE(m_dialogs->texts(DialogKind::Information),
             info.isEmpty() ? QStringList() : QStringList{info});
    QCOMPARE(m_dialogs->texts(DialogKind::Question),
             question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(window.Customers().recordCount(), rows);
}

void TestCustQueryWindow::deleteAllCountsEveryCustomer()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    TCustQueryForm window(m_local->form.get());
    window.show();
    window.conditionRows()->valueBox(0)->setEditText("十个");
    window.QueryClick();
    QCOMPARE(window.Customers().recordCount(), 10);
    // Removes the query's messages, so that the first entry below is the first one of the delete.
    m_statuses.clear();
    // Brings the actions up to date with the ten customers found. A disabled QAction ignores
    // trigger(), so without this step nothing might be deleted.
    window.UpdateMenuRights();
    QVERIFY(window.action("mnuDeleteAction")->isEnabled());
    window.action("actDeleteAll")->trigger();
    QCOMPARE(m_dialogs->texts(DialogKind::Question).size(), 1);
    QCOMPARE(m_dialogs->texts(DialogKind::Error), QStringList());
    QStringList expected{"正在建立删除列表"};
    for (int i = 1; i <= 10; ++i)
        expected << QStringLiteral("共要删除10条记录，正在删除第%1条").arg(i);
    // Eleven messages count: one for building the list and ten for the customers. The numbers rise
    // while the total stays at 10; anything reported later is not compared.
    QCOMPARE(m_statuses.mid(0, 11), expected);
    QVERIFY(window.Customers().isEmpty());
    // The rows themselves are gone here, unlike the customer in the PostgreSQL test, who is moved
    // to the recycle account.
    QCOMPARE(basedatafixture::value(m_local->db(),
                                    "select count(*) from Customers where Cust_ID like 'T%'")
                 .toInt(),
             0);
}

void TestCustQueryWindow::exportsResultAndTab()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    TCustQueryForm window(m_local->form.get());
    window.show();
    window.conditionRows()->valueBox(0)->setEditText("华");
    window.QueryClick();
    DataSet& result = window.Customers();
    // Turns a position in the result into a row of the sheet: sheet rows count from 1 and the
    // first holds the titles, so position 0 is row 2.
    const int q1 = column(result, "Cust_ID").indexOf("Q1") + 2;
    const int q3 = column(result, "Cust_ID").indexOf("Q3") + 2;
    const int q4 = column(result, "Cust_ID").indexOf("Q4") + 2;
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // Given without an ending on purpose; the export has to add .xlsx, as the path below shows.
    prompts.fileName = dir.filePath("result");
    QVERIFY(window.ExportResult(prompts));
    const QString path = dir.filePath("result.xlsx");
    QCOMPARE(cell(path, "A1"), m_local->form->fieldCaption("Cust_Name"));
    QCOMPARE(cell(path, "B1"), m_local->form->fieldCaption("Cust_Bond_Man_Name"));
    QCOMPARE(cell(path, "C1"), m_local->form->fieldCaption("Cust_Bond_Man_Mobile"));
    QCOMPARE(cell(path, "D1"), m_local->form->fieldCaption("Cust_Bond_Man_PhoneWork"));
    // Every grid column follows but the name's own, the first one included.
    QString first = window.customerGrid()->columnTitle(0);
    // The grid marks a sorted column with a triangle in its title, and the workbook has the title
    // without it.
    first.remove(QChar(0x25BC)).remove(QChar(0x25B2));
    QCOMPARE(cell(path, "E1"), first);
    for (const char* ref : {"F1", "G1", "H1", "I1", "J1"})
        QVERIFY(cell(path, ref) != m_local->form->fieldCaption("Cust_Name"));
    // The main contact person, else the first one, else nothing.
    QCOMPARE(cell(path, QStringLiteral("A%1").arg(q1)), QString("华方科技"));
    // The first contact of Q1 in the tab is 王一, so 王二 here shows that the main person goes before
    // the first one. Q3 gives 李三, and Q4 has an empty cell.
    QCOMPARE(cell(path, QStringLiteral("B%1").arg(q1)), QString("王二"));
    QCOMPARE(cell(path, QStringLiteral("C%1").arg(q1)), QString("13900000002"));
    QCOMPARE(cell(path, QStringLiteral("D%1").arg(q1)), QString("025-2"));
    QCOMPARE(cell(path, QStringLiteral("B%1").arg(q3)), QString("李三"));
    QCOMPARE(cell(path, QStringLiteral("B%1").arg(q4)), QString());
    QCOMPARE(cell(path, QStringLiteral("A%1").arg(q4)), QString("华南贸易"));

    QVERIFY(result.locate(u"Cust_ID", "Q1"));
    prompts.fileName = dir.filePath("orders.xlsx");
    // A tab's sheet starts with the name of the current customer, followed by the columns of the
    // grid, so the first grid column lands in B.
    QVERIFY(window.ExportToExcel(window.tabs()->grid(3), prompts));
    const QString orders = dir.filePath("orders.xlsx");
    QCOMPARE(cell(orders, "A1"), m_local->form->fieldCaption("Cust_Name"));
    QCOMPARE(cell(orders, "B1"), window.tabs()->grid(3)->columnTitle(0));
    QCOMPARE(cell(orders, "A2"), QString("华方科技"));
    QCOMPARE(cell(orders, "B2"), QString("Q-SO1"));
    QVERIFY(prompts.errors.isEmpty());

    // Read back as a spreadsheet program reads them: telephones text, dates and date-times
    // dates, amounts money.
    if (!sheettest::officeAvailable())
        return;
    const auto sheets = sheettest::readWorkbooks({path, orders});
    const sheettest::Sheet& customers = sheets.value(path);
    // Rows and columns count from 0 here, so sheet row q1 is q1 - 1 and column 2 is C. The flag
    // tells text from a typed value: the telephone must be text, the date-time in column E must
    // not.
    QCOMPARE(sheettest::at(customers, q1 - 1, 2), (sheettest::Cell{"13900000002", true}));
    QCOMPARE(sheettest::at(customers, q1 - 1, 4), (sheettest::Cell{"2026-12-15 09:30:00", false}));
    const sheettest::Sheet& tab = sheets.value(orders);
    // Finds a column by its title in the first row, so the checks do not depend on the order of
    // the grid's columns; -1 when no title matches.
    auto columnOf = [&](const char* title) {
        const QList<sheettest::Cell> titles = tab.value(0);
        for (qsizetype i = 0; i < titles.size(); ++i) {
            if (titles[i].text == QString::fromUtf8(title))
                return int(i);
        }
        return -1;
    };
    QCOMPARE(sheettest::at(tab, 1, columnOf("开单日期")), (sheettest::Cell{"2026-12-02", false}));
    QCOMPARE(sheettest::at(tab, 1, columnOf("金额合计")), (sheettest::Cell{"¥854.55", false}));
}

void TestCustQueryWindow::queryByCustomerNameReplacesTheWindow()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    // Created with new because the window is destroyed from outside this test; the QPointer turns
    // null when that happens, which is what is waited for below.
    QPointer<TCustQueryForm> first = new TCustQueryForm(m_local->form.get());
    first->show();
    QPointer<TCustQueryForm> second = TCustQueryForm::QueryByCustomerName("东升");
    QVERIFY(second);
    // QTRY_VERIFY keeps the event loop running while it waits, so a deletion that is deferred to
    // the loop can still take place.
    QTRY_VERIFY(!first);
    QCOMPARE(second->conditionRows()->valueBox(0)->currentText(), QString("东升"));
    QCOMPARE(column(second->Customers(), "Cust_ID"), QStringList{"Q2"});
    // The second window is not replaced by another, so the test deletes it itself.
    delete second.data();
}

void TestCustQueryWindow::expensesFollowTheCustomerWindowsRefresh()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    TCustQueryForm query(m_local->form.get());
    query.show();
    // The longer fragment leaves Q1 as the only customer found, so Q1 is the current record whose
    // expenses tab 7 shows.
    query.conditionRows()->valueBox(0)->setEditText("华方");
    query.QueryClick();
    QCOMPARE(column(query.Customers(), "Cust_ID"), QStringList{"Q1"});
    QCOMPARE(query.tabs()->tabData(7)->recordCount(), 0);
    // A sheet for the customer comes in; the customer window's refresh reaches this window.
    QVERIFY(exec(QStringLiteral("insert into Cust_Expenses (Cust_Expenses_ID, User_Sale_Man_ID, "
                                "Cust_Expenses_Cust_Name) values ('Q-E1', %1, '华方科技')")
                     .arg(rightsfixture::quoted(m_local->form->CurrentUserID))));
    // The sheet was entered behind the client's back, by customer name and without a customer id.
    // The customer window is never shown; calling its refresh must be enough to make the open
    // query window read the tab again.
    TCustManageForm customers(m_local->form.get());
    customers.RefreshExpenses();
    QCOMPARE(column(*query.tabs()->tabData(7), "Cust_Expenses_ID"), QStringList{"Q-E1"});
}

void TestCustQueryWindow::panelsFollowScreenWidth()
{
    // 1000 is the limit itself and still counts as narrow: the third panel shows up to it, the
    // second one above it, and never both.
    for (const int width : {1000, 1280}) {
        // Set before the window is built, and a new window is made for each width.
        m_local->form->ScreenWidth = width;
        TCustQueryForm window(m_local->form.get());
        window.show();
        QCOMPARE(window.thirdPanel()->isVisible(), width <= 1000);
        QCOMPARE(window.secondPanel()->isVisible(), width > 1000);
    }
}

KESTREL_CLIENT_TEST_MAIN(TestCustQueryWindow)
#include "tst_CustQueryWindow.moc"
