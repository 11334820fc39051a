/*
 * Shows the accounts, the query groups and the operation groups on three pages over one RightsData
 * object, and writes changed rights as soon as a box is clicked. A click in either tree goes
 * through TreeNodeClick to SelectGroup, which moves both trees and m_data to the group and has
 * LoadRights set the boxes; a box click runs the other way, through writeClass into the mask of
 * its class. LoadingRights and m_syncingTrees are raised while code changes boxes or tree nodes,
 * so that the handlers ignore those changes. m_designs, m_lists and m_allBoxes share one index per
 * list of boxes.
 */
#include "BaseData_Right.h"

#include "ClientDialogs.h"
#include "CoreHooks.h"
#include "DM_Client.h"
#include "GridHelpers.h"
#include "KestrelApplication.h"
#include "LQDBGrid.h"
#include "RunModeChoice.h"
#include "Set_BaseData_UserQueryRight.h"
#include "Set_BaseData_UserRightGroup.h"
#include "TreeFill.h"

#include <DataSet.h>
#include <DataSetModel.h>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// Holds the one runner that all windows of this class share. As a local static it is built on
// first use, so setEditorRunner can be called before a window exists.
TBaseData_RightForm::EditorRunner& editorRunner()
{
    static TBaseData_RightForm::EditorRunner runner;
    return runner;
}

constexpr int kBoxColumns = 4;

// A page of boxes scrolls rather than stretching the window.
QScrollArea* scrolled(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

QTreeWidget* groupTree(QWidget* parent, const QString& name)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setMinimumWidth(160);
    tree->setMaximumWidth(240);
    return tree;
}

// The same action goes to the toolbar and to the owner, whose ActionsContextMenu policy shows it
// as a context menu. Enabling or disabling it therefore acts on both places.
QAction* menuItem(QWidget* owner, QToolBar* bar, const QString& text)
{
    auto* action = new QAction(text, owner);
    owner->addAction(action);
    bar->addAction(action);
    return action;
}

} // namespace

TBaseData_RightForm::TBaseData_RightForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_data(*client)
{
    setObjectName(QStringLiteral("BaseData_RightForm"));
    setWindowTitle(QStringLiteral("用户权限设置"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages);

    // FormCreate: the data sets, the pages, the trees, the first group's boxes.
    m_data.OpenForWindow();
    m_pages->addTab(buildAccountPage(), QStringLiteral("用户权限设置"));
    m_pages->addTab(buildQueryPage(), QStringLiteral("查询权限组设置"));
    m_pages->addTab(buildOperationPage(), QStringLiteral("操作权限组设置"));
    m_pages->setCurrentIndex(0);
    // Connected after the pages are in, since adding the first one would already emit the signal.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { ShowStatus(); });
    // Needs the boxes made by buildOperationPage, and gives them their places in the layouts.
    applyVisibility();
    BuildGroupTrees();
    // BuildGroupTrees loads the boxes only when it finds a group to select. This call covers the
    // case without groups, where the boxes have to be cleared and disabled.
    LoadRights();
    resize(960, 640);
}

// FormClose clears the filter as well; this covers a window destroyed without being closed.
TBaseData_RightForm::~TBaseData_RightForm()
{
    // The shared data sets show all rows again, unless the data layer went first.
    if (m_client && m_client->baseData())
        m_data.ClearGroupFilter();
}

void TBaseData_RightForm::setEditorRunner(EditorRunner runner)
{
    editorRunner() = std::move(runner);
}

QWidget* TBaseData_RightForm::buildAccountPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_accountGrid = new TLQDBGrid(page);
    m_accountGrid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_accountGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_accountGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_accountGrid->setColumns(
        {{QStringLiteral("User_Department_Name"), QStringLiteral("部门名称"), 140},
         {QStringLiteral("User_Sale_Man_Name"), QStringLiteral("用户名"), 140},
         {QStringLiteral("Right_Module_Name"), QStringLiteral("权限组"), 140},
         {QStringLiteral("Right_UserRight_IsForbid"), QStringLiteral("是否停用"), 80}});
    m_accountGrid->setDataSet(&m_data.userRights());
    // The disabled flag reads as a yes or no, as Boolean fields do in every grid.
    m_accountGrid->dataSetModel()->setDisplayFormatter([](const kestrel::DataField& field,
                                                          const QVariant& value) {
        // 1 reads as "是" and 0 as "否". A null value falls through to the default text, so an unset
        // flag is not shown as a no.
        if (!value.isNull() &&
            field.name.compare(QLatin1String("Right_UserRight_IsForbid"), Qt::CaseInsensitive) == 0)
            return value.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否");
        return kestrel::DataSetModel::defaultDisplayText(field, value);
    });
    m_accountGrid->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_newAccount = menuItem(m_accountGrid, bar, QStringLiteral("新增操作员"));
    m_editAccount = menuItem(m_accountGrid, bar, QStringLiteral("编辑操作员"));
    QAction* remove = menuItem(m_accountGrid, bar, QStringLiteral("删除操作员"));
    m_changePassword = menuItem(m_accountGrid, bar, QStringLiteral("修改密码"));
    // Wraps a handler so that it runs inside KestrelApplication::guard. The returned lambda takes
    // no arguments, which lets it serve both triggered(bool) and doubleClicked(index).
    auto guarded = [](auto handler) { return [handler] { KestrelApplication::guard(handler); }; };
    connect(m_newAccount, &QAction::triggered, this, guarded([this] { NewAccountClick(); }));
    connect(m_editAccount, &QAction::triggered, this, guarded([this] { EditAccountClick(); }));
    connect(remove, &QAction::triggered, this, guarded([this] { DeleteAccountClick(); }));
    connect(m_changePassword, &QAction::triggered, this,
            guarded([this] { ChangePasswordClick(); }));
    connect(m_accountGrid, &QAbstractItemView::doubleClicked, this,
            guarded([this] { EditAccountClick(); }));
    layout->addWidget(bar);
    layout->addWidget(m_accountGrid, 1);
    return page;
}

QWidget* TBaseData_RightForm::buildQueryPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* split = new QSplitter(page);
    m_queryTree = groupTree(split, QStringLiteral("TreeView2"));
    m_memberGrid = new TLQDBGrid(split);
    m_memberGrid->setObjectName(QStringLiteral("LQDBGrid2"));
    m_memberGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_memberGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_memberGrid->setColumns(
        {{QStringLiteral("User_Department_Name"), QStringLiteral("部门名称"), 140},
         {QStringLiteral("User_Sale_Man_Name"), QStringLiteral("操作员列表"), 160}});
    m_memberGrid->setDataSet(&m_data.queryRights());
    m_memberGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    split->addWidget(m_queryTree);
    split->addWidget(m_memberGrid);
    split->setStretchFactor(1, 1);
    QAction* edit = menuItem(m_memberGrid, bar, QStringLiteral("修改查询权限组"));
    connect(edit, &QAction::triggered, this,
            [this] { KestrelApplication::guard([this] { EditQueryRightClick(); }); });
    connect(m_memberGrid, &QAbstractItemView::doubleClicked, this,
            [this] { KestrelApplication::guard([this] { EditQueryRightClick(); }); });
    // Two signals are needed: currentItemChanged follows the keyboard too, while itemClicked also
    // reports a click on the node that is already current. A click on another node raises both, so
    // TreeNodeClick must bear running twice for the same group.
    connect(m_queryTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeNodeClick(item); });
    connect(m_queryTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TreeNodeClick(item); });
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    return page;
}

QWidget* TBaseData_RightForm::buildOperationPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* split = new QSplitter(page);
    m_operationTree = groupTree(split, QStringLiteral("TreeView1"));
    m_operationTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction* add = menuItem(m_operationTree, bar, QStringLiteral("新增操作权限组"));
    QAction* edit = menuItem(m_operationTree, bar, QStringLiteral("编辑操作权限组"));
    QAction* remove = menuItem(m_operationTree, bar, QStringLiteral("删除操作权限组"));
    connect(add, &QAction::triggered, this,
            [this] { KestrelApplication::guard([this] { NewGroupClick(); }); });
    connect(edit, &QAction::triggered, this,
            [this] { KestrelApplication::guard([this] { EditGroupClick(); }); });
    connect(remove, &QAction::triggered, this,
            [this] { KestrelApplication::guard([this] { DeleteGroupClick(); }); });
    connect(m_operationTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeNodeClick(item); });
    connect(m_operationTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TreeNodeClick(item); });

    auto* rights = new QTabWidget(split);
    rights->setObjectName(QStringLiteral("RightPages"));
    QTabWidget* records = nullptr;
    QWidget* upkeep = nullptr;
    m_designs = RightsBoxes::Lists();
    // The design decides where a list goes. Lists of the page "资料编辑" become tabs inside one nested
    // tab widget, other lists with a panel name become group boxes stacked on one scrolling page,
    // and lists without a panel get a page of their own. The index i is handed to buildList, which
    // appends to m_lists and m_allBoxes, so the order of this loop keeps the three lists aligned.
    for (int i = 0; i < m_designs.size(); ++i) {
        const RightsBoxes::List& design = m_designs[i];
        QWidget* list = buildList(i, design);
        if (design.page == QStringLiteral("资料编辑")) {
            if (!records) {
                records = new QTabWidget(rights);
                rights->addTab(records, design.page);
            }
            records->addTab(scrolled(list), design.panel);
        } else if (!design.panel.isEmpty()) {
            // The shared page is made by the first list that needs it and takes that list's page
            // name as its title, so the lists stacked here have to name the same page.
            if (!upkeep) {
                upkeep = new QWidget;
                new QVBoxLayout(upkeep);
                rights->addTab(scrolled(upkeep), design.page);
            }
            auto* box = new QGroupBox(design.panel, upkeep);
            (new QVBoxLayout(box))->addWidget(list);
            upkeep->layout()->addWidget(box);
        } else {
            rights->addTab(scrolled(list), design.page);
        }
    }
    // The stretch goes in after the last group box and keeps them together at the top.
    if (upkeep)
        static_cast<QVBoxLayout*>(upkeep->layout())->addStretch();
    split->addWidget(m_operationTree);
    split->addWidget(rights);
    split->setStretchFactor(1, 1);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    return page;
}

// Makes the panel of one list: the "全部" box in row 0 and one box per right. The right boxes are
// only created here; applyVisibility puts them into the grid.
QWidget* TBaseData_RightForm::buildList(int list, const RightsBoxes::List& design)
{
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    auto* all = new QCheckBox(RightsBoxes::allBoxCaption(), panel);
    all->setObjectName(QStringLiteral("AllBox%1").arg(list));
    grid->addWidget(all, 0, 0);
    // clicked is emitted for the user's clicks but not for setChecked, so filling the boxes by
    // code does not come back as a click. The list index is captured by value because it must
    // outlive this call.
    connect(all, &QCheckBox::clicked, this,
            [this, list] { KestrelApplication::guard([this, list] { AllBoxClick(list); }); });
    m_allBoxes.append(all);
    QList<QCheckBox*> boxes;
    // Inside the loop the name design means the single box and hides the parameter; the range
    // expression still reads the list.
    for (const RightsBoxes::Box& design : design.boxes) {
        QString cls;
        RightsBoxes::SplitName(design.name, &cls, nullptr);
        // A provisional caption, the class name without its first three characters. LoadRights
        // replaces it when the data has a caption for the class.
        auto* box = new QCheckBox(cls.mid(3), panel);
        // The object name is the box's identity: LoadRights and the click handlers split it again
        // to learn the class and the right.
        box->setObjectName(design.name);
        connect(box, &QCheckBox::clicked, this,
                [this, box] { KestrelApplication::guard([this, box] { RightBoxClick(box); }); });
        boxes.append(box);
        m_boxes.append(box);
    }
    m_lists.append(boxes);
    for (int col = 0; col < kBoxColumns; ++col)
        grid->setColumnStretch(col, 1);
    // Row 100 takes the spare height and so pushes the boxes up. This holds while they end above
    // it: rows 1 to 99 with four columns have room for 396.
    grid->setRowStretch(100, 1);
    return panel;
}

void TBaseData_RightForm::applyVisibility()
{
    const bool telephony = m_client->TelephonyOn;
    // 财务数据 only while an accounting package is linked: a kind the link does not know
    // reads as none, as the accounting pages read it.
    const bool finance = ServerParams::financeLinkOn(m_client->FinanceLinkKind);
    for (int list = 0; list < m_lists.size(); ++list) {
        // The "全部" box's parent is the panel from buildList, whose layout is a QGridLayout, so the
        // cast holds.
        auto* grid = static_cast<QGridLayout*>(m_allBoxes[list]->parentWidget()->layout());
        int shown = 0;
        for (int i = 0; i < m_lists[list].size(); ++i) {
            QCheckBox* box = m_lists[list][i];
            const bool visible =
                RightsBoxes::IsShown(m_designs[list].boxes[i].visibility, telephony, finance);
            // A hidden box stays on the window (its list's "全部" box sets it) but takes no
            // place in the layout.
            if (visible) {
                // Only visible boxes are counted, so no gaps appear. With shown at 5 the box goes
                // to row 1 + 5 / 4 = 2 and column 5 % 4 = 1; row 0 belongs to the "全部" box.
                grid->addWidget(box, 1 + shown / kBoxColumns, shown % kBoxColumns);
                ++shown;
            }
            box->setVisible(visible);
        }
    }
}

// Finds a box by its exact object name; null when there is none.
QCheckBox* TBaseData_RightForm::rightBox(const QString& name) const
{
    for (QCheckBox* box : m_boxes) {
        if (box->objectName() == name)
            return box;
    }
    return nullptr;
}

// Refills both trees and then selects a group again, which also reloads the boxes. Callers that
// want a certain group selected afterwards set it in m_data first.
void TBaseData_RightForm::BuildGroupTrees()
{
    const QList<TreeRow> rows = m_data.GroupRows();
    // Filling a tree can change its current item; the flag keeps that from selecting groups half
    // way through.
    m_syncingTrees = true;
    for (QTreeWidget* tree : {m_queryTree, m_operationTree}) {
        TreeFill::FillTreeView(rows, tree, RightsBoxes::groupTreeRoot());
        tree->expandAll();
    }
    m_syncingTrees = false;
    // The current group is kept while it still has a name. Otherwise, as after a deletion, the
    // first group takes its place, and with no groups at all the selection is emptied.
    QString current = m_data.CurrentGroupID();
    if (m_data.GroupName(current).isEmpty() && !rows.isEmpty())
        current = rows.first().id;
    if (!current.isEmpty())
        SelectGroup(current);
    else
        m_data.SelectGroup(QString());
}

void TBaseData_RightForm::selectNode(QTreeWidget* tree, const QString& groupId)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root)
        return;
    // Only the direct children of the first top-level node are searched. When none matches, the
    // tree keeps its current item.
    for (int i = 0; i < root->childCount(); ++i) {
        if (TreeFill::dirKey(root->child(i)) == groupId) {
            tree->setCurrentItem(root->child(i));
            return;
        }
    }
}

void TBaseData_RightForm::TreeNodeClick(QTreeWidgetItem* item)
{
    if (m_syncingTrees || !item)
        return;
    const QString key = TreeFill::dirKey(item);
    // The root node stands for no group: a click on it leaves m_data on the group it had, which is
    // why refuseGroup looks at the tree node as well.
    if (key.isEmpty() || key == TreeFill::rootKey())
        return;
    KestrelApplication::guard([this, key] { SelectGroup(key); });
}

// Brings trees, data and boxes to one group. The order counts: LoadRights and ShowStatus read from
// m_data, so it has to be moved first.
void TBaseData_RightForm::SelectGroup(const QString& groupId)
{
    // setCurrentItem emits currentItemChanged, which would lead through TreeNodeClick back into
    // this method.
    m_syncingTrees = true;
    selectNode(m_queryTree, groupId);
    selectNode(m_operationTree, groupId);
    m_syncingTrees = false;
    m_data.SelectGroup(groupId);
    LoadRights();
    ShowStatus();
}

// Sets the boxes from the rights of m_data's current group. Without a group they are all disabled,
// the "全部" boxes included.
void TBaseData_RightForm::LoadRights()
{
    LoadingRights = true;
    const bool haveGroup = !m_data.CurrentGroupID().isEmpty();
    for (int list = 0; list < m_lists.size(); ++list) {
        // "全部" is on only when the list has boxes and all of them are checked. Hidden and disabled
        // boxes count too: two visible checked boxes and a hidden unchecked one leave it off.
        bool allChecked = !m_lists[list].isEmpty();
        for (QCheckBox* box : m_lists[list]) {
            QString cls;
            QString word;
            RightsBoxes::SplitName(box->objectName(), &cls, &word);
            box->setChecked(m_data.GroupHasRight(cls, word));
            const QString caption = m_data.ClassCaption(cls);
            if (!caption.isEmpty())
                box->setText(caption);
            // A class the database does not know cannot hold a right: its box is off.
            box->setEnabled(haveGroup && m_data.HasClass(cls));
            allChecked = allChecked && box->isChecked();
        }
        m_allBoxes[list]->setChecked(allChecked);
        m_allBoxes[list]->setEnabled(haveGroup);
    }
    LoadingRights = false;
}

// Takes the boxes of all lists, hidden ones included; picking those of one class is left to
// RightsBoxes::MaskOf.
QList<QPair<QString, bool>> TBaseData_RightForm::boxStates() const
{
    QList<QPair<QString, bool>> states;
    for (QCheckBox* box : m_boxes)
        states.append({box->objectName(), box->isChecked()});
    return states;
}

// Writes the whole mask of a class from the boxes as they stand now, so the boxes must have their
// new state before this is called.
void TBaseData_RightForm::writeClass(const QString& rightClass)
{
    m_data.WriteClassMask(rightClass, RightsBoxes::MaskOf(rightClass, boxStates()));
}

void TBaseData_RightForm::RightBoxClick(QCheckBox* box)
{
    if (LoadingRights || !box)
        return;
    if (m_data.CurrentGroupProtected()) {
        // The general managers keep every right: the click is taken back, nothing written.
        LoadingRights = true;
        // The box has already toggled when clicked arrives, so inverting it brings back the state
        // before the click.
        box->setChecked(!box->isChecked());
        LoadingRights = false;
        return;
    }
    QString cls;
    // A name that does not split into a class writes nothing.
    if (RightsBoxes::SplitName(box->objectName(), &cls, nullptr))
        writeClass(cls);
}

// Gives the boxes of one list the state of its "全部" box. By the time this runs that box already
// has its new state.
void TBaseData_RightForm::AllBoxClick(int list)
{
    if (LoadingRights || list < 0 || list >= m_lists.size())
        return;
    QCheckBox* all = m_allBoxes[list];
    if (m_data.CurrentGroupProtected()) {
        LoadingRights = true;
        all->setChecked(!all->isChecked());
        LoadingRights = false;
        return;
    }
    // Classes are collected once each and written only after the last box is set, because
    // writeClass reads the boxes. Three changed boxes of one class give one write with the final
    // mask instead of three with passing ones.
    QStringList changed;
    LoadingRights = true;
    for (QCheckBox* box : m_lists[list]) {
        // Disabled boxes keep their state, and boxes already in the wanted state do not cause a
        // write. Hidden boxes are not skipped.
        if (!box->isEnabled() || box->isChecked() == all->isChecked())
            continue;
        box->setChecked(all->isChecked());
        QString cls;
        if (RightsBoxes::SplitName(box->objectName(), &cls, nullptr) && !changed.contains(cls))
            changed.append(cls);
    }
    LoadingRights = false;
    for (const QString& cls : changed)
        writeClass(cls);
}

// Runs the editor modally, or hands it to the runner when one is set. A runner must be finished
// with the editor when it returns: callers read Saved straight afterwards, and the editor is a
// local variable of theirs.
void TBaseData_RightForm::runEditor(TT_SetForm& editor)
{
    if (editorRunner())
        editorRunner()(editor);
    else
        editor.exec();
}

QString TBaseData_RightForm::currentAccountName() const
{
    const DataSet& ds = m_data.userRights();
    if (!ds.isActive() || ds.isEmpty())
        return QString();
    return ds.text(u"User_Sale_Man_Name");
}

void TBaseData_RightForm::NewAccountClick()
{
    if (!accountEditor)
        return;
    accountEditor(*m_client, SetFormProtocol::ActionNew, QStringLiteral("新增操作员"), this);
    ShowStatus();
}

void TBaseData_RightForm::EditAccountClick()
{
    const DataSet& ds = m_data.userRights();
    // A double click in the grid comes here even while the edit action is disabled, so the hook
    // has to be checked again.
    if (!accountEditor || !ds.isActive() || ds.isEmpty())
        return;
    if (RightsBoxes::IsBuiltInAccount(currentAccountName())) {
        ClientDialogs::MessageDialog(RightsBoxes::builtInAccountText());
        return;
    }
    accountEditor(*m_client, SetFormProtocol::ActionEdit, QStringLiteral("编辑操作员"), this);
}

void TBaseData_RightForm::DeleteAccountClick()
{
    const DataSet& ds = m_data.userRights();
    if (!ds.isActive() || ds.isEmpty())
        return;
    // The question comes before the check for a built-in account, so the refusal appears only
    // after a yes.
    if (!ClientDialogs::QuestionDialog(RightsBoxes::deleteAccountQuestion()))
        return;
    if (RightsBoxes::IsBuiltInAccount(currentAccountName())) {
        ClientDialogs::MessageDialog(RightsBoxes::builtInAccountText());
        return;
    }
    m_data.DeleteCurrentAccount();
    ShowStatus();
}

void TBaseData_RightForm::ChangePasswordClick()
{
    const DataSet& ds = m_data.userRights();
    // Without the hook or a current row there is nothing to do. The account is passed on by its
    // ID, not by the name the grid shows.
    if (!CoreHooks::changePassword || !ds.isActive() || ds.isEmpty())
        return;
    CoreHooks::changePassword(*m_client, ds.text(u"User_Sale_Man_ID"), SetFormProtocol::ActionEdit,
                              this);
}

// Returns true when the action must stop, with the message already shown, so callers simply
// return. The protected group is tested only when protectedToo is set.
bool TBaseData_RightForm::refuseGroup(bool protectedToo)
{
    if (protectedToo && m_data.CurrentGroupProtected()) {
        ClientDialogs::MessageDialog(RightsBoxes::protectedGroupText());
        return true;
    }
    // Read from the operation tree even for the query page, since SelectGroup keeps both trees on
    // the same group. The node is tested besides the group ID because the root can be current
    // while m_data still holds a group.
    QTreeWidgetItem* node = m_operationTree->currentItem();
    if (m_data.CurrentGroupID().isEmpty() || !node ||
        TreeFill::dirKey(node) == TreeFill::rootKey()) {
        ClientDialogs::MessageDialog(RightsBoxes::noGroupText());
        return true;
    }
    return false;
}

void TBaseData_RightForm::NewGroupClick()
{
    TSet_BaseData_UserRightGroupForm editor(m_data, this);
    editor.ActionCode = SetFormProtocol::ActionNew;
    editor.setWindowTitle(QStringLiteral("新增权限组"));
    editor.Prepare(QString());
    runEditor(editor);
    // The data moves to the new group before the trees are rebuilt, so BuildGroupTrees finds it as
    // the current one and selects its node.
    if (editor.Saved)
        m_data.SelectGroup(editor.groupId());
    BuildGroupTrees();
}

void TBaseData_RightForm::EditGroupClick()
{
    if (refuseGroup(true))
        return;
    TSet_BaseData_UserRightGroupForm editor(m_data, this);
    editor.ActionCode = SetFormProtocol::ActionEdit;
    editor.setWindowTitle(QStringLiteral("编辑权限组"));
    // When Prepare reports failure the editor is not opened and the trees stay as they are.
    if (!editor.Prepare(m_data.CurrentGroupID()))
        return;
    runEditor(editor);
    BuildGroupTrees();
    // The accounts show their group's name.
    if (editor.Saved)
        m_data.RefreshAccounts();
}

void TBaseData_RightForm::DeleteGroupClick()
{
    if (!ClientDialogs::QuestionDialog(RightsBoxes::deleteGroupQuestion()))
        return;
    if (refuseGroup(true))
        return;
    // Only Deleted rebuilds the trees; the other results leave them alone. Failed returns without
    // a message from here.
    switch (m_data.DeleteGroup(m_data.CurrentGroupID())) {
    case RightsData::DeleteResult::Protected:
        ClientDialogs::MessageDialog(RightsBoxes::protectedGroupText());
        return;
    case RightsData::DeleteResult::InUse:
        ClientDialogs::MessageDialog(RightsBoxes::groupInUseText());
        return;
    case RightsData::DeleteResult::Unchecked:
        ClientDialogs::ErrorDialog(RightsBoxes::groupUseUncheckedText());
        return;
    case RightsData::DeleteResult::Failed:
        return;
    case RightsData::DeleteResult::Deleted:
        BuildGroupTrees();
        return;
    }
}

void TBaseData_RightForm::EditQueryRightClick()
{
    // The group edited is the one selected in m_data, the same one the operation page works on.
    if (refuseGroup(true))
        return;
    TSet_BaseData_UserQueryRightForm editor(m_data, this);
    editor.ActionCode = SetFormProtocol::ActionEdit;
    editor.setWindowTitle(QStringLiteral("编辑查询权限组"));
    editor.Prepare();
    runEditor(editor);
    ShowStatus();
}

void TBaseData_RightForm::RefreshData()
{
    // Only the accounts are read again; the trees and boxes are not rebuilt here.
    m_data.RefreshAccounts();
    ShowStatus();
}

void TBaseData_RightForm::ShowStatus()
{
    // Page 1 counts the members of the query group. The other two pages, the operation groups
    // among them, show the number of accounts.
    const DataSet& ds =
        m_pages && m_pages->currentIndex() == 1 ? m_data.queryRights() : m_data.userRights();
    ShowRecordCount(ds.isActive() ? ds.recordCount() : 0);
}

void TBaseData_RightForm::FormShow()
{
    TT_MDIForm::FormShow();
    // FormClose clears the group filter, so a window shown again sends its current node through
    // SelectGroup once more. With no current node, or on the root, nothing is selected.
    if (QTreeWidgetItem* node = m_operationTree->currentItem())
        TreeNodeClick(node);
    // Set after the base class has run; the column was built with the title "用户名".
    GridHelpers::SetGridColumnTitle(m_accountGrid, QStringLiteral("User_Sale_Man_Name"),
                                    QStringLiteral("操作员列表"));
    // The hooks are looked at on each showing, so one that is set after the window was built still
    // enables its action.
    m_newAccount->setEnabled(bool(accountEditor));
    m_editAccount->setEnabled(bool(accountEditor));
    m_changePassword->setEnabled(bool(CoreHooks::changePassword));
}

void TBaseData_RightForm::FormClose()
{
    m_data.ClearGroupFilter();
    TT_MDIForm::FormClose();
}
