// The rights window's saves in the networked mode, against the application server started
// here on loopback over a fresh PostgreSQL application database: the administrator's
// changes are stored, a user without the rights window's system right is refused by the
// server and the client keeps what the database holds; an editor the server refuses keeps
// what the user typed until the right is granted.
#include "BaseData_Right.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "RightsFixture.h"
#include "Set_BaseData_SelfInfo.h"
#include "Set_BaseData_UserRightGroup.h"

#include <DM_Server.h>
#include <DM_User.h>
#include <DataSet.h>
#include <PasswordHash.h>
#include <TestPgCluster.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QLineEdit>
#include <QUuid>

using rightsfixture::count;
using rightsfixture::quoted;

// The tests share one server and one database, built by initTestCase(), and Qt runs them in the
// order declared here. That order matters: refusedEditorKeepsItsInput() raises a mask of the sales
// group to 48, while userWithoutTheRightIsRefused() counts on every mask of that group being 32.
class TestRightsServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void administratorSavesThroughTheWindow();
    void userWithoutTheRightIsRefused();
    void refusedEditorKeepsItsInput();

private:
    std::unique_ptr<TDM_ClientForm> client(const QString& userName, const QString& password);
    // A handle to the set-up connection; asking for it does not open it. The tests read through it
    // past the client, so they see what the server really stored.
    QSqlDatabase db() const { return QSqlDatabase::database("rights_setup", false); }

    // Declared before m_server and so destroyed after it: the server is started on this directory.
    QTemporaryDir m_dir;
    QString m_database;
    QString m_salesGroup;
    QString m_role;
    LoopbackServer m_server;
};

void TestRightsServer::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_database = TestPgCluster::createScratchDatabase("rights");
    QVERIFY(!m_database.isEmpty());
    TestPgCluster::addConnection("rights_setup", m_database);
    QSqlDatabase setup = db();
    QVERIFY(setup.open());
    QString error;
    QVERIFY2(SchemaInstaller().install(setup, &error), qPrintable(error));

    // A sales group that may only look at the rights window, and a user in it.
    m_salesGroup = TDM_ClientForm::NewGuid();
    const QString user = TDM_ClientForm::NewGuid();
    QSqlQuery q(setup);
    QVERIFY(q.exec("insert into Right_Module (Right_Module_ID, Right_Module_Name) values (" +
                   quoted(m_salesGroup) + ", " + quoted(QStringLiteral("销售部")) + ")"));
    // One row for each class with mask 32, the List bit alone, so the group may look at everything
    // and change nothing. The row key is the class key with a G in front, which stays unique
    // because only this group is filled this way.
    QVERIFY(q.exec("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                   "Right_Group_RightType) select 'G' || Right_Class_ID, " +
                   quoted(m_salesGroup) + ", Right_Class_ID, 32 from Right_Class"));
    // The department comes from the table by insert with select, which yields one row per
    // department. With the one fixed user key this fits a database holding exactly one department.
    QVERIFY(q.exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                   "User_Department_ID, User_Sale_Man_IfDepartment_Mgr) select " +
                   quoted(user) + ", " + quoted(QStringLiteral("张三")) +
                   ", User_Department_ID, 0 from User_Department"));
    QVERIFY(q.exec("insert into Right_UserRight (Right_UserRight_ID, User_Sale_Man_ID, "
                   "Right_Module_ID, Right_UserRight_IsForbid) values (" +
                   quoted(TDM_ClientForm::NewGuid()) + ", " + quoted(user) + ", " +
                   quoted(m_salesGroup) + ", 0)"));
    // There is no where clause: the accounts the installer made get the password too, and so the
    // administrator can log in with it.
    QVERIFY(q.exec("update Right_UserRight set Right_UserRight_PassWord = " +
                   quoted(PasswordHash::make("geheim-1"))));
    // The server works as an application role, never as a superuser.
    m_role = "kestrel_rights_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // m_role ends in eight random hex digits, because roles belong to the whole PostgreSQL cluster
    // and not to the scratch database; a fixed name could meet one left by another run.
    QVERIFY(pgapp::createRole(setup, m_role, "app-pw"));

    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(rightsfixture::writeCatalogue(catalogue));
    m_server.context.catalogue = rightsfixture::catalogue(catalogue);
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_database, m_role,
                         "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

// The order matters: the server lets go of its connections first, then the set-up connection is
// closed and removed, and only then is the database dropped, which PostgreSQL refuses while other
// sessions are on it.
void TestRightsServer::cleanupTestCase()
{
    m_server.stop();
    db().close();
    QSqlDatabase::removeDatabase("rights_setup");
    pgapp::dropDatabaseAndRole(m_database, m_role);
}

// Connects a client and takes it through the login for userName: user key and group are looked up
// in the database by name and set as the login state, and then the password goes to the server.
// The right data sets are opened last, after the login. Returns null when no connection comes
// about, which callers check before use.
std::unique_ptr<TDM_ClientForm> TestRightsServer::client(const QString& userName,
                                                         const QString& password)
{
    auto form = netclient::connectedClient(m_server.port());
    if (!form)
        return nullptr;
    const QString userId = rightsfixture::keyOf(db(), "User_Sale_Man", "User_Sale_Man_ID",
                                                "User_Sale_Man_Name", userName);
    const QString group = rightsfixture::scalar(db(), "select Right_Module_ID from "
                                                      "Right_UserRight where User_Sale_Man_ID = " +
                                                          quoted(userId))
                              .toString();
    form->SetLoginState(userId, userName, QStringLiteral("男"), QString(), group);
    form->OwnExtension = QStringLiteral("8002");
    form->ServerLogin(password);
    form->OpenRightDataSets();
    return form;
}

void TestRightsServer::administratorSavesThroughTheWindow()
{
    auto admin = client(QStringLiteral("系统管理员"), "geheim-1");
    QVERIFY(admin);
    DialogRecorder dialogs;
    TBaseData_RightForm window(admin.get());
    // A new group with its rows in one call, then one box.
    TBaseData_RightForm::setEditorRunner([](TT_SetForm& editor) {
        // The runner stands in for the user at the editor NewGroupClick() opens: it fills in the
        // name and confirms at once. The cast holds only for that editor, so the runner is taken
        // out again right after the click.
        static_cast<TSet_BaseData_UserRightGroupForm&>(editor).nameEdit()->setText(
            QStringLiteral("客服部"));
        editor.Confirm();
    });
    window.NewGroupClick();
    TBaseData_RightForm::setEditorRunner({});
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    const QString service = rightsfixture::keyOf(db(), "Right_Module", "Right_Module_ID",
                                                 "Right_Module_Name", QStringLiteral("客服部"));
    QVERIFY(!service.isEmpty());
    QCOMPARE(window.data().CurrentGroupID(), service);
    QCOMPARE(
        count(db(), "select count(*) from Right_Group where Right_Module_ID = " + quoted(service)),
        count(db(), "select count(*) from Right_Class"));
    // Edit is 2 and Insert adds 1, so the stored mask below is 3.
    window.rightBox("rotCust_Service__Edit")->click();
    window.rightBox("rotCust_Service__Insert")->click();
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(count(db(), "select g.Right_Group_RightType from Right_Group g join Right_Class c "
                         "on c.Right_Class_ID = g.Right_Class_ID where g.Right_Module_ID = " +
                             quoted(service) + " and c.Right_Class_Name = 'rotCust_Service'"),
             3);
}

void TestRightsServer::userWithoutTheRightIsRefused()
{
    auto sales = client(QStringLiteral("张三"), "geheim-1");
    QVERIFY(sales);
    RightsData data(*sales);
    data.OpenForWindow();
    data.SelectGroup(m_salesGroup);
    DialogRecorder dialogs;
    // Asks for the full mask 63 where 32 is stored, straight through the data layer without a
    // window.
    QCOMPARE(data.WriteClassMask("rotCustomers", 63), RightsData::WriteResult::Failed);
    const QStringList errors = dialogs.texts(DialogKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("您没有修改表“Right_Group”的权限")),
             qPrintable(errors.first()));
    // The refused change is taken back in memory too: the mask reads 32 again and nothing is left
    // pending that a later save could send along.
    QCOMPARE(data.ClassMask("rotCustomers"), 32);
    QCOMPARE(data.groups().changeCount(), 0);
    QCOMPARE(count(db(), "select count(*) from Right_Group where Right_Group_RightType <> 32 and "
                         "Right_Module_ID = " +
                             quoted(m_salesGroup)),
             0);
}

// The company information editor of a user whose group lacks the company window's right:
// the server refuses the save; the editor reports it and stays open with the entries and
// the change log. Once the right is granted, a second OK saves the row once and closes.
void TestRightsServer::refusedEditorKeepsItsInput()
{
    auto sales = client(QStringLiteral("张三"), "geheim-1");
    QVERIFY(sales);
    const QString rows = "select count(*) from Company_Info";
    const int before = count(db(), rows);
    const QString named = rows + " where Company_Info_Name = " + quoted(QStringLiteral("远航科技"));
    DialogRecorder dialogs;
    TSet_BaseData_SelfInfoForm editor(sales.get());
    editor.show();
    editor.edit("Company_Info_Name")->setText(QStringLiteral("远航科技"));
    editor.edit("Company_Info_Phone")->setText(QStringLiteral("010-66668888"));
    QTest::mouseClick(editor.okButton(), Qt::LeftButton);

    const QStringList errors = dialogs.texts(DialogKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(SetFormProtocol::updateErrorText(QString())) &&
                 errors.first().contains(QStringLiteral("您没有修改表“Company_Info”的权限")),
             qPrintable(errors.first()));
    QVERIFY(editor.isVisible());
    QVERIFY(!editor.Saved);
    QCOMPARE(editor.edit("Company_Info_Name")->text(), QStringLiteral("远航科技"));
    QCOMPARE(editor.edit("Company_Info_Phone")->text(), QStringLiteral("010-66668888"));
    // Here, unlike with a refused mask, the change stays pending in the client's data set, which
    // is what lets the second OK send the same entries again.
    kestrel::DataSet* info = sales->baseData()->dataSet(QStringLiteral("pmx_Company_Info"));
    QVERIFY(info && info->hasChanges());
    QCOMPARE(info->text(u"Company_Info_Name"), QStringLiteral("远航科技"));
    QCOMPARE(count(db(), named), 0);

    // The cause goes: the group is given the company window's right.
    QSqlQuery grant(db());
    // 48 is List 32 plus System 16. The same client goes on without a new login, so the changed
    // right has to take effect within the running session.
    QVERIFY(grant.exec("update Right_Group set Right_Group_RightType = 48 where Right_Module_ID "
                       "= " +
                       quoted(m_salesGroup) +
                       " and Right_Class_ID = (select Right_Class_ID from Right_Class where "
                       "Right_Class_Name = 'rotCompanyInfo')"));
    QCOMPARE(grant.numRowsAffected(), 1);
    dialogs.shown.clear();
    QTest::mouseClick(editor.okButton(), Qt::LeftButton);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QVERIFY(!editor.isVisible());
    QVERIFY(editor.Saved);
    QVERIFY(!info->hasChanges());
    QCOMPARE(count(db(), named), 1);
    // With an empty table the save appends a row, giving 1; with a row present it edits that row
    // and the count stays at before.
    QCOMPARE(count(db(), rows), qMax(before, 1));
    QCOMPARE(count(db(), named + " and Company_Info_Phone = '010-66668888'"), 1);
}

KESTREL_CLIENT_TEST_MAIN(TestRightsServer)
#include "tst_RightsServerPg.moc"
