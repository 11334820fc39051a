/*
 * Runs a customer search built from condition rows and shows the found customers in a grid above a
 * set of detail tabs. QueryClick leads to run, which asks for a count first and then loads the
 * result and the tabs' data with one shared set of conditions. From then on a move in the result
 * only filters the tabs through FilterTabsByCustomer. The m_scroll connection carries that step,
 * so bulk loading and deleting take it off first and put it back afterwards. The menus, deletes
 * and exports all work on the same m_customers view.
 */
#include "CustQuery.h"

#include "ConditionPanels.h"
#include "ConditionRows.h"
#include "CustomerEditors.h"
#include "CustomerMenu.h"
#include "CustomerTabMenu.h"
#include "CustomerTabs.h"
#include "DM_CustManage.h"

#include <AreaOpeners.h>
#include <ClientConfig.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <CustQueryExport.h>
#include <CustQueryRules.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <Filter.h>
#include <GridExportDialog.h>
#include <GridHelpers.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QVBoxLayout>

using kestrel::DataSet;
namespace R = CustomerRules;
namespace Q = CustQueryRules;

namespace {

// Names of the two extra parameters, in the order in which openQuerySet passes their values: the
// current user, then the module ID. Changing the order here needs the same change there.
const QString kParams = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
// Smallest height of the grid and of the tabs; as the splitter is not collapsible, neither of them
// can be dragged out of sight.
constexpr int kMinPane = 60;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The tabs whose grid the tab menu exports: sales orders, services and revisits.
bool exportsTab(int tab)
{
    return tab == 3 || tab == 5 || tab == 6;
}

// A grid's columns as the export reads them, without the title-click sort marks.
QList<CustQueryExport::Column> exportColumns(const TLQDBGrid* grid)
{
    QList<CustQueryExport::Column> columns;
    for (int i = 0; i < grid->columnCount(); ++i) {
        QString title = grid->columnTitle(i);
        // Only this copy of the title loses the marks; the grid's own header keeps showing its
        // sort.
        title.remove(GridTitleSort::DescendingMark).remove(GridTitleSort::AscendingMark);
        columns << CustQueryExport::Column{grid->columnField(i), title};
    }
    return columns;
}

// Hands over every column of the model. A null model gives an empty column list and is still
// passed on, so that having nothing to export ends in ExportModelToExcel like any other export.
bool exportModel(const QStandardItemModel* model, kestrel::GridExportPrompts& prompts)
{
    QList<int> columns;
    for (int i = 0; model && i < model->columnCount(); ++i)
        columns << i;
    return kestrel::ExportModelToExcel(model, columns, prompts);
}

} // namespace

// The order of the steps counts: the layout needs the view and the condition rows, the menus need
// the grid and tabs made by the layout, and the captions need both menus.
TCustQueryForm::TCustQueryForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("CustQueryForm"));
    // Closing the window also frees it, so a pointer kept across a close has to be a QPointer or
    // be dropped.
    setAttribute(Qt::WA_DeleteOnClose);
    m_module = client
                   ? client->findAreaModule<TDM_CustManageForm>(QStringLiteral("DM_CustManageForm"))
                   : nullptr;
    // A null client ends here too, because m_module is then null; the dereferences of client
    // further down rely on that. After this throw the destructor of this class does not run.
    if (!m_module)
        throw ClientError(QStringLiteral("无法找到客户管理数据模块"));
    m_customers = m_module->set(TDM_CustManageForm::customerQueryName()).createView(this);
    showStatusText(QStringLiteral("正在初始化数据..."));
    const QChar comma(QLatin1Char(','));
    TextFields = Q::textFields().join(comma);
    DateFields = Q::dateFields().join(comma);
    LookupTables = Q::queryLookupTables().join(comma);
    DemandFields = Q::demandFields().join(comma);
    m_rows = new TConditionRows(*client, Q::queryLookupTables(), this);
    buildLayout();
    buildCustomerMenu();
    buildTabMenu();
    m_rows->InitConditionRows();
    layoutByScreenWidth();
    captionMenus();
    ClearStatus();
}

// Covers a window that is destroyed without having been closed. Grid, tabs and view still exist at
// this point, since Qt deletes child objects only in the base class destructor.
TCustQueryForm::~TCustQueryForm()
{
    ClearFilters();
}

DataSet& TCustQueryForm::Customers() const
{
    return *m_customers;
}

// The contact tab's data set, whichever tab is active.
DataSet& TCustQueryForm::Contacts() const
{
    return *m_tabs->tabData(R::kContactTab);
}

DataSet* TCustQueryForm::CurrentTabData() const
{
    return m_tabs->CurrentTabData();
}

QMenu* TCustQueryForm::tabMenu() const
{
    return m_tabMenu;
}

QMenu* TCustQueryForm::customerMenu() const
{
    return m_customerMenu;
}

QPushButton* TCustQueryForm::queryButton() const
{
    return m_panels->queryButton();
}

QWidget* TCustQueryForm::secondPanel() const
{
    return m_panels->secondPanel();
}

QWidget* TCustQueryForm::thirdPanel() const
{
    return m_panels->thirdPanel();
}

QAction* TCustQueryForm::action(const QString& name) const
{
    return m_customerMenu->action(name);
}

// --- layout -------------------------------------------------------------------------------

void TCustQueryForm::buildLayout()
{
    setWindowTitle(QStringLiteral("客户信息查询"));
    m_panels = new TConditionPanels(*m_rows, this);
    connect(m_panels, &TConditionPanels::queryClicked, this,
            [this] { KestrelApplication::guard([this] { QueryClick(); }); });

    auto* split = new QSplitter(Qt::Vertical, this);
    m_grid = new TLQDBGrid(split);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<GridColumn> columns;
    const QStringList fields = R::customerGridFields();
    // Titles are fetched by position, so customerGridFields and customerGridTitle must keep the
    // same order.
    for (int i = 0; i < fields.size(); ++i)
        columns << GridColumn{fields[i], R::customerGridTitle(i), 100, true};
    m_grid->setColumns(columns);
    m_grid->setMinimumHeight(kMinPane);
    m_grid->setDataSet(m_customers);
    m_tabs = new TCustomerTabs(*m_client, *m_module, split);
    // The names of the query's own sets have to be in place before bindDataSets ties the tabs to
    // their data.
    m_tabs->setTabSetNames(TDM_CustManageForm::queryTabSetNames());
    m_tabs->bindDataSets();
    m_tabs->setMinimumHeight(kMinPane);
    // The service date comes last here, so that the export's first columns are the service.
    TLQDBGrid* services = m_tabs->grid(5);
    // Rotates the columns by one: A, B, C becomes B, C, A. takeFirst needs a list with at least
    // one column.
    QList<GridColumn> serviceColumns = services->columns();
    serviceColumns.append(serviceColumns.takeFirst());
    services->setColumns(serviceColumns);
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panels);
    layout->addWidget(split, 1);
    resize(1000, 640);
}

void TCustQueryForm::layoutByScreenWidth()
{
    m_panels->layoutByScreenWidth(m_client->ScreenWidth);
}

// --- menus --------------------------------------------------------------------------------

void TCustQueryForm::buildCustomerMenu()
{
    TCustomerMenu::Commands commands;
    commands.newCustomer = [this] {
        // A new customer joins the customer window's list, not this result.
        DataSet& own = m_module->set(TDM_CustManageForm::customerListName());
        // The customer window may not have been opened yet in this session, so its list is loaded
        // on demand before a customer is added to it.
        if (!own.isActive())
            m_client->OpenDataSetForUser(own, true);
        // An empty ID means that no customer was added; the own list then stays on the row it had.
        const QString added = m_module->NewCustomer(own);
        if (!added.isEmpty())
            own.locate(u"Cust_ID", added);
        // The tabs are filtered by the row of the own list here. They follow the result again with
        // the next move in it.
        FilterTabsByCustomer(own);
        ShowStatus();
    };
    commands.editCustomer = [this] { m_module->EditCustomer(*m_customers, nullptr, this); };
    commands.deleteSelected = [this] { DeleteSelected(); };
    commands.deleteAll = [this] { DeleteAll(); };
    commands.shareCurrent = [this] { m_module->ShareCustomers({m_customers->text(u"Cust_ID")}); };
    commands.exportList = [this] {
        kestrel::WidgetGridExportPrompts prompts(this, m_customers->recordCount());
        ExportResult(prompts);
    };
    commands.afterFields = [this] { ApplyHiddenColumns(); };
    // Setting this callback gives the menu its entries for selected customers, just as deleteAll
    // above turns the single delete entry into a submenu.
    commands.selectedRows = [this] { return selectedRows(); };
    commands.contacts = [this]() -> DataSet& { return Contacts(); };
    commands.contactMobiles = R::MobileRule::LongerThan7;
    m_customerMenu =
        new TCustomerMenu(*m_client, *m_module, *m_customers, std::move(commands), this);
    m_customerMenu->attachTo(m_grid, [this] { UpdateMenuRights(); });
}

void TCustQueryForm::buildTabMenu()
{
    m_tabMenu = new TCustomerTabMenu(*m_client, *m_module, *m_tabs, *m_customers, this);
    m_tabMenu->afterAction = [this] { HookFieldDisplay(); };
    m_tabMenu->addSeparator()->setObjectName(key("tabExportSeparator"));
    QAction* exportTab = m_tabMenu->addAction(QStringLiteral("保存为Excel文件"));
    exportTab->setObjectName(key("tabExport"));
    connect(exportTab, &QAction::triggered, this, [this] {
        KestrelApplication::guard([this] {
            // The grid is looked up at the click, so the entry exports whichever tab is active
            // then.
            TLQDBGrid* grid = m_tabs->grid(m_tabs->currentIndex());
            kestrel::WidgetGridExportPrompts prompts(this,
                                                     grid->model() ? grid->model()->rowCount() : 0);
            ExportToExcel(grid, prompts);
        });
    });
    m_tabMenu->attachToTabs([this] { prepareTabMenu(); });
}

// Runs each time before the tab menu pops up. The rights are refreshed first, then the menu's own
// entries, and last the export entry that this window added.
void TCustQueryForm::prepareTabMenu()
{
    UpdateMenuRights();
    m_tabMenu->prepare();
    const int tab = m_tabs->currentIndex();
    DataSet* data = CurrentTabData();
    const bool shown = exportsTab(tab);
    // The separator goes with its entry, so that other tabs show no stray line at the end of the
    // menu.
    m_tabMenu->entry("tabExportSeparator")->setVisible(shown);
    m_tabMenu->entry("tabExport")->setVisible(shown);
    // Export needs a tab that can be exported, a customer in the result, an open data set with
    // records for it, and the export right. The null test on data must stay ahead of the calls on
    // it.
    m_tabMenu->entry("tabExport")
        ->setEnabled(shown && !listEmpty() && data && data->isActive() && !data->isEmpty() &&
                     rights()(QStringLiteral("rotDataOut"), R::kSystem, 0));
}

QString TCustQueryForm::customerCaption() const
{
    return m_tabs->customerCaption();
}

QString TCustQueryForm::contactCaption() const
{
    return m_tabs->tabCaption(R::kContactTab);
}

void TCustQueryForm::captionMenus()
{
    const QString p = contactCaption();
    m_customerMenu->captionEntries(customerCaption(), p);
    m_tabMenu->captionEntries(p);
}

// --- conditions and the run ---------------------------------------------------------------

void TCustQueryForm::BuildConditions()
{
    // Read from the rows once per run and kept in the members, so that the count, the result and
    // the tabs are all asked with the same conditions.
    const Q::Conditions conditions = Q::buildConditions(m_rows->rows());
    ConditionFields = conditions.fields;
    ConditionValues = conditions.values;
}

void TCustQueryForm::QueryProgress(const QString& what)
{
    showStatusText(TConditionPanels::progressText(what));
}

void TCustQueryForm::QueryClick()
{
    m_panels->run([this] {
        // Its destructor runs on every way out of run, exceptions included. A finished run has
        // already set m_scroll and nothing happens; a load that failed after removeScroll gets its
        // connection back here.
        struct Done
        {
            TCustQueryForm* window;
            ~Done()
            {
                // After an error the result still follows its current row.
                if (!window->m_scroll)
                    window->installScroll();
            }
        } done{this};
        run();
    });
}

// The object name of the data set doubles as the name of the query to open, so renaming a set
// changes which query is run.
void TCustQueryForm::openQuerySet(DataSet& dataSet, const QString& caption)
{
    QueryProgress(caption);
    m_client->OpenNamedQueryEx(dataSet, dataSet.objectName(), ConditionFields, ConditionValues,
                               kParams, {m_client->CurrentUserID, m_client->RightModuleID()});
}

void TCustQueryForm::run()
{
    QElapsedTimer ticks;
    ticks.start();
    BuildConditions();
    // The count comes first, so that the user can still stop a large result before anything of it
    // is loaded.
    DataSet& counted = m_module->set(TDM_CustManageForm::queryCountName());
    openQuerySet(counted, QStringLiteral("将要返回的数量"));
    const qint64 count = counted.value(u"QueryCount").toLongLong();
    const Q::CountAnswer answer = Q::queryCountAnswer(count);
    // Inform only shows its message and the run goes on; Ask is the answer that can end it.
    if (answer == Q::CountAnswer::Inform)
        ClientDialogs::ShowInfo(Q::countMessage(answer, count));
    // Confirming the question stops the run. The old result and its scroll connection have not
    // been touched by then, so the window goes on showing them.
    if (answer == Q::CountAnswer::Ask &&
        ClientDialogs::QuestionDialog(Q::countMessage(answer, count))) {
        ShowStatus();
        return;
    }
    // Row changes during loading would otherwise filter tabs whose records are still those of the
    // previous run.
    removeScroll();
    openQuerySet(*m_customers, customerCaption());
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        // Expenses are opened below with a filter of their own, so they must not get the
        // conditions here; the calendar tab is left out of this loop as well.
        if (tab != R::kExpenseTab && tab != R::kCalendarTab)
            openQuerySet(*m_tabs->tabData(tab), m_tabs->tabCaption(tab));
    }
    QueryProgress(m_tabs->tabCaption(R::kExpenseTab));
    // The expense sheets are chosen by the users whose data the current user may query, not by the
    // conditions. FilterTabsByCustomer then narrows them to the current customer.
    const QString users = m_client->GetQueryRightUserList(m_client->CurrentUserID);
    for (const char* name : {"pmx_Cust_ExpensesQuery", "pmx_Cust_Expenses_DetailQuery"})
        m_client->OpenNamedQuery(m_module->set(key(name)), key(name),
                                 QStringLiteral("Cust_Expenses.User_Sale_Man_IDin"), {users});
    m_customers->first();
    // The connection returns only after all sets are loaded. As first() ran without it, the tabs
    // need the explicit filter call that follows.
    installScroll();
    FilterTabsByCustomer(*m_customers);
    if (!m_customers->isEmpty())
        GridHelpers::SortGridByField(m_grid, key("Cust_LastTime"));
    m_tabs->applyTitlesAndSorts();
    // Milliseconds since the start of run, with the count query and the sorting included;
    // ShowStatus turns them into seconds.
    QueryTicks = ticks.elapsed();
    UpdateMenuRights();
    HookFieldDisplay();
    ShowStatus();
}

// Overwrites m_scroll without disconnecting it. Call it only when no connection is in place, or
// the older one stays active and can no longer be removed through m_scroll.
void TCustQueryForm::installScroll()
{
    m_scroll = connect(m_customers, &DataSet::currentChanged, this,
                       [this] { FilterTabsByCustomer(*m_customers); });
}

void TCustQueryForm::removeScroll()
{
    disconnect(m_scroll);
    // The emptied handle is what QueryClick tests to see whether the result is still being
    // followed.
    m_scroll = {};
}

// With a closed or empty list the tabs get an empty ID and name, so no field is read from a row
// that does not exist.
void TCustQueryForm::FilterTabsByCustomer(const DataSet& customers)
{
    const bool has = customers.isActive() && !customers.isEmpty();
    m_tabs->FilterTabsByCustomer(has ? customers.text(u"Cust_ID") : QString(),
                                 has ? customers.text(u"Cust_Name") : QString());
}

// --- deletes ------------------------------------------------------------------------------

QList<int> TCustQueryForm::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model lists rows in the order of selecting, not of the grid. Sorting makes 7,
    // 2, 4 into 2, 4, 7, so that the deletes and their progress text run from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Goes through the menu, which calls back into selectedRows and reads the ID of each row.
QStringList TCustQueryForm::selectedIds() const
{
    return m_customerMenu->selectedIds();
}

// Common frame of both deletes: it detaches the tabs and freezes the controls while work runs, so
// that they don't follow every removed row. An empty list returns before work is called.
template <typename Work>
void TCustQueryForm::deleteRun(Work work)
{
    if (listEmpty())
        return;
    showStatusText(QStringLiteral("正在建立删除列表"));
    removeScroll();
    m_customers->disableControls();
    // Restores the window even if work throws. The tabs are filtered explicitly at the end,
    // because the current row may have changed while nothing was connected.
    struct Resume
    {
        TCustQueryForm* window;
        ~Resume()
        {
            window->installScroll();
            window->m_customers->enableControls();
            window->FilterTabsByCustomer(*window->m_customers);
            window->ShowStatus();
        }
    } resume{this};
    work();
}

// Deletes the customer on the current row, so the caller has to position the list first. The
// number counts from 1 and serves only the progress text; false tells the caller to stop.
bool TCustQueryForm::deleteCurrent(int number, int total)
{
    showStatusText(QStringLiteral("共要删除") + QString::number(total) +
                   QStringLiteral("条记录，正在删除第") + QString::number(number) +
                   QStringLiteral("条"));
    return m_module->DeleteCustomer(*m_customers, false);
}

void TCustQueryForm::DeleteSelected()
{
    deleteRun([this] {
        // The IDs are collected before the first delete, because row numbers shift: once row 2 is
        // gone, the former row 4 is row 3. An ID that can no longer be located is skipped.
        const QStringList ids = selectedIds();
        for (int i = 0; i < ids.size(); ++i) {
            // A refused delete keeps its customer and ends the run with its error.
            if (m_customers->locate(u"Cust_ID", ids[i]) && !deleteCurrent(i + 1, int(ids.size())))
                break;
        }
    });
}

void TCustQueryForm::DeleteAll()
{
    deleteRun([this] {
        // Read once before deleting, so the progress text keeps its total while the list shrinks:
        // with five customers it runs from 1 of 5 to 5 of 5.
        const int total = m_customers->recordCount();
        m_customers->first();
        // Each delete takes its customer out of the result; a refused one stays, and the
        // run ends there instead of trying it again.
        for (int number = 1; !m_customers->isEmpty(); ++number) {
            if (!deleteCurrent(number, total))
                break;
        }
    });
}

// --- export -------------------------------------------------------------------------------

bool TCustQueryForm::ExportResult(kestrel::GridExportPrompts& prompts)
{
    if (!m_customers->isActive())
        return exportModel(nullptr, prompts);
    DataSet persons;
    // The copy takes in every loaded contact person, while the tab itself is filtered to the
    // current customer. Without it only that customer's row could get its main contact.
    persons.copyFrom(Contacts(), false);
    const QStringList head{m_client->fieldCaption(key("Cust_Name")),
                           m_client->fieldCaption(key("Cust_Bond_Man_Name")),
                           m_client->fieldCaption(key("Cust_Bond_Man_Mobile")),
                           m_client->fieldCaption(key("Cust_Bond_Man_PhoneWork"))};
    const auto model =
        CustQueryExport::resultModel(*m_customers, exportColumns(m_grid), head, head.first(),
                                     CustQueryExport::mainContacts(persons));
    return exportModel(model.get(), prompts);
}

bool TCustQueryForm::ExportToExcel(TLQDBGrid* tabGrid, kestrel::GridExportPrompts& prompts)
{
    // A missing grid, a grid without data and a closed data set all take the same way out with a
    // null model.
    DataSet* records = tabGrid ? tabGrid->dataSet() : nullptr;
    if (!records || !records->isActive())
        return exportModel(nullptr, prompts);
    // The customer's name is passed separately, taken from the current row of the result; it stays
    // empty when there is no such row.
    const auto model = CustQueryExport::tabModel(
        *records, exportColumns(tabGrid), m_client->fieldCaption(key("Cust_Name")),
        listEmpty() ? QString() : m_customers->text(u"Cust_Name"));
    return exportModel(model.get(), prompts);
}

// --- status and rights --------------------------------------------------------------------

void TCustQueryForm::ShowStatus()
{
    if (!m_customers->isActive()) {
        ClearStatus();
        return;
    }
    // The time is shown in seconds with two decimals: 1534 ms reads 1.53.
    showStatusText(QStringLiteral("共计") + QString::number(m_customers->recordCount()) +
                   QStringLiteral("个") + customerCaption() + QStringLiteral(",本次查询耗时") +
                   QString::number(double(QueryTicks) / 1000.0, 'f', 2) + QStringLiteral("秒"));
}

// True when there is no current customer to read. isActive is tested first, so a closed set is not
// asked for its records.
bool TCustQueryForm::listEmpty() const
{
    return !m_customers->isActive() || m_customers->isEmpty();
}

R::RightCheck TCustQueryForm::rights() const
{
    return m_customerMenu->rights();
}

void TCustQueryForm::UpdateMenuRights()
{
    TT_MDIForm::UpdateMenuRights();
    m_customerMenu->updateGuards();
}

void TCustQueryForm::ApplyHiddenColumns()
{
    TCustomerTabs::applyHiddenColumns(m_grid, *m_client);
}

// --- show and close -----------------------------------------------------------------------

void TCustQueryForm::FormShow()
{
    TT_MDIForm::FormShow();
    m_tabs->setCurrentIndex(R::kRecordTab);
    m_grid->applyCustomCaptions();
    GridHelpers::SetGridColumnTitle(m_grid, key("User_Sale_Man_Name"), QStringLiteral("所属人员"));
    m_tabs->applyTitlesAndSorts();
    UpdateMenuRights();
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = key("Cust_Name");
    }
    // FormShow may run while a connection already exists, so it is removed first; two of them
    // would filter the tabs twice for each move.
    removeScroll();
    installScroll();
    // Before the first run the result is closed and there is nothing to filter by.
    if (m_customers->isActive())
        FilterTabsByCustomer(*m_customers);
    m_tabs->applyTabRights(rights());
    ApplyHiddenColumns();
    ShowStatus();
}

void TCustQueryForm::ClearFilters()
{
    // The connection goes first, so that a row change caused by lifting the filters does not
    // filter the tabs again.
    removeScroll();
    if (!m_module)
        return;
    m_customers->clearRecordFilter();
    m_customers->setFiltered(false);
    if (m_tabs)
        m_tabs->ClearFilters();
    // This set belongs to the module, which outlives the window, so a filter left on it would
    // still be there for its next user.
    DataSet& lines = m_module->set(QStringLiteral("pmx_Cust_Expenses_DetailQuery"));
    lines.setFiltered(false);
}

void TCustQueryForm::FormClose()
{
    ClearFilters();
    TT_MDIForm::FormClose();
}

// --- opened by other areas ----------------------------------------------------------------

QList<TCustQueryForm*> TCustQueryForm::openWindows()
{
    // Looks at the top-level widgets themselves and at everything below them, since a query window
    // may stand alone or be embedded in the main window.
    QList<TCustQueryForm*> open;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TCustQueryForm*>(top))
            open << window;
        open << top->findChildren<TCustQueryForm*>();
    }
    return open;
}

void TCustQueryForm::RefreshExpenses()
{
    if (!m_customers->isActive())
        return;
    // Sheets and their detail lines are reloaded together so that they match; the filter call
    // afterwards narrows both to the current customer again.
    for (const char* name : {"pmx_Cust_ExpensesQuery", "pmx_Cust_Expenses_DetailQuery"})
        m_client->ReopenDataSet(m_module->set(key(name)));
    FilterTabsByCustomer(*m_customers);
}

// Returns null when the customer module does not exist. Otherwise the window is shown first and
// then queried as if the user had typed the name.
TCustQueryForm* TCustQueryForm::QueryByCustomerName(const QString& custName)
{
    TDM_CustManageForm* module = TDM_CustManageForm::current();
    if (!module)
        return nullptr;
    // One query window at a time: an open one goes (and is freed) first.
    for (TCustQueryForm* open : openWindows())
        open->close();
    // The run can show dialogs, and the window frees itself when closed. The QPointer then becomes
    // null, so the caller gets null instead of a dangling pointer.
    QPointer<TCustQueryForm> window = new TCustQueryForm(&module->client());
    ShowInMainWindow(window);
    window->conditionRows()->valueBox(0)->setEditText(custName);
    KestrelApplication::guard([&] { window->QueryClick(); });
    return window;
}
