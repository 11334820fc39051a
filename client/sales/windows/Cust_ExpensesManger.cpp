/*
 * Builds the expense sheet window: a filter bar over a grid of sheets with the sum of their
 * amounts, and a second tab with the accounting postings. The constructor creates the widgets and
 * then loads the data once; FormShow later applies the captions and decides whether the second tab
 * shows. The ExpenseSheets object owned by the form supplies the data set that the grid, the
 * filter, the menu and the editor share, so its current row is the sheet that edit and view work
 * on. A query, an edit or a deletion ends by refreshing the total and the status text.
 */
#include "Cust_ExpensesManger.h"

#include "AccountPostings.h"
#include "AccountPostingsPage.h"

#include "ExpenseRules.h"
#include "ExpenseSheets.h"
#include "Set_Cust_Expenses.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <ComboFill.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <Filter.h>
#include <LQDBGrid.h>
#include <OpenerBinding.h>
#include <PeriodChoice.h>
#include <SumGridView.h>

#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;
using R = ExpenseRules;

namespace {

// First entry of the department and type lists. suiComboBox2Change recognises it by its place,
// index 0, while the type list hands the text itself to R::sheetFilter.
const QString kAll = QStringLiteral("[全部]");

QList<GridColumn> sheetColumns()
{
    // The titles are starting values: FormShow puts the custom captions over them. The field names
    // also serve to find columns and to sum the row groups, so renaming one means changing those
    // places too.
    return {{"Cust_Expenses_Date", "申请时间", 80},
            {"User_Sale_Man_Name", "申请人", 70},
            {"Cust_Expenses_Sum_Money", "总金额", 80},
            {"Cust_Expenses_Reason", "申请事由", 160},
            {"Cust_Expenses_Memo", "备注", 120},
            {"Cust_Expenses_Type_Name", "费用类别", 80},
            {"Cust_Expenses_Cust_Name", "相关客户名称", 140},
            {"Cust_Expenses_Cust_SaleWren", "相关项目", 100},
            {"Cust_Expenses_Detail_User", "相关人员", 100}};
}

QDateTimeEdit* dateBox(QWidget* parent, const char* name)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Only the date is shown, and the query likewise reads date() from these boxes, so a time of
    // day left in the value does not reach the filter.
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

void fillNames(QComboBox* combo, const DataSet* set, const QString& field, const QString& first)
{
    kestrel::FillComboFromDataSet(set, combo, field, {first});
}

} // namespace

// The client is dereferenced here to build m_data, so it must not be null; the form keeps the
// plain pointer and does not own it.
TCust_ExpensesMangerForm::TCust_ExpensesMangerForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_data(std::make_unique<ExpenseSheets>(*client))
{
    setObjectName(QStringLiteral("Cust_ExpensesMangerForm"));
    setWindowTitle(QStringLiteral("费用管理"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("suiPageControl1"));
    auto* sheetPage = new QWidget(m_pages);
    m_pages->addTab(sheetPage, QStringLiteral("费用管理"));
    m_accounting = new TAccountPostingsPage(client, m_pages);
    // The tab starts without a title; FormShow sets it once the accounting link is known to be on.
    m_pages->addTab(m_accounting, QString());
    m_pages->setCurrentIndex(0);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);
    // Connected after both tabs exist, because QTabWidget already emits currentChanged when its
    // first tab is added.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { ShowStatus(); });
    connect(m_accounting, &TAccountPostingsPage::statusChanged, this, [this] { ShowStatus(); });
    auto* layout = new QVBoxLayout(sheetPage);
    layout->addWidget(buildFilterBar());
    m_grid = new TLQDBGrid(this);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setColumns(sheetColumns());
    layout->addWidget(m_grid, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(new QLabel(QStringLiteral("合计"), this));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Total"));
    footer->addWidget(m_total);
    layout->addLayout(footer);

    m_menu = new QMenu(this);
    m_new = m_menu->addAction(QStringLiteral("新增"), this, [this] { N1Click(); });
    m_edit = m_menu->addAction(QStringLiteral("编辑"), this, [this] { N2Click(); });
    m_delete = m_menu->addAction(QStringLiteral("删除"), this, [this] { N3Click(); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu(at); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { N2Click(); });
    // Row groups: the list's title menu forms them; the grouped view ends them.
    m_groupView = TSumGridView::offerGrouping(m_grid, {QStringLiteral("Cust_Expenses_Sum_Money")});
    // Has to come last: it fills the choices, binds the grid, sets the menu rights and writes the
    // total, so the widgets and actions above must exist.
    LoadData();
}

// Defined here and not in the header, where ExpenseSheets is only declared: the unique_ptr needs
// the complete type to delete it.
TCust_ExpensesMangerForm::~TCust_ExpensesMangerForm() = default;

QWidget* TCust_ExpensesMangerForm::buildFilterBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new QLabel(m_client->fieldCaption(QStringLiteral("Cust_Expenses_Date")), bar));
    m_period = new QComboBox(bar);
    m_period->setObjectName(QStringLiteral("suiComboBox1"));
    m_period->addItems(PeriodChoice::names());
    row->addWidget(m_period);
    row->addWidget(new QLabel(QStringLiteral("从"), bar));
    m_from = dateBox(bar, "suiDateTimePicker1");
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到"), bar));
    m_to = dateBox(bar, "suiDateTimePicker2");
    row->addWidget(m_to);
    row->addWidget(new QLabel(CustomCaptions::caption(m_client->CustomTableName(),
                                                      QStringLiteral("User_Department"),
                                                      QStringLiteral("部门")),
                              bar));
    m_department = new QComboBox(bar);
    m_department->setObjectName(QStringLiteral("suiComboBox2"));
    row->addWidget(m_department);
    row->addWidget(new QLabel(m_client->fieldCaption(QStringLiteral("User_Sale_Man_Name")), bar));
    m_saleMan = new QComboBox(bar);
    m_saleMan->setObjectName(QStringLiteral("suiComboBox3"));
    row->addWidget(m_saleMan);
    row->addWidget(
        new QLabel(m_client->fieldCaption(QStringLiteral("Cust_Expenses_Type_Name")), bar));
    m_type = new QComboBox(bar);
    m_type->setObjectName(QStringLiteral("suiComboBox4"));
    row->addWidget(m_type);
    row->addWidget(new QLabel(m_client->fieldCaption(QStringLiteral("Cust_Name")), bar));
    m_customer = new QLineEdit(bar);
    m_customer->setObjectName(QStringLiteral("suiEdit1"));
    row->addWidget(m_customer);
    auto* pick = new QPushButton(QStringLiteral("..."), bar);
    pick->setObjectName(QStringLiteral("SpeedButton6"));
    pick->setMaximumWidth(28);
    // The box changes only when the picker returns true, so otherwise the earlier customer stays.
    // The name goes into the box and is what the query uses; the id is kept only as the tooltip.
    OpenerBinding::bind(pick, AreaOpeners::pickCustomer, [this] {
        QString custId, custName;
        if (AreaOpeners::pickCustomer(this, custId, custName)) {
            m_customer->setText(custName);
            m_customer->setToolTip(custId);
        }
    });
    row->addWidget(pick);
    auto* query = new QPushButton(QStringLiteral("查 询"), bar);
    query->setObjectName(QStringLiteral("suiButton1"));
    connect(query, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    row->addWidget(query);
    row->addStretch(1);
    // Connected once the whole bar is built. Adding the period names already changes the current
    // text, and the handler would then use date boxes that do not exist yet.
    connect(m_period, &QComboBox::currentTextChanged, this, [this] { suiComboBox1Change(); });
    connect(m_department, &QComboBox::currentIndexChanged, this, [this] { suiComboBox2Change(); });
    return bar;
}

QString TCust_ExpensesMangerForm::tableCaption() const
{
    return CustomCaptions::caption(m_client->CustomTableName(), QStringLiteral("Cust_Expenses"),
                                   QStringLiteral("费用"));
}

// Meant to run once, from the constructor: a second call would connect showTotal to the same
// signals again and recompute the total twice per change.
void TCust_ExpensesMangerForm::LoadData()
{
    m_period->setCurrentText(PeriodChoice::nameOf(PeriodKind::ThisMonth));
    // Called directly as well, since setCurrentText emits nothing when this month is already the
    // current entry, and the date boxes would then keep their initial values.
    suiComboBox1Change();
    DataSet* sheets = m_data->sheets();
    m_data->sheetLines();
    if (sheets) {
        sheets->setFlagField(u"Cust_Expenses_IsSubmit");
        sheets->setFlagField(u"Cust_Expenses_IsReView");
        m_grid->setDataSet(sheets);
        connect(sheets, &DataSet::resetDone, this, [this] { showTotal(); });
        connect(sheets, &DataSet::stateChanged, this, [this] { showTotal(); });
        connect(sheets, &DataSet::rowsRemoved, this, [this] { showTotal(); });
        connect(sheets, &DataSet::rowsInserted, this, [this] { showTotal(); });
        connect(sheets, &DataSet::rowChanged, this, [this] { showTotal(); });
    }
    fillChoices();
    // The function passed in is evaluated later, not now: it tells whether there is a sheet to
    // edit or delete, and so answers false for a missing, closed or empty data set.
    setMenuRights({QStringLiteral("rotCust_Expenses"), m_new, m_edit, m_delete, [this] {
                       const DataSet* sheets = m_data->sheets();
                       return sheets && sheets->isActive() && !sheets->isEmpty();
                   }});
    showTotal();
    // The postings load whether or not the user may see their page.
    m_accounting->LoadData();
}

void TCust_ExpensesMangerForm::fillChoices()
{
    fillNames(m_department, m_data->departments(), QStringLiteral("User_Department_Name"), kAll);
    // Fills the salespeople even if loading the departments left the index unchanged and so sent
    // no signal.
    suiComboBox2Change();
    fillNames(m_type, m_data->types(), QStringLiteral("Cust_Expenses_Type_Name"), kAll);
}

void TCust_ExpensesMangerForm::FormShow()
{
    TT_MDIForm::FormShow();
    const QString caption = tableCaption();
    m_new->setText(QStringLiteral("新增") + caption);
    m_edit->setText(QStringLiteral("编辑") + caption);
    m_delete->setText(QStringLiteral("删除") + caption);
    m_grid->applyCustomCaptions();
    // Must follow applyCustomCaptions, which could otherwise replace this title: in this list the
    // salesperson is shown as the applicant.
    m_grid->setColumnTitle(m_grid->findColumn(QStringLiteral("User_Sale_Man_Name")),
                           QStringLiteral("申请人"));
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = QStringLiteral("Cust_Expenses_Reason");
    }
    const int dateColumn = m_grid->findColumn(QStringLiteral("Cust_Expenses_Date"));
    // Acts like a click on the date column's title, and is left out when there are no sheets.
    if (DataSet* sheets = m_data->sheets(); sheets && !sheets->isEmpty())
        m_grid->TitleClick(dateColumn);
    const bool accounting = accountingPageVisible();
    m_pages->setTabVisible(1, accounting);
    // Depends on the link alone, not on the visibility set above, so the page can be prepared
    // while its tab is hidden.
    if (m_accounting->postings().linkOn()) {
        m_pages->setTabText(1, m_accounting->caption());
        m_accounting->FormShow();
    }
    ShowStatus();
}

void TCust_ExpensesMangerForm::groupSheets(int column)
{
    m_groupView->groupGridBy(column);
}

bool TCust_ExpensesMangerForm::accountingPageVisible() const
{
    const AccountPostings& postings = m_accounting->postings();
    return R::linkPageVisible(postings.kind(), postings.mayView());
}

void TCust_ExpensesMangerForm::FormClose()
{
    if (DataSet* sheets = m_data->sheets()) {
        // Switches the filter off and also empties its text, so the last query leaves no condition
        // behind on the sheets.
        sheets->setFiltered(false);
        sheets->setFilter(QString());
    }
    TT_MDIForm::FormClose();
}

void TCust_ExpensesMangerForm::ShowStatus()
{
    if (m_pages->currentIndex() == 1) {
        // An empty text clears the panel.
        showStatusText(m_accounting->statusText());
        return;
    }
    const DataSet* sheets = m_data->sheets();
    if (!sheets || !sheets->isActive()) {
        ClearStatus();
        return;
    }
    showStatusText(R::statusText(sheets->recordCount()));
}

void TCust_ExpensesMangerForm::showTotal()
{
    const DataSet* sheets = m_data->sheets();
    // Without a data set the total is shown as that of 0. The data set's signals call this too, so
    // it must not change the sheets itself.
    m_total->setText(R::totalText(sheets ? ExpenseSheets::total(*sheets) : 0));
}

void TCust_ExpensesMangerForm::RefreshData()
{
    m_data->RefreshData();
    showTotal();
    ShowStatus();
}

void TCust_ExpensesMangerForm::UpdateMenuRights()
{
    TT_MDIForm::UpdateMenuRights();
    const DataSet* sheets = m_data->sheets();
    // Looks at the current row only; with no row the sheet counts as not reviewed, and the edit
    // entry gets the caption for that case.
    const bool reviewed = sheets && sheets->isActive() && !sheets->isEmpty() &&
                          sheets->value(u"Cust_Expenses_IsReView").toInt() != 0;
    m_edit->setText(R::editMenuCaption(reviewed, tableCaption()));
}

void TCust_ExpensesMangerForm::popupMenu(const QPoint& at)
{
    // Done at each opening because the rights and the edit caption depend on the row that is
    // current at that moment.
    UpdateMenuRights();
    // A scroll area reports the menu position in viewport coordinates, so it is mapped from the
    // viewport and not from the grid, whose header would shift it.
    m_menu->popup(m_grid->viewport()->mapToGlobal(at));
}

void TCust_ExpensesMangerForm::suiComboBox1Change()
{
    PeriodChoice::ApplyPeriod(m_period->currentText(), m_from, m_to, *m_client);
}

void TCust_ExpensesMangerForm::suiComboBox2Change()
{
    // Index 0 is the entry for all departments, and -1 means an empty list; both pass an empty id.
    // With index 2, for example, the id is looked up by that entry's name.
    const QStringList names = R::salesPeopleOf(
        m_department->currentIndex() > 0 ? m_data->departmentId(m_department->currentText())
                                         : QString(),
        m_data->visibleUsers());
    // Clearing and refilling would otherwise send index changes for half-built lists. The blocker
    // lasts until the method returns, so choosing the first entry is silent too.
    const QSignalBlocker block(m_saleMan);
    m_saleMan->clear();
    m_saleMan->addItems(names);
    m_saleMan->setCurrentIndex(0);
}

void TCust_ExpensesMangerForm::suiButton1Click()
{
    DataSet* sheets = m_data->sheets();
    if (!sheets || !sheets->isActive())
        return;
    // Keeps the grid from following the steps in between. Nothing returns before enableControls,
    // so the two calls stay paired.
    sheets->disableControls();
    sheets->setFiltered(false);
    // The department is not part of the condition: it works only by narrowing the salespeople
    // offered. The choices are passed as their displayed texts.
    sheets->setFilter(R::sheetFilter({m_from->date(), m_to->date(), m_type->currentText(),
                                      m_saleMan->currentText(), m_customer->text()}));
    sheets->setFiltered(true);
    sheets->enableControls();
    showTotal();
    ShowStatus();
}

void TCust_ExpensesMangerForm::openEditor(int actionCode)
{
    DataSet* sheets = m_data->sheets();
    if (!sheets)
        return;
    // The editor is modal and lives only for this call, working on the same data set as the grid.
    // Total and status are refreshed whatever its result.
    TSet_Cust_ExpensesForm editor(*m_data, this);
    editor.ActionCode = actionCode;
    editor.ExpenseData = sheets;
    editor.exec();
    showTotal();
    ShowStatus();
}

void TCust_ExpensesMangerForm::N1Click()
{
    openEditor(R::NewSheet);
}

void TCust_ExpensesMangerForm::N2Click()
{
    const DataSet* sheets = m_data->sheets();
    // Double-clicking the grid also leads here without passing the menu's row check, so the test
    // for a current sheet is repeated.
    if (sheets && sheets->isActive() && !sheets->isEmpty())
        openEditor(R::EditSheet);
}

void TCust_ExpensesMangerForm::N3Click()
{
    DataSet* sheets = m_data->sheets();
    if (!sheets || !sheets->isActive() || sheets->isEmpty())
        return;
    if (ClientDialogs::QuestionDialog(R::deleteQuestion(tableCaption())))
        m_data->deleteSheet(*sheets);
    showTotal();
    ShowStatus();
}
