/*
 * Shows the product types as a tree beside a grid of products, and lets both be added, edited and
 * deleted through context menus. Selecting a node runs suiTreeView1Click, which moves the type
 * data set to that node's record and filters the products by it; the menu handlers then work from
 * the tree's current node and the current records. Type and product data come from the goods
 * module, and other windows may touch its filters, so the node's filter is applied again on each
 * activation. After a type is edited or deleted the tree is rebuilt and the filter reapplied.
 */
#include "GoodsManage.h"

#include "ClientDialogs.h"
#include "ClientError.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "Filter.h"
#include "GoodsRules.h"
#include "LQDBGrid.h"
#include "Set_Goods.h"
#include "Set_GoodsType.h"

#include <DataSet.h>
#include <TreeFill.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

QList<GridColumn> productColumns()
{
    return {{"Product_Name", "产品名称", 160},
            {"Product_Unit", "计量单位", 70},
            {"Product_BatchID", "产品批号", 100},
            {"Product_BarCode", "条形码", 100},
            {"Product_Storage", "数量", 70},
            {"Stock_Standard_Price", "标准采购价", 80},
            {"Stock_Tiptop_Price", "最高采购价", 80},
            {"Sale_Standard_Price", "标准销售价", 80},
            {"Sale_Lowest_Price", "最低销售价", 80},
            {"Product_Tiptop_Storage", "最大库存量", 80},
            {"Product_Lowest_Storage", "最小库存量", 80},
            {"Product_Memo", "备注", 200}};
}

} // namespace

TGoodsManageForm::TGoodsManageForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_goods(TDM_GoodsForm::viewFor(client, this))
{
    setObjectName(QStringLiteral("GoodsManageForm"));
    setWindowTitle(QStringLiteral("商品管理"));
    // Checked before LoadData, which dereferences the module. Throwing here ends the construction,
    // so no form exists without its data.
    if (!m_goods)
        throw ClientError(QStringLiteral("商品数据模块不存在！"));

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter);
    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("suiTreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* panel = new QWidget(splitter);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_listCaption = new QLabel(panel);
    panelLayout->addWidget(m_listCaption);
    m_grid = new TLQDBGrid(panel);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    panelLayout->addWidget(m_grid);
    // Only the right side, index 1, is given a stretch, so extra width goes to the product list
    // and the tree keeps about its 200 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 600});

    // Arrow keys and any mouse press on a node apply the node's filter.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { suiTreeView1Click(); });
    // Needed besides currentItemChanged, which stays silent when the node pressed is already the
    // current one. Pressing another node may run the handler twice, which gives the same filter
    // again.
    connect(m_tree, &QTreeWidget::itemPressed, this, [this] { suiTreeView1Click(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { N5Click(); });

    m_typeMenu = new QMenu(this);
    m_typeMenu->addAction(QStringLiteral("新增"), this, [this] { N1Click(); });
    m_typeMenu->addAction(QStringLiteral("编辑"), this, [this] { N2Click(); });
    m_typeMenu->addAction(QStringLiteral("删除"), this, [this] { N3Click(); });
    m_productMenu = new QMenu(this);
    m_productMenu->addAction(QStringLiteral("新增"), this, [this] { N4Click(); });
    m_productMenu->addAction(QStringLiteral("编辑"), this, [this] { N5Click(); });
    m_productMenu->addAction(QStringLiteral("删除"), this, [this] { N6Click(); });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_typeMenu->popup(m_tree->viewport()->mapToGlobal(at)); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_productMenu->popup(m_grid->viewport()->mapToGlobal(at));
    });

    // LoadData comes first because it sets TypeCaption and ProductCaption, which the tree and the
    // menu texts below use.
    LoadData();
    FillTypeTree();
    // Appends to the existing texts, so this may run only once: "新增" with the default caption
    // becomes "新增商品类别", and a second pass would add the caption again.
    for (QAction* action : m_typeMenu->actions())
        action->setText(action->text() + TypeCaption);
    for (QAction* action : m_productMenu->actions())
        action->setText(action->text() + ProductCaption);
}

void TGoodsManageForm::LoadData()
{
    m_goods->openIfClosed(*m_goods->productTypes());
    m_goods->openIfClosed(*m_goods->products());
    TypeCaption = CustomCaptions::caption(
        m_client->CustomTableName(), QStringLiteral("Product_Type"), QStringLiteral("商品类别"));
    ProductCaption = CustomCaptions::caption(m_client->CustomTableName(), QStringLiteral("Product"),
                                             QStringLiteral("商品"));
    m_listCaption->setText(ProductCaption + QStringLiteral("列表"));
    m_grid->setColumns(productColumns());
    m_grid->setDataSet(m_goods->products());
}

void TGoodsManageForm::FillTypeTree()
{
    TreeFill::FillTreeView(m_goods->typeRows(), m_tree, TypeCaption);
    // A rebuilt tree starts with collapsed nodes, so the branches are opened again after every
    // refill.
    m_tree->expandAll();
}

void TGoodsManageForm::FormShow()
{
    TT_MDIForm::FormShow();
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = QStringLiteral("Product_Name");
    }
}

void TGoodsManageForm::FormActivate()
{
    TT_MDIForm::FormActivate();
    // Puts the node's filter back each time the window becomes active, as another window may have
    // changed the filtering of the products meanwhile.
    suiTreeView1Click();
}

void TGoodsManageForm::FormClose()
{
    // Only switches the filter off; its text may stay, since suiTreeView1Click sets a new one
    // before switching it on again.
    m_goods->products()->setFiltered(false);
    TT_MDIForm::FormClose();
}

void TGoodsManageForm::ShowStatus()
{
    const DataSet* items = m_goods->products();
    if (!items->isActive()) {
        ClearStatus();
        return;
    }
    ShowRecordCount(items->recordCount(), true);
}

void TGoodsManageForm::RefreshData()
{
    m_client->ReopenDataSet(*m_goods->productTypes());
    m_client->ReopenDataSet(*m_goods->products());
    ShowStatus();
}

// Three outcomes: without types or a current node the products are unfiltered; a node whose key is
// found filters them by that type; a node whose key matches no type shows them unfiltered as well.
// A successful locate also moves the type data set, and N3Click takes the type name for its
// question from that record. Each branch ends at enableControls, which must balance the
// disableControls above.
void TGoodsManageForm::suiTreeView1Click()
{
    DataSet* types = m_goods->productTypes();
    DataSet* items = m_goods->products();
    QTreeWidgetItem* node = m_tree->currentItem();
    items->disableControls();
    if (!types->isActive() || types->isEmpty() || !node) {
        items->setFiltered(false);
    } else if (types->locate(u"Product_Type_ID", TreeFill::dirKey(node))) {
        // The stock window may have left its record filter.
        items->clearRecordFilter();
        items->setFilter(GoodsRules::typeFilter(types->text(u"Product_Type_ID")));
        items->setFiltered(true);
    } else {
        items->setFiltered(false);
    }
    items->enableControls();
    ShowStatus();
}

bool TGoodsManageForm::nodeBelowRoot() const
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    // False both for no selection and for a top-level node, which has no parent. The handlers use
    // this to tell a real type from the root.
    return node && node->parent();
}

void TGoodsManageForm::openTypeEditor(int actionCode, const QString& parentId)
{
    // An action code of 0 means new, and other values are titled as an edit. The tree is rebuilt
    // after the dialog whatever its result, which replaces the nodes, so no node pointer may be
    // kept across this call.
    TSet_GoodsTypeForm editor(m_goods, this);
    editor.ActionCode = actionCode;
    editor.ParentTypeID = parentId;
    editor.setWindowTitle((actionCode == 0 ? QStringLiteral("新增") : QStringLiteral("编辑")) +
                          TypeCaption);
    editor.exec();
    FillTypeTree();
    suiTreeView1Click();
}

void TGoodsManageForm::N1Click()
{
    const bool below = nodeBelowRoot();
    // Moves to the selected type before its id is read below, as text() reads the current record.
    // At the root there is no type to find, and parentOfNewType is told so by the flag.
    if (below)
        m_goods->productTypes()->locate(u"Product_Type_ID",
                                        TreeFill::dirKey(m_tree->currentItem()));
    openTypeEditor(
        0, GoodsRules::parentOfNewType(below, m_goods->productTypes()->text(u"Product_Type_ID")));
}

void TGoodsManageForm::N2Click()
{
    if (!nodeBelowRoot())
        return;
    // Stops if the type is not found: the editor receives no id of the type to edit, so going on
    // could open whichever record happens to be current.
    if (!m_goods->productTypes()->locate(u"Product_Type_ID",
                                         TreeFill::dirKey(m_tree->currentItem())))
        return;
    openTypeEditor(1, QString());
}

void TGoodsManageForm::N3Click()
{
    DataSet* types = m_goods->productTypes();
    if (!types->isActive() || types->isEmpty())
        return;
    // Relies on the selected node's filter being in force, so that the products tested are those
    // of the type and not the whole stock.
    if (!m_goods->products()->isEmpty()) {
        ClientDialogs::MessageDialog(GoodsRules::typeHasProductsText(TypeCaption, ProductCaption));
        return;
    }
    if (!ClientDialogs::QuestionDialog(GoodsRules::deleteTypeQuestion(
            TypeCaption, types->text(u"Product_Type_Name"), ProductCaption)))
        return;
    // The root stands for no single type, so nothing is deleted for it. The key is read from the
    // tree before the refill below replaces the nodes.
    if (nodeBelowRoot())
        m_goods->deleteTypeBranch(TreeFill::dirKey(m_tree->currentItem()));
    FillTypeTree();
    suiTreeView1Click();
}

void TGoodsManageForm::openProductEditor(int actionCode)
{
    TSet_GoodsForm editor(m_goods, this);
    editor.ActionCode = actionCode;
    editor.setWindowTitle((actionCode == 0 ? QStringLiteral("新增") : QStringLiteral("编辑")) +
                          ProductCaption);
    editor.exec();
    // Unlike the type editor, this leaves the tree and the node's filter alone and only brings the
    // record count up to date.
    ShowStatus();
}

void TGoodsManageForm::N4Click()
{
    // A product needs a type to belong to, so the user is asked to add a type first.
    if (m_goods->productTypes()->isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请先新增") + TypeCaption +
                                     QStringLiteral("！"));
        return;
    }
    openProductEditor(0);
}

void TGoodsManageForm::N5Click()
{
    const DataSet* items = m_goods->products();
    if (items->isActive() && !items->isEmpty())
        openProductEditor(1);
}

void TGoodsManageForm::N6Click()
{
    const DataSet* items = m_goods->products();
    if (!items->isActive() || items->isEmpty())
        return;
    // The question names the product in the current row, and the deletion below acts on the
    // current product, so nothing may move the row in between.
    if (!ClientDialogs::QuestionDialog(
            GoodsRules::deleteProductQuestion(ProductCaption, items->text(u"Product_Name"))))
        return;
    m_goods->deleteCurrentProduct();
    ShowStatus();
}
