/*
 * Builds two query pages, one for sales orders and one for purchase orders, plus an accounting
 * page, and keeps the status panel in step with the tab on show. Both query pages come from one
 * builder and differ by a flag; their position in the page list equals their tab index, and the
 * slots rely on that. A query runs from the filter widgets through a condition builder to a named
 * query, whose rows land in the data set the grid already shows. The lists must be filled before a
 * query runs, and the tabs must exist before a page change is handled.
 */
#include "MyOfficeQueryMoney.h"

#include "AccountPostings.h"
#include "AccountPostingsPage.h"
#include "AreaOpeners.h"
#include "CustomCaptions.h"
#include "DM_Analyse.h"
#include "DM_Client.h"
#include "Filter.h"
#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "PeriodChoice.h"
#include "SumGridView.h"
#include "T_Analyse.h"
#include "TotalsFooter.h"

#include <DataSet.h>
#include <EditorView.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kestrel::DataSet;
using namespace AnalyseRules;

namespace {

// Names both the customer column of the two grids and the field the find dialog searches, so the
// two uses have to stay equal.
const QString kCustName = QStringLiteral("Cust_Name");

} // namespace

TMyOfficeQueryMoneyForm::TMyOfficeQueryMoneyForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_analysis(client->findAreaModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm")))
{
    setWindowTitle(QStringLiteral("应收应付款查询"));
    // Gives the value list its full slot count from the start, even before a query has been run.
    ConditionValues = paddedValues(Conditions(), kMoneyConditionSlots);
    suiPageControl1 = new QTabWidget;
    // The order of these two calls fixes the indexes: the page appended first is kReceivables (0),
    // the next kPayables (1). The accounting tab added after them becomes kAccounting (2).
    m_pages.append(buildPage(false));
    m_pages.append(buildPage(true));
    m_accounting =
        new TAccountPostingsPage(client, suiPageControl1, ExpenseRules::LinkUse::Receivables);
    // The tab has no title yet; FormShow sets it once the link is known to be on.
    suiPageControl1->addTab(m_accounting, QString());
    connect(m_accounting, &TAccountPostingsPage::statusChanged, this, [this] { ShowStatus(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(suiPageControl1);
    // Connected only after the tabs are in place, because QTabWidget already emits currentChanged
    // when the first tab is added, and at that moment m_pages and m_accounting are not filled.
    connect(suiPageControl1, &QTabWidget::currentChanged, this,
            &TMyOfficeQueryMoneyForm::pageChanged);
    suiPageControl1->setCurrentIndex(kReceivables);
    resize(980, 600);
    // Comes last because it walks m_pages and calls m_accounting, which both have to exist.
    LoadAll();
}

TMyOfficeQueryMoneyForm::~TMyOfficeQueryMoneyForm() = default;

// Creates the widgets, data set and tab of one page and returns their pointers by value. The
// caller must append the result to m_pages straight away, since the slots connected here look the
// page up by the index it is about to get.
TMyOfficeQueryMoneyForm::Page TMyOfficeQueryMoneyForm::buildPage(bool payables)
{
    const auto caption = [this](const QString& field, const QString& fallback) {
        return CustomCaptions::caption(m_client->CustomFieldName(), field, fallback);
    };
    Page p;
    auto* widget = new QWidget;
    auto* bar = new QHBoxLayout;
    p.period = new QComboBox;
    p.period->addItems(PeriodChoice::names());
    p.from = new TLQDateEdit;
    p.to = new TLQDateEdit;
    for (TLQDateEdit* edit : {p.from, p.to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QString::fromLatin1(TLQDateEdit::EditFormat));
        edit->setFixedWidth(110);
    }
    p.department = new QComboBox;
    p.salesman = new QComboBox;
    for (QComboBox* list : {p.department, p.salesman}) {
        list->setEditable(true);
        list->setMinimumWidth(100);
    }
    p.customer = new QLineEdit;
    p.pickCustomer = new QToolButton;
    p.pickCustomer->setText(QStringLiteral("..."));
    // The button is live only if a customer picker was registered by the time this page is built;
    // the click handler tests it again before calling.
    p.pickCustomer->setEnabled(bool(AreaOpeners::pickCustomer));
    p.query = new QPushButton(QStringLiteral("查 询"));
    bar->addWidget(new QLabel(caption(QStringLiteral("FDate"), QStringLiteral("日期"))));
    bar->addWidget(p.period);
    bar->addWidget(new QLabel(QStringLiteral("从")));
    bar->addWidget(p.from);
    bar->addWidget(new QLabel(QStringLiteral("到")));
    bar->addWidget(p.to);
    bar->addWidget(new QLabel(caption(QStringLiteral("FDeptName"), QStringLiteral("部门"))));
    bar->addWidget(p.department);
    bar->addWidget(new QLabel(caption(QStringLiteral("FEmplName"), QStringLiteral("业务员"))));
    bar->addWidget(p.salesman);
    bar->addWidget(new QLabel(caption(QStringLiteral("FCustName"), QStringLiteral("客户"))));
    bar->addWidget(p.customer);
    bar->addWidget(p.pickCustomer);
    bar->addWidget(p.query);
    bar->addStretch();

    // The prefix selects the field names for the grid and the footer. With payables set, "stock"
    // yields stock_order_sum_money1, stock_gathering_money1 and stock_gathering_balance1;
    // otherwise the same names start with "sale". The footer's total fields must match the grid's
    // column fields.
    const QString order = payables ? QStringLiteral("stock") : QStringLiteral("sale");
    const QString money = payables ? QStringLiteral("实付款") : QStringLiteral("实收款");
    const QString balance = payables ? QStringLiteral("应付款") : QStringLiteral("应收款");
    p.grid = new TLQDBGrid;
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.grid->setColumns(
        {{payables ? QStringLiteral("Stock_Order_ID") : QStringLiteral("Sale_Order_ID"),
          QStringLiteral("单号"), 110},
         {kCustName, m_client->fieldCaption(kCustName), 160},
         {order + QStringLiteral("_order_sum_money1"), QStringLiteral("单据总额"), 100},
         {order + QStringLiteral("_gathering_money1"), money, 100},
         {order + QStringLiteral("_gathering_balance1"), balance, 100},
         {payables ? QStringLiteral("Stock_Order_Date") : QStringLiteral("Sale_Order_Date"),
          QStringLiteral("开单日期"), 100},
         {QStringLiteral("User_Sale_Man_Name"), QStringLiteral("经手人"), 90}});
    p.footer = new TTotalsFooter(p.grid);
    p.footer->setTotalFields({order + QStringLiteral("_order_sum_money1"),
                              order + QStringLiteral("_gathering_money1"),
                              order + QStringLiteral("_gathering_balance1")});
    TDM_UserForm* office = m_client->module(QStringLiteral("DM_MyOfficeForm"));
    // Only the query name is wanted here, so the module and user arguments stay empty; openPage
    // passes the real ones on each run.
    const QString queryName = moneyQuery(payables, {}, {}).queryName;
    // The data set is taken from the DM_MyOfficeForm module when there is one, otherwise from the
    // analysis module. The cast gives both branches of the conditional a common type.
    p.result = EditorView::windowView(
        (office ? office : static_cast<TDM_UserForm*>(m_analysis))->addDataSet(queryName), this);
    p.grid->setDataSet(p.result);

    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addSpacing(4);
    layout->addWidget(p.grid, 1);
    layout->addWidget(p.footer);
    p.groups = TSumGridView::offerGrouping(p.grid, p.footer->totalFields(), p.footer);
    suiPageControl1->addTab(widget,
                            payables ? QStringLiteral("应付款查询") : QStringLiteral("应收款查询"));

    // The list size before the append is this page's future index: 0 on the first call, 1 on the
    // second. The lambdas capture that number because p is a local that is gone after the return.
    const int index = int(m_pages.size());
    connect(p.period, &QComboBox::activated, this, [this, index] {
        const Page& shown = m_pages.at(index);
        PeriodChoice::ApplyPeriod(shown.period->currentText(), shown.from, shown.to, *m_client);
    });
    connect(p.department, &QComboBox::activated, this, [this, index] { departmentChanged(index); });
    connect(p.pickCustomer, &QToolButton::clicked, this, [this, index] {
        QString id, name;
        // When the picker returns false, the customer box keeps its text and tooltip.
        if (!AreaOpeners::pickCustomer || !AreaOpeners::pickCustomer(this, id, name))
            return;
        // The id is kept only as a tooltip; runQuery filters by the text in the box.
        m_pages[index].customer->setToolTip(id);
        m_pages[index].customer->setText(name);
    });
    connect(p.query, &QPushButton::clicked, this, [this, index] { runQuery(index); });
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("保存为Excel文件"), this,
                    [grid = p.grid] { TT_AnalyseForm::SaveGridAsExcel(grid); });
    p.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p.grid, &QWidget::customContextMenuRequested, this,
            [menu, grid = p.grid](const QPoint& at) { menu->popup(grid->mapToGlobal(at)); });
    return p;
}

// Refills the salesman list of one page with the visible users of the chosen department. A blank
// name, or typed text that equals no department name exactly, leaves just the blank entry. It is
// also called directly from LoadAll, because activated is not emitted when code changes the
// selection.
void TMyOfficeQueryMoneyForm::departmentChanged(int index)
{
    const Page& p = m_pages.at(index);
    const People people = m_analysis->people();
    const QString name = p.department->currentText();
    auto found = std::find_if(people.departments.begin(), people.departments.end(),
                              [&](const Department& d) { return d.name == name; });
    p.salesman->clear();
    p.salesman->addItem(QString());
    if (!name.isEmpty() && found != people.departments.end()) {
        for (const VisibleUser& user : people.visible) {
            if (user.departmentId == found->id)
                p.salesman->addItem(user.name);
        }
    }
    p.salesman->setCurrentIndex(0);
}

// True only when the query opened and returned at least one row for the current user, so a failed
// open counts as having no account.
bool TMyOfficeQueryMoneyForm::hasOperatorAccount()
{
    DataSet accounts;
    m_client->OpenNamedQuery(accounts, QStringLiteral("pmx_Right_UserRight"),
                             QStringLiteral("User_Sale_Man_ID"), {m_client->CurrentUserID});
    return accounts.isActive() && !accounts.isEmpty();
}

void TMyOfficeQueryMoneyForm::LoadAll()
{
    m_analysis->visibleUsers();
    const DataSet* departments = m_analysis->departments();
    const int name = departments->fieldIndex(u"User_Department_Name");
    for (int index = 0; index < m_pages.size(); ++index) {
        Page& p = m_pages[index];
        p.department->clear();
        p.department->addItem(QString());
        // If the name field is missing, its index is negative and the loop does not run, leaving
        // only the blank entry.
        for (int row = 0; name >= 0 && row < departments->recordCount(); ++row)
            p.department->addItem(departments->textAt(row, name));
        p.department->setCurrentIndex(0);
        departmentChanged(index);
        p.period->setCurrentText(QStringLiteral("[全部]"));
        // Setting the combo text from code does not emit activated, so the dates have to be
        // applied by hand.
        PeriodChoice::ApplyPeriod(p.period->currentText(), p.from, p.to, *m_client);
        p.customer->clear();
    }
    m_accounting->LoadData();
    // The filter lists and the accounting page are loaded for everyone; the two order queries are
    // opened only for a user who has an operator account.
    if (!hasOperatorAccount())
        return;
    for (int index = 0; index < m_pages.size(); ++index)
        openPage(index, QString(), paddedValues(Conditions(), kMoneyConditionSlots));
}

// Runs the page's query into its existing data set, so the grid needs no rebinding. The footer is
// refreshed after the run because its totals depend on the new rows. The status then follows the
// visible tab, which during LoadAll need not be the page just opened.
void TMyOfficeQueryMoneyForm::openPage(int index, const QString& fields, const QVariantList& values)
{
    Page& p = m_pages[index];
    const GroupQuery query =
        moneyQuery(index == kPayables, m_client->RightModuleID(), m_client->CurrentUserID);
    m_analysis->runAnalysis(*p.result, query.queryName, fields, values, query.paramNames,
                            query.paramValues);
    p.footer->refresh();
    ShowStatus();
}

void TMyOfficeQueryMoneyForm::runQuery(int index)
{
    const Page& p = m_pages.at(index);
    MoneyFilter filter;
    filter.payables = index == kPayables;
    filter.from = p.from->date();
    filter.to = p.to->date();
    filter.department = p.department->currentText();
    filter.salesman = p.salesman->currentText();
    filter.customer = p.customer->text();
    const Conditions conditions = buildMoneyConditions(filter, m_analysis->people());
    // These three members hold the conditions of the latest query from either page; a query on one
    // page overwrites those of the other.
    ConditionFields = conditions.fields();
    ConditionValues = paddedValues(conditions, kMoneyConditionSlots);
    ConditionIndex = conditions.index();
    openPage(index, ConditionFields, ConditionValues);
}

void TMyOfficeQueryMoneyForm::FormShow()
{
    TT_MDIForm::FormShow();
    // The tab is hidden rather than removed, so kAccounting stays a valid index.
    suiPageControl1->setTabVisible(kAccounting, accountingPageVisible());
    if (m_accounting->postings().linkOn()) {
        suiPageControl1->setTabText(kAccounting, m_accounting->caption());
        m_accounting->FormShow();
    }
    // Called explicitly because currentChanged does not fire when the form is shown with its tab
    // unchanged.
    pageChanged();
}

bool TMyOfficeQueryMoneyForm::accountingPageVisible() const
{
    const AccountPostings& postings = m_accounting->postings();
    return ExpenseRules::linkPageVisible(postings.kind(), postings.mayView());
}

void TMyOfficeQueryMoneyForm::pageChanged()
{
    const int index = suiPageControl1->currentIndex();
    // The accounting tab has no entry in m_pages, so there the find dialog keeps the grid it had
    // before.
    if (FindDialog && index < m_pages.size()) {
        FindDialog->Grid = m_pages.at(index).grid;
        FindDialog->FieldName = kCustName;
    }
    ShowStatus();
}

void TMyOfficeQueryMoneyForm::ShowStatus()
{
    if (suiPageControl1->currentIndex() == kAccounting) {
        // An empty text clears the panel.
        showStatusText(m_accounting->statusText());
        return;
    }
    // value() returns an empty Page for an index outside the list, so the result pointer is null
    // and the status is cleared.
    const DataSet* shown = m_pages.value(suiPageControl1->currentIndex()).result;
    if (shown && shown->isActive())
        ShowRecordCount(shown->recordCount(), true);
    else
        ClearStatus();
}
