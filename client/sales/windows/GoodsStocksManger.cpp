/*
 * Lists the purchase orders and opens, creates or deletes them through the store and a modal
 * editor. The grid shows ClientDataSet1, the window's own list, which is loaded at the first
 * FormShow and again when the client signals a reload. Menu and double click lead to the same N
 * methods, and these pass the list itself to the editor or the store. The status line is renewed
 * after loads, new orders and deletions.
 */
#include "GoodsStocksManger.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "Filter.h"
#include "GridHelpers.h"
#include "LQDBGrid.h"
#include "Set_StockManger.h"

#include <QMenu>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

QList<GridColumn> listColumns()
{
    return {{"Stock_Order_ID", "单据编号", 100},        {"Stock_Order_Date", "开单日期", 85},
            {"Stock_Order_Sum_Money", "金额合计", 90},  {"Stock_Order_Refered", "是否已提交", 75},
            {"Stock_Order_Checked", "是否已审核", 75},  {"Stock_Order_Audit_Man", "审核人", 70},
            {"Stock_Order_Audit_Date", "审核日期", 85}, {"Stock_Order_Memo", "备注", 200}};
}

} // namespace

// Sets up the grid, menu and reload signals but loads no rows. The three actions have to exist
// before setMenuRights receives them.
TGoodsStocksMangerForm::TGoodsStocksMangerForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_store(*client, OrderKind::purchases())
{
    // Reload requests are matched against this object name, so it must stay equal to the name the
    // client sends.
    setObjectName(QStringLiteral("GoodsStocksMangerForm"));
    setWindowTitle(QStringLiteral("采购购进"));
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    m_grid = new TLQDBGrid(this);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setColumns(listColumns());
    m_grid->setDataSet(&ClientDataSet1);
    layout->addWidget(m_grid);
    m_menu = new QMenu(this);
    m_new = m_menu->addAction(QStringLiteral("新增"), this, [this] { N1Click(); });
    m_edit = m_menu->addAction(QStringLiteral("编辑"), this, [this] { N2Click(); });
    m_delete = m_menu->addAction(QStringLiteral("删除"), this, [this] { N3Click(); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateMenuRights();
        m_menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    // Double click follows the edit action's enabled state, so it can't open the editor where the
    // menu entry is disabled.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_edit->isEnabled())
            N2Click();
    });
    connect(m_client, &TDM_ClientForm::windowReloadRequested, this, [this](const QString& form) {
        if (form == objectName())
            ReloadList();
    });
    connect(m_client, &TDM_ClientForm::dataSetReloaded, this, [this](const QString& name) {
        if (name.compare(QStringLiteral("pmx_Stock_Order"), Qt::CaseInsensitive) == 0)
            ReloadList();
    });
    setMenuRights({QStringLiteral("rotStock_Order"), m_new, m_edit, m_delete,
                   [this] { return ClientDataSet1.isActive() && !ClientDataSet1.isEmpty(); }});
}

void TGoodsStocksMangerForm::FormShow()
{
    TT_MDIForm::FormShow();
    // Loading, captions and sorting happen at the first show; a later show of the same object
    // keeps the list as it is.
    if (m_started)
        return;
    m_started = true;
    m_store.ReloadList(ClientDataSet1, false);
    const QString table =
        m_store.tableCaption(QStringLiteral("Stock_Order"), QStringLiteral("采购记录"));
    m_new->setText(QStringLiteral("新增") + table);
    m_edit->setText(QStringLiteral("编辑") + table);
    m_delete->setText(QStringLiteral("删除") + table);
    UpdateMenuRights();
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = QStringLiteral("Stock_Order_ID");
    }
    // Sorting comes after the load, when the grid has its rows and fields.
    GridHelpers::SortGridByField(m_grid, QStringLiteral("Stock_Order_Date"));
    ShowStatus();
}

// Runs the editor modally on the window's own data set, so its changes reach the grid without a
// copy back. Code 0 means new and 1 means edit, as N1Click and N2Click pass them.
void TGoodsStocksMangerForm::runEditor(int actionCode, const QString& caption)
{
    TSet_StockMangerForm editor(*m_client, this);
    editor.ActionCode = actionCode;
    editor.OrderData = &ClientDataSet1;
    editor.CustomerData = &m_store.set(QStringLiteral("pmx_CustManage"));
    editor.setWindowTitle(caption);
    editor.exec();
}

void TGoodsStocksMangerForm::N1Click()
{
    runEditor(0, m_new->text()); // "新增" + the table caption already
    ShowStatus();
}

void TGoodsStocksMangerForm::N2Click()
{
    // Editing needs a current row, so a closed or empty list makes this a silent no-op, even when
    // it is called from outside the menu.
    if (ClientDataSet1.isActive() && !ClientDataSet1.isEmpty())
        runEditor(1, m_edit->text());
}

void TGoodsStocksMangerForm::N3Click()
{
    if (!ClientDataSet1.isActive() || ClientDataSet1.isEmpty())
        return;
    const QString table =
        m_store.tableCaption(QStringLiteral("Stock_Order"), QStringLiteral("采购记录"));
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确定要删除该 ") + table +
                                       QStringLiteral(" 吗？")))
        return;
    // Approved is the refusal case: the message explains why the order stays.
    if (m_store.deleteOrder(ClientDataSet1) == OrderStore::Deleted::Approved)
        ClientDialogs::MessageDialog(OrderRules::deleteRefusal(true));
    ShowStatus();
}

void TGoodsStocksMangerForm::ShowStatus()
{
    if (ClientDataSet1.isActive())
        ShowRecordCount(ClientDataSet1.recordCount(), true);
    else
        ClearStatus();
}

// Differs from ReloadList in the flag given to the store and in leaving out HookFieldDisplay.
void TGoodsStocksMangerForm::RefreshData()
{
    m_store.ReloadList(ClientDataSet1, true);
    ShowStatus();
}

void TGoodsStocksMangerForm::ReloadList()
{
    m_store.ReloadList(ClientDataSet1, false);
    HookFieldDisplay();
    ShowStatus();
}

void TGoodsStocksMangerForm::FormClose()
{
    ClearStatus();
    TT_MDIForm::FormClose();
}
