/*
 * Builds the customer analysis form and runs its queries: eight pages sit in a stack, each with
 * one or more sheets made of a result set, a grid, a totals footer and sometimes a chart. A side
 * button picks the page and a tab picks the sheet. The start button then builds the filter
 * conditions, loads the result of the sheet in view, and refreshes its column texts, footer, chart
 * and record count. The page number is shared by the side buttons, the stack, m_pages and m_tabs,
 * so these four must stay in step. InitFilters has to fill the class lists before a query grouped
 * by class can run.
 */
#include "CustAnalyse.h"

#include "AnalyseChart.h"
#include "AreaOpeners.h"
#include "ClientDialogs.h"
#include "CustomCaptions.h"
#include "DM_Analyse.h"
#include "DM_Client.h"
#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "TotalsFooter.h"

#include <ComboFill.h>
#include <QButtonGroup>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// Joined with kClassLabel this gives the message "请先选择分类项目", so the text names the same label that
// stands beside the list on the sheet.
const QString kChooseFirst = QStringLiteral("请先选择");
const QString kClassLabel = QStringLiteral("分类项目");

void fillFromDataSet(QComboBox* list, const DataSet* data, const QString& field)
{
    // The "all" item goes in as an extra entry beside the values of the field, so the user can
    // pick it like any other value.
    kestrel::FillComboFromDataSet(data, list, field, {AnalyseRules::allItem()});
}

} // namespace

TCustAnalyseForm::TCustAnalyseForm(TDM_ClientForm* client, QWidget* parent)
    : TT_AnalyseForm(client, parent)
{
    setWindowTitle(QStringLiteral("客户分析"));
    // These filter inputs are children of FilterBar without a layout. They have no useful position
    // until ArrangeFilterBar places them, and it must run again whenever a caption or a visibility
    // changes.
    CustomerTypeLabel = new QLabel(caption(QStringLiteral("Base_Cust_Type_Name")), FilterBar);
    CustomerType = new QComboBox(FilterBar);
    CustomerType->setFixedWidth(110);
    ServiceUserLabel = new QLabel(caption(QStringLiteral("Cust_Service_UserList")), FilterBar);
    ServiceUser = new QComboBox(FilterBar);
    ServiceUser->setFixedWidth(110);

    m_stack = new QStackedWidget;
    auto* panelLayout = new QVBoxLayout(Panel6);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_stack);

    const QList<GridColumn> classColumns = {
        {"assort", "客户等级", 140}, {"statisticsnum", "数量", 80}, {"ratio", "比率%", 80}};
    // The order of the addPage calls fixes the page numbers: class, trend, follow-up, revisit,
    // service, contribution, relationship, opportunity. The page constants and the side labels
    // further down follow the same order, so a page inserted in the middle shifts all that come
    // after it.
    addPage({buildSheet(classColumns, {"statisticsnum", "ratio"}, true, true)});
    addPage({buildSheet({{"RegTime", "月份", 120}, {"statisticsnum", "数量", 80}},
                        {"statisticsnum"}, false, true)});

    QList<GridColumn> followUpColumns = {{"cust_name", caption("Cust_Name"), 140},
                                         {"cust_regtime", caption("Cust_RegTime"), 90},
                                         {"keepcount", "联系次数", 70},
                                         {"FirstDate", "首次联系日期", 90},
                                         {"LastDate", "最后联系日期", 90}};
    QStringList classTables = {"Base_Cust_Rate",  "Base_Cust_Type",   "Base_Cust_Source",
                               "Base_Cust_Trade", "Base_Cust_Region", "Base_Cust_Credit"};
    // Adds Base_Cust_Select1 to Base_Cust_Select6, which makes twelve class tables in all. Each
    // becomes a column whose field is the table name and whose title is the custom name of that
    // table. With the five columns before them, the three area columns and the five after, the
    // details grid has 25 columns.
    for (int i = 1; i <= 6; ++i)
        classTables << QStringLiteral("Base_Cust_Select%1").arg(i);
    for (const QString& table : classTables)
        followUpColumns.append(
            {table, CustomCaptions::caption(client->CustomTableName(), table, table), 80});
    for (const char* field :
         {"Base_Cust_Area_Country", "Base_Cust_Area_Province", "Base_Cust_Area_City"})
        followUpColumns.append({field, caption(field), 80});
    followUpColumns.append({{"User_Sale_Man_Name", "所属人员", 80},
                            {"FirstSale", "首次销售日期", 90},
                            {"LastSale", "最后销售日期", 90},
                            {"FirstStock", "首次采购日期", 90},
                            {"LastStock", "最后采购日期", 90}});
    const QList<GridColumn> keepList = {{"Cust_Keep_TrackDate", "联系日期", 90},
                                        {"Cust_Bond_Man_Name", "联系人", 80},
                                        {"Cust_Name", "客户名称", 140},
                                        {"Cust_Keep_Content", "联系内容", 160},
                                        {"Cust_Keep_Feedback", "反馈信息", 120},
                                        {"Cust_Fashion_Name", "联系方式", 80},
                                        {"Cust_FashNature_Name", "联系性质", 80},
                                        {"User_Sale_Man_Name", "跟进人", 80},
                                        {"Cust_Keep_Type_Name", "费用类别", 80},
                                        {"Cust_Keep_Money", "本次费用", 80},
                                        {"Cust_Phone", caption("Cust_Phone"), 100},
                                        {"Base_Cust_Area_City", caption("Base_Cust_Area_City"), 80},
                                        {"Cust_Address", caption("Cust_Address"), 140},
                                        {"Base_Cust_Type_Name", caption("Base_Cust_Type_Name"), 80},
                                        {"Cust_Memo", caption("Cust_Memo"), 120}};
    // The sheets are given in tab order: details, statistics, list. runFollowUp chooses its query
    // by that position. followUpInputs and followUpStatisticsInputs also create the member inputs
    // that BuildConditions and activityFilter read on other pages too, so these calls cannot be
    // dropped along with the sheet.
    addPage({buildSheet(followUpColumns, {"keepcount"}, false, false, followUpInputs()),
             buildSheet({{"GroupName", "分组名称", 140},
                         {"KeepCount", "联系次数", 80},
                         {"ratio", "百分比", 80}},
                        {"KeepCount", "ratio"}, false, true, followUpStatisticsInputs()),
             buildSheet(keepList, {"Cust_Keep_Money"}, false, false)},
            {"明细表", "分类统计表", "跟进清单"});

    // The first title is left empty because it depends on the class item: runActivity writes the
    // caption of the chosen item there after each statistics query. The revisit and service pages
    // share these columns.
    const QList<GridColumn> statColumns = {
        {"assort", "", 140}, {"statisticsnum", "数量", 80}, {"ratio", "比率%", 80}};
    addPage({buildSheet({{"Cust_Name", caption("Cust_Name"), 140},
                         {"revisitcount", "回访次数", 70},
                         {"FirstRevisitDate", "首次回访日期", 90},
                         {"LastRevisitDate", "最后回访日期", 90},
                         {"RevisitWeek", "平均回访周期", 90},
                         {"User_Sale_Man_Name", "所属人员", 80}},
                        {"revisitcount"}, false, false),
             buildSheet(statColumns, {"statisticsnum", "ratio"}, true, true),
             buildSheet({{"Cust_ReVisit_Date", "回访日期", 90},
                         {"Cust_ReVisit_Type_Name", "回访类型", 80},
                         {"Cust_ReVisit_Content", "回访内容", 180},
                         {"Cust_ReVisit_FeedBack", "客户反馈", 160},
                         {"User_Sale_Man_Name", "经手人", 80}},
                        {}, false, false)},
            {"明细表", "分类统计表", "回访清单"});

    addPage({buildSheet({{"Cust_Name", caption("Cust_Name"), 140},
                         {"revisitcount", "服务次数", 70},
                         {"FirstRevisitDate", "首次服务日期", 90},
                         {"LastRevisitDate", "最后服务日期", 90},
                         {"RevisitWeek", "服务周期", 90},
                         {"User_Sale_Man_Name", "所属人员", 80}},
                        {"revisitcount"}, false, false),
             buildSheet(statColumns, {"statisticsnum", "ratio"}, true, true),
             buildSheet({{"Cust_Service_Date", "受理时间", 150},
                         {"Cust_Service_Content", "服务内容", 160},
                         {"Cust_Service_Resolvent", "解决方法", 140},
                         {"Cust_Bond_Man_Name", "联系人", 80},
                         {"Cust_Service_Phone", "联系人电话", 100},
                         {"Cust_Service_Mobile", "联系人手机", 100},
                         {"User_Sale_Man_Name", "受理人", 80},
                         {"Product_Name", "投诉商品", 100},
                         {"Cust_Service_Class_Name", "问题类别", 80},
                         {"Cust_Service_State_Name", "服务状态", 80},
                         {"Cust_Service_Source_Name", "服务来源", 80},
                         {"Cust_Service_UserList", "服务人员", 120}},
                        {}, false, false)},
            {"明细表", "分类统计表", "服务清单"});

    addPage({buildSheet({{"GroupName", "分类名称", 140},
                         {"SaleCount", "销售次数", 80},
                         {"SaleCountRatio", "销售次数所占百分比", 130},
                         {"SaleSum_Money", "销售金额", 100},
                         {"SaleSum_MoneyRatio", "销售金额所占百分比", 130},
                         {"AverSum_Money", "平均每次销售额", 110}},
                        {"SaleCount", "SaleCountRatio", "SaleSum_Money", "SaleSum_MoneyRatio"},
                        true, true)});

    // A title is passed although there is only one sheet, so this page gets a tab widget with a
    // single tab. currentSubPage then returns 0, as it does for a page without tabs.
    addPage({buildSheet({{"Cust_Name", caption("Cust_Name"), 140},
                         {"Cust_RegTime", caption("Cust_RegTime"), 90},
                         {"SaleCount", "销售次数", 70},
                         {"SaleMoney", "销售金额", 90},
                         {"AverSum_Money", "平均销售金额", 90},
                         {"FirstDate", "首次销售时间", 90},
                         {"LastDate", "最后销售时间", 90},
                         {"SaleWeek", "平均销售周期", 90},
                         {"FistKeep", "首次联系时间", 90},
                         {"LastKeep", "最后联系时间", 90},
                         {"KeepWeek", "平均联系周期", 90}},
                        {"SaleCount", "SaleMoney"}, false, false)},
            {"客户关系"});

    addPage({buildSheet({{"cust_name", "客户名称", 140},
                         {"Cust_SaleWren_Name", "标题", 160},
                         {"Cust_SaleWren_BargainDate", "预计成交时间", 90},
                         {"Cust_SaleWren_BargainMoney", "预计成交金额", 100},
                         {"Cust_SaleWren_Rate_Name", "机会等级", 80},
                         {"Cust_SaleWren_State_Name", "机会状态", 80},
                         {"Cust_SaleWren_Odds", "成交率", 70},
                         {"Cust_SaleWren_Date", "录入时间", 130}},
                        {"Cust_SaleWren_BargainMoney"}, false, false),
             buildSheet({{"GroupName", "", 140},
                         {"Cust_SaleWren_Money", "预计成交金额", 100},
                         {"FieldPercent", "百分比", 80}},
                        {"Cust_SaleWren_Money", "FieldPercent"}, true, true)},
            {"明细表", "分类统计表"});

    m_sideButtons = new QButtonGroup(this);
    const QStringList sideLabels = {QStringLiteral("客户分类分析"), QStringLiteral("客户发展趋势"),
                                    QStringLiteral("客户跟进分析"), QStringLiteral("客户回访分析"),
                                    QStringLiteral("客户服务分析"), QStringLiteral("客户贡献分析"),
                                    QStringLiteral("客户关系分析"), QStringLiteral("项目分析")};
    for (int tag = 0; tag < sideLabels.size(); ++tag) {
        auto* button = new QPushButton(sideLabels[tag]);
        button->setCheckable(true);
        // The button id is the page number. idClicked hands it to SpeedButton1Click, which uses it
        // directly as the stack index.
        m_sideButtons->addButton(button, tag);
        // Inserting at position tag keeps the buttons in page order and ahead of anything
        // SideLayout already holds.
        SideLayout->insertWidget(tag, button);
    }
    connect(m_sideButtons, &QButtonGroup::idClicked, this, &TCustAnalyseForm::SpeedButton1Click);
    connect(suiButton1, &QPushButton::clicked, this, &TCustAnalyseForm::suiButton1Click);

    // One menu serves the grids of all pages. Its actions call visibleSheet when they are
    // triggered, not when the menu is built, so they act on the sheet the user has in front of
    // them.
    GridMenu = new QMenu(this);
    GridMenu->addAction(QStringLiteral("保存为Excel文件"), this,
                        [this] { SaveGridAsExcel(visibleSheet().grid); });
    QAction* separator = GridMenu->addSeparator();
    DetailsAction =
        GridMenu->addAction(QStringLiteral("显示详细信息"), this, &TCustAnalyseForm::N1Click);
    // Details of a customer make sense only where a row is one customer.
    connect(GridMenu, &QMenu::aboutToShow, this, [this, separator] {
        const int page = currentPage();
        // The check runs each time the menu opens, since the same menu is used on every page. On
        // the follow-up page, for example, the action shows on the details tab but not on the
        // statistics tab, where a row is a group. The separator goes with it, so the menu does not
        // end in a bare line.
        const bool perCustomer =
            currentSubPage() == kDetails && (page == kFollowUpPage || page == kRevisitPage ||
                                             page == kServicePage || page == kRelationshipPage);
        separator->setVisible(perCustomer);
        DetailsAction->setVisible(perCustomer);
    });
    ChartMenu = new QMenu(this);
    ChartMenu->addAction(QStringLiteral("保存为BMP文件"), this,
                         [this] { SaveChartAsBmp(visibleSheet().chart); });
    for (int index = 0; index < m_pages.size(); ++index) {
        for (const Page& p : m_pages[index]) {
            // The last sheet of the revisit and service pages lists single records and gets no
            // menus. It is recognised by its address within m_pages. The list on the follow-up
            // page is not excluded and keeps the grid menu.
            const bool recordList =
                (index == kRevisitPage || index == kServicePage) && &p == &m_pages[index].last();
            if (!recordList)
                wireMenus(p);
        }
    }
    // Checking a button in code does not emit idClicked, so SpeedButton1Click does not run here.
    // The stack index and the hidden service user inputs are therefore set by hand to match the
    // first page.
    m_sideButtons->button(kClassPage)->setChecked(true);
    m_stack->setCurrentIndex(kClassPage);
    ServiceUserLabel->setVisible(false);
    ServiceUser->setVisible(false);
}

TCustAnalyseForm::~TCustAnalyseForm() = default;

// Gives the caption the client holds for a field, or the field name itself when there is no
// client.
QString TCustAnalyseForm::caption(const QString& field) const
{
    return client() ? client()->fieldCaption(field) : field;
}

// Connects the right click of one sheet to the shared menus. The click position is relative to the
// widget that was clicked, so each lambda keeps its own widget to turn it into a screen position.
// Sheets without a chart stop after the grid.
void TCustAnalyseForm::wireMenus(const Page& p)
{
    p.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p.grid, &QWidget::customContextMenuRequested, this,
            [this, grid = p.grid](const QPoint& at) { GridMenu->popup(grid->mapToGlobal(at)); });
    if (!p.chart)
        return;
    p.chart->chartView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p.chart->chartView(), &QWidget::customContextMenuRequested, this,
            [this, view = p.chart->chartView()](const QPoint& at) {
                ChartMenu->popup(view->mapToGlobal(at));
            });
}

// Assembles one sheet from top to bottom: optional inputs, optional class list, grid with footer,
// optional chart. classList and chart say which parts exist, and the matching members of Page are
// set only then, so callers must know which sheets have them. The sheet has no parent yet; addPage
// gives it one by putting it into the stack or a tab widget.
TCustAnalyseForm::Page TCustAnalyseForm::buildSheet(const QList<GridColumn>& columns,
                                                    const QStringList& totals, bool classList,
                                                    bool chart, QWidget* top)
{
    Page p;
    p.widget = new QWidget;
    auto* layout = new QVBoxLayout(p.widget);
    layout->setContentsMargins(2, 2, 2, 2);
    if (top)
        layout->addWidget(top);
    if (classList) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(kClassLabel));
        p.classList = new QComboBox;
        p.classList->setMinimumWidth(160);
        row->addWidget(p.classList);
        row->addStretch();
        layout->addLayout(row);
    }
    // The result set is a child of the sheet widget and is deleted with it. Every query of this
    // sheet reloads this same object, so the grid stays bound to it for the life of the form.
    p.result = new DataSet(p.widget);
    p.grid = new TLQDBGrid;
    p.grid->setColumns(columns);
    p.grid->setDataSet(p.result);
    p.footer = new TTotalsFooter(p.grid);
    p.footer->setTotalFields(totals);
    auto* table = new QWidget;
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    tableLayout->addWidget(p.grid, 1);
    tableLayout->addWidget(p.footer);
    if (!chart) {
        layout->addWidget(table, 1);
        return p;
    }
    p.chart = new TAnalyseChart;
    // Grid and footer go into the splitter as one widget, so the totals stay attached to the grid
    // when the user drags the divider. Both halves share extra height equally.
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(table);
    p.chart->setMinimumHeight(260);
    split->addWidget(p.chart);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    return p;
}

// Adds one page to m_pages, m_tabs and the stack together. All three must grow by exactly one
// entry in each call, or the page number would point to different pages in each. Without titles
// only the first sheet is shown, so a page with several sheets needs titles.
void TCustAnalyseForm::addPage(const QList<Page>& sheets, const QStringList& tabTitles)
{
    // Taken before the append, the old size is the number of the new page. The chart lambdas copy
    // it together with the sheet number, so choosing another chart kind redraws that very sheet
    // without running the query again.
    const int index = int(m_pages.size());
    m_pages.append(sheets);
    for (int sub = 0; sub < sheets.size(); ++sub) {
        if (sheets[sub].chart)
            connect(sheets[sub].chart, &TAnalyseChart::kindChosen, this,
                    [this, index, sub] { showPageChart(index, sub); });
    }
    if (tabTitles.isEmpty()) {
        // The null entry keeps m_tabs as long as m_pages; currentSubPage reads it as "no tabs" and
        // returns 0.
        m_tabs.append(nullptr);
        m_stack->addWidget(sheets.first().widget);
        return;
    }
    auto* tabs = new QTabWidget;
    for (int sub = 0; sub < sheets.size(); ++sub)
        tabs->addTab(sheets[sub].widget, tabTitles.value(sub));
    // Connected only after the tabs are added, because adding the first one already emits
    // currentChanged. ShowStatus would then ask for the visible sheet before this page is in the
    // stack.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { ShowStatus(); });
    m_tabs.append(tabs);
    m_stack->addWidget(tabs);
}

// Builds the input row above the follow-up details and stores its inputs in members. The lists
// stay empty here; InitFilters fills them once the base lists can be read.
QWidget* TCustAnalyseForm::followUpInputs()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(LabelGap);
    const auto list = [row] {
        auto* combo = new QComboBox(row);
        combo->setEditable(true); // a typed text is a condition value like a chosen one
        combo->setFixedWidth(110);
        return combo;
    };
    const auto tableCaption = [this](const QString& table) {
        return client() ? CustomCaptions::caption(client()->CustomTableName(), table, table)
                        : table;
    };
    ContactWay = list();
    ContactNature = list();
    FollowUpPerson = list();
    FollowUpPersonLabel = new QLabel(QStringLiteral("跟进人"), row);
    layout->addWidget(new QLabel(tableCaption(QStringLiteral("Cust_Fashion")), row));
    layout->addWidget(ContactWay);
    layout->addSpacing(GroupGap - LabelGap);
    layout->addWidget(new QLabel(tableCaption(QStringLiteral("Cust_FashNature")), row));
    layout->addWidget(ContactNature);
    layout->addSpacing(GroupGap - LabelGap);
    layout->addWidget(FollowUpPersonLabel);
    layout->addWidget(FollowUpPerson);
    Contacted = new QRadioButton(QStringLiteral("已联系"), row);
    NotContacted = new QRadioButton(QStringLiteral("未联系"), row);
    Contacted->setChecked(true);
    layout->addWidget(Contacted);
    layout->addSpacing(GroupGap - LabelGap);
    layout->addWidget(NotContacted);
    layout->addStretch();
    // A switch between the two radio buttons toggles both, so the handler runs twice. That does no
    // harm, as it only derives the enabled state from Contacted. The initial check above comes
    // before the connection, and the lists start enabled, which agrees with it.
    for (QRadioButton* radio : {Contacted, NotContacted})
        connect(radio, &QRadioButton::toggled, this, &TCustAnalyseForm::suiRadioButton1Click);
    return row;
}

// Radio buttons exclude each other only among those with the same parent. This pair has its own
// row widget, so choosing a grouping leaves the contacted choice of the details sheet alone.
QWidget* TCustAnalyseForm::followUpStatisticsInputs()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto tableCaption = [this](const QString& table) {
        return client() ? CustomCaptions::caption(client()->CustomTableName(), table, table)
                        : table;
    };
    ByWay = new QRadioButton(tableCaption(QStringLiteral("Cust_Fashion")), row);
    ByNature = new QRadioButton(tableCaption(QStringLiteral("Cust_FashNature")), row);
    ByWay->setChecked(true);
    layout->addWidget(ByWay);
    layout->addWidget(ByNature);
    layout->addStretch();
    return row;
}

int TCustAnalyseForm::currentPage() const
{
    return m_stack->currentIndex();
}

// Gives the tab number in the current page, or 0 where the page has no tabs. The value doubles as
// the index into the sheets of that page, so tabs must not be movable or removed.
int TCustAnalyseForm::currentSubPage() const
{
    const QTabWidget* tabs = m_tabs.value(currentPage());
    return tabs ? tabs->currentIndex() : 0;
}

void TCustAnalyseForm::setSubPage(int sub)
{
    if (QTabWidget* tabs = m_tabs.value(currentPage()))
        tabs->setCurrentIndex(sub);
}

// The reference points into m_pages and holds as long as no page is added. Both indexes must be
// valid, so this can be used only after the constructor has added the pages.
const TCustAnalyseForm::Page& TCustAnalyseForm::visibleSheet() const
{
    return m_pages.at(currentPage()).at(currentSubPage());
}

// The base class places its own inputs first, since the ones here hang on their positions. Each
// label is sized before its list is placed, because the width comes from a custom caption.
// isHidden is asked instead of isVisible, which would also be false while the form itself is not
// yet on screen.
void TCustAnalyseForm::ArrangeFilterBar()
{
    TT_AnalyseForm::ArrangeFilterBar();
    CustomerTypeLabel->adjustSize();
    CustomerTypeLabel->move(CustomerTypeLabel->x(), DBText7->y());
    CustomerType->move(CustomerType->x(), suiComboBox7->y());
    PlaceRightOf(suiComboBox7, CustomerTypeLabel, GroupGap);
    PlaceRightOf(CustomerTypeLabel, CustomerType, LabelGap);
    ServiceUserLabel->adjustSize();
    ServiceUserLabel->move(ServiceUserLabel->x(), Label2->y());
    ServiceUser->move(ServiceUser->x(), suiComboBox3->y());
    PlaceRightOf(jzDateEdit2, ServiceUserLabel, GroupGap);
    PlaceRightOf(ServiceUserLabel, ServiceUser, LabelGap);
    // The start button keeps clear of the service user where that is shown.
    if (!ServiceUser->isHidden())
        PlaceRightOf(ServiceUser, suiButton1, GroupGap);
}

// Fills the list in the order of items, so row n of the list is items[n]. chosenItem depends on
// this, and so the list must not be sorted or given extra rows. With no items the index stays at
// -1, which chosenItem refuses.
void TCustAnalyseForm::fillClassList(QComboBox* list, const QList<AnalyseRules::ClassItem>& items)
{
    list->clear();
    for (const AnalyseRules::ClassItem& item : items)
        list->addItem(item.caption);
    list->setCurrentIndex(0);
}

// Runs the base class first, then fills the lists from the base data and builds the class items.
// Items and lists must be renewed together, as a choice is later looked up by its row.
void TCustAnalyseForm::InitFilters()
{
    TT_AnalyseForm::InitFilters();
    fillFromDataSet(CustomerType, analysis()->baseList(QStringLiteral("pmx_Cust_Type")),
                    QStringLiteral("Base_Cust_Type_Name"));
    const DataSet* users = analysis()->baseList(QStringLiteral("pmx_User_Sale_Man"));
    fillFromDataSet(ServiceUser, users, QStringLiteral("User_Sale_Man_Name"));
    fillFromDataSet(FollowUpPerson, users, QStringLiteral("User_Sale_Man_Name"));
    fillFromDataSet(ContactWay, analysis()->baseList(QStringLiteral("pmx_Cust_Fashion")),
                    QStringLiteral("Cust_Fashion_Name"));
    fillFromDataSet(ContactNature, analysis()->baseList(QStringLiteral("pmx_Cust_FashNature")),
                    QStringLiteral("Cust_FashNature_Name"));

    const auto tableCaption = [this](const QString& table) {
        return CustomCaptions::caption(client()->CustomTableName(), table, table);
    };
    const auto fieldCaption = [this](const QString& field) {
        return client()->fieldCaption(field);
    };
    m_classItems = AnalyseRules::customerClassItems(tableCaption, fieldCaption);
    m_revisitItems = AnalyseRules::revisitClassItems(tableCaption, fieldCaption);
    m_serviceItems = AnalyseRules::serviceClassItems(tableCaption);
    m_opportunityItems = AnalyseRules::opportunityClassItems(tableCaption);
    // The class and contribution pages offer the same items, so both lists are filled from
    // m_classItems and both run methods look their choice up there.
    fillClassList(page(kClassPage).classList, m_classItems);
    fillClassList(sheet(kRevisitPage, kStatistics).classList, m_revisitItems);
    fillClassList(sheet(kServicePage, kStatistics).classList, m_serviceItems);
    fillClassList(page(kContributionPage).classList, m_classItems);
    fillClassList(sheet(kOpportunityPage, kStatistics).classList, m_opportunityItems);
    // Each list starts on its first row, so the column takes the caption of the first item until a
    // query sets it again. If there are no items, value(0) gives an empty caption.
    sheet(kOpportunityPage, kStatistics)
        .grid->setColumnTitle(0, m_opportunityItems.value(0).caption);
}

void TCustAnalyseForm::FormShow()
{
    TT_AnalyseForm::FormShow();
    // This replaces the label text after the base class has shown the form. The new text can have
    // another width, so the bar is arranged once more.
    DBText2->setText(QStringLiteral("所属人员"));
    ArrangeFilterBar();
}

// Gathers the common filter values and the customer inputs into the conditions of the next query.
// The contact inputs are read on every page, even while hidden or disabled; followUpPage and
// contacted go along so that the rules can tell the cases apart.
void TCustAnalyseForm::BuildConditions()
{
    AnalyseRules::CustomerFilter customer;
    customer.customerType = CustomerType->currentText();
    customer.followUpPage = currentPage() == kFollowUpPage;
    customer.contacted = Contacted->isChecked();
    customer.contactWay = ContactWay->currentText();
    customer.contactNature = ContactNature->currentText();
    customer.followUpPerson = FollowUpPerson->currentText();
    takeConditions(
        AnalyseRules::buildCustomerConditions(filterValues(), analysis()->people(), customer));
}

// Switches to the page whose number is tag. The stack changes first, because ShowStatus reads the
// current page from it. The service user must be shown or hidden before ArrangeFilterBar, which
// moves the start button only when that list is not hidden. The date field of the filter also
// follows the page.
void TCustAnalyseForm::SpeedButton1Click(int tag)
{
    m_stack->setCurrentIndex(tag);
    m_sideButtons->button(tag)->setChecked(true);
    const bool servicePage = tag == kServicePage;
    ServiceUserLabel->setVisible(servicePage);
    ServiceUser->setVisible(servicePage);
    setDateField(AnalyseRules::customerDateField(tag));
    ArrangeFilterBar();
    ShowStatus();
}

// Way, nature and person describe a contact, so they are disabled while "未联系" is chosen. Their
// texts are kept and come back into use when the choice is reversed.
void TCustAnalyseForm::suiRadioButton1Click()
{
    const bool contacted = Contacted->isChecked();
    for (QComboBox* list : {ContactWay, ContactNature, FollowUpPerson})
        list->setEnabled(contacted);
}

// Opens the customer of the current row, found by name. It does nothing when no query has run, the
// result is empty, or the opener of the other area has not been set.
void TCustAnalyseForm::N1Click()
{
    const DataSet* result = visibleSheet().result;
    if (!result || !result->isActive() || result->isEmpty() || !AreaOpeners::queryCustomerByName)
        return;
    AreaOpeners::queryCustomerByName(result->value(u"cust_name").toString());
}

// Runs the query of the page in view; the default branch is the opportunity page. The status is
// renewed even if the run stopped for want of a class item, and then shows the count of the result
// that is still there.
void TCustAnalyseForm::suiButton1Click()
{
    switch (currentPage()) {
    case kClassPage:
        runClassification();
        break;
    case kTrendPage:
        runTrend();
        break;
    case kFollowUpPage:
        runFollowUp();
        break;
    case kRevisitPage:
        runRevisit();
        break;
    case kServicePage:
        runService();
        break;
    case kContributionPage:
        runContribution();
        break;
    case kRelationshipPage:
        runRelationship();
        break;
    default:
        runOpportunity();
        break;
    }
    ShowStatus();
}

// Returns the class item chosen on a sheet. Without a valid choice it tells the user, leaves *item
// untouched and returns false, and the callers then stop before anything is queried. The sheet
// must have a class list, and items must be the list it was filled from.
bool TCustAnalyseForm::chosenItem(const Page& p, const QList<AnalyseRules::ClassItem>& items,
                                  AnalyseRules::ClassItem* item)
{
    const int chosen = p.classList->currentIndex();
    if (p.classList->currentText().isEmpty() || chosen < 0 || chosen >= items.size()) {
        ClientDialogs::MessageDialog(kChooseFirst + kClassLabel);
        return false;
    }
    // By place: two custom captions may read alike.
    *item = items.at(chosen);
    return true;
}

// Collects the dates, the contacted choice and the service user for the activity queries. The
// service user is read even where its list is hidden; which values count is up to the query that
// receives the filter.
AnalyseRules::ActivityFilter TCustAnalyseForm::activityFilter() const
{
    AnalyseRules::ActivityFilter f;
    f.from = jzDateEdit1->date();
    f.to = jzDateEdit2->date();
    f.contacted = Contacted->isChecked();
    f.serviceUser = ServiceUser->currentText();
    return f;
}

// Every query of this form goes through here. The conditions are rebuilt first, because
// ConditionFields and ConditionValues would otherwise still describe the filters of the previous
// run. The result lands in the data set that the grid of the sheet is bound to.
void TCustAnalyseForm::runQuery(const Page& p, const AnalyseRules::GroupQuery& query)
{
    BuildConditions();
    analysis()->runAnalysis(*p.result, query.queryName, ConditionFields, ConditionValues,
                            query.paramNames, query.paramValues);
}

void TCustAnalyseForm::runClassification()
{
    const Page& p = page(kClassPage);
    AnalyseRules::ClassItem item;
    if (!chosenItem(p, m_classItems, &item))
        return;
    runQuery(p, AnalyseRules::customerGroupQuery(item));
    // Demand flags are stored as numbers; they read as "是"/"否".
    if (!item.isTable && item.name.startsWith(QLatin1String("Cust_Demand")))
        p.result->setFlagField(u"assort");
    // The text hooks are set on each run, whichever item was chosen; only the flag call above
    // depends on the item.
    HookFieldText(p.grid, QStringLiteral("ratio"), AnalyseRules::percentText);
    HookFieldText(p.grid, QStringLiteral("assort"), AnalyseRules::yesNoText);
    p.grid->setColumnTitle(0, item.caption);
    p.footer->refresh();
    showPageChart(kClassPage, 0);
}

void TCustAnalyseForm::runTrend()
{
    const Page& p = page(kTrendPage);
    runQuery(p, {QStringLiteral("pmx_AnalyseCustTendency"), {}, {}});
    p.footer->refresh();
    showPageChart(kTrendPage, 0);
}

// Loads only the sheet of the open tab; the other two keep their earlier results until they are
// run themselves.
void TCustAnalyseForm::runFollowUp()
{
    const int sub = currentSubPage();
    const Page& p = sheet(kFollowUpPage, sub);
    const AnalyseRules::ActivityFilter filter = activityFilter();
    if (sub == kDetails) {
        runQuery(p, AnalyseRules::followUpDetailsQuery(filter));
    } else if (sub == kStatistics) {
        runQuery(p, AnalyseRules::followUpStatisticsQuery(ByWay->isChecked(), filter));
        HookFieldText(p.grid, QStringLiteral("ratio"), AnalyseRules::percentText);
        // The title must be set before the chart is drawn, since this sheet has no class list and
        // showPageChart takes the chart title from this column. The same radio button chose the
        // query above, so title and data agree.
        p.grid->setColumnTitle(0, ByWay->isChecked() ? ByWay->text() : ByNature->text());
        showPageChart(kFollowUpPage, kStatistics);
    } else {
        runQuery(p, AnalyseRules::activityListQuery(kFollowUpPage, client()->CurrentUserID,
                                                    client()->RightModuleID(), filter));
    }
    p.footer->refresh();
}

void TCustAnalyseForm::runRevisit()
{
    const AnalyseRules::ActivityFilter filter = activityFilter();
    // The details query is prepared whichever tab is open, but runActivity runs it only on the
    // details tab. The group query is built there by the lambda once an item is chosen. It takes
    // only the item, while the service page also passes its filter.
    runActivity(
        kRevisitPage, AnalyseRules::revisitDetailsQuery(filter), m_revisitItems,
        [](const AnalyseRules::ClassItem& item) { return AnalyseRules::revisitGroupQuery(item); });
}

void TCustAnalyseForm::runService()
{
    const AnalyseRules::ActivityFilter filter = activityFilter();
    runActivity(kServicePage, AnalyseRules::serviceDetailsQuery(filter), m_serviceItems,
                [filter](const AnalyseRules::ClassItem& item) {
                    return AnalyseRules::serviceGroupQuery(item, filter);
                });
}

// Shared run of the revisit and service pages, which have the same three tabs and the same field
// names in details and statistics. Details run the given query, statistics ask for a class item
// and build theirs through groupQuery, and the last tab lists single records. If no item is chosen
// it returns at once, and result, title, chart and footer stay as they were.
void TCustAnalyseForm::runActivity(
    int page, const AnalyseRules::GroupQuery& details, const QList<AnalyseRules::ClassItem>& items,
    const std::function<AnalyseRules::GroupQuery(const AnalyseRules::ClassItem&)>& groupQuery)
{
    const int sub = currentSubPage();
    const Page& p = sheet(page, sub);
    if (sub == kDetails) {
        runQuery(p, details);
        HookFieldText(p.grid, QStringLiteral("RevisitWeek"), AnalyseRules::daysText);
    } else if (sub == kStatistics) {
        AnalyseRules::ClassItem item;
        if (!chosenItem(p, items, &item))
            return;
        runQuery(p, groupQuery(item));
        // Flags (the revisit states) are stored as numbers; they read as "是"/"否".
        if (!item.isTable)
            p.result->setFlagField(u"assort");
        HookFieldText(p.grid, QStringLiteral("ratio"), AnalyseRules::percentText);
        HookFieldText(p.grid, QStringLiteral("assort"), AnalyseRules::yesNoText);
        p.grid->setColumnTitle(0, item.caption);
        showPageChart(page, kStatistics);
    } else {
        runQuery(p, AnalyseRules::activityListQuery(page, client()->CurrentUserID,
                                                    client()->RightModuleID(), activityFilter()));
    }
    p.footer->refresh();
}

// Works like runClassification on the same items, but the class value comes in GroupName instead
// of assort, so the flag and the text hook go to that field. The two ratio columns each need their
// own percent hook.
void TCustAnalyseForm::runContribution()
{
    const Page& p = page(kContributionPage);
    AnalyseRules::ClassItem item;
    if (!chosenItem(p, m_classItems, &item))
        return;
    runQuery(p, AnalyseRules::contributionQuery(item));
    if (!item.isTable && item.name.startsWith(QLatin1String("Cust_Demand")))
        p.result->setFlagField(u"GroupName");
    HookFieldText(p.grid, QStringLiteral("GroupName"), AnalyseRules::yesNoText);
    HookFieldText(p.grid, QStringLiteral("SaleCountRatio"), AnalyseRules::percentText);
    HookFieldText(p.grid, QStringLiteral("SaleSum_MoneyRatio"), AnalyseRules::percentText);
    p.grid->setColumnTitle(0, item.caption);
    p.footer->refresh();
    showPageChart(kContributionPage, 0);
}

// This page has no class list and no chart, so only the two period columns and the footer need
// work after the query.
void TCustAnalyseForm::runRelationship()
{
    const Page& p = page(kRelationshipPage);
    runQuery(p, {QStringLiteral("pmx_AnalyseCustrelationship1"), {}, {}});
    HookFieldText(p.grid, QStringLiteral("SaleWeek"), AnalyseRules::daysText);
    HookFieldText(p.grid, QStringLiteral("KeepWeek"), AnalyseRules::daysText);
    p.footer->refresh();
}

// This page has two tabs only, so everything but details is the statistics sheet. There a missing
// choice ends the run before the query and leaves the sheet unchanged.
void TCustAnalyseForm::runOpportunity()
{
    const int sub = currentSubPage();
    const Page& p = sheet(kOpportunityPage, sub);
    if (sub == kDetails) {
        runQuery(p, {QStringLiteral("pmx_AnalyseCust_SaleWren"), {}, {}});
    } else {
        AnalyseRules::ClassItem item;
        if (!chosenItem(p, m_opportunityItems, &item))
            return;
        runQuery(p, AnalyseRules::opportunityGroupQuery(item));
        p.grid->setColumnTitle(0, item.caption);
        showPageChart(kOpportunityPage, kStatistics);
    }
    p.footer->refresh();
}

// Draws the chart of one sheet from the result it already holds, either after a query or when the
// user picks another chart kind. The sheet must have a chart. The first values, assort and ratio,
// serve the class, revisit and service pages; the other pages with a chart set their own fields in
// the switch.
void TCustAnalyseForm::showPageChart(int index, int sub)
{
    const Page& p = sheet(index, sub);
    QString label = QStringLiteral("assort");
    QString value = QStringLiteral("ratio");
    // The title is the chosen class item where the sheet has a list, and otherwise the title of
    // the first column. It is read from the list at drawing time.
    QString title = p.classList ? p.classList->currentText() : p.grid->columnTitle(0);
    switch (index) {
    case kTrendPage:
        label = QStringLiteral("RegTime");
        value = QStringLiteral("statisticsnum");
        title = QStringLiteral("月份");
        break;
    case kFollowUpPage:
        label = QStringLiteral("GroupName");
        title = p.grid->columnTitle(0);
        break;
    case kContributionPage:
        label = QStringLiteral("GroupName");
        value = QStringLiteral("SaleSum_MoneyRatio");
        break;
    case kOpportunityPage:
        label = QStringLiteral("Cust_SaleWren_Money");
        value = QStringLiteral("FieldPercent");
        break;
    default:
        break;
    }
    ShowChart(p.chart, p.chart->kindList(), p.result, label, value, title);
}

// Shows the record count of the sheet in view. It is called after a page switch, a tab switch and
// a run, as each can bring another result into view; a result that is not open or has no rows
// clears the status instead of showing 0.
void TCustAnalyseForm::ShowStatus()
{
    const DataSet* result = visibleSheet().result;
    if (result && result->isActive() && !result->isEmpty())
        ShowRecordCount(result->recordCount());
    else
        ClearStatus();
}
