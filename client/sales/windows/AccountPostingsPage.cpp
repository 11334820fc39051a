/*
 * Shows account postings under a filter bar, on one tab as detail rows with totals and on another
 * as groups with a chart. Both tabs read the result sets of one AccountPostings object, whose link
 * use, fixed at construction, decides which account field, columns and menus the page gets.
 * LoadData() fills the choices, opens the postings, binds the grids and draws the chart; the query
 * button repeats the last three steps with the user's conditions. FormShow() works on the columns
 * bound by LoadData(), so it has to come after it.
 */
#include "AccountPostingsPage.h"

#include "AccountPostings.h"
#include "AnalyseChart.h"
#include "ExpenseRules.h"
#include "ExpenseSheets.h"

#include <AreaOpeners.h>
#include <ChartBitmap.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <DataSetModel.h>
#include <LQDBGrid.h>
#include <OpenerBinding.h>
#include <PeriodChoice.h>
#include <SumGridView.h>
#include <ui/GridExportDialog.h>

#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using kestrel::DataSet;
using R = ExpenseRules;

namespace {

QDateTimeEdit* dateBox(QWidget* parent, const char* name)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

QComboBox* editableList(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    // Text the user types stays in the edit field and is read from there; Enter does not add it to
    // the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(100);
    return combo;
}

void fillNames(QComboBox* combo, const QStringList& names)
{
    // Clearing and refilling would otherwise fire currentTextChanged and run the box's change
    // handler on half-filled lists. The price is that callers must run a dependent update
    // themselves, as fillChoices() does.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(0);
}

QStringList namesOf(const DataSet* set, const QString& field)
{
    // The list starts with a blank entry, so the field can be left empty. A null or inactive set
    // yields just that entry.
    QStringList names{QString()};
    if (set && set->isActive()) {
        const int column = set->indexOf(field);
        for (int row = 0; row < set->recordCount(); ++row)
            names << set->textAt(row, column);
    }
    return names;
}

} // namespace

TAccountPostingsPage::TAccountPostingsPage(TDM_ClientForm* client, QWidget* parent,
                                           ExpenseRules::LinkUse use)
    : QWidget(parent), m_client(client), m_postings(std::make_unique<AccountPostings>(*client, use))
{
    setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(this);
    // The build functions ask use(), which reads m_postings, so that object has to exist before
    // they run; the initializer list sees to it.
    layout->addWidget(buildFilterBar());
    m_subPages = new QTabWidget(this);
    m_subPages->setObjectName(QStringLiteral("suiPageControl2"));
    m_subPages->addTab(buildDetailPage(), QStringLiteral("明细表"));
    m_subPages->addTab(buildGroupPage(), QStringLiteral("分类统计表"));
    m_subPages->setCurrentIndex(0);
    layout->addWidget(m_subPages, 1);
    // Connected last, so adding the tabs sends no statusChanged while the page is still being
    // built.
    connect(m_subPages, &QTabWidget::currentChanged, this, &TAccountPostingsPage::statusChanged);
}

// Defined here, where AccountPostings is a complete type, because the unique_ptr must be able to
// delete it.
TAccountPostingsPage::~TAccountPostingsPage() = default;

QWidget* TAccountPostingsPage::buildFilterBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new QLabel(m_client->fieldCaption(QStringLiteral("FDate")), bar));
    m_period = new QComboBox(bar);
    m_period->setObjectName(QStringLiteral("suiComboBox5"));
    m_period->addItems(PeriodChoice::names());
    row->addWidget(m_period);
    row->addWidget(new QLabel(QStringLiteral("从"), bar));
    m_from = dateBox(bar, "suiDateTimePicker3");
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到"), bar));
    m_to = dateBox(bar, "suiDateTimePicker4");
    row->addWidget(m_to);
    row->addWidget(new QLabel(m_client->fieldCaption(QStringLiteral("FDeptName")), bar));
    m_department = editableList(bar, "suiComboBox6");
    row->addWidget(m_department);
    row->addWidget(new QLabel(m_client->fieldCaption(QStringLiteral("FEmplName")), bar));
    m_employee = editableList(bar, "suiComboBox7");
    row->addWidget(m_employee);
    row->addWidget(new QLabel(m_client->fieldCaption(QStringLiteral("FCustName")), bar));
    m_customer = new QLineEdit(bar);
    m_customer->setObjectName(QStringLiteral("suiEdit2"));
    row->addWidget(m_customer);
    auto* pick = new QPushButton(QStringLiteral("..."), bar);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setMaximumWidth(28);
    // The query uses only the name in the text box; the id is merely shown as its tooltip. When
    // pickCustomer() returns false, both stay as they were.
    OpenerBinding::bind(pick, AreaOpeners::pickCustomer, [this] {
        QString custId, custName;
        if (AreaOpeners::pickCustomer(this, custId, custName)) {
            m_customer->setText(custName);
            m_customer->setToolTip(custId);
        }
    });
    row->addWidget(pick);
    // Just one of the two account fields is created, free text for receivables or a list of
    // expense types otherwise. accountText() and fillChoices() test the pointers to tell which, so
    // the other one must stay null.
    if (use() == R::LinkUse::Receivables) {
        row->addWidget(new QLabel(m_client->fieldCaption(QStringLiteral("FAcctName")), bar));
        m_accountText = new QLineEdit(bar);
        m_accountText->setObjectName(QStringLiteral("suiEdit3"));
        row->addWidget(m_accountText);
    } else {
        row->addWidget(
            new QLabel(m_client->fieldCaption(QStringLiteral("Cust_Expenses_Type_Name")), bar));
        m_account = editableList(bar, "suiComboBox8");
        row->addWidget(m_account);
    }
    auto* query = new QPushButton(QStringLiteral("查 询"), bar);
    query->setObjectName(QStringLiteral("suiButton2"));
    connect(query, &QPushButton::clicked, this, [this] { suiButton2Click(); });
    row->addWidget(query);
    row->addStretch(1);
    // Connected only now because the handlers use widgets created further up: adding the first
    // period already changes the current text, and at that point the date boxes did not exist.
    connect(m_period, &QComboBox::currentTextChanged, this, [this] { suiComboBox5Change(); });
    // The box is editable, so this fires on typing too, and the employee list is rebuilt with each
    // change of the text.
    connect(m_department, &QComboBox::currentTextChanged, this, [this] { suiComboBox6Change(); });
    return bar;
}

QWidget* TAccountPostingsPage::buildDetailPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_detailGrid = new TLQDBGrid(page);
    m_detailGrid->setObjectName(QStringLiteral("LQDBGrid2"));
    m_detailGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid keeps the layout and the sort; the user works in the view with the totals.
    m_detailGrid->hide();
    layout->addWidget(m_detailGrid);
    m_detailView = new TSumGridView(page);
    layout->addWidget(m_detailView, 1);
    // Only the receivables page offers the export of its details. The menu hangs on the visible
    // totals view, while the rows exported are those of the hidden grid behind it.
    if (use() == R::LinkUse::Receivables) {
        m_detailMenu = new QMenu(this);
        m_detailMenu->addAction(QStringLiteral("保存为Excel文件"), this,
                                [this] { kestrel::ExportGridToExcel(m_detailGrid); });
        QWidget* rows = m_detailView->view();
        rows->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(rows, &QWidget::customContextMenuRequested, this,
                [this, rows](const QPoint& at) { m_detailMenu->popup(rows->mapToGlobal(at)); });
    }
    return page;
}

QWidget* TAccountPostingsPage::buildGroupPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("分类项目"), page));
    m_grouping = new QComboBox(page);
    m_grouping->setObjectName(QStringLiteral("suiComboBox9"));
    // No handler is connected to this box here: another grouping field reaches the postings with
    // the next query.
    m_grouping->addItems(R::groupingNames(use()));
    choice->addWidget(m_grouping);
    choice->addStretch(1);
    layout->addLayout(choice);
    m_chart = new TAnalyseChart(page);
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_chart->setMinimumHeight(260);
    layout->addWidget(m_chart, 3);
    m_groupGrid = new TLQDBGrid(page);
    m_groupGrid->setObjectName(QStringLiteral("LQDBGrid3"));
    m_groupGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_groupGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_groupGrid, 2);

    m_groupMenu = new QMenu(this);
    m_groupMenu->addAction(QStringLiteral("保存为Excel文件"), this,
                           [this] { kestrel::ExportGridToExcel(m_groupGrid); });
    connect(m_groupGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A scroll area reports the click relative to its viewport, so the viewport does the
        // mapping; mapping from the grid itself would shift the menu by the size of the headers.
        m_groupMenu->popup(m_groupGrid->viewport()->mapToGlobal(at));
    });
    m_chartMenu = new QMenu(this);
    m_chartMenu->addAction(QStringLiteral("保存为BMP文件"), this,
                           [this] { ChartBitmap::SaveChartAsBitmap(m_chart->chartView(), this); });
    QWidget* chartArea = m_chart->chartView();
    chartArea->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        chartArea, &QWidget::customContextMenuRequested, this,
        [this, chartArea](const QPoint& at) { m_chartMenu->popup(chartArea->mapToGlobal(at)); });
    connect(m_chart, &TAnalyseChart::kindChosen, this, [this] { suiComboBox24Change(); });
    return page;
}

R::LinkUse TAccountPostingsPage::use() const
{
    return m_postings->use();
}

QString TAccountPostingsPage::accountText() const
{
    return m_accountText ? m_accountText->text() : m_account->currentText();
}

QString TAccountPostingsPage::caption() const
{
    return R::linkKind(m_postings->kind(), use()).pageCaption;
}

void TAccountPostingsPage::fillChoices()
{
    ExpenseSheets lookups(*m_client);
    fillNames(m_department, namesOf(lookups.departments(), QStringLiteral("User_Department_Name")));
    // fillNames() blocks the department box's signals, so the employee list has to be refreshed by
    // hand.
    suiComboBox6Change();
    if (m_account)
        fillNames(m_account, namesOf(lookups.types(), QStringLiteral("Cust_Expenses_Type_Name")));
}

void TAccountPostingsPage::LoadData()
{
    // The choices are filled even when the link is off; only the postings stay closed then.
    fillChoices();
    if (!m_postings->linkOn())
        return;
    m_period->setCurrentText(PeriodChoice::nameOf(PeriodKind::All));
    // setCurrentText() sends no signal when this period is already selected, so the dates are set
    // explicitly.
    suiComboBox5Change();
    // The first opening restricts by the account condition alone and ignores the filter bar.
    // Grouping field 0 must agree with the index the grouping box is set to below, or the chart
    // title would name another grouping.
    m_postings->open(R::accountCondition(m_postings->kind(), use()), R::groupingField(0));
    bindSets();
    m_grouping->setCurrentIndex(0);
    refreshChart();
}

void TAccountPostingsPage::bindSets()
{
    const int kind = m_postings->kind();
    QList<GridColumn> columns;
    // A column without a title of its own takes the field's custom caption. The account name gets
    // a width of 120, the others 90.
    for (const R::LinkColumn& c : R::linkColumns(kind, use()))
        columns.append({c.field, c.title.isEmpty() ? m_client->fieldCaption(c.field) : c.title,
                        c.field == QLatin1String("FAcctName") ? 120 : 90});
    DataSet* details = EditorView::windowView(m_postings->details(), this);
    DataSet* groups = EditorView::windowView(m_postings->groups(), this);
    // Columns, totals view and sum columns are set up only when the grid moves to a different set.
    // A query that comes back with the same set leaves them alone, so settings that depend on the
    // query do not belong in here.
    if (m_detailGrid->dataSet() != details) {
        m_detailGrid->setDataSet(details);
        m_detailGrid->setColumns(columns);
        m_detailView->bindTo(m_detailGrid);
        m_detailView->setSumColumns(R::linkSumColumns(use()));
    }
    if (m_groupGrid->dataSet() != groups) {
        m_groupGrid->setDataSet(groups);
        m_groupGrid->setColumns({{QStringLiteral("GroupName"), m_grouping->currentText(), 160},
                                 {QStringLiteral("FDebit"), R::groupAmountTitle(use()), 100},
                                 {QStringLiteral("FieldPercent"), QStringLiteral("百分比"), 80}});
    }
    hookPercent();
}

void TAccountPostingsPage::hookPercent()
{
    // Field names are matched without regard to letter case, as PostgreSQL folds them.
    m_groupGrid->dataSetModel()->setDisplayFormatter(
        [](const kestrel::DataField& f, const QVariant& value) {
            if (f.name.compare(QLatin1String("FieldPercent"), Qt::CaseInsensitive) == 0 &&
                !value.isNull())
                return R::percentText(value.toDouble());
            return kestrel::DataSetModel::defaultDisplayText(f, value);
        });
}

// Leaves under the same condition as LoadData(), since without the link no set was bound and there
// is no account column to find.
void TAccountPostingsPage::FormShow()
{
    if (!m_postings->linkOn())
        return;
    const int account = m_detailGrid->findColumn(QStringLiteral("FAcctName"));
    const DataSet* details = m_postings->details();
    // The expense window shows its postings by account name.
    if (use() == R::LinkUse::Expenses && details && !details->isEmpty())
        m_detailGrid->TitleClick(account);
    // Bound again after the title click, so that the view follows the grid in its new order.
    m_detailView->bindTo(m_detailGrid);
}

QString TAccountPostingsPage::statusText() const
{
    // The count follows the open tab: posting rows on the first, groups on the second. The text is
    // empty while that set is missing or not active.
    const DataSet* shown =
        m_subPages->currentIndex() == 0 ? m_postings->details() : m_postings->groups();
    return shown && shown->isActive() ? R::statusText(shown->recordCount()) : QString();
}

void TAccountPostingsPage::suiComboBox5Change()
{
    // The query reads only the two date boxes, not the period's name, so a period takes effect
    // through the dates set here.
    PeriodChoice::ApplyPeriod(m_period->currentText(), m_from, m_to, *m_client);
}

void TAccountPostingsPage::suiComboBox6Change()
{
    ExpenseSheets lookups(*m_client);
    const QString department = m_department->currentText();
    QStringList names =
        R::salesPeopleOf(department.isEmpty() ? QString() : lookups.departmentId(department),
                         lookups.visibleUsers());
    // The first entry is replaced by a blank one, so the list must come back with at least one
    // entry. As fillNames() selects that entry, changing the department also drops the employee
    // chosen before.
    names[0] = QString();
    fillNames(m_employee, names);
}

void TAccountPostingsPage::suiButton2Click()
{
    const int kind = m_postings->kind();
    if (!R::linkOn(kind))
        return;
    // Filled by position, and the last four values are all texts: swapping two of them would still
    // compile but filter by the wrong field. The order is account, department, employee, customer.
    const R::PostingFilter filter{m_from->date(),
                                  m_to->date(),
                                  accountText(),
                                  m_department->currentText(),
                                  m_employee->currentText(),
                                  m_customer->text()};
    m_postings->open(R::postingConditions(kind, filter, use()),
                     R::groupingField(m_grouping->currentIndex()));
    // Must follow open(), because the sets may be different ones now; the chart then draws from
    // the new groups, and the status text is announced last, when the new row count is there.
    bindSets();
    refreshChart();
    emit statusChanged();
}

void TAccountPostingsPage::suiComboBox24Change()
{
    refreshChart();
}

void TAccountPostingsPage::refreshChart()
{
    // bindSets() writes this title only for a new set, so it is renewed here to follow the
    // grouping when the set stays the same.
    m_groupGrid->setColumnTitle(0, m_grouping->currentText());
    // Each group is drawn by its percentage, not its amount; the amount appears only in the grid
    // below.
    m_chart->show(m_chart->kindList()->currentIndex(), m_postings->groups(),
                  QStringLiteral("GroupName"), QStringLiteral("FieldPercent"),
                  m_grouping->currentText());
}
