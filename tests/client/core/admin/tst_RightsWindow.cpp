// The rights window, its group and query-right editors and the company dialog in the local
// run mode on a fresh SQLite application database: what each click and save leaves in the
// database, and in how many update calls.
#include "BaseData_Right.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LQDBGrid.h"
#include "RightsFixture.h"
#include "Set_BaseData_SelfInfo.h"
#include "Set_BaseData_UserQueryRight.h"
#include "Set_BaseData_UserRightGroup.h"

#include <DataSet.h>

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::LocalClient;
using rightsfixture::quoted;

// Each test has its own database. Clicks go through the real window and data layer into it, and
// the results are read back by SQL, mostly through groupKey() and mask(). The service's applyCalls
// counter tells how many update calls a click cost, and appliedTables which tables went along in
// one call.
class TestRightsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyBoxHasItsClass();
    void generalManagersShowEveryRight();
    void treesFollowEachOther();
    void newGroupHasEveryClassWithoutRights();
    void groupNameChecks_data();
    void groupNameChecks();
    void clickWritesTheWholeMask();
    void allBoxWritesEachChangedClass();
    void generalManagersCannotBeChanged();
    void failedWriteKeepsTheStoredMask();
    void classWithoutRowGetsOne();
    void deleteGroup_data();
    void deleteGroup();
    void builtInAccountsRefused();
    void deleteAccount();
    void queryRightMembersOncePerUser();
    void companyChecks_data();
    void companyChecks();
    void companyRowAppendedThenEdited();

private:
    // A group "销售部" made through the group editor as the window's menu makes it.
    QString makeGroup(TBaseData_RightForm& window, const QString& name);
    QString groupKey(const QString& name) const;
    int mask(const QString& groupId, const QString& rightClass) const;
    QString addUser(const QString& name, const QString& groupId);

    std::unique_ptr<LocalClient> m_local;
};

void TestRightsWindow::init()
{
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
}

void TestRightsWindow::cleanup()
{
    // The runner belongs to the form class and outlives a window. It is cleared here as well
    // because a failed check can leave a test before the test does so itself.
    TBaseData_RightForm::setEditorRunner({});
    m_local.reset();
}

QString TestRightsWindow::groupKey(const QString& name) const
{
    return rightsfixture::keyOf(m_local->db(), "Right_Module", "Right_Module_ID",
                                "Right_Module_Name", name);
}

// The stored mask, found through the class name. It does not use the data sets of the window, so
// comparing it with ClassMask() shows whether memory and database agree.
int TestRightsWindow::mask(const QString& groupId, const QString& rightClass) const
{
    return rightsfixture::scalar(
               m_local->db(),
               "select g.Right_Group_RightType from Right_Group g join Right_Class c on "
               "c.Right_Class_ID = g.Right_Class_ID where g.Right_Module_ID = " +
                   quoted(groupId) + " and c.Right_Class_Name = " + quoted(rightClass))
        .toInt();
}

// Adds a user by SQL, past the client, so data sets already open have to be reopened or refreshed
// before they show it. An empty groupId leaves out the Right_UserRight row, which makes a user who
// is in no group.
QString TestRightsWindow::addUser(const QString& name, const QString& groupId)
{
    const QString user = TDM_ClientForm::NewGuid();
    QSqlQuery q(m_local->db());
    // QVERIFY leaves with a plain return, which does not compile in a function returning QString;
    // the lambda gives it a void function to leave. The key is returned even after a failure.
    [&] {
        QVERIFY(q.exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                       "User_Department_ID, User_Sale_Man_IfDepartment_Mgr) select " +
                       quoted(user) + ", " + quoted(name) +
                       ", User_Department_ID, 0 from User_Department"));
        if (!groupId.isEmpty())
            QVERIFY(q.exec("insert into Right_UserRight (Right_UserRight_ID, User_Sale_Man_ID, "
                           "Right_Module_ID, Right_UserRight_IsForbid) values (" +
                           quoted(TDM_ClientForm::NewGuid()) + ", " + quoted(user) + ", " +
                           quoted(groupId) + ", 0)"));
    }();
    return user;
}

// Makes a group by the path of the menu: the runner gets the editor that NewGroupClick() opens,
// fills it in and confirms it. The cast is right only for this click, so the runner is removed
// before returning. Afterwards the new group is the current one in the window, which callers build
// on.
QString TestRightsWindow::makeGroup(TBaseData_RightForm& window, const QString& name)
{
    TBaseData_RightForm::setEditorRunner([name](TT_SetForm& editor) {
        auto& group = static_cast<TSet_BaseData_UserRightGroupForm&>(editor);
        group.nameEdit()->setText(name);
        group.memoEdit()->setPlainText(QStringLiteral("销售人员"));
        group.Confirm();
    });
    window.NewGroupClick();
    TBaseData_RightForm::setEditorRunner({});
    return groupKey(name);
}

void TestRightsWindow::everyBoxHasItsClass()
{
    // Every box of the window names a class the fresh database knows, so none is off.
    TBaseData_RightForm window(m_local->form.get());
    for (QCheckBox* box : window.rightBoxes())
        QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));
    QCOMPARE(window.rightBox("rotCustomers__Insert")->text(), QStringLiteral("客户资料"));
}

void TestRightsWindow::generalManagersShowEveryRight()
{
    TBaseData_RightForm window(m_local->form.get());
    // A new window starts on the general managers' group, the one group of a fresh database, and
    // both trees have it selected.
    QCOMPARE(window.data().GroupName(window.data().CurrentGroupID()), QStringLiteral("总经理"));
    for (QCheckBox* box : window.rightBoxes())
        QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
    QTreeWidgetItem* root = window.operationTree()->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("权限组"));
    QCOMPARE(window.operationTree()->currentItem()->text(0), QStringLiteral("总经理"));
    QCOMPARE(window.queryTree()->currentItem()->text(0), QStringLiteral("总经理"));
}

// The two trees, the boxes and the member grid all follow one current group. Each tree is driven
// in turn and the other must move with it.
void TestRightsWindow::treesFollowEachOther()
{
    TBaseData_RightForm window(m_local->form.get());
    const QString sales = makeGroup(window, QStringLiteral("销售部"));
    const QString managers = groupKey(QStringLiteral("总经理"));
    QTreeWidgetItem* queryRoot = window.queryTree()->topLevelItem(0);
    QTreeWidgetItem* managersNode = queryRoot->child(0);
    QCOMPARE(managersNode->text(0), QStringLiteral("总经理"));
    window.queryTree()->setCurrentItem(managersNode);
    QCOMPARE(window.data().CurrentGroupID(), managers);
    QCOMPARE(window.operationTree()->currentItem()->text(0), QStringLiteral("总经理"));
    QCOMPARE(window.memberGrid()->dataSet()->recordCount(), 2);
    QVERIFY(window.rightBox("rotCustomers__Delete")->isChecked());
    // The root names no group: nothing changes.
    window.operationTree()->setCurrentItem(window.operationTree()->topLevelItem(0));
    QCOMPARE(window.data().CurrentGroupID(), managers);
    window.operationTree()->setCurrentItem(window.operationTree()->topLevelItem(0)->child(1));
    QCOMPARE(window.data().CurrentGroupID(), sales);
    QCOMPARE(window.queryTree()->currentItem()->text(0), QStringLiteral("销售部"));
    QCOMPARE(window.memberGrid()->dataSet()->recordCount(), 0);
    QVERIFY(!window.rightBox("rotCustomers__Delete")->isChecked());
    // Editing a group with no group node chosen is refused.
    DialogRecorder dialogs;
    // Selecting the root leaves the current group in force, as seen above, so the refusal has to
    // come from the selected node and not from an empty group key.
    window.operationTree()->setCurrentItem(window.operationTree()->topLevelItem(0));
    window.EditGroupClick();
    QCOMPARE(dialogs.texts(DialogKind::Information),
             QStringList{QStringLiteral("请先选择权限组！")});
}

void TestRightsWindow::newGroupHasEveryClassWithoutRights()
{
    TBaseData_RightForm window(m_local->form.get());
    // Read before makeGroup(), since it is the making of the group that is counted. One call for
    // both tables means the group and its rows are sent together, not the group first and the rows
    // after.
    const int before = m_local->service->applyCalls;
    const QString group = makeGroup(window, QStringLiteral("销售部"));
    QVERIFY(!group.isEmpty());
    QCOMPARE(m_local->service->applyCalls, before + 1);
    QCOMPARE(m_local->service->appliedTables.last(), QStringLiteral("Right_Module,Right_Group"));
    const QSqlDatabase db = m_local->db();
    QCOMPARE(count(db, "select count(*) from Right_Group where Right_Module_ID = " + quoted(group)),
             count(db, "select count(*) from Right_Class"));
    QCOMPARE(count(db, "select count(*) from Right_Group where Right_Module_ID = " + quoted(group) +
                           " and Right_Group_RightType <> 0"),
             0);
    // The new group is the window's group now, in both trees, with every box clear.
    QCOMPARE(window.data().CurrentGroupID(), group);
    QCOMPARE(window.operationTree()->currentItem()->text(0), QStringLiteral("销售部"));
    QCOMPARE(window.operationTree()->topLevelItem(0)->childCount(), 2);
    for (QCheckBox* box : window.rightBoxes())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
}

// Action 0 is a new group and action 1 an edit of the existing one. A name taken by another group
// is refused in both, but an edited group may keep its own name, so the comparison has to leave
// out the group itself. An empty message stands for a name that is accepted.
void TestRightsWindow::groupNameChecks_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank") << 0 << "  " << QStringLiteral("请输入权限组名称！");
    QTest::newRow("taken") << 0 << QStringLiteral("总经理")
                           << QStringLiteral("'总经理'已经存在，请检查！");
    QTest::newRow("taken by another")
        << 1 << QStringLiteral("总经理") << QStringLiteral("'总经理'已经存在，请检查！");
    QTest::newRow("own name kept") << 1 << QStringLiteral("销售部") << QString();
    QTest::newRow("free") << 0 << QStringLiteral("客服部") << QString();
}

void TestRightsWindow::groupNameChecks()
{
    QFETCH(int, action);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TBaseData_RightForm window(m_local->form.get());
    const QString sales = makeGroup(window, QStringLiteral("销售部"));
    DialogRecorder dialogs;
    TSet_BaseData_UserRightGroupForm editor(window.data());
    editor.ActionCode = action;
    QVERIFY(editor.Prepare(sales));
    editor.nameEdit()->setText(name);
    QCOMPARE(editor.CheckData(), message.isEmpty());
    QCOMPARE(dialogs.texts(DialogKind::Information),
             message.isEmpty() ? QStringList() : QStringList{message});
    // Whatever the check said, cancelling must leave no pending change in the group data set, or a
    // later save could carry it along.
    editor.CancelData();
    QVERIFY(!window.data().modules().hasChanges());
}

// Each click stores the mask of the class worked out from all its boxes, not just the bit of the
// clicked one: Edit 2 and List 32 give 34, Insert makes it 35, and taking Edit away leaves 33.
void TestRightsWindow::clickWritesTheWholeMask()
{
    TBaseData_RightForm window(m_local->form.get());
    const QString sales = makeGroup(window, QStringLiteral("销售部"));
    QCheckBox* insert = window.rightBox("rotCust_Keep__Insert");
    QCheckBox* edit = window.rightBox("rotCust_Keep__Edit");
    QCheckBox* list = window.rightBox("rotCust_Keep__List");
    edit->click();
    list->click();
    QCOMPARE(mask(sales, "rotCust_Keep"), 34);
    const int before = m_local->service->applyCalls;
    insert->click();
    QCOMPARE(mask(sales, "rotCust_Keep"), 35);
    QCOMPARE(m_local->service->applyCalls, before + 1);
    QCOMPARE(m_local->service->appliedTables.last(), QStringLiteral("Right_Group"));
    edit->click();
    QCOMPARE(mask(sales, "rotCust_Keep"), 33);
    // Another group and back: the boxes are read from the stored masks.
    window.SelectGroup(groupKey(QStringLiteral("总经理")));
    // Edit was unchecked a moment ago, so seeing it checked shows that the boxes were loaded for
    // the other group. Back on the first, the stored 33 gives Insert and List only.
    QVERIFY(edit->isChecked());
    window.SelectGroup(sales);
    QVERIFY(insert->isChecked());
    QVERIFY(!edit->isChecked());
    QVERIFY(list->isChecked());
    QVERIFY(!window.rightBox("rotCust_Keep__Delete")->isChecked());
}

void TestRightsWindow::allBoxWritesEachChangedClass()
{
    TBaseData_RightForm window(m_local->form.get());
    const QString sales = makeGroup(window, QStringLiteral("销售部"));
    // The "商品信息" panel: two classes.
    int list = -1;
    // allBox() takes the position of a list in Lists(), so the panel is looked up by its title and
    // the test does not depend on the order of the panels.
    const QList<RightsBoxes::List> lists = RightsBoxes::Lists();
    for (int i = 0; i < lists.size(); ++i) {
        if (lists[i].panel == QStringLiteral("商品信息"))
            list = i;
    }
    QVERIFY(list >= 0);
    // One of the two classes already has its System right. The All box then has a single class
    // left to change, and one call is enough for both masks to read 16.
    window.rightBox("rotProduct__System")->click();
    const int before = m_local->service->applyCalls;
    window.allBox(list)->click();
    QCOMPARE(m_local->service->applyCalls, before + 1); // only the box that changed
    QCOMPARE(mask(sales, "rotProduct"), 16);
    QCOMPARE(mask(sales, "rotProduct_ChangeStorage"), 16);
    window.allBox(list)->click();
    QCOMPARE(mask(sales, "rotProduct"), 0);
    QCOMPARE(mask(sales, "rotProduct_ChangeStorage"), 0);
    QVERIFY(!window.rightBox("rotProduct__System")->isChecked());

    // The boxes not shown belong to their list all the same: backup and restore is set
    // only this way.
    int maintenance = -1;
    for (int i = 0; i < lists.size(); ++i) {
        if (lists[i].panel == QStringLiteral("系统维护"))
            maintenance = i;
    }
    QVERIFY(!window.rightBox("rotBackupAndRestore__System")->isVisibleTo(&window));
    window.allBox(maintenance)->click();
    QCOMPARE(mask(sales, "rotBackupAndRestore"), 16);
    QCOMPARE(mask(sales, "rotMailSet"), 16);
    QCOMPARE(mask(sales, "rotRightSet"), 16);
}

// The window lets a click happen and then sets the box back. No box, All box or menu action tried
// here may lead to an update call, so the counter is compared twice against the same start.
void TestRightsWindow::generalManagersCannotBeChanged()
{
    TBaseData_RightForm window(m_local->form.get());
    window.show();
    const QString managers = groupKey(QStringLiteral("总经理"));
    QCOMPARE(window.data().CurrentGroupID(), managers);
    DialogRecorder dialogs;
    const int before = m_local->service->applyCalls;
    QCheckBox* box = window.rightBox("rotSale_Order__Delete");
    // The group has every right, so click() unchecks the box; that it is checked afterwards shows
    // it was restored.
    box->click();
    QVERIFY(box->isChecked());
    window.allBox(0)->click();
    QVERIFY(window.allBox(0)->isChecked());
    QVERIFY(window.rightBox("rotReviewSale_Order__Review")->isChecked());
    QCOMPARE(m_local->service->applyCalls, before);
    QCOMPARE(mask(managers, "rotSale_Order"), 63);
    QCOMPARE(mask(managers, "rotReviewSale_Order"), 63);
    // Nor the group itself, nor its query rights.
    window.EditGroupClick();
    window.DeleteGroupClick();
    window.EditQueryRightClick();
    // One message for each of the three menu actions. The box clicks before them are turned back
    // without an information message.
    QCOMPARE(dialogs.texts(DialogKind::Information),
             QStringList(3, QStringLiteral("系统默认权限组，不能修改或删除！")));
    QCOMPARE(m_local->service->applyCalls, before);
    QCOMPARE(count(m_local->db(), "select count(*) from Right_Module"), 1);
    window.hide();
}

void TestRightsWindow::failedWriteKeepsTheStoredMask()
{
    TBaseData_RightForm window(m_local->form.get());
    const QString sales = makeGroup(window, QStringLiteral("销售部"));
    QSqlQuery q(m_local->db());
    // The trigger makes SQLite abort every update of Right_Group. It is created after makeGroup(),
    // which gave each class its row, so the click below is an update and fails.
    QVERIFY(q.exec("create trigger rights_locked before update on Right_Group "
                   "begin select raise(abort, 'rights locked'); end"));
    DialogRecorder dialogs;
    QCheckBox* box = window.rightBox("rotDoc__Insert");
    box->click();
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QVERIFY(box->isChecked()); // until the group is loaded again
    // The change is dropped from the change log and the mask in memory is back at 0. Only the box
    // still shows the attempt, until selecting the same group again loads it from the mask.
    QCOMPARE(window.data().groups().changeCount(), 0);
    QCOMPARE(window.data().ClassMask("rotDoc"), 0);
    QCOMPARE(mask(sales, "rotDoc"), 0);
    window.SelectGroup(sales);
    QVERIFY(!box->isChecked());
}

void TestRightsWindow::classWithoutRowGetsOne()
{
    // A class added after the group was made: the group has no row for it yet.
    TBaseData_RightForm window(m_local->form.get());
    const QString sales = makeGroup(window, QStringLiteral("销售部"));
    QSqlQuery q(m_local->db());
    QVERIFY(q.exec("delete from Right_Group where Right_Module_ID = " + quoted(sales) +
                   " and Right_Class_ID in (select Right_Class_ID from Right_Class where "
                   "Right_Class_Name = 'rotDoc')"));
    window.data().client().ReopenDataSet(window.data().groups());
    window.SelectGroup(sales);
    // -1 means that the group has no row for the class, as distinct from 0, a row without rights.
    QCOMPARE(window.data().ClassMask("rotDoc"), -1);
    window.rightBox("rotDoc__List")->click();
    QCOMPARE(mask(sales, "rotDoc"), 32);
    // As many rows as classes again: the click added exactly one row.
    QCOMPARE(count(m_local->db(),
                   "select count(*) from Right_Group where Right_Module_ID = " + quoted(sales)),
             count(m_local->db(), "select count(*) from Right_Class"));
}

// Three outcomes of the check whether the group is in use: it is, it is not, or no answer comes.
// In the last row the group is in fact unused, so only the missing answer stands in the way of
// deleting it.
void TestRightsWindow::deleteGroup_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("checkAnswers");
    QTest::newRow("used by an account") << true << true;
    QTest::newRow("unused") << false << true;
    QTest::newRow("the use check gives no answer") << false << false;
}

void TestRightsWindow::deleteGroup()
{
    QFETCH(bool, used);
    QFETCH(bool, checkAnswers);
    TBaseData_RightForm window(m_local->form.get());
    const QString sales = makeGroup(window, QStringLiteral("销售部"));
    const QString member = addUser(QStringLiteral("张三"), used ? sales : QString());
    // The user was added by SQL, so users() is reopened before findRow() looks for the key. In
    // every row the user becomes a query-right member, but only the used row also puts the user in
    // the group itself. The membership alone does not block the deletion.
    window.data().client().ReopenDataSet(window.data().users());
    window.data().AddMembers({window.data().users().findRow({"User_Sale_Man_ID"}, {member})});
    window.data().SaveMembers();
    window.rightBox("rotDoc__Insert")->click();
    window.RefreshData();

    DialogRecorder dialogs;
    const int before = m_local->service->applyCalls;
    // Names the one query the service leaves unanswered; an empty string switches that off. It is
    // set for the click alone.
    m_local->service->unansweredQuery = checkAnswers ? QString() : "pmx_CanDeleteUserRight";
    window.DeleteGroupClick();
    m_local->service->unansweredQuery.clear();
    QCOMPARE(dialogs.texts(DialogKind::Question),
             QStringList{QStringLiteral("确实要删除该权限组吗？")});
    const QSqlDatabase db = m_local->db();
    const QString where = " where Right_Module_ID = " + quoted(sales);
    // No answer counts as a reason to refuse: an error is shown, no update call is made and the
    // group stays.
    if (!checkAnswers) {
        QCOMPARE(dialogs.texts(DialogKind::Error),
                 QStringList{QStringLiteral("无法确认该权限组是否已经使用，不能删除！")});
        QCOMPARE(m_local->service->applyCalls, before);
        QCOMPARE(count(db, "select count(*) from Right_Module" + where), 1);
        return;
    }
    // The group has one row in Right_Module and one in Right_QueryRight, so the expected count is
    // 1 or 0. Right_Group holds a row per class, hence the test for more than 0.
    const int left = used ? 1 : 0;
    QCOMPARE(count(db, "select count(*) from Right_Module" + where), left);
    QCOMPARE(count(db, "select count(*) from Right_QueryRight" + where), left);
    QCOMPARE(count(db, "select count(*) from Right_Group" + where) > 0, used);
    if (used) {
        QCOMPARE(dialogs.texts(DialogKind::Information),
                 QStringList{QStringLiteral("该权限组已经使用，不能删除！")});
        QCOMPARE(m_local->service->applyCalls, before);
    } else {
        QVERIFY(dialogs.texts(DialogKind::Information).isEmpty());
        // The group, its class rows and its member go in one update call. Afterwards only the
        // general managers' group is left under the root, and the window has moved to it.
        QCOMPARE(m_local->service->applyCalls, before + 1);
        QCOMPARE(window.operationTree()->topLevelItem(0)->childCount(), 1);
        QCOMPARE(window.data().GroupName(window.data().CurrentGroupID()), QStringLiteral("总经理"));
    }
}

void TestRightsWindow::builtInAccountsRefused()
{
    int opened = 0;
    // Puts a counter in place of the account editor, so that any attempt to open it would be
    // noticed; it must stay at 0.
    TBaseData_RightForm::accountEditor = [&](TDM_ClientForm&, int, const QString&, QWidget*) {
        ++opened;
    };
    TBaseData_RightForm window(m_local->form.get());
    DialogRecorder dialogs;
    DataSet& accounts = window.data().userRights();
    for (const QString& name : {QStringLiteral("系统管理员"), QStringLiteral("回收客户")}) {
        // The account commands act on the current row of userRights(), so locate() chooses the
        // account for both clicks. Two accounts times two clicks give the four messages below.
        QVERIFY(accounts.locate(u"User_Sale_Man_Name", name));
        window.EditAccountClick();
        window.DeleteAccountClick();
    }
    QCOMPARE(opened, 0);
    QCOMPARE(dialogs.texts(DialogKind::Information),
             QStringList(4, QStringLiteral("系统默认帐户，不能修改！")));
    QCOMPARE(count(m_local->db(), "select count(*) from Right_UserRight"), 2);
    TBaseData_RightForm::accountEditor = {};
}

void TestRightsWindow::deleteAccount()
{
    const QString user = addUser(QStringLiteral("李四"), groupKey(QStringLiteral("总经理")));
    TBaseData_RightForm window(m_local->form.get());
    window.RefreshData();
    DataSet& accounts = window.data().userRights();
    QVERIFY(accounts.locate(u"User_Sale_Man_ID", user));
    DialogRecorder dialogs;
    // The first question is answered with no, and the account stays. The list of answers is then
    // used up, and the second question gets the recorder's usual answer, which is yes, as the
    // deletion shows.
    dialogs.answers = {false};
    window.DeleteAccountClick();
    QCOMPARE(count(m_local->db(), "select count(*) from Right_UserRight"), 3);
    QVERIFY(accounts.locate(u"User_Sale_Man_ID", user));
    window.DeleteAccountClick();
    QCOMPARE(count(m_local->db(),
                   "select count(*) from Right_UserRight where User_Sale_Man_ID = " + quoted(user)),
             0);
    QCOMPARE(accounts.recordCount(), 2);
}

void TestRightsWindow::queryRightMembersOncePerUser()
{
    TBaseData_RightForm window(m_local->form.get());
    const QString sales = makeGroup(window, QStringLiteral("销售部"));
    const QString zhang = addUser(QStringLiteral("张三"), QString());
    addUser(QStringLiteral("王五"), QString());
    window.data().client().ReopenDataSet(window.data().users());

    // A failing check in here leaves only the lambda; the failure is still recorded, and the test
    // goes on after EditQueryRightClick(). The runner stays set until cleanup() takes it out.
    TBaseData_RightForm::setEditorRunner([&](TT_SetForm& dialog) {
        auto& editor = static_cast<TSet_BaseData_UserQueryRightForm&>(dialog);
        QCOMPARE(editor.departmentList()->currentText(), QStringLiteral("[全部]"));
        QCOMPARE(editor.userGrid()->dataSet()->recordCount(), 4);
        const int row = editor.userGrid()->dataSet()->findRow({"User_Sale_Man_ID"}, {zhang});
        QVERIFY(row >= 0);
        editor.userGrid()->selectRow(row);
        editor.AddSelected();
        editor.AddSelected(); // the same user again
        QCOMPARE(editor.memberGrid()->dataSet()->recordCount(), 1);
        editor.AddAll(); // the others join, the member stays once
        QCOMPARE(editor.memberGrid()->dataSet()->recordCount(), 4);
        editor.memberGrid()->selectRow(0);
        editor.RemoveSelected();
        QCOMPARE(editor.memberGrid()->dataSet()->recordCount(), 3);
        editor.RemoveAll();
        QCOMPARE(editor.memberGrid()->dataSet()->recordCount(), 0);
        // The user grid still has its selected row, so the same user is added again after
        // RemoveAll(), twice, and must be stored once.
        editor.AddSelected();
        editor.AddSelected();
        editor.memoEdit()->setPlainText(QStringLiteral("看张三的客户"));
        editor.Confirm();
        QVERIFY(editor.Saved);
    });
    window.EditQueryRightClick();
    const QSqlDatabase db = m_local->db();
    QCOMPARE(
        count(db, "select count(*) from Right_QueryRight where Right_Module_ID = " + quoted(sales)),
        1);
    QCOMPARE(count(db, "select count(*) from Right_QueryRight where Right_Module_ID = " +
                           quoted(sales) + " and User_Sale_Man_ID = " + quoted(zhang)),
             1);
    // The memo belongs to the group's own row, so this save covers Right_Module along with the
    // members and replaces the text makeGroup() wrote.
    QCOMPARE(rightsfixture::scalar(db, "select Right_Module_Memo from Right_Module where "
                                       "Right_Module_ID = " +
                                           quoted(sales))
                 .toString(),
             QStringLiteral("看张三的客户"));
    QCOMPARE(window.memberGrid()->dataSet()->recordCount(), 1);
}

// The name is required, and one made of blanks counts as empty. The mail address is optional, but
// when given its form is checked: one with no dot after the @ sign is refused.
void TestRightsWindow::companyChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << QStringLiteral("北京晨星科技有限公司") << "office@chenxing.cn"
                          << QString();
    QTest::newRow("no mail is fine") << QStringLiteral("晨星") << "" << QString();
    QTest::newRow("no name") << " "
                             << "" << QStringLiteral("单位名称不能为空！");
    QTest::newRow("bad mail") << QStringLiteral("晨星") << "office@cn"
                              << QStringLiteral("电子邮件格式不正确！请检查！");
}

void TestRightsWindow::companyChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    TSet_BaseData_SelfInfoForm dialog(m_local->form.get());
    dialog.edit("Company_Info_Name")->setText(name);
    dialog.edit("Company_Info_Email")->setText(email);
    DialogRecorder dialogs;
    QCOMPARE(dialog.CheckData(), message.isEmpty());
    QCOMPARE(dialogs.texts(DialogKind::Information),
             message.isEmpty() ? QStringList() : QStringList{message});
}

// The first dialog finds the table empty and appends the row; the second must edit that same row,
// found again by its key; the third is cancelled. Each dialog lives in its own block and is gone
// before the next one loads its fields.
void TestRightsWindow::companyRowAppendedThenEdited()
{
    const QSqlDatabase db = m_local->db();
    QCOMPARE(count(db, "select count(*) from Company_Info"), 0);
    QString key;
    {
        TSet_BaseData_SelfInfoForm dialog(m_local->form.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("本单位信息"));
        QCOMPARE(dialog.label("Company_Info_Name"), QStringLiteral("单位名称"));
        dialog.edit("Company_Info_Name")->setText(QStringLiteral("北京晨星科技有限公司"));
        dialog.edit("Company_Info_Phone")->setText("010-62345678");
        dialog.Confirm();
        QVERIFY(dialog.Saved);
    }
    QCOMPARE(count(db, "select count(*) from Company_Info"), 1);
    key = rightsfixture::scalar(db, "select Company_Info_ID from Company_Info").toString();
    // A GUID in text form without braces: 32 hex digits and 4 hyphens.
    QCOMPARE(key.size(), 36);
    {
        TSet_BaseData_SelfInfoForm dialog(m_local->form.get());
        QCOMPARE(dialog.edit("Company_Info_Phone")->text(), QStringLiteral("010-62345678"));
        // An emptied field is stored as null, not as an empty string, which is why the query at
        // the end asks for is null.
        dialog.edit("Company_Info_Phone")->clear();
        dialog.edit("Company_Info_Email")->setText("office@chenxing.cn");
        dialog.Confirm();
        QVERIFY(dialog.Saved);
    }
    {
        // Cancelled: nothing stored, nothing left pending.
        TSet_BaseData_SelfInfoForm dialog(m_local->form.get());
        dialog.edit("Company_Info_Name")->setText(QStringLiteral("别的名字"));
        dialog.reject();
        QVERIFY(!dialog.Saved);
    }
    // Looks for the key of the first save with the values of the second: the phone null, the mail
    // set, and the name as first entered, untouched by the cancelled dialog.
    QCOMPARE(count(db, "select count(*) from Company_Info where Company_Info_ID = " + quoted(key) +
                           " and Company_Info_Phone is null and Company_Info_Email = "
                           "'office@chenxing.cn' and Company_Info_Name = " +
                           quoted(QStringLiteral("北京晨星科技有限公司"))),
             1);
}

KESTREL_CLIENT_TEST_MAIN(TestRightsWindow)
#include "tst_RightsWindow.moc"
