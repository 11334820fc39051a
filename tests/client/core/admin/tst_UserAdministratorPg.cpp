// The user register kept by a user administrator, a member of an ordinary rights group that
// holds the system right of 用户档案 and nothing else: he adds a user (with the general
// managers' query right) and deletes one with everything that is the user's, while a user
// who still owns a customer is refused; he gives no group sight of anybody's records and
// touches nothing of the other users. Through the server on PostgreSQL and in the local run
// mode.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TestInstallation.h"
#include "UsersFixture.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataDelta.h>
#include <DataService.h>
#include <DataSet.h>
#include <TestPgCluster.h>
#include <UserRegisterData.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using kestrel::DataSet;
using Mode = TestInstallation::Mode;
using usersfixture::count;
using usersfixture::exec;

Q_DECLARE_METATYPE(TestInstallation::Mode)

namespace {

// What a user leaves behind: a memo, an address book group with an entry, a folder with a
// document, a plan, a reviewed work report, a personnel record, a customer group and a mail
// account with a received mail and its attachment.
bool addBelongings(QSqlDatabase db, const QString& user, const QString& tag)
{
    const QStringList statements{
        "insert into Plan_Calendar (Calendar_ID, User_Sale_Man_ID, Calendar_Title) values "
        "('cal-%2', '%1', '开会')",
        "insert into Comm_LinkMan_Genre (Comm_LinkMan_Genre_ID, User_Sale_Man_ID, "
        "Comm_LinkMan_Genre_Name) values ('gen-%2', '%1', '朋友')",
        "insert into Comm_LinkMan (Comm_LinkMan_ID, User_Sale_Man_ID, Comm_LinkMan_Genre_ID, "
        "Comm_LinkMan_Name) values ('lm-%2', '%1', 'gen-%2', '老王')",
        "insert into Document_Dir (Document_Dir_ID, Document_Dir_ParentID, Document_Dir_Name, "
        "Document_Class, User_Sale_Man_ID) values ('dir-%2', '-1', '资料', 0, '%1')",
        "insert into Document (Document_ID, Document_Dir_ID, Document_Name, User_Sale_Man_ID) "
        "values ('doc-%2', 'dir-%2', 'a.txt', '%1')",
        "insert into Plan_WorkPlan (Plan_WorkPlan_ID, User_Sale_Man_ID, Plan_WorkPlan_Title) "
        "values ('plan-%2', '%1', '计划')",
        "insert into Plan_WorkReport (Plan_WorkReport_ID, User_Sale_Man_ID, "
        "Plan_WorkReport_ReViewed) values ('rep-%2', '%1', 1)",
        "insert into User_Action (User_Action_ID, User_Sale_Man_ID, User_Action_content) values "
        "('act-%2', '%1', '入职')",
        "insert into Cust_Group (Cust_Group_ID, User_Sale_Man_ID, FieldName) values "
        "('grp-%2', '%1', 'Base_Cust_Rate_ID')",
        "insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, Mail_Config_Name) values "
        "('mc-%2', '%1', '工作邮箱')",
        "insert into Mail_SendConfig (Mail_SendConfig_ID, Mail_Config_ID) values "
        "('ms-%2', 'mc-%2')",
        "insert into Mail_ReceiveConfig (Mail_ReceiveConfig_ID, Mail_Config_ID) values "
        "('mr-%2', 'mc-%2')",
        "insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID) values "
        "('mail-%2', 'mc-%2')",
        "insert into Mail_AttachmentInfo (Mail_AttachmentInfo_ID, Mail_ReceiveInfo_ID) values "
        "('att-%2', 'mail-%2')"};
    for (QString statement : statements) {
        statement.replace(QLatin1String("%1"), user).replace(QLatin1String("%2"), tag);
        if (!exec(db, statement))
            return false;
    }
    return true;
}

// The rows addBelongings made for tag that are still there.
int belongings(QSqlDatabase db, const QString& tag)
{
    int left = 0;
    for (const auto& [table, key, prefix] : QList<std::tuple<QString, QString, QString>>{
             {"Plan_Calendar", "Calendar_ID", "cal"},
             {"Comm_LinkMan_Genre", "Comm_LinkMan_Genre_ID", "gen"},
             {"Comm_LinkMan", "Comm_LinkMan_ID", "lm"},
             {"Document_Dir", "Document_Dir_ID", "dir"},
             {"Document", "Document_ID", "doc"},
             {"Plan_WorkPlan", "Plan_WorkPlan_ID", "plan"},
             {"Plan_WorkReport", "Plan_WorkReport_ID", "rep"},
             {"User_Action", "User_Action_ID", "act"},
             {"Cust_Group", "Cust_Group_ID", "grp"},
             {"Mail_Config", "Mail_Config_ID", "mc"},
             {"Mail_SendConfig", "Mail_SendConfig_ID", "ms"},
             {"Mail_ReceiveConfig", "Mail_ReceiveConfig_ID", "mr"},
             {"Mail_ReceiveInfo", "Mail_ReceiveInfo_ID", "mail"},
             {"Mail_AttachmentInfo", "Mail_AttachmentInfo_ID", "att"}})
        left += count(db, QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, key),
                      {prefix + '-' + tag});
    return left;
}

} // namespace

class TestUserAdministrator : public QObject
{
    Q_OBJECT

private slots:
    void registerKeptByItsAdministrator_data();
    void registerKeptByItsAdministrator();
};

void TestUserAdministrator::registerKeptByItsAdministrator_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("local") << Mode::Local;
    QTest::newRow("server") << Mode::Server;
}

void TestUserAdministrator::registerKeptByItsAdministrator()
{
    QFETCH(Mode, mode);
    if (mode == Mode::Server)
        KESTREL_REQUIRE_PG();
    auto site = TestInstallation::make(mode);
    QVERIFY2(site->ok() && site->makeProfiles(), qPrintable(site->error()));
    QSqlDatabase db = site->db();
    const QString colleague = site->userId(rightsprofiles::otherDepartment().user);
    QVERIFY(addBelongings(db, colleague, "colleague"));
    auto clerk = site->login(rightsprofiles::userAdministrator());
    QVERIFY2(clerk, qPrintable(site->error()));
    DialogRecorder dialogs;

    // A new user, seen by the general managers.
    DataSet* users = clerk->baseData()->addDataSet("pmx_User_Sale_Man");
    if (!users->isActive())
        clerk->OpenNamedQuery(*users, "pmx_User_Sale_Man");
    const QString leaver = TDM_ClientForm::NewGuid();
    users->append();
    users->setValue(u"User_Sale_Man_ID", leaver);
    users->setValue(u"User_Sale_Man_Name", "郑十一");
    users->setValue(u"User_Department_ID",
                    site->maker()->department(rightsprofiles::salesman().department));
    users->post();
    UserRegisterData::SaveNewUser(*clerk, *users, leaver);
    QCOMPARE(count(db,
                   "select count(*) from Right_QueryRight q join Right_Module m on "
                   "m.Right_Module_ID = q.Right_Module_ID where q.User_Sale_Man_ID = ? and "
                   "m.Right_Module_Name = '总经理'",
                   {leaver}),
             1);

    // No sight of anybody's records for his own group.
    const QString ownGroup = clerk->CurrentRightGroupID;
    kestrel::DataDelta sight(
        {kestrel::DataField("Right_QueryRight_ID", kestrel::FieldKind::Text, 50),
         kestrel::DataField("Right_Module_ID", kestrel::FieldKind::Text, 50),
         kestrel::DataField("User_Sale_Man_ID", kestrel::FieldKind::Text, 50)});
    sight.addInserted({TDM_ClientForm::NewGuid(), ownGroup, colleague});
    QVERIFY_THROWS_EXCEPTION(
        std::exception,
        clerk->dataService()->applyDeltas("Right_QueryRight", "Right_QueryRight_ID", {sight}));
    QCOMPARE(
        count(db, "select count(*) from Right_QueryRight where Right_Module_ID = ?", {ownGroup}),
        0);

    // The user leaves: everything of his goes in one call, nothing of anybody else.
    QVERIFY(addBelongings(db, leaver, "leaver"));
    const auto deleted = UserRegisterData::DeleteUser(*clerk, leaver);
    QVERIFY2(deleted.outcome == UserRegisterData::DeleteOutcome::Deleted,
             qPrintable(deleted.message + dialogs.allTexts().join('|')));
    QCOMPARE(belongings(db, "leaver"), 0);
    for (const char* table : {"User_Sale_Man", "Right_QueryRight", "Right_UserRight"})
        QCOMPARE(count(db,
                       QStringLiteral("select count(*) from %1 where User_Sale_Man_ID = ?")
                           .arg(QLatin1String(table)),
                       {leaver}),
                 0);
    QCOMPARE(belongings(db, "colleague"), 14);

    // A user who still owns a customer stays, with the register's refusal.
    QVERIFY(exec(db,
                 "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                 "('C-KEPT', '乙公司', ?)",
                 {colleague}));
    const auto refused = UserRegisterData::DeleteUser(*clerk, colleague);
    QCOMPARE(int(refused.outcome), int(UserRegisterData::DeleteOutcome::Refused));
    QCOMPARE(refused.message, QStringLiteral("该用户还有客户，不能删除！"));
    QCOMPARE(
        count(db, "select count(*) from User_Sale_Man where User_Sale_Man_ID = ?", {colleague}), 1);
    QCOMPARE(belongings(db, "colleague"), 14);
}

KESTREL_CLIENT_TEST_MAIN(TestUserAdministrator)
#include "tst_UserAdministratorPg.moc"
