/*
 * Shows four analyses of the sales channels, one per stacked page, with each page holding its own
 * result set, grid and totals footer. The start button rebuilds the condition list from the filter
 * bar, runs the query of the page in front and writes the rows into that page's set; the footer
 * and, on the first two pages, the chart are then redrawn from it. Choosing a chart kind or a
 * classification redraws from the rows already there, without a query. Page index, stack index and
 * side button id are the same number, so pages must be built in the order of PageIndex.
 */
#include "ChannelAnalyse.h"

#include "AnalyseChart.h"
#include "CustomCaptions.h"
#include "DM_Analyse.h"
#include "DM_Client.h"
#include "TotalsFooter.h"

#include <DataSet.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

const QString kMonth = QStringLiteral("月份");

QComboBox* listBox(int width)
{
    auto* list = new QComboBox;
    list->setMinimumWidth(width);
    return list;
}

// Refills a choice list with the "all" item first, then one item per record. A null or closed set,
// or a field that is not found, leaves the "all" item alone, so the list still has a valid
// selection.
void fill(QComboBox* list, const DataSet* data, const QString& field)
{
    list->clear();
    list->addItem(AnalyseRules::allItem());
    const int index = data && data->isActive() ? data->fieldIndex(field) : -1;
    // The index test comes first on purpose: with null data the index is -1, and the loop ends
    // before data is dereferenced.
    for (int row = 0; index >= 0 && row < data->recordCount(); ++row)
        list->addItem(data->textAt(row, index));
    list->setCurrentIndex(0);
}

} // namespace

TChannelAnalyseForm::TChannelAnalyseForm(TDM_ClientForm* client, QWidget* parent)
    : TT_AnalyseForm(client, parent)
{
    setWindowTitle(QStringLiteral("渠道分析"));
    setDateField(QStringLiteral("Channel_RegTime"));
    // Must be filled before the first page is built: the column title takes first() of it, which
    // needs a non-empty list, and classInputs() copies its captions.
    m_classItems = ChannelRules::classItems();

    // The stack has to exist before buildPage(), which adds each finished page to it.
    m_stack = new QStackedWidget;
    auto* panelLayout = new QVBoxLayout(Panel6);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_stack);
    m_pages.append(buildPage({{"GroupName", m_classItems.first().caption, 140},
                              {"GroupCount", "数量", 80},
                              {ChannelRules::ratioField(), "比率", 80}},
                             {"GroupCount"}, true, classInputs()));
    m_pages.append(
        buildPage({{"GroupName", kMonth, 120}, {"GroupCount", "数量", 80}}, {"GroupCount"}, true));
    QList<GridColumn> followUp{
        {"Channel_Name", "渠道名称", 140},       {"Channel_RegTime", "等级时间", 90},
        {"keepcount", "联系次数", 70},           {"FirstDate", "首次联系时间", 90},
        {"LastDate", "最后联系时间", 90},        {"Channel_Rate_Name", "渠道等级", 80},
        {"Channel_Credit_Name", "渠道类型", 80}, {"User_Sale_Man_Name", "所属人员", 80},
        {"Channel_Dimensions_Name", "规模", 70}, {"Channel_Trade_Name", "所属行业", 80},
        {"Channel_Type_Name", "类型", 70},       {"Channel_Habit_Name", "状态", 70},
        {"Channel_Region_Name", "区域", 70}};
    // The six free fields continue the numbering of the captions: Base_Channel_Select1_Name is
    // shown as 自定义7 and Base_Channel_Select6_Name as 自定义12.
    for (int i = 1; i <= 6; ++i)
        followUp.append({QStringLiteral("Base_Channel_Select%1_Name").arg(i),
                         QStringLiteral("自定义%1").arg(i + 6), 70});
    m_pages.append(buildPage(followUp, {"keepcount"}, false, followUpInputs()));
    m_pages.append(buildPage({{"Channel_Name", "渠道名称", 140},
                              {"User_Sale_Man_Name", "所属人员", 80},
                              {"CustCount", "客户数", 70},
                              {"SaleCount", "销售次数", 70},
                              {"SaleMoney", "销售金额", 100},
                              {"SaleMoneyRatio", "百分比", 80}},
                             {"CustCount", "SaleCount", "SaleMoney"}, false));
    HookFieldText(m_pages[kSalesPage].grid, QStringLiteral("SaleMoneyRatio"),
                  AnalyseRules::percentText);

    m_sideButtons = new QButtonGroup(this);
    const QStringList sideLabels = {QStringLiteral("分类分析"), QStringLiteral("发展趋势"),
                                    QStringLiteral("跟进分析"), QStringLiteral("销售分析")};
    // The tag is the button's id in the group, its place in the side layout and the page it opens,
    // so the labels must keep the order of PageIndex.
    for (int tag = 0; tag < sideLabels.size(); ++tag) {
        auto* button = new QPushButton(sideLabels[tag]);
        button->setCheckable(true);
        m_sideButtons->addButton(button, tag);
        SideLayout->insertWidget(tag, button);
    }
    connect(m_sideButtons, &QButtonGroup::idClicked, this, &TChannelAnalyseForm::SpeedButton1Click);
    connect(suiButton1, &QPushButton::clicked, this, &TChannelAnalyseForm::suiButton1Click);
    // activated is emitted for a user's choice and not for changes made in code, so filling the
    // list does not draw a chart.
    connect(ClassList, &QComboBox::activated, this, &TChannelAnalyseForm::suiComboBox10Change);
    connect(m_pages[kClassPage].chart, &TAnalyseChart::kindChosen, this,
            &TChannelAnalyseForm::suiComboBox10Change);
    connect(m_pages[kTrendPage].chart, &TAnalyseChart::kindChosen, this,
            &TChannelAnalyseForm::suiComboBox11Change);
    // The three boxes filled here are created by followUpInputs() while the third page is built,
    // so this cannot move above the pages.
    fillFollowUpLists();
    m_sideButtons->button(kClassPage)->setChecked(true);
    m_stack->setCurrentIndex(kClassPage);
}

TChannelAnalyseForm::~TChannelAnalyseForm() = default;

QWidget* TChannelAnalyseForm::classInputs()
{
    auto* inputs = new QWidget;
    auto* row = new QHBoxLayout(inputs);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("分类选项：")));
    ClassList = listBox(140);
    // Items keep the order of m_classItems, because runClassification() uses the list's index to
    // look up the group field.
    for (const ChannelRules::ClassItem& item : m_classItems)
        ClassList->addItem(item.caption);
    row->addWidget(ClassList);
    row->addStretch();
    return inputs;
}

QWidget* TChannelAnalyseForm::followUpInputs()
{
    auto* inputs = new QWidget;
    auto* row = new QHBoxLayout(inputs);
    row->setContentsMargins(0, 0, 0, 0);
    // Labels come from the custom table captions for a table name and from the client's field
    // captions for a field name; without a client the bare name is shown.
    const auto caption = [this](const QString& name, bool table) {
        if (!client())
            return name;
        return table ? CustomCaptions::caption(client()->CustomTableName(), name, name)
                     : client()->fieldCaption(name);
    };
    ContactWay = listBox(110);
    ContactNature = listBox(110);
    FollowUpPerson = listBox(110);
    row->addWidget(new QLabel(caption(QStringLiteral("Cust_Fashion"), true)));
    row->addWidget(ContactWay);
    row->addSpacing(GroupGap);
    row->addWidget(new QLabel(caption(QStringLiteral("Cust_FashNature"), true)));
    row->addWidget(ContactNature);
    row->addSpacing(GroupGap);
    row->addWidget(new QLabel(caption(QStringLiteral("User_Sale_Man_Name"), false)));
    row->addWidget(FollowUpPerson);
    row->addStretch();
    return inputs;
}

void TChannelAnalyseForm::fillFollowUpLists()
{
    fill(ContactWay, analysis()->baseList(QStringLiteral("pmx_Cust_Fashion")),
         QStringLiteral("Cust_Fashion_Name"));
    fill(ContactNature, analysis()->baseList(QStringLiteral("pmx_Cust_FashNature")),
         QStringLiteral("Cust_FashNature_Name"));
    fill(FollowUpPerson, analysis()->baseList(QStringLiteral("pmx_User_Sale_Man")),
         QStringLiteral("User_Sale_Man_Name"));
}

// Assembles one page and adds it to the stack, so the order of calls fixes the page index. The
// optional inputs go on top; with a chart, a splitter puts it above the table, otherwise the table
// fills the page and Page::chart stays null. The result set is created with the page widget as its
// parent and so lives as long as the page.
TChannelAnalyseForm::Page TChannelAnalyseForm::buildPage(const QList<GridColumn>& columns,
                                                         const QStringList& totals, bool chart,
                                                         QWidget* inputs)
{
    Page p;
    p.widget = new QWidget;
    auto* layout = new QVBoxLayout(p.widget);
    layout->setContentsMargins(2, 2, 2, 2);
    if (inputs)
        layout->addWidget(inputs);
    p.result = new DataSet(p.widget);
    p.grid = new TLQDBGrid;
    p.grid->setColumns(columns);
    p.grid->setDataSet(p.result);
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.footer = new TTotalsFooter(p.grid);
    p.footer->setTotalFields(totals);
    auto* table = new QWidget;
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    tableLayout->addWidget(p.grid, 1);
    tableLayout->addWidget(p.footer);
    if (chart) {
        p.chart = new TAnalyseChart;
        p.chart->setMinimumHeight(260);
        auto* split = new QSplitter(Qt::Vertical);
        split->addWidget(p.chart);
        split->addWidget(table);
        layout->addWidget(split, 1);
    } else {
        layout->addWidget(table, 1);
    }
    m_stack->addWidget(p.widget);
    return p;
}

int TChannelAnalyseForm::currentPage() const
{
    return m_stack->currentIndex();
}

// Brings a page to the front without running its query, so it shows the rows of its last run.
// Setting the button checked serves calls that do not come from a click; it does not emit
// idClicked, so the slot is not entered again.
void TChannelAnalyseForm::SpeedButton1Click(int tag)
{
    m_stack->setCurrentIndex(tag);
    m_sideButtons->button(tag)->setChecked(true);
    ArrangeFilterBar();
    ShowStatus();
}

void TChannelAnalyseForm::suiButton1Click()
{
    // Comes before the dispatch because the run methods pass ConditionFields and ConditionValues
    // to the server as they stand.
    BuildConditions();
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
    default:
        runSales();
        break;
    }
    ShowStatus();
}

// Groups the channels by the chosen classification. The rows first go into a local set, from which
// withRatios() fills the page's set with the ratio column the grid shows. Without a valid choice
// it returns early and the previous result stays.
void TChannelAnalyseForm::runClassification()
{
    const int chosen = ClassList->currentIndex();
    if (chosen < 0 || chosen >= m_classItems.size())
        return;
    Page& p = m_pages[kClassPage];
    p.grid->setColumnTitle(0, m_classItems.at(chosen).caption);
    DataSet result;
    analysis()->runAnalysis(result, QStringLiteral("pmx_Channel_ClassAnalyse"), ConditionFields,
                            ConditionValues, QStringLiteral("&GroupName"),
                            {m_classItems.at(chosen).groupField});
    ChannelRules::withRatios(result, *p.result);
    p.footer->refresh();
    suiComboBox10Change();
}

// Uses the same query as the classification, but passes a month expression suited to the database
// kind for &GroupName. No ratio column is needed here, so the rows go straight into the page's
// set.
void TChannelAnalyseForm::runTrend()
{
    Page& p = m_pages[kTrendPage];
    analysis()->runAnalysis(*p.result, QStringLiteral("pmx_Channel_ClassAnalyse"), ConditionFields,
                            ConditionValues, QStringLiteral("&GroupName"),
                            {ChannelRules::monthGroup(client()->DbKind)});
    p.footer->refresh();
    suiComboBox11Change();
}

// Builds a fresh base list and adds the page's own three choices, replacing the list the button
// handler has just made. Starting afresh keeps the contact conditions of an earlier run from
// piling up.
void TChannelAnalyseForm::runFollowUp()
{
    AnalyseRules::Conditions conditions =
        AnalyseRules::buildBaseConditions(filterValues(), analysis()->people());
    ChannelRules::appendFollowUp(
        conditions,
        {ContactWay->currentText(), ContactNature->currentText(), FollowUpPerson->currentText()});
    takeConditions(conditions);
    Page& p = m_pages[kFollowUpPage];
    analysis()->runAnalysis(*p.result, QStringLiteral("pmx_Channel_Cust_KeepAnalyse"),
                            ConditionFields, ConditionValues);
    p.footer->refresh();
}

// Needs neither a grouping nor extra inputs: the base conditions are enough, and there is no chart
// to redraw.
void TChannelAnalyseForm::runSales()
{
    Page& p = m_pages[kSalesPage];
    analysis()->runAnalysis(*p.result, QStringLiteral("pmx_Channel_SaleAnalyse"), ConditionFields,
                            ConditionValues);
    p.footer->refresh();
}

// Draws from the page's current rows. Picking another classification therefore changes the caption
// passed to the chart, while the groups change with the next run.
void TChannelAnalyseForm::suiComboBox10Change()
{
    const Page& p = m_pages.at(kClassPage);
    ShowChart(p.chart, p.chart->kindList(), p.result, QStringLiteral("GroupName"),
              QStringLiteral("GroupCount"), ClassList->currentText());
}

void TChannelAnalyseForm::suiComboBox11Change()
{
    const Page& p = m_pages.at(kTrendPage);
    ShowChart(p.chart, p.chart->kindList(), p.result, QStringLiteral("GroupName"),
              QStringLiteral("GroupCount"), kMonth);
}
