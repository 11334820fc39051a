// The accounting pages of the expense window and of the receivables window on a local
// client: per package kind the detail columns of the kind, only the use's accounts, the
// groups' amounts and shares adding up to 100; a new grouping waits for "查 询"; kind 0 or
// a user without the right hides the page, and the postings stay with the right's holders.
// The detail table's totals and the groups the user forms; the chart's own 3-D view.
#include "AccountPostingsFixture.h"
#include "ClientTestMain.h"
#include "RightsFixture.h"
#include "SalesFixture.h"

#include <AccountPostings.h>
#include <AccountPostingsPage.h>
#include <AnalyseChart.h>
#include <AreaModuleRegistry.h>
#include <Chart3DView.h>
#include <Cust_ExpensesManger.h>
#include <DM_Analyse.h>
#include <DM_User.h>
#include <DataSet.h>
#include <ExpenseRules.h>
#include <LQDBGrid.h>
#include <MyOfficeQueryMoney.h>
#include <SumGridView.h>

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPieSeries>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>

using kestrel::DataSet;
using R = ExpenseRules;

namespace {

// Checks the accounting pages of the expense and receivables windows against a fresh local client
// holding the postings of three package kinds. A test sets the client's link kind, and where
// needed takes the right away, before it builds the window, then drives the page's controls and
// reads the result from the sets, grids, footers and chart. The helpers turn a group set or a grid
// into plain strings or sums, so one comparison covers content and order. The chart test also
// checks the 3-D geometry by itself, without a window.
QStringList groupRows(const DataSet* groups)
{
    // One entry per group, such as "餐费|600|60.00": name, amount, share with two decimals. The
    // amount uses the default number format of six significant digits, so 1000000 would read
    // 1e+06; expected values must stay short.
    QStringList out;
    for (int row = 0; row < groups->recordCount(); ++row)
        out << groups->textAt(row, groups->indexOf(u"GroupName")) + QLatin1Char('|') +
                   QString::number(groups->valueAt(row, groups->indexOf(u"FDebit")).toDouble()) +
                   QLatin1Char('|') +
                   QString::number(
                       groups->valueAt(row, groups->indexOf(u"FieldPercent")).toDouble(), 'f', 2);
    return out;
}

// Adds the unrounded shares, where groupRows rounds each to two decimals. The callers compare with
// 100.0 through QCOMPARE, which allows for floating-point error in doubles.
double percentSum(const DataSet* groups)
{
    double sum = 0;
    for (int row = 0; row < groups->recordCount(); ++row)
        sum += groups->valueAt(row, groups->indexOf(u"FieldPercent")).toDouble();
    return sum;
}

// Returns the field names in column order, so a comparison fails on a moved column as well as on a
// missing one.
QStringList gridFields(const TLQDBGrid* grid)
{
    QStringList fields;
    for (int c = 0; c < grid->columnCount(); ++c)
        fields << grid->columnField(c);
    return fields;
}

} // namespace

// Slots ending in _data supply the rows for the test of the same name, which Qt Test then runs
// once per row.
class TestAccountPostings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void kindsReadTheirPostings_data();
    void kindsReadTheirPostings();
    void linkOffHidesThePage();
    void receivablesReadTheirPostings_data();
    void receivablesReadTheirPostings();
    void receivablesPageHidden_data();
    void receivablesPageHidden();
    void employeesFollowTheDepartment();
    void postingsNeedTheRight();
    void detailTotalsAndRowGroups();
    void chartDrawsItsOwn3D();

private:
    // Created in init and destroyed in cleanup, so each run, and each data row, has its own client
    // and database; changed rights or link kinds don't reach the next one.
    std::unique_ptr<rightsfixture::LocalClient> m_local;
};

// Done once for the whole run, because the registration belongs to the registry and not to a
// client.
void TestAccountPostings::initTestCase()
{
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
}

void TestAccountPostings::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    // If this fails in init, Qt Test skips the test function, so the tests may use m_local without
    // checking it.
    QVERIFY(m_local->ok());
    m_local->form->LoadFieldCaptions();
    m_local->form->LoadTableCaptions();
    // The postings of the three kinds stand side by side, so a page that read more than its own
    // kind would show wrong counts and sums.
    for (int kind = 1; kind <= 3; ++kind)
        salesfixture::exec(m_local->db(), accountfixture::insertRows(kind));
}

void TestAccountPostings::cleanup()
{
    // The windows are locals of the test functions and are gone by now, so none is left holding
    // the client.
    m_local.reset();
}

void TestAccountPostings::kindsReadTheirPostings_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("KIS standard") << 1 << "KIS标准版财务费用";
    QTest::newRow("KIS professional") << 2 << "KIS专业版财务费用";
    QTest::newRow("accounting 3") << 3 << "用友通版财务费用";
}

void TestAccountPostings::kindsReadTheirPostings()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    // Set before the window is built, since the page takes its caption, columns and first load
    // from the kind.
    m_local->form->FinanceLinkKind = kind;
    TCust_ExpensesMangerForm window(m_local->form.get());
    window.show();
    TAccountPostingsPage* page = window.accountingPage();
    QVERIFY(window.pages()->isTabVisible(1));
    QCOMPARE(window.pages()->tabText(1), caption);

    // The load: every expense posting (the receivables account left out), by account name.
    const DataSet* details = page->postings().details();
    const DataSet* groups = page->postings().groups();
    QVERIFY(details && groups);
    // The expected columns come from the rules for this kind, in their order, and not from a list
    // repeated here.
    QStringList columns;
    for (const R::LinkColumn& c : R::linkColumns(kind))
        columns << c.field;
    QCOMPARE(gridFields(page->detailGrid()), columns);
    // Four postings make 1000 in all: 600 and 400 by account, hence the shares of 60 and 40.
    QCOMPARE(details->recordCount(), 4);
    QCOMPARE(groupRows(groups), (QStringList{"餐费|600|60.00", "差旅费|400|40.00"}));
    QCOMPARE(page->groupGrid()->model()->index(0, 2).data().toString(), QStringLiteral("60.00%"));
    QCOMPARE(page->chart()->chart()->title(), QStringLiteral("费用类别"));

    // A new grouping waits for "查 询".
    page->groupingChoice()->setCurrentIndex(1);
    QCOMPARE(page->postings().sentGrouping(), QStringLiteral("FAcctName"));
    QCOMPARE(groups->recordCount(), 2);
    QCOMPARE(groups->textAt(0, groups->indexOf(u"GroupName")), QStringLiteral("餐费"));

    page->periodChoice()->setCurrentText(QStringLiteral("自定义"));
    page->fromDate()->setDate(QDate(2026, 1, 1));
    page->toDate()->setDate(QDate(2026, 3, 31));
    page->suiButton2Click();
    QCOMPARE(page->postings().sentGrouping(), QStringLiteral("FCustName"));
    // The pointers taken before the query are read again, so a query must refill the same sets and
    // not replace them. One of the four postings lies outside the quarter; the other three make
    // 500, of which 300 is 60 percent.
    QCOMPARE(details->recordCount(), 3);
    QCOMPARE(groupRows(groups), (QStringList{"甲公司|300|60.00", "乙公司|200|40.00"}));
    QCOMPARE(percentSum(groups), 100.0);
    QCOMPARE(page->chart()->chart()->title(), QStringLiteral("客户名称"));
    QCOMPARE(page->groupGrid()->columnTitle(0), QStringLiteral("客户名称"));
    QCOMPARE(page->chart()->pieSeries()->count(), 2);

    // The "contains" boxes: a name with a quote is a value like any other.
    page->customerBox()->setText(QStringLiteral("O'Brien"));
    // The posting of O'Brien is the one outside the first quarter, so the period has to be opened
    // again to find it. As the sole group it holds 500 of 500, or 100 percent.
    page->periodChoice()->setCurrentText(QStringLiteral("[全部]"));
    page->suiButton2Click();
    QCOMPARE(groupRows(groups), (QStringList{"O'Brien|500|100.00"}));
}

void TestAccountPostings::linkOffHidesThePage()
{
    m_local->form->FinanceLinkKind = 0;
    TCust_ExpensesMangerForm window(m_local->form.get());
    window.show();
    QVERIFY(!window.pages()->isTabVisible(1));
    // With the link off there is no detail set at all, which is different from an empty one.
    QVERIFY(!window.accountingPage()->postings().details());
    // Sending the query by hand must not open anything either; the loop below looks at the detail
    // and group sets by name and reports the name of one that is active.
    window.accountingPage()->suiButton2Click();
    TDM_UserForm* module = m_local->form->module(QStringLiteral("DM_CustManageForm"));
    QVERIFY(module);
    for (const char* name :
         {"wkt_Kis_Glvch", "wkt_Kis_GlvchGroup", "wkt_Kis_VoucherEntry",
          "wkt_Kis_VoucherEntryGroup", "wkt_GL_Accvouch", "wkt_GL_AccvouchGroup"})
        QVERIFY2(!module->addDataSet(QLatin1String(name))->isActive(), name);
}

void TestAccountPostings::receivablesReadTheirPostings_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("KIS standard: 1131") << 1 << "KIS标准版财务应收款";
    QTest::newRow("KIS professional: 1131") << 2 << "KIS专业版财务应收款";
    QTest::newRow("accounting 3: 113 on ccode") << 3 << "用友通财务应收款";
}

void TestAccountPostings::receivablesReadTheirPostings()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QString status;
    // The sink keeps a reference to the local string, so it is emptied again at the end of the
    // test, before the string goes.
    TT_MDIForm::setStatusSink([&status](const QString& text) { status = text; });
    m_local->form->FinanceLinkKind = kind;
    TMyOfficeQueryMoneyForm window(m_local->form.get());
    window.show();
    QTabWidget* pages = window.suiPageControl1;
    QVERIFY(pages->isTabVisible(TMyOfficeQueryMoneyForm::kAccounting));
    QCOMPARE(pages->tabText(TMyOfficeQueryMoneyForm::kAccounting), caption);
    TAccountPostingsPage* page = window.accountingPage();

    // The load: the receivable postings alone, in sets of their own beside the expenses'.
    const DataSet* details = page->postings().details();
    const DataSet* groups = page->postings().groups();
    QVERIFY(details && groups);
    // A second object with the default use gives the expense sets; the pointers must differ, or
    // the two windows would overwrite each other's rows.
    QVERIFY(details != AccountPostings(*m_local->form).details());
    QStringList columns;
    for (const R::LinkColumn& c : R::linkColumns(kind, R::LinkUse::Receivables))
        columns << c.field;
    QCOMPARE(gridFields(page->detailGrid()), columns);
    QCOMPARE(page->detailGrid()->columnTitle(5), QStringLiteral("未收金额"));
    // Names and amounts by account differ between the kinds, so the expected rows come from the
    // fixture.
    const QStringList expected = accountfixture::receivableGroups(kind);
    QCOMPARE(groupRows(groups), expected);
    QCOMPARE(percentSum(groups), 100.0);
    // The totals start at column 3: the entry at index 0 is compared with footer 3, index 1 with
    // footer 4 and so on.
    const QStringList totals = accountfixture::receivableTotals(kind);
    for (int i = 0; i < totals.size(); ++i)
        QCOMPARE(page->detailView()->footerText(3 + i), totals.at(i));
    QCOMPARE(page->groupGrid()->columnTitle(0), QStringLiteral("科目名称"));
    QCOMPARE(page->groupGrid()->columnTitle(1), QStringLiteral("应收金额"));
    QCOMPARE(page->chart()->chart()->title(), QStringLiteral("科目名称"));
    QVERIFY(page->detailMenu());
    QCOMPARE(page->detailMenu()->actions().value(0)->text(), QStringLiteral("保存为Excel文件"));

    // A new grouping waits for "查 询"; the account name is free text, "contains".
    page->groupingChoice()->setCurrentIndex(1);
    QCOMPARE(groupRows(groups), expected);
    page->accountBox()->setText(QStringLiteral("应收"));
    page->suiButton2Click();
    QCOMPARE(page->postings().sentGrouping(), QStringLiteral("FCustName"));
    // Grouped by customer, the result is the same for each kind: 600 and 400 of 1000.
    QCOMPARE(groupRows(groups), (QStringList{"甲公司|600|60.00", "乙公司|400|40.00"}));
    QCOMPARE(page->chart()->chart()->title(), QStringLiteral("客户名称"));

    pages->setCurrentIndex(TMyOfficeQueryMoneyForm::kAccounting);
    page->subPages()->setCurrentIndex(1);
    // Showing the group page reports its row count, here the two customers just queried.
    QCOMPARE(status, QStringLiteral("共计2条记录"));
    TT_MDIForm::setStatusSink({});
}

void TestAccountPostings::receivablesPageHidden_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withRight");
    // Each row gives one reason for hiding the page while the other condition is met, so neither
    // can hide a fault in the other.
    QTest::newRow("link off") << 0 << true;
    QTest::newRow("without the right") << 1 << false;
}

void TestAccountPostings::receivablesPageHidden()
{
    QFETCH(int, kind);
    QFETCH(bool, withRight);
    if (!withRight) {
        salesfixture::exec(m_local->db(),
                           "update Right_Group set Right_Group_RightType = 15 where "
                           "Right_Class_ID = (select Right_Class_ID from Right_Class where "
                           "Right_Class_Name = 'rotKisGlvch')");
        // The update goes past the client, which has to read its rights again; this must happen
        // before the window is built.
        m_local->form->OpenRightDataSets();
    }
    m_local->form->FinanceLinkKind = kind;
    TMyOfficeQueryMoneyForm window(m_local->form.get());
    window.show();
    QVERIFY(!window.suiPageControl1->isTabVisible(TMyOfficeQueryMoneyForm::kAccounting));
    // The receivables pages stay where they were.
    QVERIFY(window.suiPageControl1->isTabVisible(TMyOfficeQueryMoneyForm::kReceivables));
    // The two reasons leave different traces: without a link there is no set, without the right
    // the set exists but holds no rows.
    const DataSet* details = window.accountingPage()->postings().details();
    if (kind == 0)
        QVERIFY(!details);
    else
        QCOMPARE(details->recordCount(), 0);
}

void TestAccountPostings::employeesFollowTheDepartment()
{
    m_local->form->FinanceLinkKind = 1;
    TCust_ExpensesMangerForm window(m_local->form.get());
    TAccountPostingsPage* page = window.accountingPage();
    QCOMPARE(page->departmentChoice()->itemText(0), QString());
    // No department is chosen yet, so the list holds just its empty entry. The window is never
    // shown here; the choices are filled when it is built.
    QCOMPARE(page->employeeChoice()->count(), 1);
    page->departmentChoice()->setCurrentText(QStringLiteral("系统维护部"));
    QVERIFY(page->employeeChoice()->count() > 1);
    QCOMPARE(page->employeeChoice()->itemText(0), QString());
    // findText gives -1 for a missing name and 0 would be the empty entry, so a real employee must
    // come after 0.
    QVERIFY(page->employeeChoice()->findText(QStringLiteral("系统管理员")) > 0);
    // Filling the list leaves the empty entry selected, so choosing a department doesn't pick an
    // employee by itself.
    QCOMPARE(page->employeeChoice()->currentIndex(), 0);
    // A department text that names no department leaves only the empty entry.
    page->departmentChoice()->setEditText(QStringLiteral("没有的部门"));
    QCOMPARE(page->employeeChoice()->count(), 1);
}

void TestAccountPostings::postingsNeedTheRight()
{
    // The group loses the system right of rotKisGlvch: the page hides, and the query
    // itself answers nothing.
    salesfixture::exec(m_local->db(),
                       "update Right_Group set Right_Group_RightType = 15 where Right_Class_ID = "
                       "(select Right_Class_ID from Right_Class where Right_Class_Name = "
                       "'rotKisGlvch')");
    // Reads the changed rights into the client before the window asks for them.
    m_local->form->OpenRightDataSets();
    m_local->form->FinanceLinkKind = 1;
    TCust_ExpensesMangerForm window(m_local->form.get());
    window.show();
    QVERIFY(!window.pages()->isTabVisible(1));
    const DataSet* details = window.accountingPage()->postings().details();
    // The set is active and empty, so the query was answered with no rows; hiding the page alone
    // would not prove that the postings are kept back.
    QVERIFY(details && details->isActive());
    QCOMPARE(details->recordCount(), 0);
}

void TestAccountPostings::detailTotalsAndRowGroups()
{
    m_local->form->FinanceLinkKind = 1;
    TCust_ExpensesMangerForm window(m_local->form.get());
    window.show();
    TSumGridView* view = window.accountingPage()->detailView();
    QCOMPARE(view->columnCount(), 10);
    // Column 4 holds the amount; 1000.00 is the sum of the four expense postings.
    QCOMPARE(view->footerText(4), QStringLiteral("1000.00"));

    // Grouped by department: a footer per group with its own total; the total of all rows
    // stays under the view.
    view->setGroupColumn(7);
    // The accounting tab isn't the current one, so isVisible() would be false in any case. Asking
    // relative to the view tells which of its two tables is switched on.
    QVERIFY(view->groupView()->isVisibleTo(view));
    QVERIFY(!view->view()->isVisibleTo(view));
    QCOMPARE(view->groupCount(), 2);
    QCOMPARE(view->groupValue(0), QStringLiteral("技术部"));
    // The departments split the total: 100 from one posting and 900 from the other three, together
    // the 1000 that stays in the footer of the view.
    QCOMPARE(view->groupFooterText(0, 4), QStringLiteral("100.00"));
    QCOMPARE(view->groupValue(1), QStringLiteral("销售部"));
    QCOMPARE(view->groupRows(1).size(), 3);
    QCOMPARE(view->groupFooterText(1, 4), QStringLiteral("900.00"));
    QCOMPARE(view->groupFooterText(1, 0), QStringLiteral("小计"));
    QCOMPARE(view->footerText(4), QStringLiteral("1000.00"));
    // Heading, rows and footer line per group.
    QCOMPARE(view->groupView()->topLevelItem(1)->childCount(), 4);
    // The heading is the top-level item itself; its children are the three rows, at 0 to 2, and
    // the footer line at 3.
    QCOMPARE(view->groupView()->topLevelItem(1)->child(3)->text(4), QStringLiteral("900.00"));

    // A new query regroups what it brings.
    TAccountPostingsPage* page = window.accountingPage();
    page->periodChoice()->setCurrentText(QStringLiteral("自定义"));
    page->fromDate()->setDate(QDate(2026, 1, 1));
    page->toDate()->setDate(QDate(2026, 3, 31));
    page->suiButton2Click();
    // The grouping set above survives the query. The posting of 500 outside the quarter drops out,
    // so the group falls from 900 to 400.
    QCOMPARE(view->groupFooterText(1, 4), QStringLiteral("400.00"));
    // Minus one removes the grouping, brings the plain table back and leaves no groups behind.
    view->setGroupColumn(-1);
    QVERIFY(view->view()->isVisibleTo(view));
    QCOMPARE(view->groupCount(), 0);
}

void TestAccountPostings::chartDrawsItsOwn3D()
{
    // The slices start at the rotation and share the turn by value; nothing for 0 or less.
    const QList<TChart3DView::Item> items{
        {"a", 60, Qt::red}, {"b", 0, Qt::green}, {"c", 40, Qt::blue}, {"d", -5, Qt::black}};
    // A rotation of 450 is one full turn and 90, so the first slice starts at 90. The positive
    // values add up to 100: 60 takes 216 degrees and the next visible slice starts at 306 with the
    // remaining 144. The 0 and the -5 get no span, and the -5 doesn't reduce the total.
    const QList<TChart3DView::Span> spans = TChart3DView::pieSpans(items, 450);
    QCOMPARE(spans[0].start, 90.0);
    QCOMPARE(spans[0].span, 216.0);
    QCOMPARE(spans[1].span, 0.0);
    QCOMPARE(spans[2].start, 306.0);
    QCOMPARE(spans[2].span + spans[0].span, 360.0);
    QCOMPARE(spans[3].span, 0.0);
    // Looking straight down the disc is round and shows no rim; tilted, it flattens and
    // shows one; zoom scales it.
    const QRectF plot(0, 0, 400, 400);
    // The second argument is the zoom in percent and the third the tilt, where 360 looks straight
    // down and 315 is tilted by 45 degrees.
    const TChart3DView::PieShape down = TChart3DView::pieShape(plot, 100, 360);
    QCOMPARE(down.depth, 0.0);
    QCOMPARE(down.top.width(), down.top.height());
    const TChart3DView::PieShape tilted = TChart3DView::pieShape(plot, 100, 315);
    QVERIFY(tilted.depth > 0 && tilted.top.height() < tilted.top.width());
    // At the same tilt half the zoom gives half the width.
    QCOMPARE(TChart3DView::pieShape(plot, 50, 315).top.width(), tilted.top.width() / 2);
    // With the tilt at 360, a rotation of 270 moves the depth purely sideways and 450 purely up or
    // down. The second check leaves room for a rounding remainder where the first asks for an
    // exact zero.
    QVERIFY(TChart3DView::barDepth(20, 270, 360).y() == 0);
    QVERIFY(TChart3DView::barDepth(20, 450, 360).x() < 1e-9);

    m_local->form->FinanceLinkKind = 1;
    TCust_ExpensesMangerForm window(m_local->form.get());
    window.resize(1000, 700);
    window.show();
    window.pages()->setCurrentIndex(1);
    window.accountingPage()->subPages()->setCurrentIndex(1);
    TAnalyseChart* chart = window.accountingPage()->chart();
    // The 3-D view is on from the start, without a click.
    QVERIFY(chart->view3D()->isChecked());
    QVERIFY(chart->shows3D());
    QCOMPARE(chart->view3DChart()->items().size(), 2);
    // The chart is fed with the shares: 60 is the percentage of the first group, whose amount is
    // 600.
    QCOMPARE(chart->view3DChart()->items().at(0).value, 60.0);
    QCOMPARE(chart->view3DChart()->title(), QStringLiteral("费用类别"));
    // Rotation and zoom are moved away from their initial values first, so the picture comparison
    // below also covers a view the user has changed.
    chart->rotationBar()->setValue(300);
    chart->zoomBar()->setValue(150);
    chart->kindList()->setCurrentIndex(1);
    QCOMPARE(chart->view3DChart()->kind(), int(TChart3DView::Bar));
    // Changing from pie to bars must not fall back to the flat chart.
    QVERIFY(chart->shows3D());
    // The bitmap of the chart view is the picture seen: the blocks, not the flat chart.
    const QImage picture = chart->chartView()->grab().toImage();
    const QImage drawn = chart->view3DChart()->grab().toImage();
    QCOMPARE(picture.size(), drawn.size());
    // Images of different formats never compare equal, so both are brought to RGB32 and only the
    // pixels count.
    QCOMPARE(picture.convertToFormat(QImage::Format_RGB32),
             drawn.convertToFormat(QImage::Format_RGB32));
    // Clearing the box returns to the flat chart while the bars stay selected.
    chart->view3D()->setChecked(false);
    QVERIFY(!chart->shows3D());
}

// The class with Q_OBJECT is defined in a source file and not in a header, so its generated moc
// code has to be included after it.
KESTREL_CLIENT_TEST_MAIN(TestAccountPostings)
#include "tst_AccountPostings.moc"
