/*
 * Shows products and the history of their stock adjustments on two tabs, filters both lists as the
 * user types, and starts a new adjustment. The data sets come from the goods module, and the
 * window narrows them with record filters that it takes off again in FormClose. Changes in an
 * editor go to one handler per page, which passes a new filter to the module and renews the count.
 * The grid of the current tab decides what the status line, the find dialog and the Excel export
 * work on.
 */
#include "Goods_ChangeStorage.h"

#include "ClientError.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "Filter.h"
#include "GoodsRules.h"
#include "LQDBGrid.h"
#include "Set_Goods_ChangeStorage.h"

#include <ComboFill.h>
#include <ComboHelpers.h>
#include <DataSet.h>
#include <GridExportDialog.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;
using kestrel::RecordRef;

namespace {

// Caption and editor left to right: 15 pixels after a caption, 30 after an editor.
void addFilter(QHBoxLayout* bar, const QString& caption, QWidget* editor)
{
    // One layout spacing is subtracted because the layout adds it on its own. With a spacing of 6,
    // the calls add 9 and 24 pixels, which gives the 15 and 30 wanted.
    bar->addWidget(new QLabel(caption, editor->parentWidget()));
    bar->addSpacing(15 - bar->spacing());
    bar->addWidget(editor);
    bar->addSpacing(30 - bar->spacing());
}

// Fills combo with the names of column field of dataSet, "[全部]" last and chosen.
void fillChoice(QComboBox* combo, const DataSet& dataSet, const QString& field)
{
    kestrel::FillComboFromDataSet(&dataSet, combo, field, {GoodsRules::allEntry(), true},
                                  kestrel::kComboLastItem);
}

} // namespace

// The order of the steps matters: the data sets are opened before the pages that read them, both
// pages exist before the menu and signals use their grids, and the filters are applied last.
// Throws a ClientError if there is no goods module.
TGoods_ChangeStorageForm::TGoods_ChangeStorageForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_goods(TDM_GoodsForm::viewFor(client, this))
{
    setObjectName(QStringLiteral("Goods_ChangeStorageForm"));
    setWindowTitle(QStringLiteral("库存调整"));
    if (!m_goods)
        throw ClientError(QStringLiteral("商品数据模块不存在！"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("suiPageControl1"));
    layout->addWidget(m_pages);

    // Opened before the pages are built, because productPage fills its type box straight from the
    // product types. Sets that are already open are left as they are.
    for (const char* name : {"pmx_Product_Type", "pmx_Product", "pmx_Product_ChangeStorage"})
        m_goods->openIfClosed(*m_goods->dataSet(QString::fromLatin1(name)));
    // The order of the tabs is fixed by other code: shownGrid and suiPopupMenu1Popup take index 1
    // for the history page.
    m_pages->addTab(productPage(),
                    CustomCaptions::caption(m_client->CustomTableName(), QStringLiteral("Product"),
                                            QStringLiteral("商品列表")));
    m_pages->addTab(historyPage(), QStringLiteral("库存调整记录"));

    m_menu = new QMenu(this);
    m_newAdjustment =
        m_menu->addAction(QStringLiteral("新增库存调整记录"), this, [this] { N1Click(); });
    m_separator = m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("另存为Excel文件"), this,
                      [this] { kestrel::ExportGridToExcel(shownGrid()); });
    connect(m_menu, &QMenu::aboutToShow, this, [this] { suiPopupMenu1Popup(); });
    for (TLQDBGrid* grid : {m_productGrid, m_historyGrid}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            m_menu->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    // On the product page this is the way to a new adjustment, since the menu entry for it is
    // hidden there.
    connect(m_productGrid, &QAbstractItemView::doubleClicked, this, [this] { N1Click(); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { suiPageControl1Change(); });

    DataSet* items = m_goods->products();
    // This filter and the next read the editors whenever a row is tested, and they capture this,
    // so they must not stay on the data sets after the window is gone. The handlers called below
    // pass filters that hold copies of the texts instead.
    items->setRecordFilter([this](const RecordRef& row) {
        return GoodsRules::productPasses(m_type->currentText(), m_name->text(),
                                         row.text(u"Product_Type_Name"), row.text(u"Product_Name"));
    });
    m_goods->adjustments()->setRecordFilter([this](const RecordRef& row) {
        return GoodsRules::adjustmentPasses(
            m_date->text(), m_operator->currentText(), m_historyName->text(),
            row.text(u"Product_ChangeStorage_Date"), row.text(u"User_Sale_Man_Name"),
            row.text(u"Product_Name"));
    });
    m_pages->setCurrentIndex(0);
    m_client->ReopenDataSet(*m_goods->operators()); // the names offered follow the history
    // Filled this late because a change of the box runs suiEdit3Change, which needs the history
    // editors, both grids and the tab widget.
    fillChoice(m_operator, *m_goods->operators(), QStringLiteral("User_Sale_Man_Name"));
    // Both handlers are called explicitly so that the filters are in force from the start, whether
    // or not filling the boxes sent a signal.
    suiComboBox1Change();
    suiEdit3Change();
}

QWidget* TGoods_ChangeStorageForm::productPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    m_type = new QComboBox(page);
    m_type->setObjectName(QStringLiteral("suiComboBox1"));
    m_type->setMinimumWidth(140);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("suiEdit1"));
    addFilter(bar, m_client->fieldCaption(QStringLiteral("Product_Type_Name")), m_type);
    addFilter(bar, m_client->fieldCaption(QStringLiteral("Product_Name")), m_name);
    bar->addStretch(1);
    layout->addLayout(bar);
    // The box is filled before its signal is connected. Otherwise the change would run
    // suiComboBox1Change and then ShowStatus, which asks for the data set of a grid that is
    // created further down.
    fillChoice(m_type, *m_goods->productTypes(), QStringLiteral("Product_Type_Name"));
    // The type and the name share one handler, because the filter tests both texts together.
    connect(m_type, &QComboBox::currentTextChanged, this, [this] { suiComboBox1Change(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { suiComboBox1Change(); });
    m_productGrid = new TLQDBGrid(page);
    m_productGrid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_productGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_productGrid->setColumns({{"Product_Name", "产品名称", 180},
                               {"Product_Unit", "计量单位", 80},
                               {"Product_BatchID", "生产批号", 110},
                               {"Product_BarCode", "条形码", 110},
                               {"Product_Storage", "库存量", 80}});
    m_productGrid->setDataSet(m_goods->products());
    layout->addWidget(m_productGrid);
    return page;
}

// Builds the history tab. The operator box stays empty at this stage; the constructor fills it
// after reopening the operators.
QWidget* TGoods_ChangeStorageForm::historyPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    m_date = new QLineEdit(page);
    m_date->setObjectName(QStringLiteral("suiEdit2"));
    m_operator = new QComboBox(page);
    m_operator->setObjectName(QStringLiteral("suiComboBox2"));
    m_operator->setMinimumWidth(120);
    m_historyName = new QLineEdit(page);
    m_historyName->setObjectName(QStringLiteral("suiEdit3"));
    addFilter(bar, m_client->fieldCaption(QStringLiteral("Product_ChangeStorage_Date")), m_date);
    addFilter(bar, QStringLiteral("经手人"), m_operator);
    addFilter(bar, m_client->fieldCaption(QStringLiteral("Product_Name")), m_historyName);
    bar->addStretch(1);
    layout->addLayout(bar);
    connect(m_date, &QLineEdit::textChanged, this, [this] { suiEdit3Change(); });
    connect(m_operator, &QComboBox::currentTextChanged, this, [this] { suiEdit3Change(); });
    connect(m_historyName, &QLineEdit::textChanged, this, [this] { suiEdit3Change(); });
    m_historyGrid = new TLQDBGrid(page);
    m_historyGrid->setObjectName(QStringLiteral("LQDBGrid2"));
    m_historyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_historyGrid->setColumns({{"Product_ChangeStorage_Date", "调整日期", 140},
                               {"User_Sale_Man_Name", "操作员", 80},
                               {"Product_Name", "产品名称", 150},
                               {"Product_ChangeStorage_Before", "调整前数量", 80},
                               {"Product_ChangeStorage_After", "调整后数量", 80},
                               {"Product_ChangeStorage_Count", "调整数量", 80},
                               {"Product_ChangeStorage_Reason", "调整原因", 200},
                               {"Product_ChangeStorage_Memo", "备注", 200}});
    m_historyGrid->setDataSet(m_goods->adjustments());
    layout->addWidget(m_historyGrid);
    return page;
}

void TGoods_ChangeStorageForm::FormShow()
{
    TT_MDIForm::FormShow();
    // Gives the column the same wording as the filter above the grid. A negative index means the
    // column is not in the grid, and then the title is left alone.
    const int column = m_historyGrid->findColumn(QStringLiteral("User_Sale_Man_Name"));
    if (column >= 0)
        m_historyGrid->setColumnTitle(column, QStringLiteral("经手人"));
    const int date = m_historyGrid->findColumn(QStringLiteral("Product_ChangeStorage_Date"));
    // Acts as if the user had clicked the date column's title.
    if (date >= 0)
        m_historyGrid->TitleClick(date);
    // Points the find dialog at the current page's grid and sets the status line, without waiting
    // for a tab change.
    suiPageControl1Change();
}

// Applies both filters again from this window's editors, so that on return the lists match the
// texts on display.
void TGoods_ChangeStorageForm::FormActivate()
{
    TT_MDIForm::FormActivate();
    suiComboBox1Change();
    suiEdit3Change();
}

void TGoods_ChangeStorageForm::FormClose()
{
    // The data sets belong to the goods module, not to this window, so both are left unfiltered.
    // The filter function is removed first and filtering is then switched off.
    for (DataSet* dataSet : {m_goods->products(), m_goods->adjustments()}) {
        dataSet->clearRecordFilter();
        dataSet->setFiltered(false);
    }
    TT_MDIForm::FormClose();
}

// Serves the type box and the name field. The field positions are looked up once, outside the
// filter, instead of by name for each row.
void TGoods_ChangeStorageForm::suiComboBox1Change()
{
    const DataSet* items = m_goods->products();
    const int type = items->fieldIndex(u"Product_Type_Name");
    const int name = items->fieldIndex(u"Product_Name");
    TDM_GoodsForm::applyRecordFilter(
        m_goods->products(), [type, name, typeText = m_type->currentText(),
                              nameText = m_name->text()](const RecordRef& row) {
            return GoodsRules::productPasses(typeText, nameText, row.text(type), row.text(name));
        });
    // The count is taken after filtering, and for the grid of the current tab.
    ShowStatus();
}

// The history counterpart of suiComboBox1Change: date, operator and product name are tested
// together, so a change in one of them passes a filter built from the three current texts.
void TGoods_ChangeStorageForm::suiEdit3Change()
{
    const DataSet* history = m_goods->adjustments();
    const int date = history->fieldIndex(u"Product_ChangeStorage_Date");
    const int user = history->fieldIndex(u"User_Sale_Man_Name");
    const int name = history->fieldIndex(u"Product_Name");
    TDM_GoodsForm::applyRecordFilter(
        m_goods->adjustments(),
        [date, user, name, dateText = m_date->text(), userText = m_operator->currentText(),
         nameText = m_historyName->text()](const RecordRef& row) {
            return GoodsRules::adjustmentPasses(dateText, userText, nameText, row.text(date),
                                                row.text(user), row.text(name));
        });
    ShowStatus();
}

TLQDBGrid* TGoods_ChangeStorageForm::shownGrid() const
{
    // Index 1 is the history page; other values, including the -1 of a tab widget without a
    // current page, give the product grid.
    return m_pages->currentIndex() == 1 ? m_historyGrid : m_productGrid;
}

void TGoods_ChangeStorageForm::suiPageControl1Change()
{
    // The find dialog has to follow the tab, or it would search the hidden page's grid.
    // Product_Name is a column of both grids, so the same field works for either.
    if (FindDialog) {
        FindDialog->Grid = shownGrid();
        FindDialog->FieldName = QStringLiteral("Product_Name");
    }
    ShowStatus();
}

void TGoods_ChangeStorageForm::ShowStatus()
{
    const DataSet* shown = shownGrid()->dataSet();
    if (!shown || !shown->isActive()) {
        ClearStatus();
        return;
    }
    ShowRecordCount(shown->recordCount(), true);
}

// Reopens both lists whichever tab is in front, because an adjustment concerns the product as well
// as the history. The entries of the type and operator boxes are not refilled.
void TGoods_ChangeStorageForm::RefreshData()
{
    m_client->ReopenDataSet(*m_goods->products());
    m_client->ReopenDataSet(*m_goods->adjustments());
    ShowStatus();
}

// Runs on aboutToShow, before the menu appears. On the product page the new entry and its
// separator are hidden, which leaves just the export.
void TGoods_ChangeStorageForm::suiPopupMenu1Popup()
{
    const bool history = m_pages->currentIndex() == 1;
    m_newAdjustment->setVisible(history);
    m_separator->setVisible(history);
}

void TGoods_ChangeStorageForm::N1Click()
{
    // An adjustment needs a product, so with an empty product list the dialog is not opened.
    if (m_goods->products()->isEmpty())
        return;
    TSet_Goods_ChangeStorageForm dialog(m_goods, this);
    // The action code is set before exec, so the dialog knows its mode when it starts.
    dialog.ActionCode = SetFormProtocol::ActionNew;
    dialog.exec();
    ShowStatus();
}
