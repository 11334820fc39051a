#include "CustAnalyse.h"

#include "AnalyseChart.h"
#include "ClientDialogs.h"
#include "CustomCaptions.h"
#include "DM_Analyse.h"
#include "DM_Client.h"
#include "LQDBGrid.h"
#include "TotalsFooter.h"

#include <QButtonGroup>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

const QString kChooseFirst = QStringLiteral("请先选择");
const QString kClassLabel = QStringLiteral("分类项目");

} // namespace

TCustAnalyseForm::TCustAnalyseForm(TDM_ClientForm* client, QWidget* parent)
    : TT_AnalyseForm(client, parent)
{
    setWindowTitle(QStringLiteral("客户分析"));
    CustomerTypeLabel =
        new QLabel(client ? client->fieldCaption(QStringLiteral("Base_Cust_Type_Name"))
                          : QStringLiteral("Base_Cust_Type_Name"),
                   FilterBar);
    CustomerType = new QComboBox(FilterBar);
    CustomerType->setFixedWidth(110);

    m_stack = new QStackedWidget;
    auto* panelLayout = new QVBoxLayout(Panel6);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_stack);
    m_pages.append(buildPage(
        {{"assort", "客户等级", 140}, {"statisticsnum", "数量", 80}, {"ratio", "比率%", 80}},
        {"statisticsnum", "ratio"}, true));
    m_pages.append(buildPage({{"RegTime", "月份", 120}, {"statisticsnum", "数量", 80}},
                             {"statisticsnum"}, false));

    m_sideButtons = new QButtonGroup(this);
    const QStringList sideLabels = {QStringLiteral("客户分类分析"), QStringLiteral("客户发展趋势")};
    for (int tag = 0; tag < sideLabels.size(); ++tag) {
        auto* button = new QPushButton(sideLabels[tag]);
        button->setCheckable(true);
        m_sideButtons->addButton(button, tag);
        SideLayout->insertWidget(tag, button);
    }
    connect(m_sideButtons, &QButtonGroup::idClicked, this, &TCustAnalyseForm::SpeedButton1Click);
    connect(suiButton1, &QPushButton::clicked, this, &TCustAnalyseForm::suiButton1Click);

    GridMenu = new QMenu(this);
    GridMenu->addAction(QStringLiteral("保存为Excel文件"), this,
                        [this] { SaveGridAsExcel(m_pages.at(currentPage()).grid); });
    ChartMenu = new QMenu(this);
    ChartMenu->addAction(QStringLiteral("保存为BMP文件"), this,
                         [this] { SaveChartAsBmp(m_pages.at(currentPage()).chart); });
    for (const Page& p : m_pages) {
        p.grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            p.grid, &QWidget::customContextMenuRequested, this,
            [this, grid = p.grid](const QPoint& at) { GridMenu->popup(grid->mapToGlobal(at)); });
        p.chart->chartView()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(p.chart->chartView(), &QWidget::customContextMenuRequested, this,
                [this, view = p.chart->chartView()](const QPoint& at) {
                    ChartMenu->popup(view->mapToGlobal(at));
                });
    }
    m_sideButtons->button(kClassPage)->setChecked(true);
    m_stack->setCurrentIndex(kClassPage);
}

TCustAnalyseForm::~TCustAnalyseForm() = default;

TCustAnalyseForm::Page TCustAnalyseForm::buildPage(const QList<GridColumn>& columns,
                                                   const QStringList& totals, bool classList)
{
    Page p;
    p.widget = new QWidget;
    auto* layout = new QVBoxLayout(p.widget);
    layout->setContentsMargins(2, 2, 2, 2);
    if (classList) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(kClassLabel));
        p.classList = new QComboBox;
        p.classList->setMinimumWidth(160);
        row->addWidget(p.classList);
        row->addStretch();
        layout->addLayout(row);
    }
    p.result = new DataSet(p.widget);
    p.grid = new TLQDBGrid;
    p.grid->setColumns(columns);
    p.grid->setDataSet(p.result);
    p.footer = new TTotalsFooter(p.grid);
    p.footer->setTotalFields(totals);
    p.chart = new TAnalyseChart;
    auto* table = new QWidget;
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    tableLayout->addWidget(p.grid, 1);
    tableLayout->addWidget(p.footer);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(table);
    p.chart->setMinimumHeight(260);
    split->addWidget(p.chart);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    const int index = int(m_pages.size());
    connect(p.chart, &TAnalyseChart::kindChosen, this, [this, index] { showPageChart(index); });
    m_stack->addWidget(p.widget);
    return p;
}

int TCustAnalyseForm::currentPage() const
{
    return m_stack->currentIndex();
}

void TCustAnalyseForm::ArrangeFilterBar()
{
    TT_AnalyseForm::ArrangeFilterBar();
    CustomerTypeLabel->adjustSize();
    CustomerTypeLabel->move(CustomerTypeLabel->x(), DBText7->y());
    CustomerType->move(CustomerType->x(), suiComboBox7->y());
    PlaceRightOf(suiComboBox7, CustomerTypeLabel, GroupGap);
    PlaceRightOf(CustomerTypeLabel, CustomerType, LabelGap);
}

void TCustAnalyseForm::InitFilters()
{
    TT_AnalyseForm::InitFilters();
    CustomerType->clear();
    CustomerType->addItem(AnalyseRules::allItem());
    const DataSet* types = analysis()->baseList(QStringLiteral("pmx_Cust_Type"));
    const int name = types->fieldIndex(u"Base_Cust_Type_Name");
    for (int row = 0; name >= 0 && row < types->recordCount(); ++row)
        CustomerType->addItem(types->textAt(row, name));
    CustomerType->setCurrentIndex(0);

    const auto tableCaption = [this](const QString& table) {
        return CustomCaptions::caption(client()->CustomTableName(), table, table);
    };
    const auto fieldCaption = [this](const QString& field) {
        return client()->fieldCaption(field);
    };
    m_classItems = AnalyseRules::customerClassItems(tableCaption, fieldCaption);
    QComboBox* list = m_pages[kClassPage].classList;
    list->clear();
    for (const AnalyseRules::ClassItem& item : m_classItems)
        list->addItem(item.caption);
    list->setCurrentIndex(0);
}

void TCustAnalyseForm::FormShow()
{
    TT_AnalyseForm::FormShow();
    DBText2->setText(QStringLiteral("所属人员"));
    ArrangeFilterBar();
}

void TCustAnalyseForm::BuildConditions()
{
    AnalyseRules::CustomerFilter customer;
    customer.customerType = CustomerType->currentText();
    takeConditions(
        AnalyseRules::buildCustomerConditions(filterValues(), analysis()->people(), customer));
}

void TCustAnalyseForm::SpeedButton1Click(int tag)
{
    m_stack->setCurrentIndex(tag);
    m_sideButtons->button(tag)->setChecked(true);
    setDateField(QStringLiteral("Cust_RegTime"));
    ArrangeFilterBar();
    ShowStatus();
}

void TCustAnalyseForm::suiButton1Click()
{
    if (currentPage() == kClassPage)
        runClassification();
    else
        runTrend();
    ShowStatus();
}

void TCustAnalyseForm::runClassification()
{
    Page& p = m_pages[kClassPage];
    const int chosen = p.classList->currentIndex();
    if (p.classList->currentText().isEmpty() || chosen < 0 || chosen >= m_classItems.size()) {
        ClientDialogs::MessageDialog(kChooseFirst + kClassLabel);
        return;
    }
    const AnalyseRules::ClassItem& item = m_classItems.at(chosen);
    BuildConditions();
    const AnalyseRules::GroupQuery query = AnalyseRules::customerGroupQuery(item);
    analysis()->runAnalysis(*p.result, query.queryName, ConditionFields, ConditionValues,
                            query.paramNames, query.paramValues);
    // Demand flags are stored as numbers; they read as "是"/"否".
    if (!item.isTable && item.name.startsWith(QLatin1String("Cust_Demand")))
        p.result->setFlagField(u"assort");
    HookFieldText(p.grid, QStringLiteral("ratio"), AnalyseRules::percentText);
    HookFieldText(p.grid, QStringLiteral("assort"), AnalyseRules::yesNoText);
    p.grid->setColumnTitle(0, item.caption);
    p.footer->refresh();
    showPageChart(kClassPage);
}

void TCustAnalyseForm::runTrend()
{
    Page& p = m_pages[kTrendPage];
    BuildConditions();
    analysis()->runAnalysis(*p.result, QStringLiteral("pmx_AnalyseCustTendency"), ConditionFields,
                            ConditionValues);
    p.footer->refresh();
    showPageChart(kTrendPage);
}

void TCustAnalyseForm::showPageChart(int index)
{
    const Page& p = m_pages.at(index);
    if (index == kClassPage)
        ShowChart(p.chart, p.chart->kindList(), p.result, QStringLiteral("assort"),
                  QStringLiteral("ratio"), p.grid->columnTitle(0));
    else
        ShowChart(p.chart, p.chart->kindList(), p.result, QStringLiteral("RegTime"),
                  QStringLiteral("statisticsnum"), QStringLiteral("月份"));
}

void TCustAnalyseForm::ShowStatus()
{
    const DataSet* result = m_pages.value(currentPage()).result;
    if (result && result->isActive() && !result->isEmpty())
        ShowRecordCount(result->recordCount());
    else
        ClearStatus();
}
