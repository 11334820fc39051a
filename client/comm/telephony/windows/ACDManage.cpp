/*
 * Shows the ACD groups as a tree beside a grid of extensions, and runs the menu commands on both.
 * The tree's current node drives the rest: TreeClick passes its name to AcdData, which narrows the
 * extensions the grid is bound to. Editors run modally, after which the tree or the grid's
 * selection is refreshed. Commands on a group first check that a group node is current, since the
 * root stands for all groups.
 */
#include "ACDManage.h"

#include "AcdData.h"
#include "AcdRules.h"
#include "Set_ACD_Detail.h"
#include "Set_ACD_Type.h"

#include <ClientDialogs.h>
#include <DataSet.h>
#include <LQDBGrid.h>

#include <QAction>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>

using kestrel::DataSet;

namespace {
const QString kGroupTable = QStringLiteral("ACD_Type");
const QString kExtensionTable = QStringLiteral("ACD_Detail");
const QString kGroupName = QStringLiteral("ACD_Type_Name");
} // namespace

// The order matters: the data sets are opened before the grid is bound and the tree is filled from
// them, and BuildTree needs the widgets that buildLayout creates.
TACDManageForm::TACDManageForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_data(std::make_unique<AcdData>(*client))
{
    setObjectName(QStringLiteral("ACDManageForm"));
    setWindowTitle(QStringLiteral("ACD设置"));
    m_data->Open();
    buildLayout();
    buildMenus();
    BuildTree();
}

// Defaulted here because the unique_ptr needs the complete AcdData type to delete it.
TACDManageForm::~TACDManageForm() = default;

void TACDManageForm::buildLayout()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid = new TLQDBGrid(splitter);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setDataSet(&m_data->extensions());
    m_grid->setColumns({{QStringLiteral("ACD_Detail_Phone"), QStringLiteral("分机号"), 120}});
    splitter->setSizes({220, 380});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(600, 420);
    // A mouse-down or an arrow key moves the current node; both show its extensions.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { TreeClick(); });
    // Pressing the node that is already current changes nothing in the tree, so the press is
    // connected as well to show its extensions again.
    connect(m_tree, &QTreeWidget::itemPressed, this, [this] { TreeClick(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TACDManageForm::EditExtensionClick);
}

void TACDManageForm::buildMenus()
{
    // Each action is owned by its widget, whose context menu lists the actions in the order they
    // are added.
    auto add = [this](QWidget* target, const QString& text, void (TACDManageForm::*slot)()) {
        auto* action = new QAction(text, target);
        connect(action, &QAction::triggered, this, slot);
        target->addAction(action);
    };
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    add(m_tree, QStringLiteral("新增ACD组"), &TACDManageForm::NewGroupClick);
    add(m_tree, QStringLiteral("编辑ACD组"), &TACDManageForm::EditGroupClick);
    add(m_tree, QStringLiteral("删除ACD组"), &TACDManageForm::DeleteGroupClick);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    add(m_grid, QStringLiteral("新增ACD分机"), &TACDManageForm::NewExtensionClick);
    add(m_grid, QStringLiteral("编辑ACD分机"), &TACDManageForm::EditExtensionClick);
    add(m_grid, QStringLiteral("删除ACD分机"), &TACDManageForm::DeleteExtensionClick);
}

// Rebuilds the tree from the data set and selects the group that is current there, so a group just
// saved can be selected again.
void TACDManageForm::BuildTree()
{
    DataSet& groups = m_data->groups();
    // Without the block, clearing or filling the tree could run TreeClick, and ShowGroup could
    // move the current group before its name is read below.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("ACD组")});
    root->setIcon(0, icon);
    const int column = groups.indexOf(kGroupName);
    // Reads by row number, which leaves the current record where it is.
    for (int row = 0; row < groups.recordCount(); ++row)
        new QTreeWidgetItem(root, {groups.textAt(row, column)});
    for (int i = 0; i < root->childCount(); ++i)
        root->child(i)->setIcon(0, icon);
    m_tree->expandAll();
    const QString current = groups.isEmpty() ? QString() : groups.text(column);
    QTreeWidgetItem* selected = nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        if (!current.isEmpty() && root->child(i)->text(0) == current) {
            root->child(i)->setSelected(true);
            // If several nodes bear the name, the first one becomes current.
            selected = selected ? selected : root->child(i);
        }
    }
    if (selected)
        m_tree->setCurrentItem(selected);
    // The tree's signals are still blocked here, so the extensions must be refreshed by hand.
    // Without a matching group no node is current, and all extensions are shown.
    TreeClick();
}

// A node with a parent is a group. The root, or no node at all, gives an empty name, which
// ShowGroup answers with all extensions.
void TACDManageForm::TreeClick()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    m_data->ShowGroup(node && node->parent() ? node->text(0) : QString());
}

// Tells the user to choose a group when the root or nothing is current; callers may use
// currentItem without a null test once this is true.
bool TACDManageForm::groupNodeSelected()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (node && node->parent())
        return true;
    ClientDialogs::ShowInfo(AcdRules::ChooseGroupText(m_data->tableCaption(kGroupTable)));
    return false;
}

// Action 0 creates and 1 edits. ActionCode is set before exec, which returns when the dialog
// closes; the tree is rebuilt just when something was saved, as a name may be new or changed.
void TACDManageForm::openGroupEditor(int action)
{
    TSet_ACD_TypeForm editor(*m_data, this);
    editor.ActionCode = action;
    editor.setWindowTitle((action == 0 ? QStringLiteral("新建") : QStringLiteral("编辑")) +
                          m_data->tableCaption(kGroupTable));
    editor.exec();
    if (editor.Saved)
        BuildTree();
}

void TACDManageForm::openExtensionEditor(int action)
{
    TSet_ACD_DetailForm editor(*m_data, this);
    editor.ActionCode = action;
    editor.setWindowTitle((action == 0 ? QStringLiteral("新建") : QStringLiteral("编辑")) +
                          m_data->tableCaption(kExtensionTable));
    editor.exec();
    // A new or moved extension shows only under its own group.
    TreeClick();
}

void TACDManageForm::NewGroupClick()
{
    openGroupEditor(0);
}

void TACDManageForm::EditGroupClick()
{
    if (!groupNodeSelected())
        return;
    // The editor works on the data set's current group, so the record is brought in line with the
    // tree's node first.
    m_data->ShowGroup(m_tree->currentItem()->text(0));
    openGroupEditor(1);
}

void TACDManageForm::DeleteGroupClick()
{
    if (!groupNodeSelected())
        return;
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该ACD组吗？")))
        return;
    // DeleteGroup acts on the current group and judges by the extensions shown. Both must belong
    // to the chosen node, so a group that is not found ends the command before anything is
    // deleted.
    if (!m_data->ShowGroup(m_tree->currentItem()->text(0)))
        return;
    const QString refusal = m_data->DeleteGroup();
    // A refusal leaves the tree as it is.
    if (!refusal.isEmpty()) {
        ClientDialogs::ShowInfo(refusal);
        return;
    }
    BuildTree();
}

void TACDManageForm::NewExtensionClick()
{
    openExtensionEditor(0);
}

// Also reached by a double click in the grid. The editor loads the current extension, so an empty
// list has nothing to open.
void TACDManageForm::EditExtensionClick()
{
    if (m_data->extensions().isEmpty())
        return;
    openExtensionEditor(1);
}

void TACDManageForm::DeleteExtensionClick()
{
    if (m_data->extensions().isEmpty())
        return;
    // Asked after the empty test, so the user is not asked to confirm a deletion with no row
    // behind it.
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该ACD分机号吗？")))
        return;
    m_data->DeleteExtension();
}
