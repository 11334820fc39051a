/*
 * Shows the sales orders and lets the user query them by region, customer, period and people, and
 * create, edit, delete or export them. The rows live in ClientDataSet1, which is bound to a hidden
 * grid; the visible sum view is bound to that grid and has to be rebound after the rows are
 * replaced. The first FormShow loads the list and fills the condition bar, whose boxes depend on
 * one another: country drives province and province drives city, while department drives
 * salesperson. Pressing the run button turns the bar into a ListQuery, then into conditions, and
 * then into a new list from the store.
 */
#include "GoodsSalesManger.h"

#include "AreaOpeners.h"
#include "ClientDialogs.h"
#include "ClientError.h"
#include "DM_Client.h"
#include "Filter.h"
#include "GridHelpers.h"
#include "LQDBGrid.h"
#include "PeriodChoice.h"
#include "Set_SaleManger.h"
#include "SumGridView.h"

#include <ComboFill.h>
#include <ui/GridExportDialog.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using kestrel::DataSet;
using OrderRules::kAll;

namespace {

// The order of the columns matters beyond display, because bindView names the summed ones by
// position. Counting from 0, columns 2, 3 and 4 are the money, profit and fee totals; inserting a
// column in front of them means changing setSumColumns as well.
QList<GridColumn> listColumns()
{
    return {{"Sale_Order_ID", "单据编号", 100},       {"Sale_Order_Date", "开单日期", 85},
            {"Sale_Order_Sum_Money", "金额合计", 90}, {"Sale_Order_Sum_profit", "毛利合计", 90},
            {"Sale_Order_Sum_fee", "支出合计", 90},   {"Sale_Order_Agio", "折扣", 50},
            {"Cust_Name", "客户名称", 160},           {"Sale_Order_MadeMan", "制单人", 70},
            {"User_Sale_Man_Name", "负责人", 70},     {"User_Sale_Man_Name1", "所属人员", 70},
            {"Sale_Order_Memo", "备注", 200}};
}

// The object name is a lookup key, since box() finds a combo box of the bar by it.
QComboBox* newBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(90);
    return box;
}

} // namespace

// Builds the window without loading rows; that waits for the first FormShow. The grid is given its
// columns and data set at this point, so it is ready when the list opens.
TGoodsSalesMangerForm::TGoodsSalesMangerForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_store(*client, OrderKind::sales())
{
    // The windowReloadRequested handler compares its argument with this name, so renaming the
    // object would cut the window off from those reload requests.
    setObjectName(QStringLiteral("GoodsSalesMangerForm"));
    setWindowTitle(QStringLiteral("销售售出"));
    resize(1000, 600);
    auto* layout = new QVBoxLayout(this);
    // buildBar creates m_bar, so it has to run before the bar is added to the layout.
    buildBar();
    layout->addWidget(m_bar);
    m_grid = new TLQDBGrid(this);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumns(listColumns());
    m_grid->setDataSet(&ClientDataSet1);
    // The grid keeps the layout and serves the find dialog and the export; the user works
    // in the view with the sums.
    m_grid->hide();
    layout->addWidget(m_grid);
    m_view = new TSumGridView(this);
    m_view->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view, 1);

    m_menu = new QMenu(this);
    m_new = m_menu->addAction(QStringLiteral("新增"), this, [this] { N1Click(); });
    m_edit = m_menu->addAction(QStringLiteral("编辑"), this, [this] { N2Click(); });
    m_delete = m_menu->addAction(QStringLiteral("删除"), this, [this] { N3Click(); });
    m_menu->addAction(QStringLiteral("导出为Excel"), this,
                      [this] { kestrel::ExportGridToExcel(m_grid); });
    // The rights are updated just before the menu opens, so the enabled entries reflect the rows
    // present at that moment and not those at the last show.
    connect(m_view->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateMenuRights();
        m_menu->popup(m_view->view()->viewport()->mapToGlobal(at));
    });
    // A double click obeys the same limit as the menu entry: if the edit action is disabled,
    // nothing opens.
    connect(m_view, &TSumGridView::rowDoubleClicked, this, [this] {
        if (m_edit->isEnabled())
            N2Click();
    });
    connect(m_client, &TDM_ClientForm::windowReloadRequested, this, [this](const QString& form) {
        if (form == objectName())
            ReloadList();
    });
    // The name is compared without regard to case, so "PMX_SALE_ORDER" triggers the reload just as
    // "pmx_Sale_Order" does.
    connect(m_client, &TDM_ClientForm::dataSetReloaded, this, [this](const QString& name) {
        if (name.compare(QStringLiteral("pmx_Sale_Order"), Qt::CaseInsensitive) == 0)
            ReloadList();
    });
    // Has to come after the three actions are created, because their pointers are handed over. The
    // function supplied with them tells whether there is a row to work on: a closed list and an
    // open but empty one both give false.
    setMenuRights({QStringLiteral("rotSale_Order"), m_new, m_edit, m_delete,
                   [this] { return ClientDataSet1.isActive() && !ClientDataSet1.isEmpty(); }});
}

// Returns null if the bar has no combo box of that name, so a caller has to use the exact object
// names given in buildBar.
QComboBox* TGoodsSalesMangerForm::box(const QString& name) const
{
    return m_bar->findChild<QComboBox*>(name);
}

// Creates the condition bar with its boxes still empty; fillBar fills them at the first show. The
// change handlers are connected before that, so they can already run while boxes are being filled.
void TGoodsSalesMangerForm::buildBar()
{
    m_bar = new QWidget(this);
    auto* grid = new QGridLayout(m_bar);
    grid->setContentsMargins(0, 0, 0, 0);
    auto caption = [this](const QString& field) {
        return m_store.fieldCaption(field) + QStringLiteral("：");
    };
    auto table = [this](const QString& name, const QString& fallback) {
        return m_store.tableCaption(name, fallback) + QStringLiteral("：");
    };
    m_country = newBox(m_bar, "suiComboBox5");
    m_province = newBox(m_bar, "suiComboBox6");
    m_city = newBox(m_bar, "suiComboBox7");
    m_customer = new QLineEdit(m_bar);
    auto* pick = new QToolButton(m_bar);
    pick->setObjectName(QStringLiteral("SpeedButton6"));
    pick->setText(QStringLiteral("..."));
    m_period = newBox(m_bar, "suiComboBox3");
    m_from = new QDateEdit(m_bar);
    m_to = new QDateEdit(m_bar);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_maker = newBox(m_bar, "suiComboBox8");
    m_department = newBox(m_bar, "suiComboBox1");
    m_salesperson = newBox(m_bar, "suiComboBox2");
    m_region = newBox(m_bar, "suiComboBox4");
    m_responsible = newBox(m_bar, "suiComboBox9");
    auto* run = new QPushButton(QStringLiteral("开始分析"), m_bar);
    run->setObjectName(QStringLiteral("suiButton1"));

    // Puts a caption in column col and its editor in col + 1, so callers pass even columns. For
    // example, the region at (0, 8) has its label in column 8 and its box in column 9, and the run
    // button at (2, 9) lines up under that box.
    auto place = [grid](int row, int col, const QString& text, QWidget* w) {
        grid->addWidget(new QLabel(text), row, col);
        grid->addWidget(w, row, col + 1);
    };
    place(0, 0, caption(QStringLiteral("Base_Cust_Area_Country")), m_country);
    place(0, 2, caption(QStringLiteral("Base_Cust_Area_Province")), m_province);
    place(0, 4, caption(QStringLiteral("Base_Cust_Area_City")), m_city);
    // The customer field needs its own row layout because the edit and the pick button share the
    // single editor cell in column 7.
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(m_customer);
    customerRow->addWidget(pick);
    grid->addWidget(new QLabel(caption(QStringLiteral("Cust_Name"))), 0, 6);
    grid->addLayout(customerRow, 0, 7);
    place(0, 8, table(QStringLiteral("Base_Cust_Region"), QStringLiteral("地区")), m_region);
    place(1, 0, caption(QStringLiteral("Sale_Order_Date")), m_period);
    place(1, 2, QStringLiteral("从"), m_from);
    place(1, 4, QStringLiteral("到"), m_to);
    place(1, 6, QStringLiteral("制单人："), m_maker);
    place(1, 8, QStringLiteral("负责人："), m_responsible);
    place(2, 0, table(QStringLiteral("User_Department"), QStringLiteral("部门")), m_department);
    place(2, 2, caption(QStringLiteral("User_Sale_Man_Name")), m_salesperson);
    grid->addWidget(run, 2, 9);

    connect(m_department, &QComboBox::currentTextChanged, this, [this] { suiComboBox1Change(); });
    connect(m_period, &QComboBox::currentTextChanged, this, [this] { suiComboBox3Change(); });
    connect(m_country, &QComboBox::currentTextChanged, this, [this] { suiComboBox5Change(); });
    connect(m_province, &QComboBox::currentTextChanged, this, [this] { suiComboBox6Change(); });
    connect(pick, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    // This is tested once, while the bar is being built. AreaOpeners::pickCustomer therefore has
    // to be set before the window is created for the button to be enabled.
    pick->setEnabled(bool(AreaOpeners::pickCustomer));
    connect(run, &QPushButton::clicked, this, [this] {
        // BuildConditions can throw a ClientError. It is caught inside the slot because an
        // exception must not travel out through Qt's event loop; the user gets the text in a
        // dialog instead.
        try {
            suiButton1Click();
        } catch (...) {
            ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
        }
    });
}

// Fills a box from one field of the rows, with the kAll entry added. The rest of the class
// compares against kAll to recognise "no restriction", so boxes used as conditions need that
// entry.
void TGoodsSalesMangerForm::fillBox(QComboBox* box, const DataSet& rows, const QString& field)
{
    kestrel::FillComboFromDataSet(&rows, box, field, {kAll}, 0, true);
}

// --- show ------------------------------------------------------------------------------

void TGoodsSalesMangerForm::FormShow()
{
    TT_MDIForm::FormShow();
    // The loading below happens once per window object. A later show stops at this point and keeps
    // the rows, the sort order and the chosen conditions.
    if (m_started)
        return;
    m_started = true;
    // If the store's shared order set is already open, its rows are copied instead of queried. The
    // window works on its own copy, so a later query from the bar replaces ClientDataSet1 and not
    // the shared set.
    DataSet& orders = m_store.set(QStringLiteral("pmx_GoodsSales_Order"));
    if (!orders.isActive())
        m_store.OpenSalesList(ClientDataSet1, {});
    else {
        ClientDataSet1.copyFrom(orders, false);
        // The two flag fields are marked after the copy, when ClientDataSet1 has the fields of the
        // source.
        ClientDataSet1.setFlagField(u"Sale_Order_Refered");
        ClientDataSet1.setFlagField(u"Sale_Order_Checked");
    }
    const QString table =
        m_store.tableCaption(QStringLiteral("Sale_Order"), QStringLiteral("销售记录"));
    // The action texts double as editor titles, because N1Click and N2Click pass them on as the
    // caption.
    m_new->setText(QStringLiteral("新增") + table);
    m_edit->setText(QStringLiteral("编辑") + table);
    m_delete->setText(QStringLiteral("删除") + table);
    fillBar();
    UpdateMenuRights();
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = QStringLiteral("Sale_Order_ID");
    }
    GridHelpers::SortGridByField(m_grid, QStringLiteral("Sale_Order_Date"));
    GridHelpers::SetGridColumnTitle(m_grid, QStringLiteral("User_Sale_Man_Name"),
                                    QStringLiteral("负责人"));
    GridHelpers::SetGridColumnTitle(m_grid, QStringLiteral("User_Sale_Man_Name1"),
                                    QStringLiteral("所属人员"));
    // The view is bound after the grid has been sorted and its titles set, so it starts from the
    // finished grid.
    bindView();
    ShowStatus();
}

// Ties the visible view to the grid again and names the columns to sum. FormShow, suiButton1Click,
// RefreshData and ReloadList call it after loading rows; new code that replaces the list should do
// the same.
void TGoodsSalesMangerForm::bindView()
{
    m_view->bindTo(m_grid);
    m_view->setSumColumns({2, 3, 4});
}

void TGoodsSalesMangerForm::fillBar()
{
    fillBox(
        m_country,
        m_store.lookup(QStringLiteral("DM_CustManageForm"), QStringLiteral("pmx_SelectCountry")),
        QStringLiteral("Base_Cust_Area_Country"));
    fillBox(m_region,
            m_store.lookup(QStringLiteral("DM_BaseDataForm"), QStringLiteral("pmx_Cust_Region")),
            QStringLiteral("Base_Cust_Region_Name"));
    fillBox(
        m_department,
        m_store.lookup(QStringLiteral("DM_BaseDataForm"), QStringLiteral("pmx_User_Department")),
        QStringLiteral("User_Department_Name"));
    // One list of people serves both the maker and the responsible box, so the two offer the same
    // names.
    const DataSet& visible = m_store.lookup(QStringLiteral("DM_AnalyseForm"),
                                            QStringLiteral("pmx_User_QueryRight"), true);
    fillBox(m_maker, visible, QStringLiteral("User_Sale_Man_Name"));
    fillBox(m_responsible, visible, QStringLiteral("User_Sale_Man_Name"));
    {
        // Signals are blocked because clearing, adding and selecting would otherwise run the
        // period handler several times, with the box half filled. The explicit suiComboBox3Change
        // below then sets the dates once for the preselected period.
        const QSignalBlocker block(m_period);
        m_period->clear();
        m_period->addItems(PeriodChoice::names());
        m_period->setCurrentText(QStringLiteral("本年"));
    }
    // These calls bring the dependent fields in line with the starting choices. The last one also
    // covers the cities, because suiComboBox5Change ends by calling suiComboBox6Change.
    suiComboBox1Change();
    suiComboBox3Change();
    suiComboBox5Change();
}

// Rebuilds the salesperson box for the chosen department. With kAll as the department, or if the
// store can't supply the users, the box holds just kAll, so a previous department's person can't
// remain selected.
void TGoodsSalesMangerForm::suiComboBox1Change()
{
    QStringList names;
    const QString department = m_department->currentText();
    const QSignalBlocker block(m_salesperson);
    m_salesperson->clear();
    m_salesperson->addItem(kAll);
    if (department != kAll && m_store.departmentUsers(department, &names))
        m_salesperson->addItems(names);
    m_salesperson->setCurrentIndex(0);
}

// Lets the chosen period set the two date fields. ListQueryInput later reads the dates as well as
// the period name.
void TGoodsSalesMangerForm::suiComboBox3Change()
{
    PeriodChoice::ApplyPeriod(m_period->currentText(), m_from, m_to, *m_client);
}

void TGoodsSalesMangerForm::suiComboBox5Change()
{
    {
        // Without the blocker, the clear and the added entries would start suiComboBox6Change on a
        // half-filled province box. The inner scope ends the block before the cities are rebuilt
        // once, explicitly.
        const QSignalBlocker block(m_province);
        m_province->clear();
        m_province->addItem(kAll);
        // Provinces are queried just for a specific country. With kAll the query is skipped and
        // kAll stays as the sole province entry.
        if (m_country->currentText() != kAll) {
            DataSet& provinces = m_store.set(QStringLiteral("pmx_SelectProvince"));
            m_client->OpenNamedQuery(provinces, provinces.objectName(),
                                     QStringLiteral("Base_Cust_Area_Country"),
                                     {m_country->currentText()});
            const int column = provinces.indexOf(u"Base_Cust_Area_Province");
            for (int row = 0; row < provinces.recordCount(); ++row)
                m_province->addItem(provinces.textAt(row, column));
        }
        m_province->setCurrentIndex(0);
    }
    suiComboBox6Change();
}

void TGoodsSalesMangerForm::suiComboBox6Change()
{
    // The cities of the area list whose country and province contain the chosen ones.
    const DataSet& areas =
        m_store.lookup(QStringLiteral("DM_BaseDataForm"), QStringLiteral("pmx_Cust_Area"));
    // kAll becomes an empty string, and contains() is true for an empty string, so that condition
    // drops out. With a country chosen and the province at kAll, the box lists the cities of that
    // country's areas in whichever province.
    const QString country = m_country->currentText() == kAll ? QString() : m_country->currentText();
    const QString province =
        m_province->currentText() == kAll ? QString() : m_province->currentText();
    const QSignalBlocker block(m_city);
    m_city->clear();
    m_city->addItem(kAll);
    const int c = areas.indexOf(u"Base_Cust_Area_Country");
    const int p = areas.indexOf(u"Base_Cust_Area_Province");
    const int city = areas.indexOf(u"Base_Cust_Area_City");
    for (int row = 0; row < areas.recordCount(); ++row) {
        if (areas.textAt(row, c).contains(country) && areas.textAt(row, p).contains(province))
            m_city->addItem(areas.textAt(row, city));
    }
    m_city->setCurrentIndex(0);
}

// The opener is tested again because it is an optional hook. The customer name is changed just
// when the opener returns true, and the returned id is not kept: the query goes by the name text.
void TGoodsSalesMangerForm::SpeedButton6Click()
{
    QString id, name;
    if (AreaOpeners::pickCustomer && AreaOpeners::pickCustomer(this, id, name))
        m_customer->setText(name);
}

// --- the query -------------------------------------------------------------------------

OrderRules::ListQuery TGoodsSalesMangerForm::ListQueryInput() const
{
    OrderRules::ListQuery q;
    q.region = m_region->currentText();
    q.country = m_country->currentText();
    q.province = m_province->currentText();
    q.city = m_city->currentText();
    q.period = m_period->currentText();
    q.from = m_from->date();
    q.to = m_to->date();
    q.customer = m_customer->text().trimmed();
    q.responsible = m_responsible->currentText();
    q.maker = m_maker->currentText();
    q.department = m_department->currentText();
    q.salesperson = m_salesperson->currentText();
    q.currentUser = m_client->CurrentUserName;
    return q;
}

// Turns the bar into conditions and throws a ClientError if the department's users can't be found.
// The user list is needed when department or salesperson is kAll. With a department chosen and the
// salesperson at kAll, its users are looked up; with the department at kAll, the lookup gets an
// empty name. When both are specific, departmentUsers stays as it was.
OrderRules::Conditions TGoodsSalesMangerForm::BuildConditions() const
{
    OrderRules::ListQuery q = ListQueryInput();
    if (q.department == kAll || q.salesperson == kAll) {
        const QString department = q.department == kAll ? QString() : q.department;
        auto& store = const_cast<OrderStore&>(m_store);
        if (!store.departmentUsers(department, &q.departmentUsers))
            throw ClientError(
                QStringLiteral("无法定位：") +
                m_store.tableCaption(QStringLiteral("User_Department"), QStringLiteral("部门")));
    }
    return OrderRules::buildConditions(q);
}

// The conditions are built before the store is called, so if BuildConditions throws, the current
// list stays untouched. The run button catches that exception; other callers have to handle it
// themselves.
void TGoodsSalesMangerForm::suiButton1Click()
{
    m_store.OpenSalesList(ClientDataSet1, BuildConditions());
    bindView();
    ShowStatus();
}

// --- new, edit, delete -----------------------------------------------------------------

void TGoodsSalesMangerForm::runEditor(int actionCode, const QString& caption)
{
    DataSet& customers = m_store.set(QStringLiteral("pmx_CustManage"));
    // The editor is a local object run modally and gets pointers to the window's own list and to
    // the store's customers. Both outlive the exec call, and changes the editor makes to OrderData
    // act directly on the list shown.
    TSet_SaleMangerform editor(*m_client, this);
    editor.ActionCode = actionCode;
    editor.OrderData = &ClientDataSet1;
    editor.CustomerData = &customers;
    editor.setWindowTitle(caption);
    editor.exec();
}

// Action code 0 starts a new order, so unlike edit and delete this needs no existing row. The
// status is renewed afterwards because the number of rows may have changed.
void TGoodsSalesMangerForm::N1Click()
{
    runEditor(0, m_new->text()); // "新增" + the table caption already
    ShowStatus();
}

void TGoodsSalesMangerForm::N2Click()
{
    // The row test is repeated because this method is public and can be reached without passing
    // through the menu's enabled state.
    if (ClientDataSet1.isActive() && !ClientDataSet1.isEmpty())
        runEditor(1, m_edit->text());
}

void TGoodsSalesMangerForm::N3Click()
{
    if (!ClientDataSet1.isActive() || ClientDataSet1.isEmpty())
        return;
    const QString table =
        m_store.tableCaption(QStringLiteral("Sale_Order"), QStringLiteral("销售记录"));
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确定要删除该 ") + table +
                                       QStringLiteral(" 吗？")))
        return;
    // An Approved result means the order was refused for deletion, and the user is told so. Other
    // results bring up no message from this method.
    if (m_store.deleteOrder(ClientDataSet1) == OrderStore::Deleted::Approved)
        ClientDialogs::MessageDialog(OrderRules::deleteRefusal(true));
    ShowStatus();
}

// --- status, rights, reload ------------------------------------------------------------

void TGoodsSalesMangerForm::ShowStatus()
{
    if (ClientDataSet1.isActive())
        ShowRecordCount(ClientDataSet1.recordCount(), true);
    else
        ClearStatus();
}

void TGoodsSalesMangerForm::UpdateMenuRights()
{
    TT_MDIForm::UpdateMenuRights();
}

// Passes true to the store's reload where ReloadList passes false, and does not call
// HookFieldDisplay. Both rebind the view and renew the count afterwards.
void TGoodsSalesMangerForm::RefreshData()
{
    m_store.ReloadList(ClientDataSet1, true);
    bindView();
    ShowStatus();
}

// Runs when the client asks for this window by name or reports that pmx_Sale_Order was reloaded.
// It replaces the rows, including the result of a query from the bar, while the bar keeps its
// choices.
void TGoodsSalesMangerForm::ReloadList()
{
    m_store.ReloadList(ClientDataSet1, false);
    HookFieldDisplay();
    bindView();
    ShowStatus();
}

// m_started is left set, so showing the same window object again does not reload the list.
void TGoodsSalesMangerForm::FormClose()
{
    ClearStatus();
    TT_MDIForm::FormClose();
}
