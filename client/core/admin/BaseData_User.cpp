/*
 * Runs the staff register window, where one selection narrows the next. Choosing a tree node runs
 * TreeView1Click, which filters the users by department; FilterActions then limits the personnel
 * records to the current user, and also runs whenever the current user row changes. Departments
 * come straight from the client's base data, while users and records go through views obtained for
 * this window, and FormClose drops the filters on those. FormCreate opens the sets before the
 * grids and the tree are built from them, and RefreshData runs it again. The editors are modal,
 * and the department and record deletes are undone locally when the database update fails.
 */
#include "BaseData_User.h"

#include "ClientDialogs.h"
#include "ClientError.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "Filter.h"
#include "LQDBGrid.h"
#include "Set_BaseData_Department.h"
#include "Set_BaseData_User.h"
#include "Set_BaseData_UserAction.h"
#include "UserRegisterData.h"
#include "UserRules.h"

#include <DataSet.h>
#include <EditorView.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using kestrel::DataSet;
using kestrel::RecordRef;

namespace {
const QString kDepartmentKey = QStringLiteral("User_Department_ID");
const QString kUserKey = QStringLiteral("User_Sale_Man_ID");
const QString kUserName = QStringLiteral("User_Sale_Man_Name");
// Holds the department key on a tree node. The root gets no value under this role, so its key
// reads back as an empty string, which the click handler takes to mean all users.
constexpr int kDepartmentRole = Qt::UserRole + 1;

// Runs a handler, showing any failure in the error dialog instead of letting it escape
// into the event loop.
template <typename F>
void guarded(F&& f)
{
    try {
        // An early return inside the wrapped lambda ends just that lambda; the code after guarded
        // still runs.
        f();
    } catch (...) {
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
    }
}
} // namespace

TBaseData_UserForm::TBaseData_UserForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("BaseData_UserForm"));
    setWindowTitle(QStringLiteral("用户档案"));
    resize(900, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    layout->addWidget(split);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setMinimumWidth(kMinPane);
    auto* right = new QSplitter(Qt::Vertical, split);
    right->setChildrenCollapsible(false);
    LQDBGrid1 = new TLQDBGrid(right);
    LQDBGrid1->setObjectName(QStringLiteral("LQDBGrid1"));
    LQDBGrid1->setMinimumSize(kMinPane, kMinPane);
    LQDBGrid2 = new TLQDBGrid(right);
    LQDBGrid2->setObjectName(QStringLiteral("LQDBGrid2"));
    LQDBGrid2->setMinimumSize(kMinPane, kMinPane);
    // The starting sizes add up to the window size set above: 180 + 720 = 900 across and 380 + 180
    // = 560 down.
    split->setSizes({180, 720});
    right->setSizes({380, 180});

    buildMenus();
    // Both signals are needed. currentItemChanged covers the keyboard and selection from code,
    // while itemClicked also fires on the node that is already current, so clicking it again
    // reapplies the filter. A click on another node runs the handler twice, which is harmless
    // because it sets the same filter again.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this] { guarded([this] { TreeView1Click(); }); });
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this] { guarded([this] { TreeView1Click(); }); });
    connect(LQDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { EditUserClick(); });
    connect(LQDBGrid2, &QAbstractItemView::doubleClicked, this, [this] { EditRecordClick(); });
    // Comes last because it fills the tree and the grids created above. If a query throws, the
    // error is shown and the window still exists, with whatever was built up to that point.
    guarded([this] { FormCreate(); });
}

TBaseData_UserForm::~TBaseData_UserForm()
{
    // Qt would drop this connection by itself only in the QObject destructor, when the members of
    // this class are already gone. Cutting it here keeps a late row change from calling
    // FilterActions on a half-destroyed window.
    disconnect(m_scrollHook);
}

DataSet* TBaseData_UserForm::Departments() const
{
    // Looked up by name on each call instead of being kept in a member, so the code relies on the
    // same name giving the same set. No window view is taken here: moving this cursor moves it for
    // whoever else uses the set.
    return m_client->baseData()->addDataSet(QStringLiteral("pmx_User_Department"));
}

DataSet* TBaseData_UserForm::Users() const
{
    // The view is requested with this window as its owner argument, so the filters set here go on
    // that view and not directly on the base set. The const_cast is there because windowView is
    // handed a non-const window from a const method.
    return EditorView::windowView(m_client->baseData()->addDataSet(QStringLiteral("pmx_User_Sale_Man")),
                                  const_cast<TBaseData_UserForm*>(this));
}

DataSet* TBaseData_UserForm::Actions() const
{
    return EditorView::windowView(m_client->baseData()->addDataSet(QStringLiteral("pmx_User_Action")),
                                  const_cast<TBaseData_UserForm*>(this));
}

QString TBaseData_UserForm::tableCaption(const QString& table, const QString& fallback) const
{
    return UserRegisterData::tableCaption(*m_client, table, fallback);
}

void TBaseData_UserForm::buildMenus()
{
    // Creates one menu entry and ties it to a member function. The inner lambda drops the checked
    // flag that triggered carries, since the handlers take no argument.
    const auto action = [this](QMenu* menu, const QString& name, const QString& text,
                               void (TBaseData_UserForm::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    TreeMenu = new QMenu(this);
    NewDepartmentAction =
        action(TreeMenu, QStringLiteral("N_NewDepartment"), QStringLiteral("新增部门"),
               &TBaseData_UserForm::NewDepartmentClick);
    EditDepartmentAction =
        action(TreeMenu, QStringLiteral("N_EditDepartment"), QStringLiteral("编辑部门"),
               &TBaseData_UserForm::EditDepartmentClick);
    DeleteDepartmentAction =
        action(TreeMenu, QStringLiteral("N_DeleteDepartment"), QStringLiteral("删除部门"),
               &TBaseData_UserForm::DeleteDepartmentClick);
    UserMenu = new QMenu(this);
    NewUserAction = action(UserMenu, QStringLiteral("N_NewUser"), QStringLiteral("新增用户"),
                           &TBaseData_UserForm::NewUserClick);
    EditUserAction = action(UserMenu, QStringLiteral("N_EditUser"), QStringLiteral("编辑用户"),
                            &TBaseData_UserForm::EditUserClick);
    DeleteUserAction = action(UserMenu, QStringLiteral("N_DeleteUser"), QStringLiteral("删除用户"),
                              &TBaseData_UserForm::DeleteUserClick);
    ActionMenu = new QMenu(this);
    NewRecordAction = action(ActionMenu, QStringLiteral("N_NewRecord"),
                             QStringLiteral("新增人事记录"), &TBaseData_UserForm::NewRecordClick);
    EditRecordAction = action(ActionMenu, QStringLiteral("N_EditRecord"),
                              QStringLiteral("编辑人事记录"), &TBaseData_UserForm::EditRecordClick);
    DeleteRecordAction =
        action(ActionMenu, QStringLiteral("N_DeleteRecord"), QStringLiteral("删除人事记录"),
               &TBaseData_UserForm::DeleteRecordClick);
    const auto popup = [this](QWidget* w, QMenu* menu) {
        // Without this policy the widget does not emit customContextMenuRequested and the menu
        // would not open.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [w, menu](const QPoint& at) { menu->popup(w->mapToGlobal(at)); });
    };
    popup(TreeView1, TreeMenu);
    popup(LQDBGrid1, UserMenu);
    popup(LQDBGrid2, ActionMenu);
}

void TBaseData_UserForm::buildGrids()
{
    // Captions come from the client by field name, so a renamed field shows its new heading the
    // next time the columns are built.
    const auto column = [this](const QString& field, int width) {
        return GridColumn{field, m_client->fieldCaption(field), width};
    };
    QList<GridColumn> users{column(kUserName, 80),
                            column(QStringLiteral("User_Sale_Man_Sex"), 40),
                            column(QStringLiteral("User_Func_Name"), 80),
                            column(QStringLiteral("User_Sale_Man_Birthday"), 80),
                            column(QStringLiteral("User_Sale_Man_InDate"), 80),
                            column(QStringLiteral("User_Sale_Man_PhoneWork"), 90),
                            column(QStringLiteral("User_Sale_Man_Mobile"), 90),
                            column(QStringLiteral("User_Sale_Man_PhoneHome"), 90),
                            column(QStringLiteral("User_Sale_Man_Mail"), 120),
                            column(QStringLiteral("User_Sale_Man_ID_card"), 130),
                            column(QStringLiteral("User_Sale_Man_Address"), 150),
                            column(QStringLiteral("User_Sale_Man_OutDate"), 80),
                            column(QStringLiteral("User_Sale_Man_MobileCode"), 80)};
    // Relies on User_Sale_Man_MobileCode being the last column in the list. A column appended
    // after it would be shown or hidden in its place.
    users.last().visible = m_client->TelephonyOn;
    LQDBGrid1->setColumns(users);
    LQDBGrid1->setDataSet(Users());
    LQDBGrid2->setColumns({column(QStringLiteral("User_Action_Date"), 90),
                           column(QStringLiteral("User_Action_content"), 500)});
    LQDBGrid2->setDataSet(Actions());
}

void TBaseData_UserForm::FormCreate()
{
    const QStringList names{QStringLiteral("pmx_User_Department"),
                            QStringLiteral("pmx_User_Sale_Man"), QStringLiteral("pmx_User_Action"),
                            QStringLiteral("pmx_User_Func")};
    for (const QString& name : names) {
        DataSet* set = m_client->baseData()->addDataSet(name);
        // A set that is already open keeps its rows and is not queried again. RefreshData
        // therefore reopens the active sets itself before it calls this method.
        if (!set->isActive())
            m_client->OpenNamedQuery(*set, name);
    }
    buildGrids();
    // This method runs again on every refresh. Without dropping the old connection first, each
    // refresh would add another and FilterActions would run several times per row change.
    disconnect(m_scrollHook);
    m_scrollHook = connect(Users(), &DataSet::currentChanged, this, [this] { FilterActions(); });
    BuildDepartmentTree();
}

void TBaseData_UserForm::FormShow()
{
    TT_MDIForm::FormShow();
    // Points the find dialog at the user grid and searches by user name, each time the window is
    // shown.
    FindDialog->Grid = LQDBGrid1;
    FindDialog->FieldName = kUserName;
    const int mobile = LQDBGrid1->findColumn(QStringLiteral("User_Sale_Man_MobileCode"));
    // The telephony switch may have changed since the columns were built, so visibility is set
    // again here. The column list is a copy and takes effect only once it is handed back to the
    // grid.
    if (mobile >= 0) {
        QList<GridColumn> columns = LQDBGrid1->columns();
        columns[mobile].visible = m_client->TelephonyOn;
        LQDBGrid1->setColumns(columns);
    }
}

void TBaseData_UserForm::FormActivate()
{
    TT_MDIForm::FormActivate();
    // Reapplies the filters and the record count on return to this window. It also puts the shared
    // department set back on the selected node, in case its cursor was moved meanwhile.
    guarded([this] { TreeView1Click(); });
}

void TBaseData_UserForm::FormClose()
{
    // Goes first, because removing the user filter below can change the current row, and the hook
    // would then filter the personnel records again while the window is closing.
    disconnect(m_scrollHook);
    Users()->setFiltered(false);
    Users()->clearRecordFilter();
    Actions()->setFiltered(false);
    Actions()->clearRecordFilter();
    TT_MDIForm::FormClose();
}

void TBaseData_UserForm::RefreshData()
{
    guarded([this] {
        for (DataSet* set : {Departments(), Users(), Actions()}) {
            // Sets that are not open are left to FormCreate, which opens them.
            if (set->isActive())
                m_client->ReopenDataSet(*set);
        }
        FormCreate();
        TreeView1Click();
    });
}

void TBaseData_UserForm::ShowStatus()
{
    // The count is taken at the moment of the call, so handlers that change the filter or the rows
    // call this afterwards.
    ShowRecordCount(Users()->recordCount());
}

void TBaseData_UserForm::BuildDepartmentTree()
{
    DataSet* departments = Departments();
    // The node to select comes from the department set's current row, not from the old tree
    // selection. If the set stands on key 7, the node carrying 7 is selected after the rebuild;
    // the root is selected when there are no departments or no key matches.
    const QString current = departments->isEmpty() ? QString() : departments->text(kDepartmentKey);
    // Clearing the tree and setting the current item would both emit currentItemChanged and run
    // the click handler on a half-built tree. With signals blocked, the handler has to be called
    // by hand at the end.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("部门")});
    QTreeWidgetItem* selected = root;
    const int keyField = departments->indexOf(kDepartmentKey);
    const int nameField = departments->indexOf(u"User_Department_Name");
    for (int row = 0; row < departments->recordCount(); ++row) {
        const QString key = departments->textAt(row, keyField);
        auto* node = new QTreeWidgetItem(root, {departments->textAt(row, nameField)});
        node->setData(0, kDepartmentRole, key);
        if (!current.isEmpty() && key == current)
            selected = node;
    }
    TreeView1->expandAll();
    TreeView1->setCurrentItem(selected);
    TreeView1Click();
}

QString TBaseData_UserForm::SelectedDepartmentID() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    return item ? item->data(0, kDepartmentRole).toString() : QString();
}

void TBaseData_UserForm::TreeView1Click()
{
    DataSet* users = Users();
    const QString department = SelectedDepartmentID();
    if (department.isEmpty()) {
        users->setFiltered(false);
        users->clearRecordFilter();
    } else {
        // Keeps the department set in step with the tree, so its current row is the selected
        // department.
        Departments()->locate(kDepartmentKey, department);
        // Compared as a value, so no key text can change what the filter means.
        users->setRecordFilter(
            [department](const RecordRef& r) { return r.text(kDepartmentKey) == department; });
        users->setFiltered(true);
    }
    // Called directly because a new user filter need not produce a currentChanged signal, for
    // instance when the same user stays current.
    FilterActions();
    ShowStatus();
}

void TBaseData_UserForm::FilterActions()
{
    DataSet* users = Users();
    DataSet* actions = Actions();
    if (!actions->isActive())
        return;
    const QString userId = users->isEmpty() ? QString() : users->text(kUserKey);
    // With no current user the predicate rejects every record, including those whose own user key
    // is empty. Switching the filter off instead would list the records of all users. The key is
    // captured by value because the predicate outlives this call.
    actions->setRecordFilter(
        [userId](const RecordRef& r) { return !userId.isEmpty() && r.text(kUserKey) == userId; });
    actions->setFiltered(true);
}

// Precondition for editing and deleting a department: the root has no key, so there the user is
// told to choose one first.
bool TBaseData_UserForm::departmentSelected()
{
    if (!SelectedDepartmentID().isEmpty())
        return true;
    ClientDialogs::MessageDialog(UserRules::chooseDepartmentText(
        tableCaption(QStringLiteral("User_Department"), QStringLiteral("部门"))));
    return false;
}

void TBaseData_UserForm::NewDepartmentClick()
{
    guarded([this] {
        TSet_BaseData_DepartmentForm editor(m_client, this);
        editor.ActionCode = SetFormProtocol::ActionNew;
        editor.exec();
        // A cancelled editor leaves the tree and its selection untouched.
        if (editor.Saved)
            BuildDepartmentTree();
    });
}

void TBaseData_UserForm::EditDepartmentClick()
{
    if (!departmentSelected())
        return;
    guarded([this] {
        // The editor receives the client and the action code but no key, so the department set has
        // to stand on the chosen row before the editor opens.
        Departments()->locate(kDepartmentKey, SelectedDepartmentID());
        TSet_BaseData_DepartmentForm editor(m_client, this);
        editor.ActionCode = SetFormProtocol::ActionEdit;
        editor.exec();
        if (editor.Saved)
            BuildDepartmentTree();
    });
}

void TBaseData_UserForm::DeleteDepartmentClick()
{
    if (!departmentSelected())
        return;
    if (!ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该部门吗？")))
        return;
    guarded([this] {
        const QString department = SelectedDepartmentID();
        // Counted in the database, not in the list: users this window does not show count
        // as well.
        const int users = m_client->CheckExists(
            kUserKey, QString(), QStringLiteral("User_Sale_Man"), kDepartmentKey, {department});
        // An empty text means the delete may go on; otherwise the text is the reason shown to the
        // user.
        const QString refusal = UserRules::departmentDeleteRefusal(users);
        if (!refusal.isEmpty()) {
            ClientDialogs::MessageDialog(refusal);
            return;
        }
        DataSet* departments = Departments();
        // The row is looked up again by key, so the delete does not depend on where the shared
        // cursor stands. If the department is gone, nothing is deleted.
        if (!departments->locate(kDepartmentKey, department))
            return;
        departments->deleteRecord();
        // deleteRecord changes the local set first and this call sends the change to the database.
        // On failure cancelUpdates brings the row back, so the list does not show a delete that
        // did not happen.
        if (!m_client->ApplyUpdates(QStringLiteral("User_Department"), kDepartmentKey,
                                    {departments})) {
            departments->cancelUpdates();
            return;
        }
        BuildDepartmentTree();
    });
}

// Shared gate for editing and deleting a user. An empty list fails silently, so a double click on
// an empty grid does nothing, while a built-in account is refused with a message.
bool TBaseData_UserForm::userEditable()
{
    DataSet* users = Users();
    if (users->isEmpty())
        return false;
    if (UserRules::isBuiltInAccount(users->text(kUserName))) {
        ClientDialogs::MessageDialog(UserRules::builtInAccountText());
        return false;
    }
    return true;
}

void TBaseData_UserForm::NewUserClick()
{
    guarded([this] {
        TSet_BaseData_UserForm editor(m_client, this);
        editor.ActionCode = SetFormProtocol::ActionNew;
        // Empty when the root is selected, so the new user then starts without a preset
        // department.
        editor.DefaultDepartmentID = SelectedDepartmentID();
        editor.exec();
        if (editor.Saved) {
            // Moves to the user just saved, so that the records and the count refreshed below
            // belong to that user.
            Users()->locate(kUserKey, editor.UserID);
            FilterActions();
            ShowStatus();
        }
    });
}

void TBaseData_UserForm::EditUserClick()
{
    if (!userEditable())
        return;
    guarded([this] {
        TSet_BaseData_UserForm editor(m_client, this);
        editor.ActionCode = SetFormProtocol::ActionEdit;
        editor.exec();
    });
}

void TBaseData_UserForm::DeleteUserClick()
{
    if (!userEditable())
        return;
    if (!ClientDialogs::QuestionDialog(UserRules::deleteQuestion()))
        return;
    guarded([this] {
        const UserRegisterData::DeleteResult result =
            UserRegisterData::DeleteUser(*m_client, Users()->text(kUserKey));
        switch (result.outcome) {
        case UserRegisterData::DeleteOutcome::Refused:
            ClientDialogs::WarnDialog(result.message);
            break;
        case UserRegisterData::DeleteOutcome::Failed:
            // A failure can come back without a text, and then no dialog is opened.
            if (!result.message.isEmpty())
                ClientDialogs::ErrorDialog(result.message);
            break;
        case UserRegisterData::DeleteOutcome::Deleted:
            // The current row is now another user or none, so the records and the count have to
            // follow.
            FilterActions();
            ShowStatus();
            break;
        }
    });
}

void TBaseData_UserForm::NewRecordClick()
{
    DataSet* users = Users();
    // A personnel record belongs to a user by key, so one can be added only while a user with a
    // key is current.
    if (users->isEmpty() || users->text(kUserKey).isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请先新建用户，然后才能添加人事记录！"));
        return;
    }
    guarded([this, users] {
        TSet_BaseData_UserActionForm editor(m_client, this);
        editor.ActionCode = SetFormProtocol::ActionNew;
        editor.UserSaleManID = users->text(kUserKey);
        editor.exec();
    });
}

void TBaseData_UserForm::EditRecordClick()
{
    // No separate user check is needed: without a current user the filter lets no records through.
    if (Actions()->isEmpty())
        return;
    guarded([this] {
        TSet_BaseData_UserActionForm editor(m_client, this);
        editor.ActionCode = SetFormProtocol::ActionEdit;
        editor.exec();
    });
}

void TBaseData_UserForm::DeleteRecordClick()
{
    DataSet* actions = Actions();
    if (actions->isEmpty())
        return;
    if (!ClientDialogs::QuestionDialog(
            QStringLiteral("确实要删除该") +
            tableCaption(QStringLiteral("User_Action"), QStringLiteral("人事记录")) +
            QStringLiteral("吗？")))
        return;
    guarded([this, actions] {
        actions->deleteRecord();
        // Same pattern as the department delete: the row goes locally first and is restored if the
        // database update fails.
        if (!m_client->ApplyUpdates(QStringLiteral("User_Action"), QStringLiteral("User_Action_ID"),
                                    {actions}))
            actions->cancelUpdates();
    });
}
