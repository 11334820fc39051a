// The staff register: its rules as tables of cases, and on a local SQLite database the
// one-transaction user delete with its refusals, a new user joining the general managers'
// query rights, the password dialog and the register window itself.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "UsersFixture.h"

#include <BaseData_User.h>
#include <ClientError.h>
#include <DM_User.h>
#include <LQComboBox.h>
#include <LQDBGrid.h>
#include <Set_BaseData_ChangePassWord.h>
#include <Set_BaseData_Department.h>
#include <Set_BaseData_User.h>
#include <Set_BaseData_UserRight.h>
#include <UserRegisterData.h>
#include <UserRules.h>

#include <AccountPassword.h>
#include <DataSet.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

using kestrel::DataSet;
using usersfixture::count;
using usersfixture::exec;
using usersfixture::scalar;

// Tests the staff register from its plain rules up to its windows. The rule tests hand fixed
// values to UserRules or UserRegisterData and compare the returned texts or codes. The database
// tests start with client(), which opens the SQLite file made by init(), adds the fixture rows and
// logs the named user in; they then act through UserRegisterData or a real form and read the
// result back with plain SQL. Wherever dialogs matter, a DialogRecorder notes what was shown, so a
// message is checked together with the rows it should have left or removed. cleanup() relies on
// every form and connection copy being local to its test and gone by then.
class TestUsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls a _data function once, ahead of init() for its rows, so a table of cases can
    // hold only values that need no database. That is why rows name users by text or a %1 mark and
    // the test body puts in the real ids.
    void userChecks_data();
    void userChecks();
    void departmentAndAccountChecks_data();
    void departmentAndAccountChecks();
    void passwordAccess_data();
    void passwordAccess();
    void newPassword_data();
    void newPassword();
    void referencesFollowTheSchema();
    void deleteSetSlots();

    void deleteUserCascadesInOneUpdate();
    void deleteRefused_data();
    void deleteRefused();
    void failedDeleteLeavesEverything();
    void newUserJoinsManagerQueryRight();
    void passwordsStoredAsHashes();
    void passwordDialog_data();
    void passwordDialog();
    void registerTreeFiltersUsers();
    void registerRefusals_data();
    void registerRefusals();
    void registerDeletesUser_data();
    void registerDeletesUser();
    void departmentEditor_data();
    void departmentEditor();
    void userEditor_data();
    void userEditor();
    void accountEditor_data();
    void accountEditor();

private:
    // The false keeps Qt from opening the connection as a side effect of asking for it. The handle
    // is usable only after client() has filled m_connection.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    std::unique_ptr<TDM_ClientForm> client(const QString& userName);

    // Owns the directory of the database file; resetting it deletes the files, so it must outlive
    // the connection.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Empty until client() has run, which is how cleanup() tells a database test from a pure rule
    // test.
    QString m_connection;
    // The ids of the fixture rows, to be read only after client() has succeeded.
    usersfixture::Rows m_rows;
};

void TestUsers::initTestCase()
{
    qputenv("QT_LOGGING_RULES", "kestrel.*.debug=false");
}

// Runs before every row of a data-driven test as well as before every plain test, so a row that
// deletes 张三 cannot affect the next one. The rule tests get a database too, although they never
// open it.
void TestUsers::init()
{
    // A fresh database per test: deletes and saves change it.
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    QVERIFY2(SqliteDatabaseCreator().create(m_dir->filePath("UserData.dll"), &error),
             qPrintable(error));
}

// Order matters here: close the connection, forget its name, then delete the directory. On
// platforms that lock open files the directory could not be removed while SQLite still held the
// database.
void TestUsers::cleanup()
{
    if (!m_connection.isEmpty()) {
        // The handle is a temporary that dies at the end of this statement. Kept in a variable, it
        // would still refer to the connection when removeDatabase runs, and Qt would warn that the
        // connection is in use.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    m_dir.reset();
}

// Gives a logged-in client on this test's database, or null when the database cannot be opened or
// filled, so callers check it with QVERIFY before going on. It is meant to be called once per
// test, since it adds the fixture rows each time.
std::unique_ptr<TDM_ClientForm> TestUsers::client(const QString& userName)
{
    // This has to come first: it sets the connection name that db() looks up, and the short
    // circuit below keeps addRows from running without a client.
    auto form = usersfixture::localClient(*m_dir, userName, &m_connection);
    if (!form || !usersfixture::addRows(db(), m_rows))
        return nullptr;
    // Logged in as userName, who may be one of the rows just added.
    const QString id =
        scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = ?",
               {userName});
    form->SetLoginState(id, userName, "男", QString(), QString());
    form->Tag = 1;
    return form;
}

// --- rules -----------------------------------------------------------------------------

void TestUsers::userChecks_data()
{
    // The rows walk through the order of the checks: blank name, department, title, forbidden
    // quote, and the duplicate lookup last. asksDuplicates says whether the lookup may be reached
    // at all, so a refusal on an earlier check must not cost a query.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("func");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<bool>("asksDuplicates");
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << "王五"
                          << "D"
                          << "F" << 0 << true << "";
    QTest::newRow("blank name") << "  "
                                << "D"
                                << "F" << 0 << false << "请输入用户名！";
    QTest::newRow("no department") << "王五"
                                   << ""
                                   << "F" << 0 << false << "请选择部门名称！";
    QTest::newRow("no title") << "王五"
                              << "D"
                              << "" << 0 << false << "请选择职务名称！";
    // Two rules are broken at once, a quote in the name and one duplicate. The quote message must
    // win and the lookup must stay unasked, which keeps a name with a quote away from the
    // duplicate query.
    QTest::newRow("quote before duplicate check")
        << "O'Neil"
        << "D"
        << "F" << 1 << false << "用户名中包含有非法字符   ' ，请修改。";
    QTest::newRow("duplicate") << "张三"
                               << "D"
                               << "F" << 1 << true << "用户名\"张三\"已经存在！,请检查后重新输入！";
}

// The lambda stands in for the database lookup: it returns the row's duplicate count and records
// that it was called. Comparing the flag as well as the message catches a check that gives the
// right text but queries too early.
void TestUsers::userChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QString, func);
    QFETCH(int, duplicates);
    QFETCH(bool, asksDuplicates);
    QFETCH(QString, message);
    bool asked = false;
    const QString result =
        UserRules::checkUser({name, department, func, "用户名", "部门名称", "职务名称"}, [&] {
            asked = true;
            return duplicates;
        });
    QCOMPARE(result, message);
    QCOMPARE(asked, asksDuplicates);
}

// The checks are called while the table is built, so a row holds the finished result beside the
// expected text. An empty text means the check passed.
void TestUsers::departmentAndAccountChecks_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("department fine") << UserRules::checkDepartment("销售部", "部门名称", 0) << "";
    QTest::newRow("department blank")
        << UserRules::checkDepartment(" ", "部门名称", 0) << "请输入部门名称";
    QTest::newRow("department duplicate") << UserRules::checkDepartment("销售部", "部门名称", 1)
                                          << "部门名称\"销售部\"已经存在,请检查！";
    QTest::newRow("department with users")
        << UserRules::departmentDeleteRefusal(2) << "该部门还有用户，不能删除！";
    QTest::newRow("empty department") << UserRules::departmentDeleteRefusal(0) << "";
    const auto none = [] { return 0; };
    // Passed to the rows with a missing field to prove the order: the lookup would report an
    // existing account, yet the message must ask for the department, user or group first. Only the
    // last row, with all three given, gets as far as the duplicate.
    const auto one = [] { return 1; };
    QTest::newRow("account fine") << UserRules::checkAccount("销售部", "张三", "总经理", none)
                                  << "";
    QTest::newRow("account no department")
        << UserRules::checkAccount("", "张三", "总经理", one) << "请选择部门！";
    QTest::newRow("account no user")
        << UserRules::checkAccount("销售部", "", "总经理", one) << "请选择用户！";
    QTest::newRow("account no group")
        << UserRules::checkAccount("销售部", "张三", "", one) << "请选择权限组！";
    QTest::newRow("second account")
        << UserRules::checkAccount("销售部", "张三", "总经理", one) << "该用户已存在，请检查！";
}

void TestUsers::departmentAndAccountChecks()
{
    QFETCH(QString, result);
    QFETCH(QString, message);
    QCOMPARE(result, message);
}

// Action 0 is changing a password by giving the old one, action 1 is an administrator setting it.
// The rows fix who may do which to whom, judged by user id.
void TestUsers::passwordAccess_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("hasPassword");
    QTest::addColumn<bool>("otherOwn");
    QTest::addColumn<bool>("refused");
    // Users by key: u2 is 张三, u3 李四; u9 is another user who calls himself 系统管理员.
    const QString admin = UserRules::administratorId();
    QTest::newRow("own password") << 0 << "u2"
                                  << "u2" << true << false << false;
    QTest::newRow("another's by an old password") << 0 << "u3"
                                                  << "u2" << true << true << true;
    QTest::newRow("own, none set yet") << 0 << "u3"
                                       << "" << false << false << true;
    QTest::newRow("administrator sets a user's") << 1 << "u2" << admin << true << false << false;
    QTest::newRow("administrator sets own") << 1 << admin << admin << true << false << false;
    QTest::newRow("another sets administrator's") << 1 << admin << "u2" << true << false << true;
    // The current user's id is u9, so he is refused whatever name he bears. A check that compared
    // names instead of ids would let him set the administrator's password.
    QTest::newRow("a namesake sets administrator's") << 1 << admin << "u9" << true << false << true;
    QTest::newRow("administrator changes own with old")
        << 0 << admin << admin << true << false << false;
}

void TestUsers::passwordAccess()
{
    QFETCH(int, action);
    QFETCH(QString, account);
    QFETCH(QString, current);
    QFETCH(bool, hasPassword);
    QFETCH(bool, otherOwn);
    QFETCH(bool, refused);
    // Only whether there is a refusal is compared here; the texts themselves are checked in
    // passwordDialog, where the user sees them.
    QCOMPARE(!UserRules::passwordAccessRefusal(action, account, current, hasPassword, otherOwn)
                  .isEmpty(),
             refused);
}

// An empty password has two outcomes: with action 0 it is refused outright, with action 1 the
// administrator is asked to confirm it.
void TestUsers::newPassword_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<int>("result");
    using R = UserRules::NewPassword;
    QTest::newRow("equal") << 0 << "abc"
                           << "abc" << int(R::Ok);
    QTest::newRow("differ") << 0 << "abc"
                            << "abd" << int(R::Mismatch);
    QTest::newRow("own empty") << 0 << ""
                               << "" << int(R::EmptyRefused);
    QTest::newRow("administrator empty asks") << 1 << ""
                                              << "" << int(R::EmptyAsk);
    // The comparison comes before the test for emptiness. An empty password confirmed with x is a
    // mismatch, so the administrator is not asked about an empty password he may not have meant.
    QTest::newRow("empty and differ") << 1 << ""
                                      << "x" << int(R::Mismatch);
}

void TestUsers::newPassword()
{
    QFETCH(int, action);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(int, result);
    QCOMPARE(int(UserRules::checkNewPassword(action, password, confirmation)), result);
}

// A user delete may query only tables that exist, so both the reference list and the cascade list
// are cut down to the schema first. This test fixes that filtering and the wording of the refusal
// made from what remains.
void TestUsers::referencesFollowTheSchema()
{
    const QStringList schema = UserRegisterData::schemaTables();
    QVERIFY(schema.contains("User_Sale_Man", Qt::CaseInsensitive));
    QStringList present;
    for (const UserReference& r :
         UserRules::presentReferences(UserRules::referenceTables(), schema))
        present << r.table;
    // What the schema defines today; the others join once their tables are created.
    QVERIFY(present.contains("Customers"));
    QVERIFY(present.contains("Cust_Tel_Record"));
    // The schema name is given in lower case on purpose: matching ignores case, and the entry
    // comes back with the spelling of the reference list, not that of the schema.
    QVERIFY(UserRules::presentReferences(UserRules::referenceTables(), {"cust_keep"})
                .contains(UserReference{"Cust_Keep", "User_Sale_Man_ID", "联系记录"}));
    QCOMPARE(UserRules::deleteRefusal({"客户", "通话记录"}),
             "该用户还有客户、通话记录，不能删除！");
    // The result keeps the order of the first list, not of the schema, which names the two tables
    // the other way round. The order of deletion depends on this. Plan_Calendar drops out because
    // the schema given here lacks it.
    QCOMPARE(UserRules::presentTables({"User_Sale_Man", "Plan_Calendar", "User_Action"},
                                      {"user_action", "USER_SALE_MAN"}),
             QStringList({"User_Sale_Man", "User_Action"}));
}

// Checks the shape of the set that a user delete sends: table names and key fields as
// comma-separated lists, and an array of deltas in which slot n belongs to table n. The three must
// stay in step, or a delta would be applied to the wrong table.
void TestUsers::deleteSetSlots()
{
    DataSet mails;
    mails.setFields({kestrel::DataField("Mail_ReceiveInfo_ID", kestrel::FieldKind::Text, 50)});
    mails.open();
    mails.appendRecord({"M1"});
    // Makes M1 count as a row already stored. Without this the append and the delete would both be
    // pending changes to the same new row, and no deletion of a stored mail would be left to send.
    mails.mergeChangeLog();
    mails.first();
    mails.deleteRecord();
    const DeleteDeltas set =
        UserRegisterData::userDeleteSet("U1", UserRules::cascadeTables(), &mails, nullptr);
    QCOMPARE(set.deltas.size(), DeleteDeltas::kSlots);
    const QStringList tables = set.tableNames.split(',');
    // Two mail tables and sixteen others, the user's own among them. They fill slots 0 to 17,
    // which is why slot 18 is the first that must be empty further down.
    QCOMPARE(tables.size(), 18);
    // The mails go first, before the account they hang off; the user's own row last.
    QCOMPARE(tables.mid(0, 2), QStringList({"Mail_AttachmentInfo", "Mail_ReceiveInfo"}));
    QCOMPARE(tables.last(), "User_Sale_Man");
    // The first two entries are the same key: attachments are deleted by the id of the mail they
    // belong to, so one deleted mail serves both tables. From the third table on the key is the
    // user id.
    QCOMPARE(set.keyFields.split(',').mid(0, 3),
             QStringList({"Mail_ReceiveInfo_ID", "Mail_ReceiveInfo_ID", "User_Sale_Man_ID"}));
    QVERIFY(set.deltas[0] && set.deltas[17] && !set.deltas[18]);
    QCOMPARE(set.deltas[0]->rowCount(), 1);
}

// --- local database ----------------------------------------------------------------------

void TestUsers::deleteUserCascadesInOneUpdate()
{
    auto form = client("系统管理员");
    QVERIFY(form);
    DataSet* users = form->baseData()->addDataSet("pmx_User_Sale_Man");
    // The list is opened before the delete so that there is a loaded copy for DeleteUser to keep
    // in step.
    form->OpenNamedQuery(*users, "pmx_User_Sale_Man");
    const int before = users->recordCount();
    DialogRecorder dialogs;
    const auto result = UserRegisterData::DeleteUser(*form, m_rows.zhang);
    QCOMPARE(int(result.outcome), int(UserRegisterData::DeleteOutcome::Deleted));
    QVERIFY(dialogs.shown.isEmpty());
    for (const char* table :
         {"User_Sale_Man", "User_Action", "Right_UserRight", "Right_QueryRight"})
        QCOMPARE(count(db(),
                       QString("select count(*) from %1 where User_Sale_Man_ID = ?").arg(table),
                       {m_rows.zhang}),
                 0);
    // Nobody else lost anything; the list dropped the row without reloading.
    QCOMPARE(
        count(db(), "select count(*) from User_Sale_Man where User_Sale_Man_ID = ?", {m_rows.li}),
        1);
    QCOMPARE(users->recordCount(), before - 1);
    // The row must leave the list without being logged as a pending delete; otherwise a later save
    // of the list would try to delete the user a second time.
    QVERIFY(!users->hasChanges());
}

// Each row holds the statements that give 张三 something he still owns, with %1 for his id, and the
// refusal naming it. With several kinds the names are joined in the order of the reference list:
// Customers comes from the standard list and Fixture_Order is appended, giving 客户、订单.
void TestUsers::deleteRefused_data()
{
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<QString>("message");
    QTest::newRow("customer") << QStringList{"insert into Customers (Cust_ID, Cust_Name, "
                                             "User_Sale_Man_ID) values ('C1', '甲公司', '%1')"}
                              << "该用户还有客户，不能删除！";
    QTest::newRow("call record")
        << QStringList{"insert into Cust_Tel_Record (Cust_Tel_Record_ID, User_Sale_Man_ID) "
                       "values ('T1', '%1')"}
        << "该用户还有通话记录，不能删除！";
    QTest::newRow("order of a table added later")
        << QStringList{"insert into Fixture_Order (Fixture_Order_ID, User_Sale_Man_ID) values "
                       "('O1', '%1')"}
        << "该用户还有订单，不能删除！";
    QTest::newRow("several")
        << QStringList{"insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                       "('C1', '甲公司', '%1')",
                       "insert into Fixture_Order (Fixture_Order_ID, User_Sale_Man_ID) values "
                       "('O1', '%1')"}
        << "该用户还有客户、订单，不能删除！";
}

// Uses the DeleteUser overload or defaults' longer form, passing its own references and schema, so
// the test can add a table that the standard lists do not know.
void TestUsers::deleteRefused()
{
    QFETCH(QStringList, inserts);
    QFETCH(QString, message);
    auto form = client("系统管理员");
    QVERIFY(form);
    // A table the schema does not define yet, made here as its area would make it.
    QVERIFY(exec(db(), "create table Fixture_Order (Fixture_Order_ID varchar(50) primary key, "
                       "User_Sale_Man_ID varchar(50))"));
    for (const QString& sql : inserts)
        QVERIFY(exec(db(), sql.arg(m_rows.zhang)));
    QList<UserReference> references = UserRules::referenceTables();
    references.append({"Fixture_Order", "User_Sale_Man_ID", "订单"});
    const QStringList schema = UserRegisterData::schemaTables() + QStringList{"Fixture_Order"};
    const auto result = UserRegisterData::DeleteUser(*form, m_rows.zhang, references, schema);
    QCOMPARE(int(result.outcome), int(UserRegisterData::DeleteOutcome::Refused));
    QCOMPARE(result.message, message);
    // The refusal has to come before the first deletion, so the rows that a delete would have
    // taken along are still there.
    QCOMPARE(
        count(db(), "select count(*) from User_Action where User_Sale_Man_ID = ?", {m_rows.zhang}),
        1);
    QCOMPARE(count(db(), "select count(*) from Right_UserRight where User_Sale_Man_ID = ?",
                   {m_rows.zhang}),
             1);
}

// A delete that breaks off halfway must undo itself. The table is dropped from the database while
// the schema list handed to DeleteUser is not shortened, so the table filter cannot quietly leave
// it out.
void TestUsers::failedDeleteLeavesEverything()
{
    auto form = client("系统管理员");
    QVERIFY(form);
    // A cascade table the database lacks makes a late statement fail: the rows of the
    // tables before it must come back.
    QVERIFY(exec(db(), "drop table Plan_WorkReport"));
    DialogRecorder dialogs;
    const auto result = UserRegisterData::DeleteUser(
        *form, m_rows.zhang, UserRules::referenceTables(),
        UserRegisterData::schemaTables() + QStringList{"Right_QueryRight"});
    QCOMPARE(int(result.outcome), int(UserRegisterData::DeleteOutcome::Failed));
    // One error is shown for the whole failed delete, not one for each table.
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    for (const char* table :
         {"User_Sale_Man", "User_Action", "Right_UserRight", "Right_QueryRight"})
        QCOMPARE(count(db(),
                       QString("select count(*) from %1 where User_Sale_Man_ID = ?").arg(table),
                       {m_rows.zhang}),
                 1);
}

// Saves a new user through SaveNewUser and expects the query right of 总经理 to come with him in the
// same call. Being the only row, it is also what scalar reads back.
void TestUsers::newUserJoinsManagerQueryRight()
{
    auto form = client("系统管理员");
    QVERIFY(form);
    DataSet* users = form->baseData()->addDataSet("pmx_User_Sale_Man");
    form->OpenNamedQuery(*users, "pmx_User_Sale_Man");
    const QString id = usersfixture::appendWang(*users, m_rows.department);
    UserRegisterData::SaveNewUser(*form, *users, id);
    QCOMPARE(count(db(), "select count(*) from User_Sale_Man where User_Sale_Man_ID = ?", {id}), 1);
    QCOMPARE(scalar(db(),
                    "select m.Right_Module_Name from Right_QueryRight q join Right_Module m "
                    "on m.Right_Module_ID = q.Right_Module_ID where q.User_Sale_Man_ID = ?",
                    {id}),
             "总经理");
    // Editing the user adds no second row.
    users->locate(u"User_Sale_Man_ID", id);
    // edit() works on the current record, so the list is first moved to the new user. The save
    // then goes through the ordinary ApplyUpdates and not SaveNewUser, which is the path that must
    // not add a right again.
    users->edit();
    users->setValue(u"User_Sale_Man_Mobile", "13800000000");
    users->post();
    QVERIFY(form->ApplyUpdates("User_Sale_Man", "User_Sale_Man_ID", {users}));
    QCOMPARE(count(db(), "select count(*) from Right_QueryRight where User_Sale_Man_ID = ?", {id}),
             1);
}

// VerifyPassword answers with an empty text on success and with the message for the user
// otherwise, while AccountPassword::check tells no password, a wrong one and a right one apart.
void TestUsers::passwordsStoredAsHashes()
{
    auto form = client("系统管理员");
    QVERIFY(form);
    UserRegisterData::SetPassword(*form, m_rows.li, "li-pw");
    const QString stored = scalar(
        db(), "select Right_UserRight_PassWord from Right_UserRight where User_Sale_Man_ID = ?",
        {m_rows.li});
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!stored.contains("li-pw"));
    QCOMPARE(UserRegisterData::VerifyPassword(*form, "李四", m_rows.li, "li-pw"), QString());
    QCOMPARE(UserRegisterData::VerifyPassword(*form, "李四", m_rows.li, "nope"), "原密码不正确！");
    // An empty password exists only when set so on purpose: the column then holds a hash.
    QSqlDatabase connection = db();
    QString error;
    QVERIFY(exec(db(),
                 "update Right_UserRight set Right_UserRight_PassWord = null where "
                 "User_Sale_Man_ID = ?",
                 {m_rows.li}));
    // With null in the column even an empty entry is not accepted: the answer is NoPassword, not
    // Ok. After SetPassword with an empty text the column holds a hash, so the same empty entry
    // gives Ok and x gives Wrong.
    QCOMPARE(int(AccountPassword::check(connection, m_rows.li, "", &error)),
             int(AccountPassword::Check::NoPassword));
    UserRegisterData::SetPassword(*form, m_rows.li, "");
    QCOMPARE(int(AccountPassword::check(connection, m_rows.li, "", &error)),
             int(AccountPassword::Check::Ok));
    QCOMPARE(int(AccountPassword::check(connection, m_rows.li, "x", &error)),
             int(AccountPassword::Check::Wrong));
}

// The rows with opens set to false are refused by LoadAccount before anything can be typed; their
// entries are never used. The others get as far as Confirm.
void TestUsers::passwordDialog_data()
{
    QTest::addColumn<QString>("currentUser");
    QTest::addColumn<QString>("account"); // zhang, li or admin
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("entries"); // old, new, confirmation
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("newPassword"); // what logs in afterwards; empty: unchanged
    QTest::newRow("own, right old")
        << "张三"
        << "zhang" << 0 << QStringList{"zhang-pw", "n1", "n1"} << true << "密码已成功修改！"
        << "n1";
    QTest::newRow("own, wrong old")
        << "张三"
        << "zhang" << 0 << QStringList{"bad", "n1", "n1"} << true << "原密码不正确！"
        << "";
    QTest::newRow("own, mismatch") << "张三"
                                   << "zhang" << 0 << QStringList{"zhang-pw", "n1", "n2"} << true
                                   << "两次输入的新密码不相同，请重新确认！"
                                   << "";
    QTest::newRow("own, none set yet") << "李四"
                                       << "li" << 0 << QStringList{"", "n1", "n1"} << false
                                       << "该帐户还没有设置密码，请与系统管理员联系！"
                                       << "";
    QTest::newRow("administrator sets, no old asked")
        << "系统管理员"
        << "li" << 1 << QStringList{"ignored", "n2", "n2"} << true << "密码已成功修改！"
        << "n2";
    QTest::newRow("administrator's, by another")
        << "张三"
        << "admin" << 1 << QStringList{"", "n3", "n3"} << false
        << "系统管理员的密码只能由系统管理员本人修改！"
        << "";
    QTest::newRow("missing account") << "系统管理员"
                                     << "nobody" << 1 << QStringList{"", "n3", "n3"} << false
                                     << "该用户不存在或者已被管理员删除！"
                                     << "";
}

// Drives the dialog as a user would, from loading the account to confirming, and then checks the
// stored password rather than only the message.
void TestUsers::passwordDialog()
{
    QFETCH(QString, currentUser);
    QFETCH(QString, account);
    QFETCH(int, action);
    QFETCH(QStringList, entries);
    QFETCH(bool, opens);
    QFETCH(QString, message);
    QFETCH(QString, newPassword);
    auto form = client(currentUser);
    QVERIFY(form);
    // The table names accounts by a short key because the ids exist only once client() has run.
    // Any other key, such as nobody, becomes an id that no user has.
    const QString userId =
        account == "zhang" ? m_rows.zhang
        : account == "li"  ? m_rows.li
        : account == "admin"
            ? scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = "
                           "'系统管理员'")
            : QString("NO-SUCH-USER");
    // Taken before the dialog acts, so that a refused change can be shown to have left the column
    // exactly as it was, whether it held a hash or nothing.
    const QString storedBefore = scalar(
        db(), "select Right_UserRight_PassWord from Right_UserRight where User_Sale_Man_ID = ?",
        {userId});
    DialogRecorder dialogs;
    TSet_BaseData_ChangePassWordForm dialog(form.get());
    dialog.ActionCode = action;
    dialog.UserID = userId;
    QCOMPARE(dialog.LoadAccount(), opens);
    if (opens) {
        dialog.show();
        // The old password can be entered only for action 0. The row with the entry ignored fills
        // the disabled field all the same and still succeeds, so its content must not be checked
        // when an administrator sets a password.
        QCOMPARE(dialog.Edit1->isEnabled(), action == 0);
        dialog.Edit1->setText(entries[0]);
        dialog.Edit2->setText(entries[1]);
        dialog.Edit3->setText(entries[2]);
        dialog.Confirm();
    }
    // The first text is the one that counts: the refusal from LoadAccount or the outcome of
    // Confirm. value(0) gives an empty string if nothing was shown, so a missing dialog fails the
    // comparison instead of crashing the test.
    QCOMPARE(dialogs.allTexts().value(0), message);
    QSqlDatabase connection = db();
    QString error;
    if (!newPassword.isEmpty()) {
        QVERIFY(dialog.Saved);
        QCOMPARE(int(AccountPassword::check(connection, userId, newPassword, &error)),
                 int(AccountPassword::Check::Ok));
    } else {
        QVERIFY(!dialog.Saved);
        QCOMPARE(scalar(db(),
                        "select Right_UserRight_PassWord from Right_UserRight where "
                        "User_Sale_Man_ID = ?",
                        {userId}),
                 storedBefore);
    }
}

// Follows the two links in the window: the selected department filters the users, and the current
// user decides which actions are listed.
void TestUsers::registerTreeFiltersUsers()
{
    auto form = client("系统管理员");
    QVERIFY(form);
    TBaseData_UserForm window(form.get());
    window.show();
    QTreeWidgetItem* root = window.TreeView1->topLevelItem(0);
    QVERIFY(root);
    QCOMPARE(root->text(0), "部门");
    QCOMPARE(root->childCount(), 2); // 系统维护部 and 销售部
    DataSet* users = window.Users();
    QTreeWidgetItem* sales = nullptr;
    // Searches by text so that the test does not depend on the order of the departments.
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == "销售部")
            sales = root->child(i);
    }
    QVERIFY(sales);
    window.TreeView1->setCurrentItem(sales);
    // 张三 and 李四 belong to this department. The root shows four users, the other two being 系统管理员
    // and 回收客户.
    QCOMPARE(users->recordCount(), 2);
    users->locate(u"User_Sale_Man_Name", "张三");
    QCOMPARE(window.Actions()->recordCount(), 1);
    users->locate(u"User_Sale_Man_Name", "李四");
    QCOMPARE(window.Actions()->recordCount(), 0);
    window.TreeView1->setCurrentItem(root);
    QCOMPARE(users->recordCount(), 4);
    window.close();
    // The filter must not outlast the window, or the next user of this list would see one
    // department's staff and take it for everyone.
    QVERIFY(!users->isFiltered());
}

void TestUsers::registerRefusals_data()
{
    QTest::addColumn<QString>("node");   // department node to select ("" = the root)
    QTest::addColumn<QString>("user");   // user to make current
    QTest::addColumn<QString>("action"); // menu action's object name
    QTest::addColumn<QString>("message");
    QTest::newRow("edit department at root") << ""
                                             << ""
                                             << "N_EditDepartment"
                                             << "请先选择具体的部门";
    QTest::newRow("delete department with users") << "销售部"
                                                  << ""
                                                  << "N_DeleteDepartment"
                                                  << "该部门还有用户，不能删除！";
    QTest::newRow("edit administrator") << ""
                                        << "系统管理员"
                                        << "N_EditUser"
                                        << "系统默认帐户，不能修改或删除！";
    QTest::newRow("delete recycle account") << ""
                                            << "回收客户"
                                            << "N_DeleteUser"
                                            << "系统默认帐户，不能修改或删除！";
}

// Selects a node and a user, triggers the menu action and expects a message and no change to
// either table.
void TestUsers::registerRefusals()
{
    QFETCH(QString, node);
    QFETCH(QString, user);
    QFETCH(QString, action);
    QFETCH(QString, message);
    auto form = client("系统管理员");
    QVERIFY(form);
    TBaseData_UserForm window(form.get());
    window.show();
    // An empty node stands for the root, whose text is 部门. The match must be recursive because the
    // departments are children of that root, and exact so that only one node is found.
    const auto found = window.TreeView1->findItems(node.isEmpty() ? "部门" : node,
                                                   Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    window.TreeView1->setCurrentItem(found.first());
    if (!user.isEmpty())
        QVERIFY(window.Users()->locate(u"User_Sale_Man_Name", user));
    // Created only now, so that the recorder holds just what the menu action shows and not
    // anything from opening the window.
    DialogRecorder dialogs;
    auto* menuAction = window.findChild<QAction*>(action);
    QVERIFY(menuAction);
    menuAction->trigger();
    QCOMPARE(dialogs.allTexts().last(), message);
    QCOMPARE(count(db(), "select count(*) from User_Sale_Man"), 4);
    QCOMPARE(count(db(), "select count(*) from User_Department"), 2);
}

void TestUsers::registerDeletesUser_data()
{
    QTest::addColumn<bool>("ownsCustomer");
    QTest::addColumn<QString>("message");
    QTest::newRow("deleted") << false << "";
    QTest::newRow("refused") << true << "该用户还有客户，不能删除！";
}

// Runs the same delete as the direct tests, but from the menu, where the user is asked first. The
// recorder's answer lets the delete go on.
void TestUsers::registerDeletesUser()
{
    QFETCH(bool, ownsCustomer);
    QFETCH(QString, message);
    auto form = client("系统管理员");
    QVERIFY(form);
    if (ownsCustomer)
        QVERIFY(exec(db(),
                     "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                     "('C1', '甲公司', ?)",
                     {m_rows.zhang}));
    TBaseData_UserForm window(form.get());
    window.show();
    window.TreeView1->setCurrentItem(window.TreeView1->topLevelItem(0)); // all users
    QVERIFY(window.Users()->locate(u"User_Sale_Man_Name", "张三"));
    DialogRecorder dialogs;
    window.DeleteUserAction->trigger();
    QCOMPARE(dialogs.shown.value(0).kind, DialogKind::Question);
    QCOMPARE(dialogs.shown.value(0).text, UserRules::deleteQuestion());
    // The second dialog is the refusal. When the delete succeeds there is no second one, and
    // value(1) then yields a default entry whose empty text equals the empty message of that row.
    QCOMPARE(dialogs.shown.value(1).text, message);
    QCOMPARE(window.Users()->findRow({"User_Sale_Man_ID"}, {m_rows.zhang}) >= 0, ownsCustomer);
    QCOMPARE(
        count(db(), "select count(*) from User_Action where User_Sale_Man_ID = ?", {m_rows.zhang}),
        ownsCustomer ? 1 : 0);
    // In the deleted case the current record has moved on to a user without actions, so the lower
    // list must be empty and not still show those of 张三.
    QCOMPARE(window.Actions()->recordCount(), ownsCustomer ? 1 : 0);
}

void TestUsers::departmentEditor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("new") << "市场部"
                         << "";
    QTest::newRow("duplicate") << "销售部"
                               << "部门名称\"销售部\"已经存在,请检查！";
    QTest::newRow("blank") << ""
                           << "请输入部门名称";
}

// ActionCode 0 makes the editor create a department, as its title confirms. The database starts
// with two departments, so a successful save gives three and a refused one leaves two.
void TestUsers::departmentEditor()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    auto form = client("系统管理员");
    QVERIFY(form);
    TBaseData_UserForm window(form.get());
    DialogRecorder dialogs;
    TSet_BaseData_DepartmentForm editor(form.get(), &window);
    editor.ActionCode = 0;
    editor.show();
    QCOMPARE(editor.windowTitle(), "新建部门");
    editor.Fields.setText("User_Department_Name", name);
    editor.Fields.setText("User_Department_Phone", "010-1234");
    editor.Confirm();
    QCOMPARE(dialogs.allTexts().value(0), message);
    QCOMPARE(editor.Saved, message.isEmpty());
    QCOMPARE(editor.isVisible(), !message.isEmpty()); // a failed check keeps the dialog open
    QCOMPARE(count(db(), "select count(*) from User_Department"), message.isEmpty() ? 3 : 2);
    if (message.isEmpty())
        QCOMPARE(scalar(db(),
                        "select User_Department_Phone from User_Department where "
                        "User_Department_Name = ?",
                        {name}),
                 "010-1234");
}

void TestUsers::userEditor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chooseTitle");
    QTest::addColumn<QString>("message");
    QTest::newRow("new user") << "王五" << true << "";
    QTest::newRow("no title") << "王五" << false << "请选择职务名称！";
    QTest::newRow("quote") << "王'五" << true << "用户名中包含有非法字符   ' ，请修改。";
    QTest::newRow("duplicate") << "张三" << true << "用户名\"张三\"已经存在！,请检查后重新输入！";
}

// Enters a user in the editor; it covers the rules of userChecks again, this time with the
// database behind the duplicate lookup.
void TestUsers::userEditor()
{
    QFETCH(QString, name);
    QFETCH(bool, chooseTitle);
    QFETCH(QString, message);
    auto form = client("系统管理员");
    QVERIFY(form);
    TBaseData_UserForm window(form.get());
    DialogRecorder dialogs;
    TSet_BaseData_UserForm editor(form.get(), &window);
    editor.ActionCode = 0;
    // Has to be set before show(), because the preselected department is checked right afterwards.
    editor.DefaultDepartmentID = m_rows.department;
    editor.show();
    QCOMPARE(editor.DepartmentCombo->currentText(), "销售部");
    QCOMPARE(editor.SexCombo->currentText(), "男");
    editor.Fields.setText("User_Sale_Man_Name", name);
    if (chooseTitle)
        editor.FuncCombo->setCurrentText("未确定");
    editor.ManagerCheck->setChecked(true);
    editor.Confirm();
    QCOMPARE(dialogs.allTexts().value(0), message);
    QCOMPARE(editor.Saved, message.isEmpty());
    // Counted by the editor's own new id and not by name: in the duplicate row a 张三 exists
    // already, and counting names would find him although nothing was saved.
    const QString sql = "select count(*) from User_Sale_Man where User_Sale_Man_ID = ?";
    QCOMPARE(count(db(), sql, {editor.UserID}), message.isEmpty() ? 1 : 0);
    if (message.isEmpty()) {
        // The birthday was never entered, so it must be stored as null and not as some default
        // date. The manager tick is stored as 1.
        QCOMPARE(count(db(),
                       "select count(*) from User_Sale_Man where User_Sale_Man_ID = ? and "
                       "User_Sale_Man_IfDepartment_Mgr = 1 and User_Sale_Man_Birthday is null",
                       {editor.UserID}),
                 1);
        // The editor must save through the step that also adds the query right, as
        // newUserJoinsManagerQueryRight checks without a window.
        QCOMPARE(count(db(), "select count(*) from Right_QueryRight where User_Sale_Man_ID = ?",
                       {editor.UserID}),
                 1);
    }
}

void TestUsers::accountEditor_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");
    QTest::newRow("new account") << "王五"
                                 << "总经理"
                                 << "";
    QTest::newRow("second account") << "李四"
                                    << "总经理"
                                    << "该用户已存在，请检查！";
    QTest::newRow("no group") << "王五"
                              << ""
                              << "请选择权限组！";
    QTest::newRow("no user") << ""
                             << "总经理"
                             << "请选择用户！";
}

// An account is a separate row from the user, so 王五 is first added directly as a user without one.
// 李四 already has an account, although no password is set for it, and is therefore refused.
void TestUsers::accountEditor()
{
    QFETCH(QString, user);
    QFETCH(QString, group);
    QFETCH(QString, message);
    auto form = client("系统管理员");
    QVERIFY(form);
    QVERIFY(exec(db(),
                 "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                 "User_Department_ID) values ('U-WANG', '王五', ?)",
                 {m_rows.department}));
    DialogRecorder dialogs;
    TSet_BaseData_UserRightForm editor(form.get());
    editor.ActionCode = 0;
    editor.show();
    editor.DepartmentCombo->setCurrentText("销售部");
    // 张三, 李四 and the new 王五; the two built-in users belong to no choice in this department.
    QCOMPARE(editor.UserCombo->count(), 3); // the department's users only
    editor.UserCombo->setCurrentText(user);
    editor.GroupCombo->setCurrentText(group);
    editor.ForbidCheck->setChecked(true);
    editor.Confirm();
    QCOMPARE(dialogs.allTexts().value(0), message);
    QCOMPARE(count(db(), "select count(*) from Right_UserRight where User_Sale_Man_ID = 'U-WANG'"),
             message.isEmpty() ? 1 : 0);
    // The new account takes over the forbid tick and starts with null as its password, the state
    // that AccountPassword::check reports as NoPassword until one is set.
    if (message.isEmpty())
        QCOMPARE(count(db(), "select count(*) from Right_UserRight where User_Sale_Man_ID = "
                             "'U-WANG' and Right_UserRight_IsForbid = 1 and "
                             "Right_UserRight_PassWord is null"),
                 1);
    editor.close();
    QVERIFY(!editor.findChild<QComboBox*>() ||
            !form->baseData()->dataSet("pmx_User_Sale_Man")->isFiltered());
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// at the end, after the full class is known.
KESTREL_CLIENT_TEST_MAIN(TestUsers)
#include "tst_Users.moc"
