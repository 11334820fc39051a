/*
 * Builds and runs the window for editing the lookup tables, with one stacked page and grid per
 * table. The drop-down list picks a page by its caption; the change handler then sets CurrentGrid,
 * opens that page's data set through the store, points the find dialog at the grid and updates the
 * record count. New, edit and delete act on the page that holds CurrentGrid. The constructor fills
 * m_pageList and the stack together, so they share their indexes. PrepareControls has to set the
 * page titles before FormShow copies them into the list.
 */
#include "BaseData.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "Filter.h"
#include "LQDBGrid.h"
#include "Set_Area.h"
#include "Set_BaseData.h"

#include <DataSet.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// The order of the tests matters: Base_Cust_Area_Memo gets 320 because the Memo test comes before
// the area prefix, which would give 110. Base_Cust_Area_Code gets 80, Base_Cust_Area_City 110 and
// a name field such as Base_Cust_Rate_Name 200.
int columnWidth(const QString& field)
{
    if (field.endsWith(QLatin1String("Memo"))) {
        return 320;
    }
    if (field == QLatin1String("Base_Cust_Area_Code")) {
        return 80;
    }
    return field.startsWith(QLatin1String("Base_Cust_Area_")) ? 110 : 200;
}

} // namespace

TBaseDataForm::TBaseDataForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_store(*client)
{
    setObjectName(QStringLiteral("BaseDataForm"));
    setWindowTitle(QStringLiteral("基础数据"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择需要编辑的基础数据："), this));
    m_pages = new QComboBox(this);
    m_pages->setObjectName(QStringLiteral("suiComboBox1"));
    m_pages->setMinimumWidth(200);
    top->addWidget(m_pages);
    top->addStretch(1);
    const QList<QPair<QString, int>> buttons{
        {QStringLiteral("新增"), 0}, {QStringLiteral("编辑"), 1}, {QStringLiteral("删除"), 2}};
    // The tag is the action and also numbers the object name: tag 0 is suiButton1, tag 2 is
    // suiButton3. Tags 0 and 1 go on to suiButton1Click unchanged, so they must keep the values
    // the editors expect.
    for (const auto& [text, tag] : buttons) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("suiButton%1").arg(tag + 1));
        top->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, tag = tag] {
            if (tag == 2) {
                suiButton3Click();
            } else {
                suiButton1Click(tag);
            }
        });
    }
    layout->addLayout(top);

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("新增"), this, [this] { suiButton1Click(0); });
    m_menu->addAction(QStringLiteral("编辑"), this, [this] { suiButton1Click(1); });
    m_menu->addAction(QStringLiteral("删除"), this, [this] { suiButton3Click(); });

    // The pages' tabs are never shown: the drop-down list chooses the page.
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    // The stack widget and the m_pageList entry are added in the same pass. Index i must mean the
    // same table in both, because PrepareControls and suiComboBox1Change use one index for the
    // two.
    for (const BaseDataTable& table : BaseDataRules::tables()) {
        auto* page = new QWidget(m_stack);
        page->setObjectName(table.table);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* grid = new TLQDBGrid(page);
        grid->setObjectName(QStringLiteral("LQDBGrid_") + table.table);
        grid->setTag(1); // titles from field captions only
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
            m_menu->popup(grid->viewport()->mapToGlobal(pos));
        });
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { suiButton1Click(1); });
        QList<GridColumn> columns;
        for (const QString& field : table.gridFields()) {
            columns << GridColumn{field, m_store.fieldCaption(field), columnWidth(field)};
        }
        grid->setColumns(columns);
        // The constructor only attaches the data set; suiComboBox1Change opens it when its page is
        // chosen.
        grid->setDataSet(m_store.dataSet(table));
        pageLayout->addWidget(grid);
        m_stack->addWidget(page);
        m_pageList << Page{table, grid};
    }
    connect(m_pages, &QComboBox::currentIndexChanged, this, [this] { suiComboBox1Change(); });
    resize(720, 460);
}

TLQDBGrid* TBaseDataForm::grid(const QString& table) const
{
    for (const Page& page : m_pageList) {
        if (page.table.table.compare(table, Qt::CaseInsensitive) == 0) {
            return page.grid;
        }
    }
    return nullptr;
}

// Before a page has been chosen CurrentGrid is null and the first page stands in. Null comes back
// only when there are no pages.
const TBaseDataForm::Page* TBaseDataForm::currentPage() const
{
    for (const Page& page : m_pageList) {
        if (page.grid == CurrentGrid) {
            return &page;
        }
    }
    return m_pageList.isEmpty() ? nullptr : &m_pageList.first();
}

// Dereferences currentPage without a check, so it relies on the constructor having added at least
// one page.
const BaseDataTable& TBaseDataForm::currentTable() const
{
    return currentPage()->table;
}

QString TBaseDataForm::currentCaption() const
{
    return m_store.tableCaption(currentTable().table);
}

void TBaseDataForm::PrepareControls()
{
    TT_MDIForm::PrepareControls();
    // Every page is called by its table's custom caption.
    for (int p = 0; p < m_pageList.size(); ++p) {
        const Page& page = m_pageList[p];
        m_stack->widget(p)->setWindowTitle(m_store.tableCaption(page.table.table));
        const QList<GridColumn> columns = page.grid->columns();
        for (int i = 0; i < columns.size(); ++i) {
            page.grid->setColumnTitle(i, m_store.fieldCaption(columns[i].fieldName));
        }
    }
}

void TBaseDataForm::FormShow()
{
    TT_MDIForm::FormShow();
    // Adding the first item to an empty combo box changes its current index, which would run the
    // change handler while the list is half filled. With signals blocked, the handler runs once,
    // through the call at the end.
    const QSignalBlocker block(m_pages);
    m_pages->clear();
    for (int i = 0; i < m_stack->count(); ++i) {
        m_pages->addItem(m_stack->widget(i)->windowTitle());
    }
    m_pages->setCurrentIndex(0);
    suiComboBox1Change();
}

void TBaseDataForm::showTable(const QString& table)
{
    for (int i = 0; i < m_pageList.size(); ++i) {
        if (m_pageList[i].table.table.compare(table, Qt::CaseInsensitive) == 0) {
            if (m_pages->count() == 0) {
                FormShow();
            }
            m_pages->setCurrentIndex(i);
            // setCurrentIndex signals only when the index changes, so this call is what selects
            // and opens the table when its entry was already current.
            suiComboBox1Change();
            return;
        }
    }
}

void TBaseDataForm::suiComboBox1Change()
{
    // The page whose caption is the list's text.
    const QString text = m_pages->currentText();
    // The list text must equal the page's window title exactly. When no title matches, the page
    // and CurrentGrid stay as they were, and only the find dialog and the count are updated.
    for (int i = 0; i < m_stack->count(); ++i) {
        if (m_stack->widget(i)->windowTitle() == text) {
            m_stack->setCurrentIndex(i);
            CurrentGrid = m_pageList[i].grid;
            m_store.open(m_pageList[i].table);
            break;
        }
    }
    BindFind();
    ShowStatus();
}

void TBaseDataForm::BindFind()
{
    // The grid the find dialog served until now loses its filters first, so a page left behind
    // does not stay narrowed to an old search. Searching then starts on the new grid's first
    // column: the name field, or the country in the area table.
    if (FindDialog->Grid) {
        if (DataSet* ds = FindDialog->Grid->dataSet()) {
            ds->clearRecordFilter();
            ds->setFiltered(false);
            ds->setFilter(QString());
        }
    }
    FindDialog->Grid = CurrentGrid;
    FindDialog->FieldName =
        CurrentGrid && CurrentGrid->columnCount() > 0 ? CurrentGrid->columnField(0) : QString();
}

void TBaseDataForm::ShowStatus()
{
    DataSet* ds = CurrentGrid ? CurrentGrid->dataSet() : nullptr;
    ShowRecordCount(ds && ds->isActive() ? ds->recordCount() : 0);
}

void TBaseDataForm::RefreshData()
{
    showStatusText(QStringLiteral("正在刷新..."));
    // Lets the status text be painted before the reload, while clicks and keys are held back so
    // that the user cannot start another action in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QList<BaseDataTable> tables;
    for (const Page& page : m_pageList) {
        tables << page.table;
    }
    m_store.reload(tables);
    showStatusText(QStringLiteral("刷新完毕"));
}

void TBaseDataForm::suiButton1Click(int tag)
{
    const Page* page = currentPage();
    if (!page) {
        return;
    }
    DataSet* ds = m_store.dataSet(page->table);
    const bool edit = tag == SetFormProtocol::ActionEdit;
    // An edit needs a current row, so on a closed or empty table it ends without a message. New
    // goes on in both cases.
    if (edit && (!ds->isActive() || ds->isEmpty())) {
        return;
    }
    if (edit) {
        const QString refusal =
            BaseDataRules::editRefusal(page->table.table, m_store.isDefaultCurrentRow(page->table));
        if (!refusal.isEmpty()) {
            ClientDialogs::MessageDialog(refusal);
            return;
        }
    }
    // Only new can get here with a closed data set, since edit has already returned.
    if (!ds->isActive()) {
        m_store.open(page->table);
    }
    if (page->table.isArea()) {
        runEditor(new TSet_AreaForm(m_store, tag, this));
    } else {
        runEditor(new TSet_BaseDataForm(m_store, page->table, tag, this));
    }
    ShowStatus();
}

// The editor is deleted here after either path, so a hook must neither delete it nor keep the
// pointer. Without the delete, each editor would live on as a child of this window.
void TBaseDataForm::runEditor(TT_SetForm* editor)
{
    if (editorHook) {
        editorHook(editor);
    } else {
        editor->exec();
    }
    delete editor;
}

void TBaseDataForm::suiButton3Click()
{
    const Page* page = currentPage();
    if (!page) {
        return;
    }
    m_store.deleteCurrent(page->table, currentCaption());
    ShowStatus();
}
