/*
 * Shows the category tree beside a grid of rules and keeps the two in step through one
 * NodeSetData. A selection change runs TreeViewClick(), which locates the category row, filters
 * the rules and updates the record count. Editors and deletions work on the current rows of that
 * shared data, so the commands locate the category or test for rules first. After a category
 * changes, the tree is rebuilt from the data; after a rule changes, refreshing the count is
 * enough.
 */
#include "TNodeSet.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "Filter.h"
#include "LQDBGrid.h"
#include "NodeSetRules.h"
#include "Set_NodeSetDetail.h"
#include "Set_NodeSetType.h"

#include <DataSet.h>

#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// Pairs each rule field with its grid width in display order and takes the heading from the
// client's field captions.
QList<GridColumn> ruleColumns(TDM_ClientForm& client)
{
    QList<GridColumn> columns;
    const std::pair<const char*, int> fields[] = {
        {"NodeSet_Detail_Name", 120},    {"NodeSet_Detail_Context", 200},
        {"NodeSet_Detail_DateType", 90}, {"NodeSet_Detail_DateNum", 50},
        {"NodeSet_Detail_Time", 60},     {"Base_Cust_Rate_Name", 80},
        {"Base_Cust_Habit_Name", 80},    {"Base_Cust_Type_Name", 80},
        {"Base_Cust_Source_Name", 80},   {"Base_Cust_Trade_Name", 80},
        {"NodeSet_Detail_linkage", 60},  {"NodeSet_Detail_Object", 80},
        {"NodeSet_Detail_LnContxt", 200}};
    for (const auto& [field, width] : fields) {
        const QString name = QString::fromLatin1(field);
        columns.append({name, client.fieldCaption(name), width});
    }
    return columns;
}

} // namespace

TTNodeSetForm::TTNodeSetForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_data(*client)
{
    setObjectName(QStringLiteral("TNodeSetForm"));
    setWindowTitle(QStringLiteral("智能短信管理"));
    // The default editors run modally on the stack. Their action code and id are set before
    // exec(), because the category form reads them when it is first shown.
    TypeEditor = [](TTNodeSetForm& window, int actionCode, const QString& parentId) {
        TSet_NodeSetTypeForm editor(window.data(), &window);
        editor.ActionCode = actionCode;
        editor.ParentTypeID = parentId;
        editor.setWindowTitle((actionCode == 0 ? QStringLiteral("新建") : QStringLiteral("编辑")) +
                              window.TypeCaption);
        editor.exec();
    };
    RuleEditor = [](TTNodeSetForm& window, int actionCode, const QString& typeId) {
        TSet_NodeSetDetailForm editor(window.data(), &window);
        editor.ActionCode = actionCode;
        editor.TypeID = typeId;
        editor.setWindowTitle((actionCode == 0 ? QStringLiteral("新建") : QStringLiteral("编辑")) +
                              window.RuleCaption);
        editor.exec();
    };

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter);
    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid = new TLQDBGrid(splitter);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 700});

    // currentItemChanged covers keyboard moves and selection made by code; itemPressed adds a
    // press on the item that is already current, which changes nothing and so sends no such
    // signal. A click may therefore run the handler twice, which just applies the same filter
    // again.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { TreeViewClick(); });
    connect(m_tree, &QTreeWidget::itemPressed, this, [this] { TreeViewClick(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { EditRuleClick(); });

    m_typeMenu = new QMenu(this);
    m_typeMenu->addAction(QStringLiteral("新增短信类别"), this, [this] { NewTypeClick(); });
    m_typeMenu->addAction(QStringLiteral("编辑短信类别"), this, [this] { EditTypeClick(); });
    m_typeMenu->addAction(QStringLiteral("删除短信类别"), this, [this] { DeleteTypeClick(); });
    m_ruleMenu = new QMenu(this);
    m_ruleMenu->addAction(QStringLiteral("新增智能短信"), this, [this] { NewRuleClick(); });
    m_ruleMenu->addAction(QStringLiteral("编辑智能短信"), this, [this] { EditRuleClick(); });
    m_ruleMenu->addAction(QStringLiteral("删除智能短信"), this, [this] { DeleteRuleClick(); });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_typeMenu->popup(m_tree->viewport()->mapToGlobal(at)); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_ruleMenu->popup(m_grid->viewport()->mapToGlobal(at)); });

    // The order matters: the data is opened before the grid and tree use it, and TypeCaption is
    // set before FillTree() passes it on.
    m_data.openIfClosed();
    TypeCaption = m_data.typeCaption();
    RuleCaption = m_data.ruleCaption();
    m_grid->setColumns(ruleColumns(*client));
    m_grid->setDataSet(m_data.rules());
    FillTree();
}

void TTNodeSetForm::FormShow()
{
    TT_MDIForm::FormShow();
    // There may be no find dialog; when there is one, it is pointed at the rule grid and searches
    // by rule name.
    if (FindDialog) {
        FindDialog->Grid = m_grid;
        FindDialog->FieldName = QStringLiteral("NodeSet_Detail_Name");
    }
}

void TTNodeSetForm::ShowStatus()
{
    const DataSet* rules = m_data.rules();
    if (!rules->isActive()) {
        ClearStatus();
        return;
    }
    // Counts the rules data set as filtered for the selection, so it must run after filterRules().
    ShowRecordCount(rules->recordCount());
}

void TTNodeSetForm::RefreshData()
{
    m_data.reload();
    FillTree();
}

void TTNodeSetForm::FillTree()
{
    TreeFill::FillTreeView(m_data.typeRows(), m_tree, TypeCaption);
    m_tree->expandAll();
    // Rebuilding replaces the items, so the rule filter is applied again for whatever is current
    // now.
    TreeViewClick();
}

// Gives an empty string when nothing is selected or the node has no parent; a top-level node
// stands for no particular category.
QString TTNodeSetForm::selectedTypeId() const
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    return node && node->parent() ? TreeFill::dirKey(node) : QString();
}

// locateType() does two jobs: it tells whether the id still exists and makes that row current for
// the editor and delete commands. An id that cannot be found is replaced by an empty one for the
// filter.
void TTNodeSetForm::TreeViewClick()
{
    const QString typeId = selectedTypeId();
    m_data.filterRules(m_data.locateType(typeId) ? typeId : QString());
    ShowStatus();
}

// On success the selected category is also the current row, which EditTypeClick() relies on.
bool TTNodeSetForm::requireCategory()
{
    if (m_data.locateType(selectedTypeId()))
        return true;
    ClientDialogs::MessageDialog(QStringLiteral("请先选择具体的") + TypeCaption);
    return false;
}

// Opens the editor, then rebuilds the tree and restores the selection. The id is remembered rather
// than the item, since FillTree() replaces the items.
void TTNodeSetForm::openTypeEditor(int actionCode, const QString& parentId)
{
    TypeEditor(*this, actionCode, parentId);
    const QString keep = selectedTypeId();
    FillTree();
    if (!keep.isEmpty()) {
        // The wildcard with recursive matching returns the items at every depth, which are then
        // compared by key. If the category is gone, the selection stays as FillTree() left it;
        // otherwise setCurrentItem() brings the rule filter along through currentItemChanged.
        const auto found =
            m_tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem* item : found)
            if (TreeFill::dirKey(item) == keep)
                m_tree->setCurrentItem(item);
    }
}

void TTNodeSetForm::NewTypeClick()
{
    const QString selected = selectedTypeId();
    // locateType() reports whether the selection is a real category, and parentOfNew() picks the
    // parent from that answer and the id.
    openTypeEditor(0, NodeSetRules::parentOfNew(m_data.locateType(selected), selected));
}

void TTNodeSetForm::EditTypeClick()
{
    if (requireCategory())
        openTypeEditor(1, QString());
}

void TTNodeSetForm::DeleteTypeClick()
{
    if (!requireCategory())
        return;
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该智能短信类别吗？")))
        return;
    const QString typeId = selectedTypeId();
    // Rules or child categories under this one can refuse the deletion, so both are counted before
    // anything is removed.
    const QString refusal =
        NodeSetRules::deleteCategoryRefusal(m_data.ruleCount(typeId), m_data.childCount(typeId));
    if (!refusal.isEmpty()) {
        ClientDialogs::MessageDialog(refusal);
        return;
    }
    // Located again right before deleting, because deleteCurrentType() acts on the current row,
    // not on an id.
    if (m_data.locateType(typeId))
        m_data.deleteCurrentType();
    FillTree();
}

// A new rule belongs to the category selected now, so its id goes along; the count is refreshed
// afterwards because the editor may have added a row.
void TTNodeSetForm::openRuleEditor(int actionCode)
{
    RuleEditor(*this, actionCode, selectedTypeId());
    ShowStatus();
}

void TTNodeSetForm::NewRuleClick()
{
    openRuleEditor(0);
}

void TTNodeSetForm::EditRuleClick()
{
    const DataSet* rules = m_data.rules();
    // The menu can be opened over an empty grid, where there is no current rule to edit.
    if (rules->isActive() && !rules->isEmpty())
        openRuleEditor(1);
}

void TTNodeSetForm::DeleteRuleClick()
{
    const DataSet* rules = m_data.rules();
    if (!rules->isActive() || rules->isEmpty())
        return;
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该") + RuleCaption +
                                       QStringLiteral("吗？")))
        return;
    m_data.deleteCurrentRule();
    ShowStatus();
}
