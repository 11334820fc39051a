// The sales analysis window and the money query window on a local client: the first run
// at show, the pages' inputs, the charts' bindings, the order view, and the receivables.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"
#include "SaleAnalyseFixture.h"

#include <AnalyseChart.h>
#include <AreaModuleRegistry.h>
#include <DM_Analyse.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <MyOfficeQueryMoney.h>
#include <SaleAnalyse.h>
#include <SaleOrderAnalyse.h>
#include <ServerClock.h>
#include <SumGridView.h>
#include <TotalsFooter.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimer>

using kestrel::DataSet;
using namespace AnalyseRules;

namespace {

// Keeps the rows in the order of the data set, so a direct comparison also checks the query's
// sorting; callers wrap it in sorted() where the order is not part of the expectation.
QStringList column(const DataSet& data, const QString& field)
{
    QStringList out;
    for (int row = 0; row < data.recordCount(); ++row)
        out << data.textAt(row, data.indexOf(field));
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Each test gets a fresh client and database from init(), so edits to filters or data cannot leak
// into the next one. Windows are built on the client's form and must be gone before cleanup()
// drops it; as locals of the test functions they are.
class TestSaleAnalyse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showRunsTheOrderLinesOfTheYear();
    void startDoesNothingWhilePreparing();
    void contractPagesHideTheOrderInputs();
    void emptyRankingKeepsTheChart();
    void emptyClassificationRunsNothing();
    void orderViewShowsTheOrderAndItsLines();
    void receivablesLoadAtCreation();
    void receivablesGroupByCustomerWithSums();
    void addedFilterColumnLinesUp();

private:
    // Opens the window (which runs its first analysis) and chooses the year of the fixture.
    std::unique_ptr<TSaleAnalyseForm> openWindow();
    std::unique_ptr<rightsfixture::LocalClient> m_local;
};

// Registration is per process, so it is done once, before init() creates the first client that may
// look the module up by this name.
void TestSaleAnalyse::initTestCase()
{
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
}

void TestSaleAnalyse::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    TDM_ClientForm& form = *m_local->form;
    // The statements are built with the id and right group of the user the client runs as, so the
    // seeded data fits what this user may see.
    for (const QString& sql :
         saleanalysefixture::statements(form.CurrentUserID, form.CurrentRightGroupID)) {
        QSqlQuery q(m_local->db());
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    // Captions are loaded once the statements have run, so they come from the seeded database; the
    // chart title test compares against them.
    form.LoadFieldCaptions();
    form.LoadTableCaptions();
    // A fixed clock keeps whatever is derived from the current date the same on every run.
    form.clock().setTestClock([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0)); });
}

void TestSaleAnalyse::cleanup()
{
    m_local.reset();
}

// Returns null if the window never gets exposed, so callers check the pointer first. Only the
// inputs are changed here; no second analysis is started, and the results of the run at show are
// still in place on return.
std::unique_ptr<TSaleAnalyseForm> TestSaleAnalyse::openWindow()
{
    auto window = std::make_unique<TSaleAnalyseForm>(m_local->form.get());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // The custom period is chosen and its handler called before the dates are set, so the two
    // dates written last are the ones that stay, whatever the handler does to the edits.
    window->suiComboBox3->setCurrentText(QStringLiteral("自定义"));
    window->suiComboBox3Change();
    window->jzDateEdit1->setDate(QDate(2024, 1, 1));
    window->jzDateEdit2->setDate(QDate(2024, 12, 31));
    return window;
}

void TestSaleAnalyse::showRunsTheOrderLinesOfTheYear()
{
    auto window = openWindow();
    QVERIFY(window);
    QVERIFY(!window->Preparing);
    const auto& page = window->page(kOrderLinesPage);
    // The show ran the order lines of this year (the server's).
    QVERIFY(page.result->isActive());
    // The expected year is asked from the same client instead of being written out, as the run at
    // show covers the current year and not the range typed in by openWindow().
    const int year = m_local->form->GetServerTime().date().year();
    // The upper bound is exclusive (<), so a year runs from its 01-01 up to, but not including,
    // the next bound.
    QVERIFY(
        window->ConditionFields.startsWith(QStringLiteral("Sale_Order_Date>=,Sale_Order_Date<,")));
    QCOMPARE(window->ConditionValues.at(0).toString(), QStringLiteral("%1-01-01").arg(year));

    // This run uses the 2024 range from openWindow(). O1 appears twice because it has two lines,
    // and the footer adds up all four: 200 + 100 + 100 + 500 = 900.
    window->suiButton1Click();
    QCOMPARE(sorted(column(*page.result, "Sale_Order_ID")), (QStringList{"O1", "O1", "O2", "O3"}));
    QCOMPARE(page.footer->totalText("Sale_Order_Detail_Money"), QStringLiteral("900.00"));
    // Read through the grid's model and not from the data set, since the percent text is what the
    // grid displays.
    const int rate = page.result->indexOf(u"Sale_Order_Detail_rate");
    QStringList rates;
    for (int r = 0; r < page.result->recordCount(); ++r)
        rates << page.grid->model()->index(r, rate).data().toString();
    QVERIFY(rates.contains(QStringLiteral("25.00%")));
    QCOMPARE(window->dateField(), QStringLiteral("Sale_Order_Date"));
}

void TestSaleAnalyse::startDoesNothingWhilePreparing()
{
    // Built directly and never shown, so Preparing stays true and the start button must leave the
    // page without a result.
    TSaleAnalyseForm window(m_local->form.get());
    QVERIFY(window.Preparing);
    window.suiButton1Click();
    QVERIFY(!window.page(kOrderLinesPage).result->isActive());
}

void TestSaleAnalyse::contractPagesHideTheOrderInputs()
{
    auto window = openWindow();
    QVERIFY(window);
    // These values stay behind in the inputs on purpose of the check below: on an order page 螺栓
    // together with type B would match nothing, as type B only has 垫片 sold. The contract page must
    // still find the contract of 乙, so it goes by the customer alone.
    window->Customer->setText(QStringLiteral("乙"));
    window->Product->setText(QStringLiteral("螺栓"));
    window->ProductType->setCurrentText(QStringLiteral("B"));
    window->SpeedButton1Click(kContractTopPage);
    QVERIFY(window->Customer->isVisible());
    QVERIFY(!window->Product->isVisible());
    QVERIFY(!window->ProductType->isVisible());
    QCOMPARE(window->dateField(), QStringLiteral("Cust_Contract_InureDate"));
    // "个人" takes effect only at the next run.
    window->page(kContractTopPage).choice->button(kRankPeople)->click();
    window->suiButton1Click();
    const auto& top = window->page(kContractTopPage);
    QCOMPARE(column(*top.result, "SelectName"), QStringList{"O'Li"});
    QCOMPARE(top.chart->chart()->title(), m_local->form->fieldCaption("User_Sale_Man_Name"));
    // Back on an order page the period filters the order date again.
    window->SpeedButton1Click(kSalesSummaryPage);
    // Only the customer and the product type are cleared; the test leaves 螺栓 in Product. O1 of 甲
    // and O3 of 乙 both contain it, so both customers are listed.
    window->Customer->clear();
    window->ProductType->setCurrentIndex(0);
    window->suiButton1Click();
    QCOMPARE(column(*window->page(kSalesSummaryPage).result, "Cust_Name"),
             (QStringList{"乙", "甲"}));
}

void TestSaleAnalyse::emptyRankingKeepsTheChart()
{
    auto window = openWindow();
    QVERIFY(window);
    window->SpeedButton1Click(kSalesRankingPage);
    window->suiButton1Click();
    const auto& page = window->page(kSalesRankingPage);
    QCOMPARE(column(*page.result, "SelectName"), (QStringList{"乙", "甲"}));
    // Remembers which data set the chart is bound to while there are rows, to compare after the
    // empty run.
    DataSet* bound = page.chart->source();
    QCOMPARE(bound, page.result);
    window->Customer->setText(QStringLiteral("无此客户"));
    // The click alone re-runs the ranking on this page: no start button follows, yet the two rows
    // are gone.
    window->page(kSalesRankingPage).choice->button(kRankProducts)->click();
    QVERIFY(window->page(kSalesRankingPage).result->isEmpty());
    QCOMPARE(window->page(kSalesRankingPage).grid->dataSet(),
             window->page(kSalesRankingPage).result);
    // The grid follows the empty result and gets the new title, while the chart keeps its source.
    QCOMPARE(page.chart->source(), bound);
    QCOMPARE(window->page(kSalesRankingPage).grid->columnTitle(0), QStringLiteral("产品销售排名"));
}

void TestSaleAnalyse::emptyClassificationRunsNothing()
{
    auto window = openWindow();
    QVERIFY(window);
    // The recorder stands before the run, so the message is collected and can be compared
    // afterwards.
    DialogRecorder dialogs;
    window->SpeedButton1Click(kSalesClassPage);
    // Index -1 means no classification is chosen. The run must then stop at the message, before
    // any query: the page's result never becomes active, which also shows that switching pages
    // does not run one.
    window->page(kSalesClassPage).classList->setCurrentIndex(-1);
    window->suiButton1Click();
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"请先选择分类统计选项："});
    QVERIFY(!window->page(kSalesClassPage).result->isActive());
}

void TestSaleAnalyse::orderViewShowsTheOrderAndItsLines()
{
    auto window = openWindow();
    QVERIFY(window);
    window->suiButton1Click();
    DataSet* lines = window->page(kOrderLinesPage).result;
    // openOrderView() takes no argument; the current row of the order lines decides which order is
    // shown, so O1 is made current first.
    QVERIFY(lines->locate(u"Sale_Order_ID", QStringLiteral("O1")));
    QStringList seen;
    // The order view is modal and openOrderView() returns only once it is closed. The check is
    // therefore queued beforehand and runs inside the dialog's own event loop, where the widgets
    // can still be read.
    QTimer::singleShot(0, [&] {
        auto* view = qobject_cast<TSaleOrderAnalyseForm*>(QApplication::activeModalWidget());
        if (!view)
            return;
        // All values are gathered as text for a single comparison; the "0" is the disabled date
        // edit. Product names are sorted because their order depends on the collation.
        seen << view->windowTitle() << view->OrderId->text() << view->CustName->text()
             << QString::number(view->Agio->value())
             << QString::number(view->OrderDate->isEnabled())
             << sorted(column(*view->LineGrid->dataSet(), "Product_Name")).join(',');
        // Ends the modal loop, without which openOrderView() would not return.
        view->accept();
    });
    window->openOrderView();
    QCOMPARE(seen, (QStringList{"查看销售单", "O1", "甲", "90", "0",
                                sorted({"螺栓", "螺母"}).join(',')}));
}

void TestSaleAnalyse::receivablesLoadAtCreation()
{
    // The window is never shown here: both pages are filled by the constructor alone. The footer
    // is the sum of the open balances, 50 + 200 + 500 + 70 = 820.
    TMyOfficeQueryMoneyForm window(m_local->form.get());
    const auto& receivables = window.page(TMyOfficeQueryMoneyForm::kReceivables);
    QCOMPARE(column(*receivables.result, "Sale_Order_ID"), (QStringList{"O5", "O1", "O3", "O6"}));
    QCOMPARE(receivables.footer->totalText("sale_gathering_balance1"), QStringLiteral("820.00"));
    QCOMPARE(column(*window.page(TMyOfficeQueryMoneyForm::kPayables).result, "Stock_Order_ID"),
             QStringList{"S1"});
    QCOMPARE(receivables.period->currentText(), QStringLiteral("[全部]"));

    receivables.department->setCurrentText(QStringLiteral("销售部"));
    // The handler is called directly to refill the salesman list for the chosen department; the
    // salesman can be picked only after that.
    window.departmentChanged(TMyOfficeQueryMoneyForm::kReceivables);
    QCOMPARE(receivables.salesman->count(), 3); // "", Wang, O'Li
    receivables.salesman->setCurrentText(QStringLiteral("O'Li"));
    window.runQuery(TMyOfficeQueryMoneyForm::kReceivables);
    QCOMPARE(column(*receivables.result, "Sale_Order_ID"), QStringList{"O3"});
    // Both date bounds are among the conditions even though the period stands at all. The upper
    // one is inclusive (<=), unlike that of the sales analysis, and the number of values follows
    // the fixed slot count.
    QCOMPARE(window.ConditionFields,
             QStringLiteral("sale_order_date>=,sale_order_date<=,User_Sale_Man_Name"));
    QCOMPARE(window.ConditionValues.size(), kMoneyConditionSlots);

    // Refreshing clears the chosen filters and queries again, so all four orders are back.
    window.RefreshData();
    QCOMPARE(receivables.department->currentText(), QString());
    QCOMPARE(receivables.result->recordCount(), 4);
}

// Grouped by customer, each group's footer totals its orders' three amounts; the whole
// footer stays with the grouped view.
void TestSaleAnalyse::receivablesGroupByCustomerWithSums()
{
    TMyOfficeQueryMoneyForm window(m_local->form.get());
    window.show();
    const auto& receivables = window.page(TMyOfficeQueryMoneyForm::kReceivables);
    QVERIFY(receivables.groups);
    const int customer = receivables.grid->findColumn(QStringLiteral("Cust_Name"));
    const int balance = receivables.grid->findColumn(QStringLiteral("sale_gathering_balance1"));
    // Grouping swaps the views: the grouped one appears, and the plain grid and its footer are
    // hidden.
    receivables.groups->groupGridBy(customer);
    QVERIFY(receivables.groups->isVisibleTo(&window));
    QVERIFY(!receivables.grid->isVisibleTo(&window));
    QVERIFY(!receivables.footer->isVisibleTo(&window));
    QVERIFY(receivables.groups->groupCount() >= 2);
    const DataSet& rows = *receivables.result;
    // The expected sums are taken from the raw rows of each group, independently of the footer
    // texts being checked.
    const int field = rows.indexOf(u"sale_gathering_balance1");
    double total = 0;
    for (int g = 0; g < receivables.groups->groupCount(); ++g) {
        double expected = 0;
        for (int row : receivables.groups->groupRows(g))
            expected += rows.valueAt(row, field).toDouble();
        total += expected;
        QCOMPARE(receivables.groups->groupFooterText(g, balance),
                 QString::number(expected, 'f', 2));
    }
    // Reaching 820 across the groups shows that they cover the whole result, with no order dropped
    // or counted twice.
    QCOMPARE(QString::number(total, 'f', 2), QStringLiteral("820.00"));
    QCOMPARE(receivables.groups->footerText(balance), QStringLiteral("820.00"));
}

// The column the sales analysis adds to the base filter bar (商品类别名称, 制单人, 负责人):
// its labels end in one line and its inputs start in one line.
void TestSaleAnalyse::addedFilterColumnLinesUp()
{
    auto window = openWindow();
    QVERIFY(window);
    // Arranged explicitly, so the positions read below are the final ones and not those of a
    // pending layout.
    window->ArrangeFilterBar();
    const QList<QPair<QLabel*, QWidget*>> column{{window->ProductTypeLabel, window->ProductType},
                                                 {window->MakerLabel, window->Maker},
                                                 {window->ChargeLabel, window->Charge}};
    const int labelsEnd = column.first().first->geometry().right();
    const int inputsStart = column.first().second->x();
    for (const auto& [label, input] : column) {
        QCOMPARE(label->geometry().right(), labelsEnd);
        QCOMPARE(input->x(), inputsStart);
        QVERIFY(input->x() > label->geometry().right());
    }
    // The labels differ in width, so the column is aligned, not merely placed alike.
    QVERIFY(window->ProductTypeLabel->width() != window->MakerLabel->width());
}

KESTREL_CLIENT_TEST_MAIN(TestSaleAnalyse)
#include "tst_SaleAnalyse.moc"
