// Plans and tasks, their notices and status reports, and the work reports, in the local
// run mode on a fresh SQLite database, two users taking turns at one client.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "UsersFixture.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <ClientError.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <LQDateEdit.h>
#include <MyOfficePlan.h>
#include <MyOfficePlan_AllotTask.h>
#include <OfficeWindows.h>
#include <PlanBook.h>
#include <PlanRowDelegate.h>
#include <Set_MyOfficePlan.h>
#include <Show_MyOfficePlan_Report.h>
#include <UserChooser.h>
#include <WindowRegistry.h>
#include <WorkReportBook.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using kestrel::DataSet;
using usersfixture::count;
using usersfixture::exec;
using usersfixture::scalar;

// Every test starts from the empty database made by init(). Within a test the first login() builds
// the client and later calls only switch the user, so "two users" are one client, one set of
// datasets and one connection. Pointers such as pmx_Plan_WorkPlan therefore hold whatever the last
// user loaded, and a test must reload or locate() before acting for the next one.
class TestPlans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void planSubmittedAndApprovedBecomesTask();
    void noticeClosedWithoutOkComesAgain();
    void ownPlanNoticeIsMarkedReadSilently();
    void noticeOfDeletedPlanStoresNothing();
    void executorSavesPercentAndKeepsOwner();
    void deletePlanTakesReportsAndAddressees();
    void statusReportsAndTheirReview();
    void queryWithApostropheName();
    void workReportsReadersAndReview();
    void planWindowRowStyleAndMenus();
    void editorForExecutorChangesOnlyPercent();
    void editorChecksAndApproval();
    void noticeWindowConfirms();

private:
    TDM_MyOfficeForm* login(const QString& userName);
    // The second argument false keeps QSqlDatabase from opening the connection as a side effect.
    // The name is empty until login() has succeeded in building a client.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    QString writePlan(TDM_MyOfficeForm& office, const QString& title, int type);
    QList<OfficeUser> users(TDM_MyOfficeForm& office, const QStringList& names);

    // Declared before m_client, so the client is destroyed first even if cleanup() did not run,
    // and the folder goes after the objects that use the database in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDM_ClientForm> m_client;
    QString m_connection;
    // Ids of the fixture rows (zhang, li, department), filled by addRows() during the first
    // login() of a test. Reading them earlier would give nothing useful for the current database.
    usersfixture::Rows m_rows;
    // Plan ids in the order the notice hook received them. Repeats are kept, so a plan announced
    // twice appears twice; a test that checks a second start-up either clears the list or expects
    // both entries.
    QStringList m_noticesShown;
    // The answer a test gives to a notice, standing in for the user at the notice window. While it
    // is empty, a notice is recorded but neither confirmed nor cancelled.
    std::function<void(TDM_MyOfficeForm&, const QString&)> m_noticeReply;
};

void TestPlans::initTestCase()
{
    qputenv("QT_LOGGING_RULES", "kestrel.*.debug=false");
}

void TestPlans::init()
{
    // The registries are static and outlive a test, so they are emptied before
    // RegisterOfficeWindows() fills them again. In the opposite order the clearing would wipe out
    // what was just registered.
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
    RegisterOfficeWindows();
    // QTemporaryDir makes a uniquely named folder and removes it when destroyed, which is what
    // gives each test its own database. The file called UserData.dll is that SQLite database, not
    // a library.
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    QVERIFY2(SqliteDatabaseCreator().create(m_dir->filePath("UserData.dll"), &error),
             qPrintable(error));
    m_noticesShown.clear();
    m_noticeReply = {};
    // The hook is a static member, so it is set once for all office modules. The id is recorded
    // before the reply runs, so a notice counts as shown whatever the reply then does with it.
    TDM_MyOfficeForm::planNotice = [this](TDM_MyOfficeForm& module, const QString& planId) {
        m_noticesShown << planId;
        if (m_noticeReply)
            m_noticeReply(module, planId);
    };
}

void TestPlans::cleanup()
{
    // The order matters. The client goes first because its datasets may still use the connection,
    // and removeDatabase() warns and breaks queries that are still alive. The folder goes last,
    // since an open database file cannot be deleted on Windows.
    m_client.reset();
    if (!m_connection.isEmpty()) {
        // The handle returned here is a temporary that dies at the end of the statement, so no
        // copy of the connection is left when removeDatabase() runs. The block is skipped when the
        // test never got a client.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    m_dir.reset();
    // The lambda holds a pointer to this test object and writes to its members, so it must not
    // stay behind in the static hook.
    TDM_MyOfficeForm::planNotice = {};
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
}

// Logs in a user by name and returns the office module with the plan lists loaded for that user.
// The result is null when the client or the fixture rows cannot be made or the module is not
// found, so tests check the first call with QVERIFY. The name must exist in User_Sale_Man, because
// the id and the rights group are looked up from it.
TDM_MyOfficeForm* TestPlans::login(const QString& userName)
{
    // Only the first call of a test builds the client, as the administrator, and adds the fixture
    // rows. Later calls skip this and keep the data written by the previous user, which is what
    // lets one user react to another's plan.
    if (!m_client) {
        QString connection;
        m_client = usersfixture::localClient(*m_dir, QStringLiteral("系统管理员"), &connection);
        if (!m_client)
            return nullptr;
        m_connection = connection;
        if (!usersfixture::addRows(db(), m_rows))
            return nullptr;
    }
    const QString id =
        scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = ?",
               {userName});
    // The rights group comes from Right_UserRight and travels with the login state, so a switch of
    // user also switches the rights in force.
    const QString group = scalar(
        db(), "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    m_client->SetLoginState(id, userName, QStringLiteral("男"), QString(), group);
    auto* office = m_client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    if (office) {
        // queryRight() may still be open with the rows of the previous user. It is closed before
        // LoadPlanLists(), so that the lists are not built on the other user's rights.
        office->queryRight().close();
        office->plans().LoadPlanLists();
    }
    return office;
}

// Stores a new plan or task as the current user and returns its id, or an empty string when saving
// fails. A task (type 2) is written as already reviewed and not begun; a plan (type 1) is written
// as not reviewed and applying, since it still has to be approved. Afterwards the tests call
// SaveAllotment() or LoadReport() straight away and these act on the new record.
QString TestPlans::writePlan(TDM_MyOfficeForm& office, const QString& title, int type)
{
    // 0 starts a new record, while the tests pass 1 to edit the current one. The new record has
    // its id before it is saved, so the id can be read right away.
    office.plans().LoadPlan(0);
    DataSet& plan = *office.pmx_Plan_WorkPlan;
    const QString id = plan.text(u"Plan_WorkPlan_ID");
    plan.setValue(u"Plan_WorkPlan_Title", title);
    plan.setValue(u"Plan_WorkPlan_Content", title + QStringLiteral("的内容"));
    plan.setValue(u"Plan_WorkPlan_BeginTime", QStringLiteral("2026-12-01"));
    plan.setValue(u"Plan_WorkPlan_EndTime", QStringLiteral("2026-12-31"));
    plan.setValue(u"Plan_WorkPlan_Class_Name", QStringLiteral("未确定"));
    plan.setValue(u"Plan_WorkPlan_Type", type);
    plan.setValue(u"Plan_WorkPlan_ReView", type == PlanRules::TypeTask ? 1 : 0);
    plan.setValue(u"Plan_WorkPlan_State", type == PlanRules::TypeTask ? PlanRules::StateNotBegun
                                                                      : PlanRules::StateApplying);
    if (!office.plans().SavePlan(false, true))
        return {};
    return id;
}

// Picks users by name from those the current user may choose, in the order they are offered. A
// name that is not offered is left out silently, so asking for the current user's own name gives
// an empty list. Passing such a list to SaveAllotment() would remove all addressees rather than
// fail.
QList<OfficeUser> TestPlans::users(TDM_MyOfficeForm& office, const QStringList& names)
{
    QList<OfficeUser> chosen;
    for (const OfficeUser& user : office.plans().UsersToChooseFrom()) {
        if (names.contains(user.name))
            chosen << user;
    }
    return chosen;
}

// Follows one plan through the whole cycle: 张三 writes it and submits it to 李四, who approves it.
// Approval swaps the roles, so the same row ends as a task owned by 李四 with 张三 as executor, and
// the notice then goes the other way.
void TestPlans::planSubmittedAndApprovedBecomesTask()
{
    DialogRecorder dialogs;
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    const QString planId = writePlan(*office, QStringLiteral("年终总结"), PlanRules::TypePlan);
    QVERIFY(!planId.isEmpty());
    QCOMPARE(office->plans().CurrentFacts().mine, true);
    QCOMPARE(PlanRules::UpdatePlanMenus(office->plans().CurrentFacts()).allotCaption,
             PlanRules::SubmitCaption);
    // He is never offered to himself.
    QVERIFY(users(*office, {QStringLiteral("张三")}).isEmpty());
    {
        // The hand-out dialog lists the users of the department its box shows, from the
        // first look on.
        TMyOfficePlan_AllotTaskForm allot(*office);
        UserChooser* chooser = allot.chooser();
        const QString shown = chooser->departmentBox()->currentText();
        QVERIFY(!shown.isEmpty());
        // The box shows a department name while the listed rows carry department ids, so the name
        // is translated before the rows are compared.
        const QString shownId = scalar(
            db(), "select User_Department_ID from User_Department where User_Department_Name = ?",
            {shown});
        const DataSet& listed = chooser->SourceUserDataSet;
        for (int row = 0; row < listed.recordCount(); ++row)
            QCOMPARE(listed.textAt(row, listed.indexOf(u"User_Department_ID")), shownId);
        chooser->departmentBox()->setCurrentText(QStringLiteral("销售部"));
        QCOMPARE(listed.recordCount(), 1); // 李四; 张三 is never offered to himself

        // A refused hand-out keeps the dialog open with the choice, says why and stores
        // nothing; OK again after the cause is gone stores the executor once.
        QVERIFY(exec(db(), "create trigger refuse_executor before insert on "
                           "Plan_WorkPlan_UserList begin select raise(abort, '拒绝分配'); end"));
        // The forms in these tests get their ActionCode before show(), and the state they are
        // checked for is expected right after it.
        allot.ActionCode = SetFormProtocol::ActionNew;
        allot.show();
        chooser->AddAll();
        allot.Confirm();
        QVERIFY(allot.isVisible());
        QVERIFY(!allot.Saved);
        const QStringList errors = dialogs.texts(DialogKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("更新数据出错")), qPrintable(errors.first()));
        QVERIFY(errors.first().contains(QStringLiteral("拒绝分配")));
        // The failed insert was in the addressee table, yet the plan must not stay marked as
        // allotted either. A count of 1 here would mean that half of the hand-out was kept.
        QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan where Plan_WorkPlan_Alloted = 1"), 0);
        QCOMPARE(chooser->chosenUsers().size(), 1);
        QVERIFY(exec(db(), "drop trigger refuse_executor"));
        // The chosen user is still in the dialog, so a second OK is enough. The table then holds
        // one row, not one for each attempt.
        allot.Confirm();
        QVERIFY(allot.Saved);
        QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan_UserList"), 1);
        // The expected error is dropped from the recorder, because the test ends by checking that
        // no dialog at all was shown after this point.
        dialogs.shown.clear();
    }
    // Allots the same plan to the same user a second time, now directly through the book. The
    // count below stays at 1 because a new allotment replaces the old addressees instead of adding
    // to them.
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("李四")})));
    // Submitting names 李四 as executor but leaves the owner untouched: User_Sale_Man_ID is still
    // that of 张三. Ownership changes only with the approval further down.
    QCOMPARE(scalar(db(), "select Plan_WorkPlan_Executor || '|' || Plan_WorkPlan_Alloted || '|' "
                          "|| User_Sale_Man_ID from Plan_WorkPlan"),
             QStringLiteral("李四|1|") + m_rows.zhang);
    QCOMPARE(count(db(),
                   "select count(*) from Plan_WorkPlan_UserList where User_Sale_Man_ID = ? "
                   "and Plan_WorkPlan_UserList_Readed = 0",
                   {m_rows.li}),
             1);

    // 李四 sees it at start-up, confirms, and approves it.
    office = login(QStringLiteral("李四"));
    // Declared outside the lambda because the reply fills it by reference and serves both logins.
    // A QVERIFY inside the lambda leaves only the lambda, though the failure is still recorded for
    // the test.
    PlanNotice notice;
    m_noticeReply = [&](TDM_MyOfficeForm& module, const QString& id) {
        QVERIFY(module.plans().LoadNotice(id, &notice));
        QVERIFY(module.plans().ConfirmNotice());
    };
    office->LoadStartupNotices();
    QCOMPARE(m_noticesShown, QStringList{planId});
    QCOMPARE(notice.heading, QStringLiteral("张三给你提交的计划："));
    QCOMPARE(notice.title, QStringLiteral("年终总结"));
    QCOMPARE(notice.content, QStringLiteral("年终总结的内容"));
    QCOMPARE(scalar(db(), "select Plan_WorkPlan_UserList_Readed from Plan_WorkPlan_UserList"),
             QStringLiteral("1"));

    office->plans().LoadPlanLists();
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", planId));
    // An addressee cannot pass on a plan that belongs to someone else, so the allot entry is
    // disabled for 李四.
    QCOMPARE(PlanRules::UpdatePlanMenus(office->plans().CurrentFacts()).allotEnabled, false);
    office->plans().LoadPlan(1);
    // Approval is the review flag set to 1 together with true as the first argument of SavePlan().
    // The row goes from owner 张三, executor 李四, type 1 to owner 李四, executor 张三, type 2.
    office->pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_ReView", 1);
    QVERIFY(office->plans().SavePlan(true, false));
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || User_Sale_Man_Name || '|' || "
                          "Plan_WorkPlan_Executor || '|' || Plan_WorkPlan_Type || '|' || "
                          "Plan_WorkPlan_ReView from Plan_WorkPlan"),
             m_rows.li + QStringLiteral("|李四|张三|2|1"));
    // The addressee row follows the swap: it now names 张三 and is unread again, although 李四 had
    // already confirmed his. Without the reset the writer would get no notice of the approval.
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || Plan_WorkPlan_UserList_Readed from "
                          "Plan_WorkPlan_UserList"),
             m_rows.zhang + QStringLiteral("|0"));
    // The addressee dataset is left closed after the approval, so rows read before the swap are
    // not taken for the current ones.
    QVERIFY(!office->pmx_Plan_WorkPlan_UserList->isActive());

    // The writer is told of the task at his next start.
    office = login(QStringLiteral("张三"));
    // The list still holds this plan id from the notice shown to 李四. Without clearing it the
    // comparison would see the id twice.
    m_noticesShown.clear();
    office->LoadStartupNotices();
    QCOMPARE(m_noticesShown, QStringList{planId});
    QCOMPARE(notice.heading, QStringLiteral("李四给你下达的任务："));
    QVERIFY(dialogs.allTexts().isEmpty());
}

// Cancelling a notice must leave the addressee row unread, so the same task is announced at every
// start until it is confirmed. The second half checks that allotting to nobody withdraws the task.
void TestPlans::noticeClosedWithoutOkComesAgain()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    const QString taskId = writePlan(*office, QStringLiteral("拜访客户"), PlanRules::TypeTask);
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("李四")})));

    office = login(QStringLiteral("李四"));
    m_noticeReply = [](TDM_MyOfficeForm& module, const QString& id) {
        PlanNotice notice;
        QVERIFY(module.plans().LoadNotice(id, &notice));
        module.plans().CancelNotice();
    };
    office->LoadStartupNotices();
    office->LoadStartupNotices();
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping,
    // so the comma in the list would split it into two macro arguments.
    QCOMPARE(m_noticesShown, (QStringList{taskId, taskId}));
    QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan_UserList where "
                         "Plan_WorkPlan_UserList_Readed = 0"),
             1);

    // Allotting again stores every addressee unread anew, and only the chosen ones.
    office = login(QStringLiteral("张三"));
    // CurrentExecutors() and SaveAllotment() work on the current plan, so the row is located first
    // after the change of user.
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", taskId));
    QCOMPARE(office->plans().CurrentExecutors(), users(*office, {QStringLiteral("李四")}));
    // An empty choice is valid: it deletes all addressee rows and blanks the executor name.
    // coalesce() in the check lets NULL and an empty string both count as blank.
    QVERIFY(office->plans().SaveAllotment({}));
    QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan_UserList"), 0);
    QCOMPARE(scalar(db(), "select coalesce(Plan_WorkPlan_Executor, '') from Plan_WorkPlan"),
             QString());
}

void TestPlans::ownPlanNoticeIsMarkedReadSilently()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    const QString taskId = writePlan(*office, QStringLiteral("自己的任务"), PlanRules::TypeTask);
    // The row is inserted by hand because the writer is not offered to himself as an executor.
    // LoadStartupNotices() must then mark it read without calling the notice hook.
    QVERIFY(exec(db(),
                 "insert into Plan_WorkPlan_UserList (Plan_WorkPlan_UserList_ID, Plan_WorkPlan_ID, "
                 "User_Sale_Man_ID, Plan_WorkPlan_UserList_Readed) values ('L-1', ?, ?, 0)",
                 {taskId, m_rows.zhang}));
    office->LoadStartupNotices();
    QVERIFY(m_noticesShown.isEmpty());
    QCOMPARE(scalar(db(), "select Plan_WorkPlan_UserList_Readed from Plan_WorkPlan_UserList"),
             QStringLiteral("1"));
}

// With an id that matches no plan, LoadNotice() returns false and leaves the notice empty.
// Confirming afterwards still succeeds, because having nothing to store is not an error.
void TestPlans::noticeOfDeletedPlanStoresNothing()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("李四"));
    QVERIFY(office);
    PlanNotice notice;
    QVERIFY(!office->plans().LoadNotice(QStringLiteral("GONE"), &notice));
    QVERIFY(notice.heading.isEmpty() && notice.title.isEmpty());
    QVERIFY(!office->pmx_ShowPlan_WorkPlan->hasChanges());
    QVERIFY(office->plans().ConfirmNotice());
    QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan_UserList"), 0);
}

// The executor may save progress on a task he does not own. The risk is that saving writes the
// current user as owner, so the final check expects the id of 张三 although 李四 saved.
void TestPlans::executorSavesPercentAndKeepsOwner()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    const QString taskId = writePlan(*office, QStringLiteral("整理合同"), PlanRules::TypeTask);
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("李四")})));

    office = login(QStringLiteral("李四"));
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", taskId));
    const PlanRules::PlanMenus menus = PlanRules::UpdatePlanMenus(office->plans().CurrentFacts());
    QCOMPARE(menus.editCaption, PlanRules::ViewCaption);
    office->plans().LoadPlan(1);
    // The state is derived from the percentage: "50" on a task that has not begun gives progress
    // 50 and the state 进行中. Both values are then written, so that they agree in the stored row.
    const PlanRules::PlanState state =
        PlanRules::UpdatePlanState(true, QStringLiteral("50"), PlanRules::StateNotBegun);
    office->pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_Progress", state.progress);
    office->pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_State", state.state);
    QVERIFY(office->plans().SavePlan(false, false));
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || Plan_WorkPlan_Progress || '|' || "
                          "Plan_WorkPlan_State from Plan_WorkPlan"),
             m_rows.zhang + QStringLiteral("|50|进行中"));
}

void TestPlans::deletePlanTakesReportsAndAddressees()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    const QString keep = writePlan(*office, QStringLiteral("保留"), PlanRules::TypeTask);
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("李四")})));
    const QString gone = writePlan(*office, QStringLiteral("删除"), PlanRules::TypeTask);
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("李四")})));
    // The task just written is still the current one, so this report belongs to the plan that will
    // be deleted.
    office->plans().LoadReport(0);
    QVERIFY(office->plans().SaveReport());
    // A kept, unsent change of the other plan must not ride along with the delete.
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", keep));
    // post() keeps the new title in the dataset without sending it to the database. The later
    // check that the stored title is still 保留 proves that DeletePlan() did not send this waiting
    // change.
    office->pmx_Plan_WorkPlan->edit();
    office->pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_Title", QStringLiteral("未保存"));
    office->pmx_Plan_WorkPlan->post();
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", gone));
    QVERIFY(office->plans().DeletePlan());
    for (const char* table : {"Plan_WorkPlan", "Plan_WorkPlan_UserList"})
        QCOMPARE(count(db(),
                       QStringLiteral("select count(*) from %1 where Plan_WorkPlan_ID = ?")
                           .arg(QLatin1String(table)),
                       {keep}),
                 1);
    // The reports and addressees of the deleted plan must go with it. The loop before this one
    // checks the opposite, that the other plan kept its own row and its addressee.
    for (const char* table : {"Plan_WorkPlan", "Plan_WorkPlan_UserList", "Plan_WorkPlan_Report"})
        QCOMPARE(count(db(),
                       QStringLiteral("select count(*) from %1 where Plan_WorkPlan_ID = ?")
                           .arg(QLatin1String(table)),
                       {gone}),
                 0);
    QCOMPARE(scalar(db(), "select Plan_WorkPlan_Title from Plan_WorkPlan"), QStringLiteral("保留"));
}

// The executor writes a report and the owner reviews it. What each may do depends on the role: the
// review part is shown to the owner only, and the executor cannot delete even the report he wrote
// himself.
void TestPlans::statusReportsAndTheirReview()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    const QString taskId = writePlan(*office, QStringLiteral("回款"), PlanRules::TypeTask);
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("李四")})));

    office = login(QStringLiteral("李四"));
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", taskId));
    QVERIFY(!office->plans().ReviewShown());
    office->plans().LoadReport(0);
    office->pmx_Plan_WorkPlan_Report->setValue(u"Plan_WorkPlan_Report_Content",
                                               QStringLiteral("已收一半"));
    QVERIFY(office->plans().SaveReport());
    // The writer's name, today's date and the cleared review flag are not set by the test; they
    // are filled in by the report book.
    QCOMPARE(scalar(db(), "select User_Sale_Man_Name || '|' || Plan_WorkPlan_Report_Time || '|' "
                          "|| Plan_WorkPlan_Report_ReViewed from Plan_WorkPlan_Report"),
             QStringLiteral("李四|%1|0").arg(QDate::currentDate().toString("yyyy-MM-dd")));
    // Only the owner deletes reports.
    QVERIFY(!office->plans().DeleteReport());

    office = login(QStringLiteral("张三"));
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", taskId));
    // Fetches the reports of the plan located just above, so that the owner sees what the executor
    // wrote under the other login.
    office->plans().FilterReports();
    QVERIFY(office->plans().ReviewShown());
    QCOMPARE(PlanRules::UpdatePlanMenus(office->plans().CurrentFacts()).editReportCaption,
             PlanRules::EditReportCaption);
    office->plans().LoadReport(1);
    // Reviewing turns the menu entry from editing into viewing. The caption is checked on both
    // sides of the save, since the change comes from the flag alone.
    office->plans().SetReportReviewed(true);
    QVERIFY(office->plans().SaveReport());
    QCOMPARE(PlanRules::UpdatePlanMenus(office->plans().CurrentFacts()).editReportCaption,
             PlanRules::ViewReportCaption);
    // Cancel after typing leaves the stored report as it was.
    office->plans().LoadReport(1);
    office->pmx_Plan_WorkPlan_Report->setValue(u"Plan_WorkPlan_Report_Content",
                                               QStringLiteral("改了"));
    office->plans().CancelReport();
    QCOMPARE(scalar(db(), "select Plan_WorkPlan_Report_Content || '|' || "
                          "Plan_WorkPlan_Report_ReViewed from Plan_WorkPlan_Report"),
             QStringLiteral("已收一半|1"));
    QVERIFY(office->plans().DeleteReport());
    QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan_Report"), 0);
}

// A name with an apostrophe ends up inside SQL text built by the plan book. The test gives 张三 the
// right to see such a user and checks that both the list and the query cope with the name.
void TestPlans::queryWithApostropheName()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    // In SQL a doubled apostrophe stands for one, so the stored name is O'Neil. The select takes
    // the User_Func_ID already in the database and adds one user per row of User_Func, so that
    // table is expected to hold a single row.
    QVERIFY(
        exec(db(),
             "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
             "User_Department_ID, User_Sale_Man_Sex, User_Func_ID) select 'U-ONEIL', 'O''Neil', "
             "?, '男', User_Func_ID from User_Func",
             {m_rows.department}));
    const QString group = scalar(db(),
                                 "select Right_Module_ID from Right_UserRight where "
                                 "User_Sale_Man_ID = ?",
                                 {m_rows.zhang});
    QVERIFY(exec(db(),
                 "insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                 "User_Sale_Man_ID) values ('Q-ONEIL', ?, 'U-ONEIL')",
                 {group}));
    writePlan(*office, QStringLiteral("甲"), PlanRules::TypeTask);
    // The right for O'Neil was added after login() had read the rights, so the open dataset has to
    // be closed before the lists are built again.
    office->queryRight().close();
    office->plans().LoadPlanLists();
    QVERIFY(office->plans().BuildUserNameList(PlanRules::AllItems).contains("'O''Neil'"));

    DialogRecorder dialogs;
    PlanRules::PlanQueryInput input;
    // A default input sets no restriction and finds the one task. With O'Neil as user the result
    // is 0 rows, because he has no plans, and no dialog appears, which shows that the statement
    // was accepted.
    office->plans().Query(input);
    QCOMPARE(office->pmx_Plan_WorkPlan->recordCount(), 1);
    input.department = QStringLiteral("销售部");
    input.user = QStringLiteral("O'Neil");
    office->plans().Query(input);
    QCOMPARE(office->pmx_Plan_WorkPlan->recordCount(), 0);
    QVERIFY(dialogs.allTexts().isEmpty());
    input.department = QStringLiteral("不存在的部门");
    input.user = PlanRules::AllItems;
    // A department that does not exist must raise ClientError rather than return an empty result.
    // QFAIL is reached only when nothing was thrown.
    try {
        office->plans().Query(input);
        QFAIL("a missing department must stop the query");
    } catch (const ClientError& error) {
        QVERIFY(error.message().startsWith(QStringLiteral("无法定位：")));
    }
}

void TestPlans::workReportsReadersAndReview()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    QVERIFY(exec(db(), "insert into Plan_WorkReport_Class (Plan_WorkReport_Class_ID, "
                       "Plan_WorkReport_Class_Name) values ('C-DAY', '日报'), ('C-WEEK', '周报')"));
    WorkReportBook& book = office->workReports();
    // The report classes were inserted directly into the database, so the dataset is closed to
    // have them read again.
    m_client->baseData()->addDataSet("pmx_Plan_WorkReport_Class")->close();
    book.LoadReportLists();
    QString first;
    for (const char* classId : {"C-DAY", "C-WEEK"}) {
        book.LoadReport(0);
        office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Class_ID", QString(classId));
        office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Time",
                                              QStringLiteral("2026-12-07"));
        office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Content", QString(classId));
        // Keeps the id of the first report, the one of class C-DAY. It is the report the writer
        // deletes at the end of the test.
        if (first.isEmpty())
            first = office->pmx_Plan_WorkReport->text(u"Plan_WorkReport_ID");
        QVERIFY(book.SaveReport());
    }
    book.FilterByClass(false, QStringLiteral("C-DAY"));
    QCOMPARE(office->pmx_Plan_WorkReport->recordCount(), 1);
    // An empty class id lifts the filter and shows the reports of both classes again.
    book.FilterByClass(false, QString());
    QCOMPARE(office->pmx_Plan_WorkReport->recordCount(), 2);

    // Both reports go to 李四 and to the administrator; re-submitting replaces readers.
    QList<OfficeUser> readers;
    for (const OfficeUser& user : book.AllUsers()) {
        if (user.name == QStringLiteral("李四") || user.name == QStringLiteral("系统管理员"))
            readers << user;
    }
    QCOMPARE(readers.size(), 2);
    // Two reports with two readers each give 4 rows. Submitting the first one again must leave 4,
    // since the old readers are replaced; adding them would give 6.
    for (int row = 0; row < 2; ++row) {
        office->pmx_Plan_WorkReport->setRecNo(row);
        QVERIFY(book.SaveReaders(readers));
    }
    office->pmx_Plan_WorkReport->setRecNo(0);
    QVERIFY(book.SaveReaders(readers));
    QCOMPARE(count(db(), "select count(*) from Plan_WorkReport_UserList"), 4);
    QCOMPARE(book.ReaderNames().size(), 2);

    office = login(QStringLiteral("李四"));
    WorkReportBook& his = office->workReports();
    his.OpenReviewList();
    DataSet& review = *office->pmx_Plan_WorkReportReview;
    QCOMPARE(review.recordCount(), 2);
    QCOMPARE(review.text(u"User_Sale_Man_Name"), QStringLiteral("张三"));
    // The first argument picks the list: true filters the reports sent to this user for review,
    // false the user's own reports. The review buttons then refer to the one remaining C-WEEK
    // report.
    his.FilterByClass(true, QStringLiteral("C-WEEK"));
    QCOMPARE(review.recordCount(), 1);
    QVERIFY(his.ReviewButtons().reviewEnabled);
    // The report text as the reviewer corrected it goes with the review text.
    QVERIFY(his.Review(QStringLiteral("本周拜访三家客户"), QStringLiteral("写得好")));
    QCOMPARE(scalar(db(), "select Plan_WorkReport_ReViewed || '|' || Plan_WorkReport_ReView_Man "
                          "|| '|' || Plan_WorkReport_ReView || '|' || Plan_WorkReport_Content "
                          "from Plan_WorkReport where Plan_WorkReport_Class_ID = 'C-WEEK'"),
             QStringLiteral("1|李四|写得好|本周拜访三家客户"));
    QVERIFY(his.ReviewButtons().unreviewEnabled);
    // Taking a review back resets the flag to 0 and clears both the reviewer's name and the review
    // text. The report text is passed along unchanged.
    QVERIFY(his.Unreview(review.text(u"Plan_WorkReport_Content")));
    QCOMPARE(scalar(db(), "select Plan_WorkReport_ReViewed || '|' || "
                          "coalesce(Plan_WorkReport_ReView_Man, '') || '|' || "
                          "coalesce(Plan_WorkReport_ReView, '') from Plan_WorkReport where "
                          "Plan_WorkReport_Class_ID = 'C-WEEK'"),
             QStringLiteral("0||"));
    // His "删 除" drops his reader row; the report stays for its writer and other readers.
    QVERIFY(his.DropFromReview());
    QCOMPARE(count(db(), "select count(*) from Plan_WorkReport"), 2);
    QCOMPARE(count(db(), "select count(*) from Plan_WorkReport_UserList where User_Sale_Man_ID = ?",
                   {m_rows.li}),
             1);
    QCOMPARE(count(db(), "select count(*) from Plan_WorkReport_UserList"), 3);

    // The writer's delete takes the report's reader rows.
    office = login(QStringLiteral("张三"));
    // login() reloads the plan lists only, so the work reports have to be loaded for 张三 before one
    // can be located.
    office->workReports().LoadReportLists();
    QVERIFY(office->pmx_Plan_WorkReport->locate(u"Plan_WorkReport_ID", first));
    QVERIFY(office->workReports().DeleteReport());
    QCOMPARE(count(db(), "select count(*) from Plan_WorkReport"), 1);
    QCOMPARE(count(db(),
                   "select count(*) from Plan_WorkReport_UserList where Plan_WorkReport_ID = ?",
                   {first}),
             0);
}

void TestPlans::planWindowRowStyleAndMenus()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    m_client->OpenRightDataSets();
    // A fixed clock, 7 December 2026 at 9:00, makes the overdue check independent of the day the
    // test runs.
    office->setClock([] { return QDateTime(QDate(2026, 12, 7), QTime(9, 0)); });
    // Inserts reviewed tasks directly, with the id doubling as title, so that end date, state and
    // owner can be combined freely.
    auto insert = [&](const QString& id, const QString& end, const QString& state,
                      const QString& owner) {
        QVERIFY(exec(db(),
                     "insert into Plan_WorkPlan (Plan_WorkPlan_ID, Plan_WorkPlan_Title, "
                     "Plan_WorkPlan_BeginTime, Plan_WorkPlan_EndTime, Plan_WorkPlan_State, "
                     "Plan_WorkPlan_Class_Name, Plan_WorkPlan_Type, Plan_WorkPlan_ReView, "
                     "User_Sale_Man_ID, User_Sale_Man_Name) values (?, ?, '2026-12-01', ?, ?, "
                     "'未确定', 2, 1, ?, '张三')",
                     {id, id, end, state, owner}));
    };
    // With today at 2026-12-07, a task under way that ended on 12-06 is overdue. The finished one
    // with the same end date counts as done, because that state outranks the date. A task ending
    // today is still normal, so the last day belongs to the period.
    insert("A-LATE", "2026-12-06", PlanRules::StateUnderWay, m_rows.zhang);
    insert("B-DONE", "2026-12-06", PlanRules::StateDone, m_rows.zhang);
    insert("C-TODAY", "2026-12-07", PlanRules::StateUnderWay, m_rows.zhang);
    TMyOfficePlanForm window(m_client.get());
    window.show();
    QCOMPARE(window.departmentBox()->currentText(), PlanRules::AllItems);
    window.QueryClick();
    DataSet& plans = *office->pmx_Plan_WorkPlan;
    QCOMPARE(plans.recordCount(), 3);
    // Styles are collected by plan id, so the checks do not depend on the order in which the query
    // returns the rows.
    QHash<QString, PlanRules::RowStyle> styles;
    for (int row = 0; row < plans.recordCount(); ++row)
        styles.insert(plans.textAt(row, plans.indexOf(u"Plan_WorkPlan_ID")),
                      window.rowDelegate()->rowStyle(row));
    QCOMPARE(styles.value("A-LATE"), PlanRules::RowStyle::Overdue);
    QCOMPARE(styles.value("B-DONE"), PlanRules::RowStyle::Done);
    QCOMPARE(styles.value("C-TODAY"), PlanRules::RowStyle::Normal);
    window.UpdatePlanMenus();
    QVERIFY(window.action(QStringLiteral("新增任务/计划"))->isEnabled());
    QVERIFY(window.action(QStringLiteral("删除任务/计划"))->isEnabled());
    QVERIFY(!window.action(QStringLiteral("删除报告"))->isEnabled());

    // 李四 sees nothing of these: they are neither his nor addressed to him.
    login(QStringLiteral("李四"));
    window.QueryClick();
    QCOMPARE(plans.recordCount(), 0);
    window.UpdatePlanMenus();
    QVERIFY(!window.action(PlanRules::EditCaption)->isEnabled());
    QVERIFY(!window.action(PlanRules::AllotCaption)->isEnabled());
}

// For an executor the editor opens as a view of the task with the percentage as the one thing he
// may change. Title and state are locked and the review button is hidden.
void TestPlans::editorForExecutorChangesOnlyPercent()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    const QString taskId = writePlan(*office, QStringLiteral("收款"), PlanRules::TypeTask);
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("李四")})));
    office = login(QStringLiteral("李四"));
    m_client->OpenRightDataSets();
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", taskId));
    TSet_MyOfficePlanForm editor(*office);
    editor.ActionCode = SetFormProtocol::ActionEdit;
    editor.show();
    QVERIFY(editor.Ready);
    QVERIFY(editor.ViewMode);
    QCOMPARE(editor.windowTitle(), PlanRules::ViewCaption);
    QVERIFY(editor.titleEdit()->isReadOnly());
    QVERIFY(!editor.stateBox()->isEnabled());
    QVERIFY(editor.progressSpin()->isEnabled());
    QVERIFY(editor.reviewButton()->isHidden());
    // Changing the percentage moves the state box at once: 100 gives the state for done. Both are
    // saved, while the owner and the title stay as they were.
    editor.progressSpin()->setValue(100);
    QCOMPARE(editor.stateBox()->currentText(), PlanRules::StateDone);
    editor.Confirm();
    QVERIFY(editor.Saved);
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || Plan_WorkPlan_Progress || '|' || "
                          "Plan_WorkPlan_State || '|' || Plan_WorkPlan_Title from Plan_WorkPlan"),
             m_rows.zhang + QStringLiteral("|100|已完成|收款"));
}

void TestPlans::editorChecksAndApproval()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("李四"));
    QVERIFY(office);
    m_client->OpenRightDataSets();
    DialogRecorder dialogs;
    {
        TSet_MyOfficePlanForm editor(*office);
        editor.ActionCode = SetFormProtocol::ActionNew;
        editor.show();
        QVERIFY(editor.taskRadio()->isChecked());
        editor.titleEdit()->setText(QStringLiteral("李四的计划"));
        editor.classBox()->setCurrentText(QStringLiteral("未确定"));
        // The dates are deliberately reversed, 8 December to 7 December, so that the first OK is
        // refused with a message and nothing is saved.
        editor.beginEdit()->setDateValue(QDate(2026, 12, 8));
        editor.endEdit()->setDateValue(QDate(2026, 12, 7));
        editor.progressSpin()->setValue(50);
        QCOMPARE(editor.stateBox()->currentText(), PlanRules::StateUnderWay);
        // At 50 percent a task is under way. Switching to a plan overrides that with the applying
        // state, because a plan has no progress that counts before its approval.
        editor.planRadio()->setChecked(true);
        QCOMPARE(editor.stateBox()->currentText(), PlanRules::StateApplying);
        editor.Confirm();
        QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"开始日期不能大于截止日期"});
        QVERIFY(!editor.Saved);
        // Begin and end on the same day are accepted, so a one-day plan is valid and only a begin
        // after the end is refused.
        editor.endEdit()->setDateValue(QDate(2026, 12, 8));
        editor.Confirm();
        QVERIFY(editor.Saved);
    }
    const QString planId = scalar(db(), "select Plan_WorkPlan_ID from Plan_WorkPlan");
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || Plan_WorkPlan_Type || '|' || "
                          "Plan_WorkPlan_ReView || '|' || Plan_WorkPlan_State from Plan_WorkPlan"),
             m_rows.li + QStringLiteral("|1|0|申请中"));
    // The plan was stored through the editor, so the lists are loaded again before it is located
    // and submitted.
    office->plans().LoadPlanLists();
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", planId));
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("张三")})));

    office = login(QStringLiteral("张三"));
    m_client->OpenRightDataSets();
    QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", planId));
    TSet_MyOfficePlanForm reviewer(*office);
    reviewer.ActionCode = SetFormProtocol::ActionEdit;
    reviewer.show();
    QVERIFY(!reviewer.reviewButton()->isHidden());
    QVERIFY(!reviewer.planRadio()->isEnabled()); // allotted
    // Clicking review only marks the plan in the editor and turns the button into its opposite.
    // The swap of owner and executor and the change to type 2 are stored by Confirm().
    reviewer.ReviewClicked();
    QCOMPARE(reviewer.reviewButton()->text(), QStringLiteral("取消审核"));
    reviewer.Confirm();
    QVERIFY(reviewer.Saved);
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || Plan_WorkPlan_Executor || '|' || "
                          "Plan_WorkPlan_Type from Plan_WorkPlan"),
             m_rows.zhang + QStringLiteral("|李四|2"));
}

// Runs the notice through its real window instead of the hook used in the other tests. OK marks
// the addressee row as read, and cancel is hidden when the window opens with ActionNew.
void TestPlans::noticeWindowConfirms()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    const QString taskId = writePlan(*office, QStringLiteral("通知任务"), PlanRules::TypeTask);
    QVERIFY(office->plans().SaveAllotment(users(*office, {QStringLiteral("李四")})));
    office = login(QStringLiteral("李四"));
    {
        TShow_MyOfficePlan_ReportForm notice(*office, taskId);
        notice.ActionCode = SetFormProtocol::ActionNew;
        notice.show();
        QVERIFY(notice.cancelButton()->isHidden());
        QCOMPARE(notice.headingLabel()->text(), QStringLiteral("张三给你下达的任务："));
        QCOMPARE(notice.titleLabel()->text(), QStringLiteral("通知任务"));
        notice.Confirm();
    }
    QCOMPARE(scalar(db(), "select Plan_WorkPlan_UserList_Readed from Plan_WorkPlan_UserList"),
             QStringLiteral("1"));
    {
        // A notice whose plan is gone shows nothing and stores nothing.
        TShow_MyOfficePlan_ReportForm gone(*office, QStringLiteral("GONE"));
        gone.ActionCode = SetFormProtocol::ActionNew;
        gone.show();
        QVERIFY(gone.headingLabel()->text().isEmpty());
        gone.Confirm();
    }
    // The one row is the addressee of the first notice. Confirming the notice of the missing plan
    // neither added a row nor removed this one.
    QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan_UserList"), 1);
}

// The Q_OBJECT class is defined in this source file, so the output of moc has to be included here,
// after the class, for its meta-object code to be compiled.
KESTREL_CLIENT_TEST_MAIN(TestPlans)
#include "tst_Plans.moc"
