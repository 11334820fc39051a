// Plans and work reports through the application server on PostgreSQL, three users: an
// allotted task reaches the online executor at once by one message and the offline one
// at his next start, an approved plan becomes the approver's task, and each user's
// queries return only what concerns him.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "RightsFixture.h"
#include "UsersFixture.h"

#include <AccountPassword.h>
#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <OfficeWindows.h>
#include <PgDatabaseSetup.h>
#include <PlanBook.h>
#include <TestPgCluster.h>
#include <WindowRegistry.h>
#include <WorkReportBook.h>

#include <QSignalSpy>

using kestrel::DataSet;
using usersfixture::count;
using usersfixture::scalar;

// The sessions of a test are separate client forms in this one process, all connected to m_server.
// What they did is then checked by plain SQL over a second, direct connection to the same
// database, so a check does not depend on what a client happens to have loaded.
class TestPlansNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void allottedTaskNotifiesOnlineAndOfflineExecutors();
    void quietTaskSendsNothing();
    void approvedPlanBecomesApproversTask();
    void workReportsReachReaders();

private:
    // One logged-in client. The form is the owner; service and office are borrowed pointers into
    // it and must not be used after the form is gone. When the connection fails all three stay
    // null, which is why the tests check office before anything else.
    struct Session
    {
        std::unique_ptr<TDM_ClientForm> form;
        // Counts the calls that pass through to the server, so a test can check how many updates
        // one action took.
        rightsfixture::CountingService* service = nullptr;
        TDM_MyOfficeForm* office = nullptr;
    };
    Session login(const QString& userName, const QString& password);
    // The second argument false hands back the connection as it stands and does not try to open
    // it; initTestCase has opened it already.
    QSqlDatabase db() const { return QSqlDatabase::database("plansnet", false); }
    QString writeTask(TDM_MyOfficeForm& office, const QString& title, int type, int priority);
    static QList<OfficeUser> chosen(TDM_MyOfficeForm& office, const QStringList& names);

    QTemporaryDir m_dir;
    // Empty until initTestCase names the database; cleanupTestCase reads that as nothing to drop.
    QString m_database;
    QString m_role;
    QString m_admin;
    LoopbackServer m_server;
    // IDs of the test users, filled by addRows and used later both as query parameters and as
    // expected values.
    usersfixture::Rows m_rows;
};

void TestPlansNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    qputenv("QT_LOGGING_RULES", "kestrel.*.debug=false");
    // Both registries are static and shared by the whole process, so they are emptied before the
    // office windows are registered. login later looks up DM_MyOfficeForm by name.
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    RegisterOfficeWindows();
    // The process ID keeps parallel runs on one cluster apart: process 4711 works with
    // plansnet_4711 and the role plansnet_app_4711.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_database = "plansnet_" + suffix;
    m_role = "plansnet_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
    QString error;
    // The setup has to come first, because the connection below logs in with the role and into the
    // database named in these options.
    QVERIFY2(PgDatabaseSetup().run(options, &error), qPrintable(error));

    QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "plansnet");
    app.setHostName(options.host);
    app.setPort(options.port);
    app.setDatabaseName(m_database);
    app.setUserName(m_role);
    app.setPassword("app-pw");
    QVERIFY2(app.open(), qPrintable(app.lastError().text()));
    // addRows fills m_rows, so it has to run before the password is set for m_rows.li.
    QVERIFY(usersfixture::addRows(app, m_rows));
    QVERIFY(AccountPassword::set(app, m_rows.li, "li-pw", &error));
    m_admin = scalar(app, "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = "
                          "'系统管理员'");
    QVERIFY(AccountPassword::set(app, m_admin, "admin-pw", &error));

    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(usersfixture::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue, &error));
    // The server gets the same database and role as the direct connection, so the checks read the
    // very tables the server writes to.
    m_server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestPlansNet::cleanupTestCase()
{
    // PostgreSQL refuses to drop a database that still has connections, so the server stops and
    // the direct connection closes before the drop.
    m_server.stop();
    if (QSqlDatabase::contains("plansnet")) {
        // The handle is a temporary that dies with this statement. Qt warns that a connection is
        // still in use if a handle is alive when removeDatabase is called.
        QSqlDatabase::database("plansnet", false).close();
        QSqlDatabase::removeDatabase("plansnet");
    }
    if (!m_database.isEmpty() && TestPgCluster::available())
        pgapp::dropDatabaseAndRole(m_database, m_role);
    // planNotice is static and would outlive the test object, along with the references its lambda
    // captured.
    TDM_MyOfficeForm::planNotice = {};
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    AreaOpeners::clear();
}

void TestPlansNet::init()
{
    // Several checks select from Plan_WorkPlan or Plan_WorkReport without a where clause and rely
    // on finding just the row of their own test. The detail tables are emptied before the table
    // they belong to, an order that suits foreign keys too. Users and passwords stay.
    for (const char* table : {"Plan_WorkPlan_Report", "Plan_WorkPlan_UserList", "Plan_WorkPlan",
                              "Plan_WorkReport_UserList", "Plan_WorkReport"})
        QVERIFY(usersfixture::exec(db(), QStringLiteral("delete from %1").arg(table)));
    // The handler of the test before captures that test's locals by reference, so it is dropped
    // before a new session can call it.
    TDM_MyOfficeForm::planNotice = {};
}

// Builds a client, connects it to the local server, logs the user in and loads his plan lists. A
// failed connection is logged and gives an empty Session. The user must already exist in the
// database, since his ID and group are read from there.
TestPlansNet::Session TestPlansNet::login(const QString& userName, const QString& password)
{
    Session session;
    auto form = std::make_unique<TDM_ClientForm>();
    ClientConnectionSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = m_server.port();
    QString error;
    std::unique_ptr<TDM_ServerForm> server =
        TDM_ServerForm::connectToServer(*form, settings, &error, 5000);
    if (!server) {
        qWarning() << "no connection:" << error;
        return session;
    }
    auto counting = std::make_unique<rightsfixture::CountingService>(std::move(server));
    // The pointer is taken before the move; afterwards counting is empty and the form owns the
    // service.
    session.service = counting.get();
    form->useDataService(std::move(counting));
    const QString id =
        scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = ?",
               {userName});
    const QString group = scalar(
        db(), "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    // ServerLogin is given nothing but the password, so the form must know its user by then.
    form->SetLoginState(id, userName, QStringLiteral("男"), QString(), group);
    form->ServerLogin(password);
    session.office = form->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    if (session.office)
        session.office->plans().LoadPlanLists();
    // Moving the unique_ptr leaves the form itself where it is, so service and office stay valid.
    session.form = std::move(form);
    return session;
}

// Creates a plan or a task through the client and returns its ID, or an empty string when the save
// fails. Nobody is allotted to it yet; the tests do that with SaveAllotment.
QString TestPlansNet::writeTask(TDM_MyOfficeForm& office, const QString& title, int type,
                                int priority)
{
    office.plans().LoadPlan(0);
    DataSet& plan = *office.pmx_Plan_WorkPlan;
    // The new record carries its ID right after LoadPlan(0), before the save, so it can be read
    // here and returned later.
    const QString id = plan.text(u"Plan_WorkPlan_ID");
    plan.setValue(u"Plan_WorkPlan_Title", title);
    plan.setValue(u"Plan_WorkPlan_Content", title);
    plan.setValue(u"Plan_WorkPlan_BeginTime", QStringLiteral("2026-12-01"));
    plan.setValue(u"Plan_WorkPlan_EndTime", QStringLiteral("2026-12-31"));
    plan.setValue(u"Plan_WorkPlan_Class_Name", QStringLiteral("未确定"));
    plan.setValue(u"Plan_WorkPlan_Type", type);
    // A task starts with ReView 1 and StateNotBegun. Any other type starts with ReView 0 and
    // StateApplying, as it still waits for approval; the approval test later sets ReView to 1
    // itself.
    plan.setValue(u"Plan_WorkPlan_ReView", type == PlanRules::TypeTask ? 1 : 0);
    plan.setValue(u"Plan_WorkPlan_Priority", priority);
    plan.setValue(u"Plan_WorkPlan_State", type == PlanRules::TypeTask ? PlanRules::StateNotBegun
                                                                      : PlanRules::StateApplying);
    // In this test the second flag is true just for this first save of a new record, and the first
    // flag just for the approval. The executor's progress is saved with both false.
    return office.plans().SavePlan(false, true) ? id : QString();
}

// Picks users by name out of those the client offers. The result follows the order of
// UsersToChooseFrom, not that of names, and a name not offered is silently left out, so a caller
// who needs all of them should check the size.
QList<OfficeUser> TestPlansNet::chosen(TDM_MyOfficeForm& office, const QStringList& names)
{
    QList<OfficeUser> users;
    for (const OfficeUser& user : office.plans().UsersToChooseFrom()) {
        if (names.contains(user.name))
            users << user;
    }
    return users;
}

void TestPlansNet::allottedTaskNotifiesOnlineAndOfflineExecutors()
{
    DialogRecorder dialogs;
    Session zhang = login("张三", "zhang-pw");
    Session li = login("李四", "li-pw");
    QVERIFY(zhang.office && li.office);
    QStringList shown;
    // One handler serves all sessions, so each entry starts with the name of the client that was
    // notified. A failing QVERIFY in here leaves just the lambda, though it still marks the test
    // as failed.
    TDM_MyOfficeForm::planNotice = [&](TDM_MyOfficeForm& module, const QString& planId) {
        shown << module.client().CurrentUserName + ":" + planId;
        PlanNotice notice;
        QVERIFY(module.plans().LoadNotice(planId, &notice));
        QCOMPARE(notice.heading, QStringLiteral("张三给你下达的任务："));
        QVERIFY(module.plans().ConfirmNotice());
        module.plans().ReloadAfterNotice();
    };
    const QString taskId =
        writeTask(*zhang.office, "拜访甲公司", PlanRules::TypeTask, PlanRules::PriorityNotify);
    QVERIFY(!taskId.isEmpty());
    const QList<OfficeUser> executors =
        chosen(*zhang.office, {QStringLiteral("李四"), QStringLiteral("系统管理员")});
    QCOMPARE(executors.size(), 2);
    QVERIFY(zhang.office->plans().SaveAllotment(executors));
    // The column holds the names joined by "、". The expected text is built from executors because
    // their order comes from chosen, not from the list of names above.
    QCOMPARE(scalar(db(), "select Plan_WorkPlan_Executor from Plan_WorkPlan"),
             executors[0].name + QStringLiteral("、") + executors[1].name);
    // One message naming both reached 李四, who confirmed it.
    QTRY_COMPARE(shown, QStringList{"李四:" + taskId});
    // The handler adds to shown before it confirms, so the read mark may come a little later and
    // is polled for.
    QTRY_COMPARE(count(db(),
                       "select count(*) from Plan_WorkPlan_UserList where "
                       "User_Sale_Man_ID = ? and Plan_WorkPlan_UserList_Readed = 1",
                       {m_rows.li}),
                 1);
    // The test does not reload 李四's list itself; the task has to be there through the
    // ReloadAfterNotice of the handler.
    QVERIFY(li.office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", taskId));

    // The administrator was offline: he sees it at his start, and again when he closed it
    // without OK.
    Session admin = login("系统管理员", "admin-pw");
    // The first handler was still installed during this login. A notice shown by the login itself
    // would therefore be in shown as well and raise the count below to 3.
    QVERIFY(admin.office);
    TDM_MyOfficeForm::planNotice = [&](TDM_MyOfficeForm& module, const QString& planId) {
        shown << module.client().CurrentUserName + ":" + planId;
        PlanNotice notice;
        QVERIFY(module.plans().LoadNotice(planId, &notice));
        module.plans().CancelNotice();
    };
    admin.office->LoadStartupNotices();
    // The second call finds the task again because CancelNotice left the addressee row unread.
    admin.office->LoadStartupNotices();
    QCOMPARE(shown.count("系统管理员:" + taskId), 2);
    QCOMPARE(count(db(),
                   "select count(*) from Plan_WorkPlan_UserList where "
                   "User_Sale_Man_ID = ? and Plan_WorkPlan_UserList_Readed = 0",
                   {m_admin}),
             1);

    // The executor sets the percent; the owner stays. Another user's query sees nothing.
    li.office->plans().LoadPlan(1);
    // LoadPlan(0) starts a new record, while LoadPlan(1) opens an existing one, here the task
    // located above.
    li.office->pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_Progress", 50);
    li.office->pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_State", PlanRules::StateUnderWay);
    QVERIFY(li.office->plans().SavePlan(false, false));
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || Plan_WorkPlan_Progress from "
                          "Plan_WorkPlan"),
             m_rows.zhang + "|50");

    // The delete goes in one update call with the addressee rows.
    const int calls = zhang.service->applyCalls;
    // 张三's client still holds the task as it was before 李四 changed it, so it is read again before
    // the delete. The update count was taken before this, and the check for calls + 1 means that
    // reopening may not add an update of its own.
    zhang.form->ReopenDataSet(*zhang.office->pmx_Plan_WorkPlan);
    QVERIFY(zhang.office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", taskId));
    QVERIFY(zhang.office->plans().DeletePlan());
    QCOMPARE(zhang.service->applyCalls, calls + 1);
    QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan_UserList"), 0);
    QVERIFY(dialogs.allTexts().isEmpty());
}

void TestPlansNet::quietTaskSendsNothing()
{
    Session zhang = login("张三", "zhang-pw");
    Session li = login("李四", "li-pw");
    QVERIFY(zhang.office && li.office);
    // The spy is set up after the login and before the task exists, so it would catch a notice
    // about this task.
    QSignalSpy notices(li.form.get(), &TDM_ClientForm::planNoticeArrived);
    const QString taskId =
        writeTask(*zhang.office, "安静的任务", PlanRules::TypeTask, PlanRules::PriorityQuiet);
    QVERIFY(zhang.office->plans().SaveAllotment(chosen(*zhang.office, {QStringLiteral("李四")})));
    // That nothing arrives cannot be polled for, so the event loop runs for a while and gives a
    // notice the chance to come in.
    QTest::qWait(300);
    QCOMPARE(notices.size(), 0);
    // Quiet concerns the message alone: the executor's addressee row is still written, and unread.
    QCOMPARE(count(db(), "select count(*) from Plan_WorkPlan_UserList where "
                         "Plan_WorkPlan_UserList_Readed = 0"),
             1);
    // Nobody else's query returns the task.
    Session admin = login("系统管理员", "admin-pw");
    QCOMPARE(admin.office->pmx_Plan_WorkPlan->recordCount(), 0);
    // The administrator asks with 张三's ID as the parameter and still gets no row, so the value
    // sent by a client does not decide whose plans come back.
    admin.form->OpenNamedQueryWithParams(*admin.office->pmx_Plan_WorkPlan, "pmx_Plan_WorkPlan",
                                         "&User_Sale_Man_ID", {"'" + m_rows.zhang + "'"});
    QCOMPARE(admin.office->pmx_Plan_WorkPlan->recordCount(), 0);
    // 李四's list was loaded at login, before the task was written, so it may still be empty. If it
    // has rows, the task must be one of them.
    QVERIFY(li.office->pmx_Plan_WorkPlan->recordCount() == 0 ||
            li.office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", taskId));
}

// The roles are reversed here: 李四 writes the plan and allots it to 张三, who approves it.
void TestPlansNet::approvedPlanBecomesApproversTask()
{
    Session li = login("李四", "li-pw");
    Session zhang = login("张三", "zhang-pw");
    QVERIFY(zhang.office && li.office);
    QSignalSpy notices(li.form.get(), &TDM_ClientForm::planNoticeArrived);
    const QString planId =
        writeTask(*li.office, "李四的计划", PlanRules::TypePlan, PlanRules::PriorityNotify);
    QVERIFY(li.office->plans().SaveAllotment(chosen(*li.office, {QStringLiteral("张三")})));
    QSignalSpy zhangNotices(zhang.form.get(), &TDM_ClientForm::planNoticeArrived);
    QVERIFY(zhangNotices.wait(3000));
    QCOMPARE(zhangNotices.first().first().toString(), planId);

    // 张三's lists were loaded at his login, before the plan existed, so without a reload locate
    // would not find it.
    zhang.office->plans().LoadPlanLists();
    QVERIFY(zhang.office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", planId));
    zhang.office->plans().LoadPlan(1);
    zhang.office->pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_ReView", 1);
    QVERIFY(zhang.office->plans().SavePlan(true, false));
    // The approval swaps the two: the row belonged to 李四 and now belongs to 张三, with 李四 as its
    // executor.
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || Plan_WorkPlan_Executor || '|' || "
                          "Plan_WorkPlan_Type from Plan_WorkPlan"),
             m_rows.zhang + "|李四|2");
    // The addressee is now 李四 instead of 张三, and his row is unread although he gets no message.
    QCOMPARE(scalar(db(), "select User_Sale_Man_ID || '|' || Plan_WorkPlan_UserList_Readed from "
                          "Plan_WorkPlan_UserList"),
             m_rows.li + "|0");
    // The approval sends no notice.
    QTest::qWait(300);
    QCOMPARE(notices.size(), 0);
}

void TestPlansNet::workReportsReachReaders()
{
    Session zhang = login("张三", "zhang-pw");
    Session li = login("李四", "li-pw");
    QVERIFY(zhang.office && li.office);
    const QString classId =
        scalar(db(), "select Plan_WorkReport_Class_ID from Plan_WorkReport_Class");
    QVERIFY(!classId.isEmpty());
    // The spy has to stand before the save, because 李四's client may reload its list at once. The
    // check below accepts either sign: the list name still waiting in RefreshQueue, or a reload
    // already done.
    QSignalSpy reloads(li.form.get(), &TDM_ClientForm::dataSetReloaded);
    // Despite the method's name the list is searched for a user ID. The save waits until 张三's
    // client knows that 李四 is online.
    QTRY_VERIFY(zhang.form->OnlineUserNames().contains(m_rows.li));
    WorkReportBook& mine = zhang.office->workReports();
    mine.LoadReportLists();
    mine.LoadReport(0);
    zhang.office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Class_ID", classId);
    zhang.office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Time", "2026-12-07");
    zhang.office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Content", "本周工作");
    QVERIFY(mine.SaveReport());
    // The other clients are told to reload their report lists.
    QTRY_VERIFY(li.form->RefreshQueue.join(',').contains("pmx_Plan_WorkReport") ||
                !reloads.isEmpty());
    QList<OfficeUser> readers;
    for (const OfficeUser& user : mine.AllUsers()) {
        if (user.name == QStringLiteral("李四"))
            readers << user;
    }
    QVERIFY(mine.SaveReaders(readers));

    // Nobody else's reader rows reach 李四's reader list, and his review list is his.
    li.office->workReports().LoadReportLists();
    QCOMPARE(li.office->pmx_Plan_WorkReport_UserList->recordCount(), 0);
    li.office->workReports().OpenReviewList();
    QCOMPARE(li.office->pmx_Plan_WorkReportReview->recordCount(), 1);
    // The review takes the whole new content together with the remark, so the present text is
    // passed back unchanged.
    QVERIFY(li.office->workReports().Review(
        li.office->pmx_Plan_WorkReportReview->text(u"Plan_WorkReport_Content"), "好"));
    QCOMPARE(scalar(db(), "select Plan_WorkReport_ReView_Man from Plan_WorkReport"),
             QStringLiteral("李四"));
    // Dropping the report removes 李四's reader row but not the report, hence one report and no
    // readers.
    QVERIFY(li.office->workReports().DropFromReview());
    QCOMPARE(count(db(), "select count(*) from Plan_WorkReport"), 1);
    QCOMPARE(count(db(), "select count(*) from Plan_WorkReport_UserList"), 0);
}

KESTREL_CLIENT_TEST_MAIN(TestPlansNet)
#include "tst_PlansNetPg.moc"
