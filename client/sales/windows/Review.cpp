/*
 * Puts five lists of documents on tabs, filters each by a pair of radio buttons and opens the
 * current document in the dialog that fits its kind. The page number is the common key: it picks
 * the columns, the button names, the controls and the queue's list. Showing the window opens the
 * lists, binds the grids and then applies each page's filter. Opening a document goes from the
 * menu or a double-click through N1Click to one of three open methods, which hand the dialog the
 * action and the queue's list.
 */
#include "Review.h"

#include "ExpenseSheets.h"
#include "OrderStore.h"
#include "ReviewQueue.h"
#include "ReviewRules.h"
#include "Set_Cust_Expenses.h"
#include "Set_ReviewSale_Gathering.h"
#include "Set_ReviewSale_Order.h"
#include "Set_ReviewStock_Gathering.h"
#include "Set_ReviewStock_Order.h"

#include <DM_Client.h>
#include <DataSet.h>
#include <LQDBGrid.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;
using namespace ReviewRules;

namespace {

// The one field that is in the columns of all five pages; PrepareControls finds the column by it.
const QString kMaker = QStringLiteral("User_Sale_Man_Name");

// The two order tables name their fields alike, so a prefix is enough: "Sale_Order" with "_ID"
// gives "Sale_Order_ID", and "Stock_Order" gives "Stock_Order_ID".
QList<GridColumn> orderColumns(const QString& order)
{
    const auto f = [&order](const char* suffix) { return order + QLatin1String(suffix); };
    return {{f("_ID"), "单据编号", 90},      {"Cust_Name", "客户名称", 150},
            {f("_Date"), "开单日期", 85},    {f("_Sum_Money"), "金额合计", 85},
            {kMaker, "制单人", 70},          {f("_Checked"), "是否已审核", 70},
            {f("_Audit_Man"), "审核人", 70}, {f("_Audit_Date"), "审核日期", 85},
            {f("_Memo"), "备注", 200}};
}

// Fields come from the record's own prefix except the document number, which is the order's:
// "Sale_Gathering" gives "Sale_Gathering_BillNO" beside "Sale_Order_ID". The purchase flag changes
// only the titles, from receiving to paying.
QList<GridColumn> recordColumns(const QString& record, const QString& order, bool purchase)
{
    const auto f = [&record](const char* suffix) { return record + QLatin1String(suffix); };
    return {{f("_Checked"), "是否已审核", 70},
            {order + QStringLiteral("_ID"), "单据编号", 90},
            {f("_BillNO"), "票据号", 90},
            {kMaker, "制单人", 70},
            {f("_Mode_Name"), purchase ? "付款方式" : "收款方式", 80},
            {f("_Date"), purchase ? "付款时间" : "收款时间", 85},
            {f("_Build_Man"), "开单人", 70},
            {f("_Build_Date"), "开单日期", 85},
            {f("_Balance"), "余额", 80},
            {f("_Audit_Man"), "审核人", 70},
            {f("_Audit_Date"), "审核日期", 85},
            {f("_Memo"), "备注", 160}};
}

QList<GridColumn> expenseColumns()
{
    return {{"Cust_Expenses_Date", "申请时间", 85},
            {kMaker, "申请人", 70},
            {"Cust_Expenses_Sum_Money", "总金额", 80},
            {"Cust_Expenses_Reason", "申请事由", 160},
            {"Cust_Expenses_IsSubmit", "是否已提交", 70},
            {"Cust_Expenses_IsReView", "是否已审核", 70},
            {"Cust_Expenses_ReViewDate", "审核时间", 85},
            {"Cust_Expenses_ReViewMan", "审核人", 70},
            {"Cust_Expenses_Memo", "备注", 120},
            {"Cust_Expenses_Type_Name", "费用类别", 80},
            {"Cust_Expenses_Cust_Name", "相关客户名称", 140},
            {"Cust_Expenses_Cust_SaleWren", "相关项目", 100},
            {"Cust_Expenses_Detail_User", "相关人员", 100}};
}

QList<GridColumn> pageColumns(int page)
{
    switch (page) {
    case SaleOrders:
        return orderColumns(QStringLiteral("Sale_Order"));
    case SaleGatherings:
        return recordColumns(QStringLiteral("Sale_Gathering"), QStringLiteral("Sale_Order"), false);
    case StockOrders:
        return orderColumns(QStringLiteral("Stock_Order"));
    case StockGatherings:
        return recordColumns(QStringLiteral("Stock_Gathering"), QStringLiteral("Stock_Order"),
                             true);
    default:
        return expenseColumns();
    }
}

// The radio buttons' design names, pending then approved, by page.
const char* const kButtonNames[][2] = {{"suiRadioButton1", "suiRadioButton2"},
                                       {"suiRadioButton3", "suiRadioButton4"},
                                       {"suiRadioButton5", "suiRadioButton6"},
                                       {"suiRadioButton7", "suiRadioButton8"},
                                       {"suiRadioButton9", "suiRadioButton10"}};

} // namespace

TReviewForm::TReviewForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_queue(std::make_unique<ReviewQueue>(*client))
{
    setObjectName(QStringLiteral("ReviewForm"));
    setWindowTitle(QStringLiteral("待审核信息"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("suiPageControl1"));
    layout->addWidget(m_pages);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("suiPopupMenu1"));
    m_open = m_menu->addAction(QStringLiteral("审核"), this, [this] { N1Click(); });
    // The page values must run from 0 without gaps, in this order: buildPage appends to
    // m_pageControls, and the tab index, the controls and kButtonNames are all addressed by the
    // same number.
    for (int page = SaleOrders; page <= Expenses; ++page)
        m_pages->addTab(buildPage(page), pageCaption(page));
    // Connected after the tabs are in, so that adding them does not run ShowStatus.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { ShowStatus(); });
}

// Defined here because the header only declares ReviewQueue, and the unique_ptr needs the complete
// type to delete it.
TReviewForm::~TReviewForm() = default;

QWidget* TReviewForm::buildPage(int page)
{
    auto* widget = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(widget);
    auto* filter = new QGroupBox(QStringLiteral("过滤选项"), widget);
    auto* buttons = new QHBoxLayout(filter);
    PageControls controls;
    controls.pending = new QRadioButton(QStringLiteral("待审核单据"), filter);
    controls.pending->setObjectName(QString::fromLatin1(kButtonNames[page][0]));
    controls.pending->setChecked(true);
    controls.approved = new QRadioButton(QStringLiteral("已审核单据"), filter);
    controls.approved->setObjectName(QString::fromLatin1(kButtonNames[page][1]));
    buttons->addWidget(controls.pending);
    buttons->addWidget(controls.approved);
    buttons->addStretch(1);
    layout->addWidget(filter);
    controls.grid = new TLQDBGrid(widget);
    controls.grid->setObjectName(QStringLiteral("LQDBGrid%1").arg(page + 1));
    controls.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    controls.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    controls.grid->setColumns(pageColumns(page));
    layout->addWidget(controls.grid, 1);
    // The clicked signal comes from the user's click, not from setChecked, so checking a button in
    // code does not filter. One switch also gives one call, where toggled would fire for both
    // buttons.
    for (QRadioButton* button : {controls.pending, controls.approved})
        connect(button, &QRadioButton::clicked, this, [this, page] { filterClick(page); });
    TLQDBGrid* grid = controls.grid;
    // The grid pointer is captured by value because controls is a local of this method. All pages
    // share one menu, so its caption is set just before it pops up. The position is relative to
    // the viewport and is mapped from there.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
        suiPopupMenu1Popup();
        m_menu->popup(grid->viewport()->mapToGlobal(at));
    });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { N1Click(); });
    m_pageControls.append(controls);
    return widget;
}

// The order matters: bindGrids takes only lists that are already open, so openLists comes first.
// The filters are then set from the radio buttons for all pages, not just the visible one.
void TReviewForm::FormShow()
{
    m_queue->openLists();
    bindGrids();
    TT_MDIForm::FormShow();
    for (int page = SaleOrders; page <= Expenses; ++page)
        filterClick(page);
    m_pages->setCurrentIndex(SaleOrders);
    ShowStatus();
}

void TReviewForm::FormActivate()
{
    TT_MDIForm::FormActivate();
    // A grid without a list means the page was not opened or the user may not review it, so there
    // is no filter to restore.
    if (grid(Expenses)->dataSet())
        filterClick(Expenses);
}

void TReviewForm::FormClose()
{
    TT_MDIForm::FormClose();
}

void TReviewForm::bindGrids()
{
    for (int page = SaleOrders; page <= Expenses; ++page) {
        DataSet* list = m_queue->list(page);
        // A page whose right the user lacks stays empty.
        const bool shown = list && list->isActive() && m_queue->mayReview(page);
        // A grid is rebound only when its list changes, and it is unbound when the list is closed
        // or the right is missing.
        if (grid(page)->dataSet() != (shown ? list : nullptr))
            grid(page)->setDataSet(shown ? list : nullptr);
    }
}

// The title is set after the base class has prepared the controls, so that this one stands.
void TReviewForm::PrepareControls()
{
    TT_MDIForm::PrepareControls();
    for (const PageControls& controls : std::as_const(m_pageControls)) {
        const int column = controls.grid->findColumn(kMaker);
        if (column >= 0)
            controls.grid->setColumnTitle(column, QStringLiteral("制单人"));
    }
}

void TReviewForm::filterClick(int page)
{
    m_queue->setPending(page, pendingButton(page)->isChecked());
    // Filtering a hidden page must not touch the status, which counts the visible page's records.
    if (page == m_pages->currentIndex())
        ShowStatus();
}

void TReviewForm::ShowStatus()
{
    const DataSet* list = grid(m_pages->currentIndex())->dataSet();
    if (!list || !list->isActive()) {
        ClearStatus();
        return;
    }
    ShowRecordCount(list->recordCount());
}

// The grids are bound again after the refresh because a list may have been opened or closed by it,
// and the display hooks follow the binding.
void TReviewForm::RefreshData()
{
    m_queue->RefreshData();
    bindGrids();
    HookFieldDisplay();
    ShowStatus();
}

void TReviewForm::suiPopupMenu1Popup()
{
    const int page = m_pages->currentIndex();
    m_open->setText(openCaption(page, pendingButton(page)->isChecked()));
}

void TReviewForm::N1Click()
{
    const int page = m_pages->currentIndex();
    DataSet* list = grid(page)->dataSet();
    if (!list || !list->isActive() || list->isEmpty())
        return;
    const int action = ReviewRules::openAction(pendingButton(page)->isChecked());
    switch (page) {
    case SaleOrders:
    case StockOrders:
        openOrder(page, action);
        break;
    case SaleGatherings:
    case StockGatherings:
        openRecord(page, action);
        break;
    default:
        openExpense(action);
        break;
    }
    // The dialog may have changed whether the document passes the page's filter, so the count is
    // taken again.
    ShowStatus();
}

void TReviewForm::openOrder(int page, int action)
{
    std::unique_ptr<TOrderEditorForm> dialog;
    if (page == SaleOrders)
        dialog = std::make_unique<TSet_ReviewSale_OrderForm>(*m_client, this);
    else
        dialog = std::make_unique<TSet_ReviewStock_OrderForm>(*m_client, this);
    // The action and the list must be set before exec, since the dialog reads both while it shows
    // and saves.
    dialog->ActionCode = action;
    dialog->OrderData = m_queue->list(page);
    dialog->exec();
}

void TReviewForm::openRecord(int page, int action)
{
    // The leading :: is needed because ReviewRules has an OrderKind of its own and its names are
    // in scope here. The store is declared before the dialog that is built on it, so it is
    // destroyed after the dialog.
    OrderStore store(*m_client,
                     page == SaleGatherings ? ::OrderKind::sales() : ::OrderKind::purchases());
    std::unique_ptr<TSet_Sale_GatheringForm> dialog;
    if (page == SaleGatherings)
        dialog = std::make_unique<TSet_ReviewSale_GatheringForm>(store, this);
    else
        dialog = std::make_unique<TSet_ReviewStock_GatheringForm>(store, this);
    dialog->ActionCode = action;
    dialog->Collections = m_queue->list(page);
    dialog->exec();
}

void TReviewForm::openExpense(int action)
{
    // Declared before the editor that takes it, so that it outlives the editor.
    ExpenseSheets data(*m_client);
    TSet_Cust_ExpensesForm editor(data, this);
    editor.ActionCode = action;
    editor.ExpenseData = m_queue->list(Expenses);
    editor.exec();
}
