/*
 * Shows the customer list beside a classification tree and above tabs with the current customer's
 * details. A tree node sets a filter on m_customers, and the customer that is then current decides
 * what the tabs show; moving in the list takes the same path through FilterTabsByCustomer(). The
 * list is this window's own view, while the tab sets come from the customer module, which the
 * query windows use as well. The data must be open before the tree is built, and filters are taken
 * off again when the window closes.
 */
#include "CustManage.h"

#include "CustQuery.h"
#include "CustomerEditors.h"
#include "CustomerMenu.h"
#include "CustomerTabMenu.h"
#include "CustomerTabs.h"
#include "CustomersLog.h"
#include "DM_CustManage.h"

#include <AreaOpeners.h>
#include <ClientConfig.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <Filter.h>
#include <GridHelpers.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

constexpr int kMinPane = 60;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

TCustManageForm::TCustManageForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("CustManageForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A null client gives a null module, so both cases end in the one exception below, before
    // m_client is used.
    m_module = client ? client->findAreaModule<TDM_CustManageForm>(QStringLiteral("DM_CustManageForm"))
                      : nullptr;
    if (!m_module)
        throw ClientError(QStringLiteral("无法找到客户管理数据模块"));
    m_customers = m_module->set(TDM_CustManageForm::customerListName()).createView(this);
    buildLayout();
    buildCustomerMenu();
    // The tab menu takes references to the tabs and the customer view, so both must have been
    // created by now. captionMenus() in turn needs both menus.
    m_tabMenu = new TCustomerTabMenu(*m_client, *m_module, *m_tabs, *m_customers, this);
    m_tabMenu->afterAction = [this] { HookFieldDisplay(); };
    m_tabMenu->attachToTabs([this] { prepareTabMenu(); });
    captionMenus();
    LoadDataSets();
    m_grid->setDataSet(m_customers);
    m_tabs->bindDataSets();
    BuildTree();
    // Connected after BuildTree(), which filters the tabs itself, so the first positioning does
    // not run the handler too. The connection is kept because ClearFilters() has to cut it.
    m_scroll = connect(m_customers, &DataSet::currentChanged, this, [this] { customerMoved(); });
    FilterTabsByCustomer(*m_customers);
    m_tabs->setCurrentIndex(R::kRecordTab);
    // A reload request for this window, known by its object name, renews just the expenses.
    // RefreshData() is the full reload.
    connect(m_client, &TDM_ClientForm::windowReloadRequested, this, [this](const QString& form) {
        if (form == objectName())
            RefreshExpenses();
    });
    connect(m_client, &TDM_ClientForm::dataSetReloaded, this, [this](const QString& name) {
        if (name == QLatin1String("pmx_Cust_Expenses"))
            RefreshExpenses();
    });
}

TCustManageForm::~TCustManageForm()
{
    // Covers a window destroyed without FormClose(). Child widgets are still alive in this body,
    // and a second run after FormClose() changes nothing more.
    ClearFilters();
}

void TCustManageForm::buildLayout()
{
    setWindowTitle(QStringLiteral("客户信息"));
    auto* outer = new QSplitter(Qt::Horizontal, this);
    m_tree = new QTreeWidget(outer);
    m_tree->setObjectName(QStringLiteral("suiTreeView1"));
    m_tree->setHeaderLabel(QStringLiteral("客户分类"));
    m_tree->setToolTip(QStringLiteral("锁定"));
    m_tree->setMinimumWidth(kMinPane);
    auto* right = new QSplitter(Qt::Vertical, outer);
    m_grid = new TLQDBGrid(right);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    QList<GridColumn> columns;
    // Fields and titles are matched by position: field i gets customerGridTitle(i), so both must
    // keep the same order.
    const QStringList fields = R::customerGridFields();
    for (int i = 0; i < fields.size(); ++i)
        columns << GridColumn{fields[i], R::customerGridTitle(i), 100, true};
    m_grid->setColumns(columns);
    m_grid->setMinimumHeight(kMinPane);
    m_tabs = new TCustomerTabs(*m_client, *m_module, right);
    m_tabs->setMinimumHeight(kMinPane);
    // Together with the kMinPane minimums this keeps a pane from being dragged shut: the tree
    // cannot become narrower than 60 pixels, nor the grid or the tabs lower.
    outer->setChildrenCollapsible(false);
    right->setChildrenCollapsible(false);
    // Extra width goes to the right-hand side, so the tree keeps its width when the window grows.
    outer->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer);
    resize(900, 600);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { TreeClick(); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_treeMenu = new QMenu(this);
    QAction* dimension = m_treeMenu->addAction(QStringLiteral("设置客户分类"));
    dimension->setEnabled(bool(CustomerEditors::chooseDimension));
    connect(dimension, &QAction::triggered, this, [this] {
        // The entry's state was set once, when the menu was built, so the hook is tested again
        // before it is called.
        if (!CustomerEditors::chooseDimension)
            return;
        CustomerEditors::chooseDimension(this);
        BuildTree();
        ShowStatus();
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_treeMenu->popup(m_tree->viewport()->mapToGlobal(at)); });
}

QMenu* TCustManageForm::tabMenu() const
{
    return m_tabMenu;
}

QMenu* TCustManageForm::customerMenu() const
{
    return m_customerMenu;
}

QAction* TCustManageForm::action(const QString& name) const
{
    return m_customerMenu->action(name);
}

void TCustManageForm::buildCustomerMenu()
{
    TCustomerMenu::Commands commands;
    commands.newCustomer = [this] {
        // The editor returns the new customer's ID, or an empty text when there is none to move
        // to. The tabs are filtered in both cases, so they match the row that is current
        // afterwards.
        const QString added = CustomerEditors::customer(*m_module, *m_customers, 0, nullptr, nullptr);
        if (!added.isEmpty())
            m_customers->locate(u"Cust_ID", added);
        FilterTabsByCustomer(*m_customers);
        ShowStatus();
    };
    commands.editCustomer = [this] {
        CustomerEditors::customer(*m_module, *m_customers, 1, this, nullptr);
    };
    commands.deleteCurrent = [this] {
        m_module->DeleteCustomer(*m_customers, true);
        ShowStatus();
    };
    // One customer's dialog starts from those who share it already.
    commands.shareCurrent = [this] { m_module->ShareCustomer(m_customers->text(u"Cust_ID")); };
    // Hidden columns are applied again after the field settings change, so the grid follows them
    // at once.
    commands.afterFields = [this] { ApplyHiddenColumns(); };
    // The contact set is looked up when the menu asks for it, not when the menu is built.
    commands.contacts = [this]() -> DataSet& {
        return m_module->set(QStringLiteral("pmx_Cust_Bond_Man"));
    };
    commands.walksList = true;
    m_customerMenu =
        new TCustomerMenu(*m_client, *m_module, *m_customers, std::move(commands), this);
    m_customerMenu->attachTo(m_grid, [this] { UpdateMenuRights(); });
}

QString TCustManageForm::customerCaption() const
{
    return m_tabs->customerCaption();
}

QString TCustManageForm::contactCaption() const
{
    return m_tabs->tabCaption(R::kContactTab);
}

void TCustManageForm::captionMenus()
{
    const QString c = customerCaption();
    const QString p = contactCaption();
    m_customerMenu->captionEntries(c, p);
    m_tabMenu->captionEntries(p);
    // An empty customer caption falls back to the fixed title, so the window is not left without
    // one.
    setWindowTitle(c.isEmpty() ? QStringLiteral("客户信息") : c);
}

// --- data ---------------------------------------------------------------------------------

void TCustManageForm::LoadDataSets()
{
    m_client->OpenDataSetForUser(*m_customers, true);
    for (const QString& name : TDM_CustManageForm::tabSetNames()) {
        // Expenses are left out here because they are opened below by a list of users, not by the
        // general call for the current user.
        if (name == QLatin1String("pmx_Cust_Expenses"))
            continue;
        m_client->OpenDataSetForUser(m_module->set(name), true);
    }
    const QString users = m_client->GetQueryRightUserList(m_client->CurrentUserID);
    for (const char* name : {"pmx_Cust_Expenses", "pmx_Cust_Expenses_Detail"}) {
        DataSet& expenses = m_module->set(key(name));
        // The module's sets can already be open when this window is created. An open one is kept
        // as it is, which spares a second query.
        if (!expenses.isActive())
            m_client->OpenNamedQuery(expenses, key(name),
                                     QStringLiteral("Cust_Expenses.User_Sale_Man_IDin"), {users});
    }
}

DataSet* TCustManageForm::CurrentTabData() const
{
    return m_tabs->CurrentTabData();
}

void TCustManageForm::LoadTreeDimension()
{
    DataSet& group = m_module->set(QStringLiteral("pmx_Cust_Group"));
    // The stored choice is read once and then taken from the open set. A newly chosen dimension is
    // seen here only if that set has been updated or closed.
    if (!group.isActive())
        m_client->OpenNamedQuery(group, group.objectName(), QStringLiteral("User_Sale_Man_ID"),
                                 {m_client->CurrentUserID});
    const QString fieldName = group.isActive() && !group.isEmpty() ? group.text(u"FieldName")
                                                                    : QString();
    const auto dimension = R::dimensionFor(fieldName);
    // With no matching dimension the Tree members keep their former values, so BuildTree() goes on
    // with the previous classification.
    if (!dimension)
        return;
    TreeTable = dimension->table;
    TreeIdField = dimension->idField;
    TreeNameField = dimension->nameField;
    TDM_UserForm* base = m_client->baseData();
    TreeData = base ? base->addDataSet(dimension->dataSet) : nullptr;
}

void TCustManageForm::BuildTree()
{
    LoadTreeDimension();
    // Clearing the tree and choosing the root would otherwise run TreeClick() through the
    // selection signal, on a half-built tree. It is called once at the end instead.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    if (TreeData && !TreeData->isActive())
        m_client->OpenDataSetForUser(*TreeData, false);
    // The root stands for all customers: it has no parent, and TreeClick() takes that as "no
    // filter". The table name serves as its text when no custom caption is set.
    auto* root = new QTreeWidgetItem(m_tree, {CustomCaptions::caption(
                                                 m_client->CustomTableName(), TreeTable, TreeTable)});
    if (TreeData && TreeData->isActive()) {
        const int name = TreeData->indexOf(TreeNameField);
        for (int row = 0; row < TreeData->recordCount(); ++row)
            new QTreeWidgetItem(root, {TreeData->textAt(row, name)});
    }
    m_tree->expandAll();
    m_tree->setCurrentItem(root);
    TreeClick();
}

void TCustManageForm::TreeClick()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    DataSet& list = *m_customers;
    if (!list.isActive())
        return;
    // Bound controls are held still while the filter changes; enableControls() below must be
    // reached on both branches.
    list.disableControls();
    int row = -1;
    // A node holds just its text, so the row is found by name and its ID then goes into the
    // filter. The root, or a name not found, leaves row at -1 and shows the whole list.
    if (node && node->parent() && TreeData && TreeData->isActive())
        row = TreeData->findRow({TreeNameField}, {node->text(0)});
    if (row >= 0) {
        // The filter text is set before filtering is switched on, so a former category's filter is
        // not applied in between.
        list.setFilter(R::classificationFilter(
            TreeIdField, TreeData->textAt(row, TreeData->indexOf(TreeIdField))));
        list.setFiltered(true);
    } else {
        list.setFiltered(false);
    }
    list.enableControls();
    ShowStatus();
    list.first();
    // Called directly so that the tabs are right even when the category has no customers and there
    // is no row to move to.
    FilterTabsByCustomer(list);
}

void TCustManageForm::customerMoved()
{
    FilterTabsByCustomer(*m_customers);
}

void TCustManageForm::FilterTabsByCustomer(const DataSet& customers)
{
    // With a closed or empty list the tabs get an empty ID and name, not the values of the
    // customer shown before.
    const bool has = customers.isActive() && !customers.isEmpty();
    m_tabs->FilterTabsByCustomer(has ? customers.text(u"Cust_ID") : QString(),
                                 has ? customers.text(u"Cust_Name") : QString());
}

void TCustManageForm::RefreshExpenses()
{
    m_client->ReopenDataSet(m_module->set(QStringLiteral("pmx_Cust_Expenses")));
    m_client->ReopenDataSet(m_module->set(QStringLiteral("pmx_Cust_Expenses_Detail")));
    // The reopened sets must be narrowed to the current customer again before the query windows
    // are told to renew theirs.
    FilterTabsByCustomer(*m_customers);
    // The query window shows the module's sheets of its own query.
    for (TCustQueryForm* query : TCustQueryForm::openWindows())
        query->RefreshExpenses();
}

void TCustManageForm::RefreshData()
{
    if (TreeData)
        m_client->ReopenDataSet(*TreeData);
    m_client->ReopenDataSet(*m_customers);
    const QStringList names = TDM_CustManageForm::tabSetNames();
    for (const QString& name : names) {
        // These two are reopened separately below: expenses through RefreshExpenses(), which also
        // serves the query windows, and the moved customers after that.
        if (name != QLatin1String("pmx_Cust_Expenses") &&
            name != QLatin1String("pmx_Cust_MoveCustomers"))
            m_client->ReopenDataSet(m_module->set(name));
    }
    RefreshExpenses();
    m_client->ReopenDataSet(m_module->set(QStringLiteral("pmx_Cust_MoveCustomers")));
    if (DataSet* memos = m_tabs->memoData(); memos && memos->isActive())
        m_client->ReopenDataSet(*memos);
    // RefreshExpenses() has filtered the tabs already, but the moved customers and the memos were
    // reopened after it, so the filter is set once more.
    FilterTabsByCustomer(*m_customers);
    HookFieldDisplay();
    ShowStatus();
}

void TCustManageForm::ClearFilters()
{
    // Cut first: taking the filter off can move the current row, and customerMoved() would then
    // filter the tabs again while they are being cleared.
    if (m_scroll)
        disconnect(m_scroll);
    if (m_customers) {
        m_customers->setFiltered(false);
        if (m_customers->isActive())
            m_customers->setFilter(QString());
    }
    if (m_tabs)
        m_tabs->ClearFilters();
}

void TCustManageForm::ApplyHiddenColumns()
{
    TCustomerTabs::applyHiddenColumns(m_grid, *m_client);
}

// --- status and rights --------------------------------------------------------------------

void TCustManageForm::ShowStatus()
{
    if (!m_customers->isActive()) {
        ClearStatus();
        return;
    }
    // With 12 customers and the caption "客户" this reads "共计12个客户".
    showStatusText(QStringLiteral("共计") + QString::number(m_customers->recordCount()) +
                   QStringLiteral("个") + customerCaption());
}

R::RightCheck TCustManageForm::rights() const
{
    return m_customerMenu->rights();
}

bool TCustManageForm::listEmpty() const
{
    return !m_customers->isActive() || m_customers->isEmpty();
}

void TCustManageForm::UpdateMenuRights()
{
    TT_MDIForm::UpdateMenuRights();
    m_customerMenu->updateGuards();
}

void TCustManageForm::prepareTabMenu()
{
    // The customer menu's guards are renewed first, so the tab menu is prepared after the rights
    // are up to date.
    UpdateMenuRights();
    m_tabMenu->prepare();
}

// --- show and close -----------------------------------------------------------------------

void TCustManageForm::FormShow()
{
    TT_MDIForm::FormShow();
    m_grid->applyCustomCaptions();
    // Comes after the custom captions, so this fixed title is the one that remains.
    GridHelpers::SetGridColumnTitle(m_grid, key("User_Sale_Man_Name"), QStringLiteral("所属人员"));
    m_tabs->applyTitlesAndSorts();
    UpdateMenuRights();
    if (FindDialog) {
        // The find dialog is pointed at this grid and searches by customer name.
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = key("Cust_Name");
    }
    setWindowTitle(customerCaption());
    if (m_customers->isActive() && !m_customers->isEmpty())
        GridHelpers::SortGridByField(m_grid, key("Cust_LastTime"));
    ApplyHiddenColumns();
    m_tabs->applyTabRights(rights());
    ShowStatus();
}

void TCustManageForm::FormClose()
{
    // Filters go before the base class closes the window, since WA_DeleteOnClose lets closing lead
    // to its deletion.
    ClearFilters();
    TT_MDIForm::FormClose();
}
