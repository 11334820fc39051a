/*
 * Runs nine analyses of sales and contracts, each on its own page with a grid and, on most, a
 * chart or totals. A side button selects the page, while the query button or a sales option runs
 * it: runPage picks the query, BuildConditions turns the filter inputs into condition fields and
 * values, the analysis module fills a result, and grid, footer, chart and status follow from it.
 * The page index ties everything together, so pages, queries, side buttons and the stack must keep
 * one order. Runs asked for through the query button are ignored until the window has been shown.
 */
#include "SaleAnalyse.h"

#include "AnalyseChart.h"
#include "AreaOpeners.h"
#include "ClientDialogs.h"
#include "CustomCaptions.h"
#include "DM_Analyse.h"
#include "DM_Client.h"
#include "LQDateEdit.h"
#include "SaleOrderAnalyse.h"
#include "SalesAnalyseData.h"
#include "TotalsFooter.h"

#include <DataSet.h>
#include <EditorView.h>

#include <QButtonGroup>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using kestrel::DataSet;
using namespace AnalyseRules;

namespace {

// The bar must hold the fourth row: it starts at 90, which leaves 30 pixels for the inputs in it.
constexpr int kBarHeight = 120;
constexpr int kFourthRowTop = 90;
const QString kClassCaption = QStringLiteral("分类统计选项：");
const QString kOptionCaption = QStringLiteral("统计选项：");
// The position of an item is its button id and goes to the trend queries as the span, so the order
// here must match what they expect. The sales and the contract trend share the list.
const QStringList kTrendItems = {QStringLiteral("周趋势"), QStringLiteral("月趋势"),
                                 QStringLiteral("季趋势"), QStringLiteral("年趋势")};
// The position of an item is passed to the ranking query and to the sales filter, so an item
// cannot be moved by itself.
const QStringList kRankingItems = {QStringLiteral("客户销售排名"), QStringLiteral("部门销售排名"),
                                   QStringLiteral("个人销售排名"), QStringLiteral("产品销售排名")};
const QStringList kDimensionItems = {QStringLiteral("客户"), QStringLiteral("部门"),
                                     QStringLiteral("个人")};
// Runs parallel to kDimensionItems: choice 1, "部门", is titled with the caption of
// "User_Department_Name".
const QStringList kDimensionFields = {QStringLiteral("Cust_Name"),
                                      QStringLiteral("User_Department_Name"),
                                      QStringLiteral("User_Sale_Man_Name")};

// The margin of a line is kept as a fraction; it reads as a percentage.
QString rateText(const QVariant& value)
{
    // A stored 0.25 is passed on as 25.0; a null counts as 0.
    return percentText(value.toDouble() * 100.0);
}

} // namespace

TSaleAnalyseForm::TSaleAnalyseForm(TDM_ClientForm* client, QWidget* parent)
    : TT_AnalyseForm(client, parent)
{
    setWindowTitle(QStringLiteral("销售分析"));
    // Holds back suiButton1Click until FormShow has finished setting up, so that no option handler
    // starts a query too early.
    Preparing = true;
    FilterBar->setFixedHeight(kBarHeight);
    // Without a client there are no custom captions, and the bare field name serves as the title.
    const auto caption = [client](const QString& field) {
        return client ? client->fieldCaption(field) : field;
    };
    const auto label = [this](const QString& text) {
        auto* l = new QLabel(text, FilterBar);
        l->adjustSize();
        return l;
    };
    const auto list = [this](bool editable) {
        auto* c = new QComboBox(FilterBar);
        c->setFixedWidth(110);
        c->setEditable(editable);
        return c;
    };
    const auto edit = [this] {
        auto* e = new QLineEdit(FilterBar);
        e->setFixedWidth(110);
        return e;
    };
    const auto dots = [this] {
        auto* b = new QToolButton(FilterBar);
        b->setText(QStringLiteral("..."));
        b->setFixedSize(22, 22);
        return b;
    };
    ProductTypeLabel = label(caption(QStringLiteral("Product_Type_Name")));
    ProductType = list(false);
    MakerLabel = label(QStringLiteral("制单人"));
    Maker = list(true);
    ChargeLabel = label(QStringLiteral("负责人"));
    Charge = list(true);
    OrderNumberLabel = label(caption(QStringLiteral("Sale_Order_Detail_Number")));
    OrderNumber = edit();
    CustomerLabel = label(caption(QStringLiteral("Cust_Name")));
    Customer = edit();
    SpeedButton6 = dots();
    ProductLabel = label(QStringLiteral("商品"));
    Product = edit();
    SpeedButton7 = dots();
    connect(SpeedButton6, &QToolButton::clicked, this, &TSaleAnalyseForm::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TSaleAnalyseForm::SpeedButton7Click);
    // The customer picker is a hook that may be unset. It is tested once here, so it has to be in
    // place before the window is built; the product picker is tested at each click instead.
    SpeedButton6->setEnabled(bool(AreaOpeners::pickCustomer));

    m_stack = new QStackedWidget;
    auto* panelLayout = new QVBoxLayout(Panel6);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_stack);

    // The first column has no title yet because it depends on the chosen class, ranking or span.
    // InitFilters and the option handlers fill it in.
    const QList<GridColumn> groupColumns = {{"SelectName", QString(), 180},
                                            {"SumMoney", QStringLiteral("销售金额"), 100},
                                            {"PercentSales", QStringLiteral("百分比"), 80}};
    const QList<GridColumn> contractColumns = {{"SelectName", QString(), 180},
                                               {"ContractSum", QStringLiteral("合同金额"), 100},
                                               {"radio", QStringLiteral("百分比"), 80}};
    QList<GridColumn> lineColumns;
    for (const char* field :
         {"Sale_Order_ID", "Cust_Name", "Sale_Order_Date", "Product_Name", "Product_Price",
          "Sale_Order_Detail_Agio", "Sale_Order_Detail_Num", "Sale_Order_Detail_Money",
          "Sale_Order_Detail_fee", "Sale_Order_Detail_profit", "Sale_Order_Detail_rate",
          "Sale_Order_Detail_AllDate", "Sale_Order_Audit_Man", "Sale_Order_Audit_Date",
          "User_Sale_Man_Name"})
        lineColumns.append({field, caption(QString::fromLatin1(field)), 90});
    // These titles are set by position: 3 is "Product_Name" and 10 is "Sale_Order_Detail_rate",
    // counted from 0 in the list above. Inserting a field before them shifts both, and also index
    // 1, whose customer title the summary page borrows below.
    lineColumns[3].title = caption(QStringLiteral("product_name"));
    lineColumns[10].title = QStringLiteral("毛利率");
    const QList<GridColumn> contractDetail = {
        {"Cust_Contract_ID", QStringLiteral("合同编号"), 100},
        {"Cust_Contract_Name", QStringLiteral("合同名称"), 140},
        {"Cust_Name", QStringLiteral("客户名称"), 140},
        {"Cust_Bond_Man_Name", QStringLiteral("客户负责人"), 90},
        {"Cust_Contract_WriteDate", QStringLiteral("签订日期"), 90},
        {"Cust_Contract_InureDate", QStringLiteral("生效日期"), 90},
        {"Cust_Contract_MatureDate", QStringLiteral("到期日期"), 90},
        {"Cust_Contract_Money", QStringLiteral("合同金额"), 90},
        {"Cust_Contract_Type_Name", QStringLiteral("合同类型"), 90},
        {"User_Sale_Man_Name", QStringLiteral("我方负责人"), 90},
        {"Cust_Contract_TextCustom1", QStringLiteral("客户自定义1"), 90},
        {"Cust_Contract_TextCustom2", QStringLiteral("客户自定义2"), 90},
        {"Cust_Contract_DateCustom1", QStringLiteral("客户自定义日期1"), 100},
        {"Cust_Contract_DateCustom2", QStringLiteral("客户自定义日期2"), 100},
        {"Cust_Contract_SelectCustom1Name", QStringLiteral("客户自定义选项1"), 100},
        {"Cust_Contract_SelectCustom2Name", QStringLiteral("客户自定义选项2"), 100}};

    // The pages are appended in the order of the page constants, and the later m_pages[k...]
    // accesses rely on it. The option rows are added through m_pages.last(), so each must directly
    // follow the page it belongs to.
    m_pages.append(
        buildPage(lineColumns,
                  {"Sale_Order_Detail_Num", "Sale_Order_Detail_Money", "Sale_Order_Detail_fee",
                   "Sale_Order_Detail_profit", "Sale_Order_Detail_AllDate"},
                  false));
    m_pages.append(buildPage({{"Cust_Name", lineColumns[1].title, 160},
                              {"TotalValue", QStringLiteral("销售次数"), 80},
                              {"SumMoney", QStringLiteral("销售金额"), 100},
                              {"Ratio", QStringLiteral("平均销售金额"), 100},
                              {"FirstTime", QStringLiteral("首次销售时间"), 100},
                              {"LastTime", QStringLiteral("最后销售时间"), 100},
                              {"RatioSales", QStringLiteral("平均销售周期"), 100}},
                             {"TotalValue", "SumMoney", "Ratio"}, true));
    m_pages.append(buildPage(groupColumns, {}, true));
    addClassList(m_pages.last(), kClassCaption);
    m_pages.append(buildPage(groupColumns, {}, true));
    addChoice(m_pages.last(), kOptionCaption, kRankingItems);
    m_pages.append(buildPage(groupColumns, {}, true));
    addChoice(m_pages.last(), QStringLiteral("销售趋势选项："), kTrendItems);
    m_pages.append(buildPage(contractDetail, {}, false));
    m_pages.append(buildPage(contractColumns, {}, true));
    addClassList(m_pages.last(), kClassCaption);
    m_pages.append(buildPage(contractColumns, {}, true));
    addChoice(m_pages.last(), kOptionCaption, kDimensionItems);
    m_pages.append(buildPage(contractColumns, {}, true));
    addChoice(m_pages.last(), QStringLiteral("趋势选项："), kTrendItems);
    for (int trendPage : {int(kSalesTrendPage), int(kContractTrendPage)})
        m_pages[trendPage].chart->elevationBar()->setMinimum(200);

    // One query name per page, in page order. On the ranking and sales trend pages it is only the
    // starting result, since runGrouped replaces it by that of the chosen option.
    const QStringList queries = {QStringLiteral("qel_QuerySale_OrderMaster"),
                                 QStringLiteral("qel_QuerySale_SalesTotal"),
                                 QStringLiteral("qel_QuerySale_SalesType"),
                                 QStringLiteral("qel_QuerySale_SalesCustomersTop"),
                                 QStringLiteral("qel_QuerySale_SalesDirectionWeek"),
                                 QStringLiteral("pmx_QueryContractDetail"),
                                 QStringLiteral("pmx_QueryContractType"),
                                 QStringLiteral("pmx_QueryContractTop"),
                                 QStringLiteral("pmx_QueryContractDirection")};
    // Every page gets a result here, before any query has run, so handlers may use the pointer but
    // must still check whether the result is active.
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i].result = EditorView::windowView(analysis()->result(queries[i]), this);
        m_pages[i].grid->setDataSet(m_pages[i].result);
    }
    HookFieldText(m_pages[kOrderLinesPage].grid, QStringLiteral("Sale_Order_Detail_rate"),
                  rateText);
    HookFieldText(m_pages[kSalesSummaryPage].grid, QStringLiteral("RatioSales"), daysText);
    for (int p : {kSalesClassPage, kSalesRankingPage, kSalesTrendPage})
        HookFieldText(m_pages[p].grid, QStringLiteral("PercentSales"), percentText);
    for (int p : {kContractClassPage, kContractTopPage, kContractTrendPage})
        HookFieldText(m_pages[p].grid, QStringLiteral("radio"), percentText);

    // The activated signal answers the user's choice only, so refilling the list in InitFilters
    // starts no query. The contract pages' options are not connected: they take effect at the next
    // run.
    connect(m_pages[kSalesClassPage].classList, &QComboBox::activated, this,
            &TSaleAnalyseForm::suiComboBox10Change);
    connect(m_pages[kSalesRankingPage].choice, &QButtonGroup::idClicked, this,
            &TSaleAnalyseForm::rankingChosen);
    connect(m_pages[kSalesTrendPage].choice, &QButtonGroup::idClicked, this,
            &TSaleAnalyseForm::salesTrendChosen);
    connect(m_pages[kOrderLinesPage].grid, &QAbstractItemView::doubleClicked, this,
            &TSaleAnalyseForm::openOrderView);

    m_sideButtons = new QButtonGroup(this);
    const QStringList sideLabels = {QStringLiteral("销售明细分析"), QStringLiteral("销售汇总表"),
                                    QStringLiteral("销售分类统计"), QStringLiteral("销售排名"),
                                    QStringLiteral("销售趋势分析"), QStringLiteral("合同明细分析"),
                                    QStringLiteral("合同分类统计"), QStringLiteral("合同金额排名"),
                                    QStringLiteral("合同趋势分析")};
    // The tag is both the button id that SpeedButton1Click receives and the page index. Inserting
    // at the tag keeps the buttons in page order at the top of the side layout.
    for (int tag = 0; tag < sideLabels.size(); ++tag) {
        auto* button = new QPushButton(sideLabels[tag]);
        button->setCheckable(true);
        m_sideButtons->addButton(button, tag);
        SideLayout->insertWidget(tag, button);
    }
    connect(m_sideButtons, &QButtonGroup::idClicked, this, &TSaleAnalyseForm::SpeedButton1Click);
    connect(suiButton1, &QPushButton::clicked, this, &TSaleAnalyseForm::suiButton1Click);

    GridMenu = new QMenu(this);
    // The page is looked up when the entry is chosen, so one menu serves the grids of several
    // pages.
    GridMenu->addAction(QStringLiteral("保存为Excel文件"), this,
                        [this] { SaveGridAsExcel(m_pages.at(currentPage()).grid); });
    ChartMenu = new QMenu(this);
    ChartMenu->addAction(QStringLiteral("保存BMP"), this,
                         [this] { SaveChartAsBmp(m_pages.at(currentPage()).chart); });
    for (int i = 0; i < m_pages.size(); ++i) {
        const Page& p = m_pages[i];
        // Only the grids up to the ranking page get the Excel menu, while the picture menu goes to
        // every page that has a chart.
        if (i <= kSalesRankingPage) {
            p.grid->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(p.grid, &QWidget::customContextMenuRequested, this,
                    [this, grid = p.grid](const QPoint& at) {
                        GridMenu->popup(grid->mapToGlobal(at));
                    });
        }
        if (!p.chart)
            continue;
        p.chart->chartView()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(p.chart->chartView(), &QWidget::customContextMenuRequested, this,
                [this, view = p.chart->chartView()](const QPoint& at) {
                    ChartMenu->popup(view->mapToGlobal(at));
                });
    }
    // Checking the button in code does not emit idClicked, so the page, the button and the date
    // field are set one by one and nothing runs yet.
    m_sideButtons->button(kOrderLinesPage)->setChecked(true);
    m_stack->setCurrentIndex(kOrderLinesPage);
    setDateField(salesDateField(kOrderLinesPage));
}

TSaleAnalyseForm::~TSaleAnalyseForm() = default;

// Builds a page from its parts: the footer exists only when total fields are given, the chart only
// when asked for. Code that uses either pointer must know its page has it. The widget goes into
// the stack here, but the caller must append the returned Page to m_pages at once, or the two
// indexes drift apart.
TSaleAnalyseForm::Page TSaleAnalyseForm::buildPage(const QList<GridColumn>& columns,
                                                   const QStringList& totals, bool chart)
{
    Page p;
    p.widget = new QWidget;
    auto* layout = new QVBoxLayout(p.widget);
    layout->setContentsMargins(2, 2, 2, 2);
    p.grid = new TLQDBGrid;
    p.grid->setColumns(columns);
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* table = new QWidget;
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    tableLayout->addWidget(p.grid, 1);
    if (!totals.isEmpty()) {
        p.footer = new TTotalsFooter(p.grid);
        p.footer->setTotalFields(totals);
        tableLayout->addWidget(p.footer);
    }
    if (!chart) {
        layout->addWidget(table, 1);
    } else {
        p.chart = new TAnalyseChart;
        p.chart->setMinimumHeight(260);
        auto* split = new QSplitter(Qt::Vertical);
        split->addWidget(table);
        split->addWidget(p.chart);
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 1);
        layout->addWidget(split, 1);
        // The page is not in m_pages yet, so the current size is the index it will get. The
        // handler looks the page up by that index when it runs, because the local p is gone by
        // then.
        const int index = int(m_pages.size());
        connect(p.chart, &TAnalyseChart::kindChosen, this, [this, index] {
            const Page& shown = m_pages.at(index);
            // Another chart kind is drawn from the data already bound, under the same title; a
            // chart that has no data yet is left alone.
            if (shown.chart->isBound())
                shown.chart->show(shown.chart->kindList()->currentIndex(), nullptr, {}, {},
                                  shown.chart->chart()->title());
        });
    }
    m_stack->addWidget(p.widget);
    return p;
}

void TSaleAnalyseForm::addClassList(Page& p, const QString& caption)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption));
    p.classList = new QComboBox;
    p.classList->setMinimumWidth(160);
    row->addWidget(p.classList);
    row->addStretch();
    // The cast holds because buildPage gives each page widget a QVBoxLayout. Position 0 puts the
    // row above the grid.
    static_cast<QVBoxLayout*>(p.widget->layout())->insertLayout(0, row);
}

// Button ids count from 0 in the order of the items, and choiceOf returns them as the option's
// index. The list must not be empty, since the first button is checked unconditionally.
void TSaleAnalyseForm::addChoice(Page& p, const QString& caption, const QStringList& items)
{
    auto* box = new QGroupBox(caption);
    auto* row = new QHBoxLayout(box);
    p.choice = new QButtonGroup(p.widget);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        p.choice->addButton(button, i);
        row->addWidget(button);
    }
    row->addStretch();
    p.choice->button(0)->setChecked(true);
    static_cast<QVBoxLayout*>(p.widget->layout())->insertWidget(0, box);
}

int TSaleAnalyseForm::currentPage() const
{
    return m_stack->currentIndex();
}

int TSaleAnalyseForm::choiceOf(int index) const
{
    // A group with nothing checked reports -1, which is read as the first option. Call it only for
    // pages that went through addChoice; the others have no button group.
    return std::max(0, m_pages.at(index).choice->checkedId());
}

// The base bar is laid out first, because the added inputs are placed relative to its controls.
// Within the fourth row the order is left to right, as each control takes its place from the one
// before it. Hidden inputs are placed as well, so the customer field and the query button keep
// their positions on pages without the order inputs.
void TSaleAnalyseForm::ArrangeFilterBar()
{
    TT_AnalyseForm::ArrangeFilterBar();
    const auto follow = [this](QWidget* anchor, QLabel* l, QWidget* input) {
        l->adjustSize();
        l->move(l->x(), anchor->y() + 4);
        input->move(input->x(), anchor->y());
        PlaceRightOf(anchor, l, GroupGap);
        PlaceRightOf(l, input, LabelGap);
    };
    // The added column: its labels end where the longest ends, as the base bar's labels do,
    // so that its inputs start in one line.
    const QList<std::array<QWidget*, 3>> added{{suiComboBox7, ProductTypeLabel, ProductType},
                                               {jzDateEdit2, MakerLabel, Maker},
                                               {suiComboBox4, ChargeLabel, Charge}};
    // Two passes are needed, as no label can be placed before the furthest end is known. With all
    // anchors ending at 300, a gap of 10 and labels 60 and 40 wide, labelsEnd is 370 and the
    // labels start at 310 and 330.
    int labelsEnd = 0;
    for (const auto& [anchor, l, input] : added) {
        l->adjustSize();
        labelsEnd = std::max(labelsEnd, anchor->x() + anchor->width() + GroupGap + l->width());
    }
    for (const auto& [anchor, l, input] : added) {
        l->move(labelsEnd - l->width(), anchor->y() + 4);
        input->move(labelsEnd + LabelGap, anchor->y());
    }
    // Fourth row: its first label ends where the date label ends.
    OrderNumberLabel->adjustSize();
    // Aligned by its right edge: if DBText4 starts at 10 and is 60 wide, a label 50 wide starts at
    // 20.
    OrderNumberLabel->move(DBText4->x() + DBText4->width() - OrderNumberLabel->width(),
                           kFourthRowTop + 4);
    OrderNumber->move(OrderNumber->x(), kFourthRowTop);
    PlaceRightOf(OrderNumberLabel, OrderNumber, LabelGap);
    follow(OrderNumber, CustomerLabel, Customer);
    SpeedButton6->move(SpeedButton6->x(), kFourthRowTop);
    PlaceRightOf(Customer, SpeedButton6, 1);
    follow(SpeedButton6, ProductLabel, Product);
    SpeedButton7->move(SpeedButton7->x(), kFourthRowTop);
    PlaceRightOf(Product, SpeedButton7, 1);
    suiButton1->move(suiButton1->x(), kFourthRowTop);
    PlaceRightOf(SpeedButton7, suiButton1, GroupGap);
}

// The first entry stands for no restriction and is selected. Only the users visible to the current
// one are offered, though both lists that use this are editable and may hold typed text.
void TSaleAnalyseForm::fillUserList(QComboBox* list)
{
    list->clear();
    list->addItem(allItem());
    for (const VisibleUser& user : analysis()->people().visible)
        list->addItem(user.name);
    list->setCurrentIndex(0);
}

// Puts the ranking and the contract ranking back to their first option and refills the lists. The
// trend pages keep their option, so their titles are read from choiceOf instead of being set to
// the first item.
void TSaleAnalyseForm::InitFilters()
{
    TT_AnalyseForm::InitFilters();
    m_pages[kSalesRankingPage].choice->button(0)->setChecked(true);
    m_pages[kContractTopPage].choice->button(0)->setChecked(true);
    const auto tableCaption = [this](const QString& table) {
        return client() ? CustomCaptions::caption(client()->CustomTableName(), table, table)
                        : table;
    };
    // These lists are kept beside the combo boxes and filled in the same order, so that a box
    // index finds its item. Without a client the table name is the caption.
    m_salesClasses = salesClassItems(tableCaption);
    m_contractClasses = contractClassItems(tableCaption);
    for (auto [index, items] : {std::pair{int(kSalesClassPage), &m_salesClasses},
                                std::pair{int(kContractClassPage), &m_contractClasses}}) {
        Page& p = m_pages[index];
        p.classList->clear();
        for (const ClassItem& item : *items)
            p.classList->addItem(item.caption);
        p.classList->setCurrentIndex(0);
        p.grid->setColumnTitle(0, p.classList->currentText());
        // A chart that is already drawn would otherwise keep the title of the earlier class. Both
        // class pages were built with a chart, so the pointer is set.
        if (p.chart->isBound())
            p.chart->chart()->setTitle(p.classList->currentText());
    }
    m_pages[kSalesRankingPage].grid->setColumnTitle(0, kRankingItems.first());
    m_pages[kSalesTrendPage].grid->setColumnTitle(0, kTrendItems.value(choiceOf(kSalesTrendPage)));
    m_pages[kContractTopPage].grid->setColumnTitle(
        0, client() ? client()->fieldCaption(QStringLiteral("Cust_Name")) : QString());
    m_pages[kContractTrendPage].grid->setColumnTitle(
        0, kTrendItems.value(choiceOf(kContractTrendPage)));

    ProductType->clear();
    ProductType->addItem(allItem());
    const DataSet* types = SalesAnalyseData::productTypes(*analysis());
    const int typeName = types->fieldIndex(u"Product_Type_Name");
    // If the type name field is missing, the loop does not run and the list holds just the entry
    // for all types.
    for (int row = 0; typeName >= 0 && row < types->recordCount(); ++row)
        ProductType->addItem(types->textAt(row, typeName));
    ProductType->setCurrentIndex(0);
    fillUserList(Maker);
    fillUserList(Charge);
}

void TSaleAnalyseForm::FormShow()
{
    TT_AnalyseForm::FormShow();
    ArrangeFilterBar();
    Preparing = false;
    // Runs the page directly, so the first result appears without a click. Preparing is lifted
    // before it, once the filters and the layout are ready.
    runPage(currentPage());
}

// Every run method calls this before its query, so the conditions match the inputs and the page of
// that moment. The ranking option is passed on the ranking page alone; elsewhere the filter keeps
// its default.
void TSaleAnalyseForm::BuildConditions()
{
    SalesFilter sales;
    sales.page = currentPage();
    if (sales.page == kSalesRankingPage)
        sales.ranking = choiceOf(kSalesRankingPage);
    sales.customer = Customer->text();
    sales.orderLineNumber = OrderNumber->text();
    sales.productType = ProductType->currentText();
    sales.maker = Maker->currentText();
    sales.personInCharge = Charge->currentText();
    sales.product = Product->text();
    // The product rows are fetched only when a product type restricts an order page. In the other
    // cases an empty list is passed and the product list need not be opened.
    const bool needsProducts = isOrderPage(sales.page) && sales.productType != allItem();
    takeConditions(buildSalesConditions(filterValues(), analysis()->people(), sales,
                                        needsProducts ? SalesAnalyseData::productRows(*analysis())
                                                      : QList<ProductRow>()));
}

// The customer input and its button are not in this list: they apply to the contract pages too and
// stay visible.
void TSaleAnalyseForm::setOrderInputsVisible(bool visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             OrderNumberLabel, OrderNumber, ProductTypeLabel, ProductType, MakerLabel, Maker,
             ChargeLabel, Charge, ProductLabel, Product, SpeedButton7})
        w->setVisible(visible);
}

// Switching pages runs no query: the page shows its last result until the query button is pressed.
// The bar is arranged after the date field is set, as its fourth row is aligned to a label of the
// base bar.
void TSaleAnalyseForm::SpeedButton1Click(int tag)
{
    setOrderInputsVisible(false);
    m_stack->setCurrentIndex(tag);
    m_sideButtons->button(tag)->setChecked(true);
    if (isOrderPage(tag))
        setOrderInputsVisible(true);
    setDateField(salesDateField(tag));
    ArrangeFilterBar();
    ShowStatus();
}

void TSaleAnalyseForm::suiButton1Click()
{
    if (Preparing)
        return;
    runPage(currentPage());
}

void TSaleAnalyseForm::suiComboBox10Change()
{
    Page& p = m_pages[kSalesClassPage];
    // Closed before the title changes, so that the old class's rows do not stand under the new
    // heading if the run does not go through.
    p.result->close();
    p.grid->setColumnTitle(0, p.classList->currentText());
    if (p.chart->isBound())
        p.chart->chart()->setTitle(p.classList->currentText());
    suiButton1Click();
}

// The button is already checked when this is called, so the run that follows reads the new option
// through choiceOf.
void TSaleAnalyseForm::rankingChosen(int index)
{
    m_pages[kSalesRankingPage].grid->setColumnTitle(0, kRankingItems.value(index));
    suiButton1Click();
}

void TSaleAnalyseForm::salesTrendChosen(int index)
{
    m_pages[kSalesTrendPage].grid->setColumnTitle(0, kTrendItems.value(index));
    suiButton1Click();
}

void TSaleAnalyseForm::SpeedButton6Click()
{
    QString id, name;
    // Without a picker, or when the choice is cancelled, the input keeps what it had.
    if (!AreaOpeners::pickCustomer || !AreaOpeners::pickCustomer(this, id, name))
        return;
    // The id is kept as the tooltip, while BuildConditions filters by the text, so a name typed by
    // hand works like a picked one.
    Customer->setToolTip(id);
    Customer->setText(name);
}

void TSaleAnalyseForm::SpeedButton7Click()
{
    if (!AreaOpeners::pickGoods || !client())
        return;
    SalesAnalyseData::productRows(*analysis()); // opens the product list when closed
    TDM_UserForm* goods = client()->module(QStringLiteral("DM_GoodsForm"));
    // The list belongs to the goods module when that is loaded, otherwise to the analysis module.
    // The picker leaves the list on the chosen row, from which the id and name are read below.
    DataSet* products = (goods ? goods : static_cast<TDM_UserForm*>(analysis()))
                            ->addDataSet(QStringLiteral("pmx_Product"));
    if (!AreaOpeners::pickGoods(this, *products, 0))
        return;
    Product->setToolTip(products->text(u"Product_ID"));
    Product->setText(products->text(u"Product_Name"));
}

// Dispatches to the page's run method and then updates the status from the result. The options are
// read here, at the time of the run. The trend queries also take the database kind, since their
// text depends on it.
void TSaleAnalyseForm::runPage(int index)
{
    switch (index) {
    case kOrderLinesPage:
        runOrderLines();
        break;
    case kSalesSummaryPage:
        runSummary();
        break;
    case kSalesClassPage:
        runSalesClass();
        break;
    case kSalesRankingPage:
        runGrouped(index, salesRankingQuery(choiceOf(index), Product->text()), true);
        break;
    case kSalesTrendPage:
        runGrouped(index, salesTrendQuery(choiceOf(index), client()->DbKind), true);
        break;
    case kContractDetailPage:
        runContractDetail();
        break;
    case kContractClassPage: {
        const int chosen = m_pages[index].classList->currentIndex();
        // The box has no valid entry before InitFilters has filled it; the page is then left as it
        // is.
        if (chosen < 0 || chosen >= m_contractClasses.size())
            return;
        runContractGroup(index, contractClassQuery(m_contractClasses.at(chosen)),
                         m_contractClasses.at(chosen).caption);
        break;
    }
    case kContractTopPage: {
        const int dimension = choiceOf(index);
        runContractGroup(index, contractTopQuery(dimension),
                         client()->fieldCaption(kDimensionFields.value(dimension)));
        break;
    }
    default: {
        const int span = choiceOf(index);
        runContractGroup(index, contractTrendQuery(span, client()->DbKind),
                         kTrendItems.value(span));
        break;
    }
    }
    ShowStatus();
}

void TSaleAnalyseForm::runOrderLines()
{
    Page& p = m_pages[kOrderLinesPage];
    BuildConditions();
    analysis()->runAnalysis(*p.result, QStringLiteral("qel_QuerySale_OrderMaster"), ConditionFields,
                            ConditionValues);
    // The totals are worked out from the rows, so the footer is refreshed after the query.
    p.footer->refresh();
}

void TSaleAnalyseForm::runSummary()
{
    Page& p = m_pages[kSalesSummaryPage];
    BuildConditions();
    analysis()->runAnalysis(*p.result, QStringLiteral("qel_QuerySale_SalesTotal"), ConditionFields,
                            ConditionValues);
    p.footer->refresh();
    // The chart is released from the earlier data first, so that ShowChart binds the new result.
    p.chart->unbind();
    ShowChart(p.chart, p.chart->kindList(), p.result, QStringLiteral("Cust_Name"),
              QStringLiteral("SumMoney"), p.grid->columnTitle(0));
}

void TSaleAnalyseForm::runSalesClass()
{
    Page& p = m_pages[kSalesClassPage];
    const QString text = p.classList->currentText();
    if (text.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请先选择") + kClassCaption);
        return;
    }
    // The item maps by its place in the list: two custom captions may be equal.
    const int chosen = p.classList->currentIndex();
    if (chosen < 0 || chosen >= m_salesClasses.size())
        return;
    runGrouped(kSalesClassPage, salesClassQuery(m_salesClasses.at(chosen), Product->text()), false);
}

// Runs a sales query that groups by one name column. Each option may have a query of its own, so
// the result is fetched by the query's name and the grid is bound to it again. An empty ranking or
// trend keeps the chart drawn before, whereas the class page redraws even without rows.
void TSaleAnalyseForm::runGrouped(int index, const GroupQuery& query, bool keepChartWhenEmpty)
{
    Page& p = m_pages[index];
    BuildConditions();
    DataSet* result = EditorView::windowView(analysis()->result(query.queryName), this);
    analysis()->runAnalysis(*result, query.queryName, ConditionFields, ConditionValues,
                            query.paramNames, query.paramValues);
    // On the class page, groups without any sales amount come back with a null sum and are hidden;
    // a sum of 0 stays visible. The other pages switch the filter off.
    if (index == kSalesClassPage)
        result->setRecordFilter(
            [](const kestrel::RecordRef& row) { return !row.value(u"SumMoney").isNull(); });
    result->setFiltered(index == kSalesClassPage);
    // Stored before the chart is drawn, because showPageChart and ShowStatus both read the page's
    // result.
    p.result = result;
    p.grid->setDataSet(result);
    if (keepChartWhenEmpty && result->isEmpty())
        return;
    p.chart->unbind();
    showPageChart(index, QStringLiteral("SumMoney"));
}

void TSaleAnalyseForm::runContractDetail()
{
    Page& p = m_pages[kContractDetailPage];
    BuildConditions();
    analysis()->runAnalysis(*p.result, QStringLiteral("pmx_QueryContractDetail"), ConditionFields,
                            ConditionValues);
}

// Unlike runGrouped, this fills the result bound in the constructor whichever query it runs, so
// the grid needs no new binding. The column title is set here because the contract options have no
// handler, and it must come before showPageChart, which takes the chart's title from it.
void TSaleAnalyseForm::runContractGroup(int index, const GroupQuery& query, const QString& title)
{
    Page& p = m_pages[index];
    BuildConditions();
    analysis()->runAnalysis(*p.result, query.queryName, ConditionFields, ConditionValues,
                            query.paramNames, query.paramValues);
    p.grid->setColumnTitle(0, title);
    p.chart->unbind();
    showPageChart(index, QStringLiteral("ContractSum"));
}

// The ranking is titled by its option and the sales trend by its option with a suffix, so "月趋势"
// becomes "月趋势分析". The remaining pages use the title of the first column.
void TSaleAnalyseForm::showPageChart(int index, const QString& valueField)
{
    const Page& p = m_pages.at(index);
    QString title = p.grid->columnTitle(0);
    if (index == kSalesRankingPage)
        title = kRankingItems.value(choiceOf(index));
    else if (index == kSalesTrendPage)
        title = kTrendItems.value(choiceOf(index)) + QStringLiteral("分析");
    ShowChart(p.chart, p.chart->kindList(), p.result, QStringLiteral("SelectName"), valueField,
              title);
}

void TSaleAnalyseForm::openOrderView()
{
    DataSet* lines = m_pages[kOrderLinesPage].result;
    // A double-click can come before the first query or on an empty result, when there is no order
    // to show.
    if (!lines->isActive() || lines->isEmpty())
        return;
    TSaleOrderAnalyseForm view(*analysis(), *lines, this);
    view.exec();
}

void TSaleAnalyseForm::ShowStatus()
{
    // An index outside the list gives a default Page here instead of failing. The count is cleared
    // for an empty result rather than shown as 0.
    const DataSet* result = m_pages.value(currentPage()).result;
    if (result && result->isActive() && !result->isEmpty())
        ShowRecordCount(result->recordCount());
    else
        ClearStatus();
}
