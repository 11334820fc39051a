/*
 * Shows a customer's related records in one grid per tab, each grid on a view of a source data
 * set. The tab number ties everything together: it indexes the column lists, sort fields, grids
 * and views alike. The constructor makes grids without data; the setters then choose where the
 * data comes from, and bindDataSets() creates the views and attaches them. Only after that can
 * FilterTabsByCustomer() narrow the views to one customer and applyTitlesAndSorts() sort them. A
 * widget can also borrow the views of another one, in which case it neither filters nor sorts
 * them.
 */
#include "CustomerTabs.h"

#include "DM_CustManage.h"

#include <ClientConfig.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <GridHelpers.h>
#include <LQDBGrid.h>

#include <QTabBar>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

struct Column
{
    const char* field;
    const char* title;
};

// The columns of each tab, in order.
const QList<QList<Column>>& tabColumns()
{
    // The position in the outer list is the tab number, so a tab inserted in the middle shifts the
    // ones after it here, in sortField(), in fixedTitles() and in the menu's delete switch.
    // Position 0 holds the contact records, 1 the contact persons and 12 the calendar.
    static const QList<QList<Column>> columns{
        {{"Cust_Keep_TrackDate", "联系日期"}, {"Cust_Bond_Man_Name", "联系人"},
         {"Cust_Keep_Content", "联系内容"}, {"Cust_Keep_Feedback", "反馈信息"},
         {"Cust_Fashion_Name", "联系方式"}, {"Cust_FashNature_Name", "联系性质"},
         {"User_Sale_Man_Name", "跟进人"}, {"Cust_Keep_Type_Name", "费用类别"},
         {"Cust_Keep_Money", "本次费用"}},
        {{"Cust_Bond_Man_Name", "姓名"}, {"Cust_Bond_Man_Sex", "性别"},
         {"Cust_Bond_Man_Department", "部门"}, {"Cust_Bond_Man_Func", "职务"},
         {"Cust_Bond_Man_IfMain", "是否主联系人"}, {"Cust_Bond_Man_PhoneWork", "电话"},
         {"Cust_Bond_Man_Mobile", "手机"}, {"Cust_Bond_Man_Mail", "电子邮件"}},
        {{"Cust_SaleWren_Name", "标题"}, {"Cust_SaleWren_Rate_Name", "机会等级"},
         {"Cust_SaleWren_State_Name", "机会状态"}, {"Cust_SaleWren_Date", "录入时间"},
         {"Cust_SaleWren_BargainDate", "预计成交时间"},
         {"Cust_SaleWren_BargainMoney", "预计成交金额"}, {"User_Sale_Man_Name", "跟进人"},
         {"Cust_SaleWren_Odds", "成交率"}, {"Cust_SaleWren_Complete", "是否已完成"},
         {"Cust_SaleWren_Bewrite", "机会描述"}, {"Cust_SaleWren_Memo", "备注"}},
        {{"Sale_Order_ID", "单据编号"}, {"Sale_Order_Date", "开单日期"},
         {"Sale_Order_Sum_Money", "金额合计"}, {"product_name", "产品名称"},
         {"Sale_Order_MadeMan", "制单人"},
         {"User_Sale_Man_Name", "负责人"}, {"Sale_Order_Memo", "备注"}},
        {{"Stock_Order_ID", "单据编号"}, {"Stock_Order_Date", "开单日期"},
         {"Stock_Order_Sum_Money", "金额合计"}, {"Stock_Order_Refered", "是否已提交"},
         {"Stock_Order_Checked", "是否已审核"}, {"Stock_Order_Audit_Man", "审核人"},
         {"Stock_Order_Audit_Date", "审核日期"}, {"Stock_Order_Memo", "备注"}},
        {{"Cust_Service_Date", "受理时间"}, {"Cust_Service_Content", "服务内容"},
         {"Cust_Service_Resolvent", "解决方法"}, {"Cust_Bond_Man_Name", "联系人"},
         {"Cust_Service_Phone", "联系人电话"}, {"Cust_Service_Mobile", "联系人手机"},
         {"User_Sale_Man_Name", "受理人"}, {"Product_Name", "投诉商品"},
         {"Cust_Service_Class_Name", "问题类别"},
         {"Cust_Service_State_Name", "服务状态"}, {"Cust_Service_Source_Name", "服务来源"},
         {"Cust_Service_UserList", "服务人员"}},
        {{"Cust_ReVisit_Date", "回访日期"}, {"Cust_ReVisit_Type_Name", "回访类型"},
         {"Cust_ReVisit_Content", "回访内容"}, {"Cust_ReVisit_FeedBack", "客户反馈"},
         {"User_Sale_Man_Name", "经手人"}},
        {{"Cust_Expenses_Date", "申请时间"}, {"User_Sale_Man_Name", "申请人"},
         {"Cust_Expenses_Sum_Money", "总金额"}, {"Cust_Expenses_Reason", "申请事由"},
         {"Cust_Expenses_Memo", "备注"}},
        {{"Cust_StopReason_Name", "终止原因"}, {"Cust_Stop_DateTime", "终止时间"},
         {"User_Sale_Man_Name", "经手人"}, {"Cust_Stop_Memo", "备注"}},
        {{"Cust_Contract_ID", "合同编号"}, {"Cust_Contract_Name", "合同名称"},
         {"Cust_Bond_Man_Name", "客户负责人"}, {"Cust_Contract_WriteDate", "签订日期"},
         {"Cust_Contract_InureDate", "生效日期"}, {"Cust_Contract_MatureDate", "到期日期"},
         {"Cust_Contract_Money", "合同金额"}, {"Cust_Contract_Type_Name", "合同类型"},
         {"User_Sale_Man_Name", "负责人"}, {"Cust_Contract_Memo", "备注"},
         {"Cust_Contract_TextCustom1", ""}, {"Cust_Contract_TextCustom2", ""},
         {"Cust_Contract_DateCustom1", ""}, {"Cust_Contract_DateCustom2", ""},
         {"Cust_Contract_SelectCustom1Name", ""}, {"Cust_Contract_SelectCustom2Name", ""}},
        {{"Document_Name", "文件名"}, {"Document_Size", "大小"},
         {"Document_Type_ID", "文件类型"}, {"Document_CreateTime", "最后修改时间"},
         {"User_Sale_Man_Name", "最后保存者"}},
        {{"Old_Sale_Man_Name", "原跟进人"}, {"Cust_MoveCustomers_MoveTime", "移交时间"},
         {"New_Sale_Man_Name", "接手人"}, {"Cust_MoveCustomers_Reason", "移交原因"}},
        {{"Calendar_Date", "备忘日期"}, {"Calendar_Time", "备忘时间"},
         {"Calendar_Title", "标题"}, {"Calendar_Contents", "内容"},
         {"User_Sale_Man_Name", "被提醒人"}, {"Calendar_Completed", "是否已完成"},
         {"Calendar_Complete_Date", "完成日期"}, {"Calendar_Complete_Time", "完成时间"}},
    };
    return columns;
}

// The field each grid is sorted on when shown (none: empty).
const char* sortField(int tab)
{
    // One entry per tab, in tab order. The contact persons (1) and the documents (10) have an
    // empty string and keep the order in which their data arrives.
    static const char* fields[R::kTabCount] = {
        "Cust_Keep_TrackDate", "",  "Cust_SaleWren_Date", "Sale_Order_ID",
        "Stock_Order_ID", "Cust_Service_Date", "Cust_ReVisit_Date", "Cust_Expenses_Date",
        "Cust_Stop_DateTime", "Cust_Contract_WriteDate", "", "Cust_MoveCustomers_MoveTime",
        "Calendar_Date"};
    return fields[tab];
}

// Titles the window sets after the custom captions: the person User_Sale_Man_Name names
// differs from grid to grid.
struct Title
{
    int tab;
    const char* field;
    const char* title;
};

const QList<Title>& fixedTitles()
{
    // The same field reads 跟进人 on tab 0 but 受理人 on tab 5, which one caption per field name could
    // not express. Tab 9 is absent because applyTitlesAndSorts() takes its titles from the
    // client's field captions.
    static const QList<Title> titles{
        {0, "User_Sale_Man_Name", "跟进人"},  {2, "User_Sale_Man_Name", "跟进人"},
        {3, "User_Sale_Man_Name", "负责人"},  {3, "Sale_Order_MadeMan", "制单人"},
        {5, "User_Sale_Man_Name", "受理人"},  {6, "User_Sale_Man_Name", "经手人"},
        {8, "User_Sale_Man_Name", "经手人"},  {10, "User_Sale_Man_Name", "最后保存者"}};
    return titles;
}

} // namespace

TCustomerTabs::TCustomerTabs(TDM_ClientForm& client, TDM_CustManageForm& module, QWidget* parent)
    : QTabWidget(parent), m_client(client), m_module(module),
      m_setNames(TDM_CustManageForm::tabSetNames())
{
    setObjectName(QStringLiteral("PageControl1"));
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        buildTab(tab);
        // A null placeholder per tab lets the views be indexed by tab number before bindDataSets()
        // has filled them.
        m_views << nullptr;
    }
    // Connected after the loop, because adding the first page already changes the current index,
    // at a time when there is no data to make current.
    connect(this, &QTabWidget::currentChanged, this, &TCustomerTabs::tabChanged);
}

void TCustomerTabs::buildTab(int tab)
{
    auto* grid = new TLQDBGrid(this);
    // The grid names run two ahead of the tab number: tab 0 is LQDBGrid2 and tab 12 is LQDBGrid14.
    grid->setObjectName(QStringLiteral("LQDBGrid%1").arg(tab + 2));
    QList<GridColumn> columns;
    for (const Column& c : tabColumns()[tab])
        columns << GridColumn{QString::fromUtf8(c.field), QString::fromUtf8(c.title), 100, true};
    grid->setColumns(columns);
    // Contact persons can be selected in numbers because the menu's SMS entry for selected
    // contacts reads all the selected rows; the other tabs act on a single record.
    grid->setSelectionMode(tab == R::kContactTab ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this, tab] { emit tabGridDoubleClicked(tab); });
    // Grid and page are appended together, so m_grids[tab] and the page index stay the same
    // number.
    m_grids << grid;
    addTab(grid, R::tabDesignCaption(tab));
}

QString TCustomerTabs::tabCaption(int tab) const
{
    return CustomCaptions::caption(m_client.CustomTableName(), R::tabCaptionKey(tab),
                                   R::tabDesignCaption(tab));
}

QString TCustomerTabs::customerCaption() const
{
    return CustomCaptions::caption(m_client.CustomTableName(), QStringLiteral("Customers"),
                                   QStringLiteral("客户"));
}

void TCustomerTabs::applyHiddenColumns(TLQDBGrid* grid, const TDM_ClientForm& client)
{
    // All columns are shown again first, so that a field taken off the hidden list since the last
    // call reappears. Widths are capped on the way: a column of 450 becomes 300, one of 120 keeps
    // its width.
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setColumnHidden(column, false);
        if (grid->columnWidth(column) > 300)
            grid->setColumnWidth(column, 300);
    }
    const QString text = UserInterfaceSettings::read(client.UserSettings).hiddenCustomerFields;
    for (const QString& entry : R::hiddenColumnEntries(text))
        grid->setColumnHidden(R::hiddenColumnIndex(entry), true);
}

DataSet* TCustomerTabs::memoData() const
{
    // The calendar entries belong to another module than the rest of the tabs. When the client
    // does not have that module the result is null, and bindDataSets() leaves the tab without a
    // view.
    TDM_UserForm* office = m_client.module(QStringLiteral("DM_MyOfficeForm"));
    return office ? office->dataSet(QStringLiteral("pmx_Plan_Calendar")) : nullptr;
}

void TCustomerTabs::setTabSetNames(const QStringList& names)
{
    m_setNames = names;
    // sourceOf() prefers explicit sources to names, so the old ones must go for the new names to
    // take effect. Views that bindDataSets() has already created are not replaced.
    m_sources.clear();
}

void TCustomerTabs::setTabSources(const QList<DataSet*>& sources)
{
    // A list that is not empty takes over for all tabs, the calendar included; an empty one brings
    // the set names back into use. Call this before bindDataSets(), which keeps the views it has.
    m_sources = sources;
}

void TCustomerTabs::showViewsOf(const TCustomerTabs& other)
{
    // Just a pointer is kept, so the other widget must outlive this one or at least its use of the
    // data. Its views are looked up at each tabData() call, and it has to be bound before this
    // widget is.
    m_shownFrom = &other;
}

DataSet* TCustomerTabs::sourceOf(int tab) const
{
    // Explicit sources are final: with a list of five, tab 12 gets null from value() and does not
    // fall back to memoData().
    if (!m_sources.isEmpty())
        return m_sources.value(tab);
    if (tab == R::kCalendarTab)
        return memoData();
    return tab >= 0 && tab < m_setNames.size() ? m_module.dataSet(m_setNames[tab]) : nullptr;
}

DataSet* TCustomerTabs::tabData(int tab) const
{
    if (m_shownFrom)
        return m_shownFrom->tabData(tab);
    return m_views.value(tab);
}

void TCustomerTabs::bindDataSets()
{
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        setTabText(tab, tabCaption(tab));
        // Existing views are kept, so the function can be called again to refresh captions and
        // grids, and a tab whose source was missing gets another chance. Filters are later set on
        // these views and not on the source sets.
        if (!m_shownFrom && !m_views[tab]) {
            if (DataSet* source = sourceOf(tab))
                m_views[tab] = source->createView(this);
        }
        m_grids[tab]->setDataSet(tabData(tab));
    }
    // Set by hand, since binding data does not change the tab index and so does not trigger
    // tabChanged().
    m_current = tabData(R::kRecordTab);
}

namespace {

void filterOn(DataSet* dataSet, const QString& filter)
{
    // Sets that are missing, closed or without a customer ID are passed over, as the filter
    // expression could not be applied to them.
    if (!dataSet || !dataSet->isActive() || !dataSet->hasField(u"Cust_ID"))
        return;
    // The old filter is switched off before the text is replaced, and the controls are disabled
    // meanwhile so that the grid does not follow the unfiltered state in between. The two control
    // calls must stay paired.
    dataSet->disableControls();
    dataSet->setFiltered(false);
    dataSet->setFilter(filter);
    dataSet->setFiltered(true);
    dataSet->enableControls();
}

void unfilter(DataSet* dataSet)
{
    if (!dataSet)
        return;
    // Filtering is switched off even on a closed set, but the filter text is cleared on an open
    // one only.
    dataSet->setFiltered(false);
    if (dataSet->isActive())
        dataSet->setFilter(QString());
}

} // namespace

void TCustomerTabs::FilterTabsByCustomer(const QString& custId, const QString& custName)
{
    if (m_shownFrom)
        return; // those tabs follow their own window's customer
    const QString filter = R::customerFilter(custId);
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        if (tab != R::kExpenseTab)
            filterOn(m_views[tab], filter);
    }
    // Expenses are matched by the customer's name and not by the ID, so they cannot go through
    // filterOn(), which insists on a Cust_ID field. The steps are otherwise the same.
    DataSet* expenses = m_views[R::kExpenseTab];
    if (expenses && expenses->isActive()) {
        expenses->disableControls();
        expenses->setFiltered(false);
        expenses->setFilter(R::expenseFilter(custName));
        expenses->setFiltered(true);
        expenses->enableControls();
    }
}

void TCustomerTabs::ClearFilters()
{
    // With borrowed views the widget's own list holds nulls, which unfilter() ignores, so the
    // other window's filters stay as they are.
    for (DataSet* view : std::as_const(m_views))
        unfilter(view);
}

void TCustomerTabs::applyTitlesAndSorts()
{
    // The order matters: the custom captions go first, and the fixed and contract titles then
    // overwrite them where a shared field name needs another meaning on that tab.
    for (TLQDBGrid* grid : m_grids)
        grid->applyCustomCaptions();
    for (const Title& t : fixedTitles())
        GridHelpers::SetGridColumnTitle(m_grids[t.tab], QString::fromUtf8(t.field),
                                        QString::fromUtf8(t.title));
    // The contract captions are looked up under names of their own, which differ from the grid's
    // field names. Using the field name for the lookup would ask for the caption shared with the
    // other tabs.
    GridHelpers::SetGridColumnTitle(m_grids[9], QStringLiteral("Cust_Bond_Man_Name"),
                                    m_client.fieldCaption(QStringLiteral("Cust_Contract_Bond_Man_Name")));
    GridHelpers::SetGridColumnTitle(
        m_grids[9], QStringLiteral("User_Sale_Man_Name"),
        m_client.fieldCaption(QStringLiteral("Cust_ContractUser_Sale_Man_Name")));
    // Titles belong to this widget's grids, but the sort acts on the data, so it is left out when
    // the views are borrowed from another window. A closed set or one without the sort field is
    // skipped too.
    for (int tab = 0; tab < R::kTabCount && !m_shownFrom; ++tab) {
        const QString field = QString::fromUtf8(sortField(tab));
        DataSet* data = tabData(tab);
        if (!field.isEmpty() && data && data->isActive() && data->hasField(field))
            GridHelpers::SortGridByField(m_grids[tab], field);
    }
}

void TCustomerTabs::applyTabRights(const std::function<bool(const QString&, int, int)>& has)
{
    for (int tab = 0; tab < R::kTabCount; ++tab)
        setTabVisible(tab, R::tabVisible(tab, has));
}

void TCustomerTabs::tabChanged(int index)
{
    // Visiting the owner-change log leaves the previous tab's data current: going from tab 2 to
    // the log keeps the set of tab 2 in m_current.
    if (index != R::kMoveTab)
        m_current = tabData(index);
}
