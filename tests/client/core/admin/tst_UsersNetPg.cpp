// The staff register's saving against the application server on PostgreSQL: the server
// writes the accounts and rights tables only for users holding the rights window's right,
// checks passwords itself and never hands a hash to a client.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "UsersFixture.h"

#include <AccountPassword.h>
#include <DM_Server.h>
#include <DM_User.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>
#include <Set_BaseData_ChangePassWord.h>
#include <TestPgCluster.h>
#include <UserRegisterData.h>

#include <QLineEdit>

using kestrel::DataSet;
using usersfixture::count;
using usersfixture::exec;
using usersfixture::scalar;

// Runs the staff register's create, password and delete calls against a server started inside the
// test, then reads the tables over a second, direct connection to see what was really stored. Qt
// Test calls initTestCase() first, the tests in declaration order and cleanupTestCase() last. The
// tests share one database, one server and the sample rows in m_rows, so a test that changes the
// administrator's password or adds a customer undoes that before it ends. client() gives a test
// its own signed-in form, and DialogRecorder captures what would have been shown to the user.
class TestUsersNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void administratorSavesThroughServer();
    void passwordDialogThroughServer();
    void userWithoutRightIsRefused();

private:
    std::unique_ptr<TDM_ClientForm> client(const QString& userName, const QString& password);
    // Passing false returns the connection as it stands, without trying to open it, so
    // initTestCase() must have opened it before a test queries through it.
    QSqlDatabase db() const { return QSqlDatabase::database("usersnet", false); }

    // Declared before m_server and so destroyed after it: the directory handed to start() outlives
    // the server object.
    QTemporaryDir m_dir;
    // Stays empty until initTestCase() gets past the PostgreSQL check; cleanupTestCase() relies on
    // that to know whether there is anything to drop.
    QString m_database;
    QString m_role;
    LoopbackServer m_server;
    usersfixture::Rows m_rows;
};

void TestUsersNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    // The process id keeps parallel runs on one cluster apart: process 4321 gets database
    // usersnet_4321 and role usersnet_app_4321. The role needs the suffix too, because PostgreSQL
    // roles belong to the whole cluster and not to a database.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_database = "usersnet_" + suffix;
    m_role = "usersnet_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
    QString error;
    QVERIFY2(PgDatabaseSetup().run(options, &error), qPrintable(error));

    // This connection goes straight to the database with the same role as the server, so what the
    // tests read here has not passed through the server's rights checks.
    QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "usersnet");
    app.setHostName(options.host);
    app.setPort(options.port);
    app.setDatabaseName(m_database);
    app.setUserName(m_role);
    app.setPassword("app-pw");
    QVERIFY2(app.open(), qPrintable(app.lastError().text()));
    QVERIFY(usersfixture::addRows(app, m_rows));
    // The id is looked up by name, and the password is written directly, because client() can sign
    // the administrator in only once the account has a known one.
    const QString admin = scalar(
        app, "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = '系统管理员'");
    QVERIFY(AccountPassword::set(app, admin, "admin-pw", &error));
    // 张三 works in a group without the rights window's right.
    QVERIFY(exec(app, "insert into Right_Module (Right_Module_ID, Right_Module_Name) values "
                      "('G-SALES', '销售')"));
    // Must run before client() is called for this user, since client() reads the group from this
    // row and puts it in the login state.
    QVERIFY(exec(app,
                 "update Right_UserRight set Right_Module_ID = 'G-SALES' where "
                 "User_Sale_Man_ID = ?",
                 {m_rows.zhang}));

    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(usersfixture::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue, &error));
    m_server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestUsersNet::cleanupTestCase()
{
    // The server goes first and the direct connection next: PostgreSQL refuses to drop a database
    // while sessions are still connected to it.
    m_server.stop();
    if (QSqlDatabase::contains("usersnet")) {
        // The handle is a temporary that is gone at the end of this statement, so removeDatabase()
        // finds no copy of the connection still in use.
        QSqlDatabase::database("usersnet", false).close();
        QSqlDatabase::removeDatabase("usersnet");
    }
    if (!m_database.isEmpty() && TestPgCluster::available())
        pgapp::dropDatabaseAndRole(m_database, m_role);
}

// Returns null when no connection to the server comes about, which callers check with QVERIFY. The
// user's id and group are read over the direct connection and set on the form before
// ServerLogin(), which itself is given only the password.
std::unique_ptr<TDM_ClientForm> TestUsersNet::client(const QString& userName,
                                                     const QString& password)
{
    auto form = netclient::connectedClient(m_server.port());
    if (!form)
        return nullptr;
    const QString id = scalar(db(),
                              "select User_Sale_Man_ID from User_Sale_Man where "
                              "User_Sale_Man_Name = ?",
                              {userName});
    const QString group = scalar(
        db(), "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    form->OwnExtension = QStringLiteral("8001");
    form->SetLoginState(id, userName, QStringLiteral("男"), QString(), group);
    form->ServerLogin(password);
    form->Tag = 1;
    return form;
}

void TestUsersNet::administratorSavesThroughServer()
{
    auto form = client("系统管理员", "admin-pw");
    QVERIFY(form);
    // Created after the sign-in, so only dialogs raised by the steps below are recorded.
    DialogRecorder dialogs;
    DataSet* users = form->baseData()->addDataSet("pmx_User_Sale_Man");
    form->OpenNamedQuery(*users, "pmx_User_Sale_Man");
    QVERIFY(users->isActive());
    const QString id = usersfixture::appendWang(*users, m_rows.department);
    // Saving the new user also has to produce exactly one Right_QueryRight row, though the test
    // appends only to the user data set.
    UserRegisterData::SaveNewUser(*form, *users, id);
    QCOMPARE(count(db(), "select count(*) from Right_QueryRight where User_Sale_Man_ID = ?", {id}),
             1);

    // An account for the new user, then its password set from the rights window.
    QVERIFY(exec(db(),
                 "insert into Right_UserRight (Right_UserRight_ID, User_Sale_Man_ID, "
                 "Right_Module_ID) values ('A-WANG', ?, 'G-SALES')",
                 {id}));
    // The password is a column of Right_UserRight, which is why the account row is inserted first.
    UserRegisterData::SetPassword(*form, id, "wang-pw");
    const QString stored = scalar(
        db(), "select Right_UserRight_PassWord from Right_UserRight where User_Sale_Man_ID = ?",
        {id});
    QVERIFY(PasswordHash::isHash(stored));
    QCOMPARE(UserRegisterData::VerifyPassword(*form, "系统管理员", form->CurrentUserID, "bad"),
             "原密码不正确！");
    // A wrong password holds the next check of the account from here for 2 s.
    QVERIFY(UserRegisterData::VerifyPassword(*form, "系统管理员", form->CurrentUserID, "admin-pw")
                .contains(QStringLiteral("秒后再试")));
    m_server.passLoginWait();
    // The same correct password that was put off a moment ago now passes. VerifyPassword() hands a
    // refusal back as text, and a result without text means the password matched.
    QCOMPARE(UserRegisterData::VerifyPassword(*form, "系统管理员", form->CurrentUserID, "admin-pw"),
             QString());

    const auto result = UserRegisterData::DeleteUser(*form, id);
    QCOMPARE(int(result.outcome), int(UserRegisterData::DeleteOutcome::Deleted));
    // A table name cannot be a bound value in SQL, so it is put in with arg(), while the id stays
    // bound.
    for (const char* table : {"User_Sale_Man", "Right_UserRight", "Right_QueryRight"})
        QCOMPARE(count(db(),
                       QString("select count(*) from %1 where User_Sale_Man_ID = ?").arg(table),
                       {id}),
                 0);
    QVERIFY(dialogs.shown.isEmpty());

    // A user who still owns a customer stays, with a clear refusal.
    QVERIFY(exec(db(),
                 "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                 "('C-NET', '乙公司', ?)",
                 {m_rows.li}));
    // The message is compared as well as the row count, so a delete that failed for another reason
    // would not pass.
    const auto refused = UserRegisterData::DeleteUser(*form, m_rows.li);
    QCOMPARE(refused.message, "该用户还有客户，不能删除！");
    QCOMPARE(
        count(db(), "select count(*) from User_Sale_Man where User_Sale_Man_ID = ?", {m_rows.li}),
        1);
    // Takes the customer away again, leaving this user as the later tests expect to find it.
    QVERIFY(exec(db(), "delete from Customers where Cust_ID = 'C-NET'"));
}

void TestUsersNet::passwordDialogThroughServer()
{
    auto form = client("系统管理员", "admin-pw");
    QVERIFY(form);
    DialogRecorder dialogs;
    // Declared after form, so the dialog is destroyed before the form it points to.
    TSet_BaseData_ChangePassWordForm dialog(form.get());
    dialog.ActionCode = 0;
    dialog.UserID = form->CurrentUserID;
    QVERIFY(dialog.LoadAccount());
    dialog.show();
    // The current password goes in the first field and the new one in the other two; Confirm() is
    // then called directly in place of a button click.
    dialog.Edit1->setText("admin-pw");
    dialog.Edit2->setText("admin-pw2");
    dialog.Edit3->setText("admin-pw2");
    dialog.Confirm();
    QCOMPARE(dialogs.allTexts(), QStringList{"密码已成功修改！"});
    QVERIFY(dialog.Saved);
    QSqlDatabase connection = db();
    QString error;
    // Checked against the database itself, so the success message alone is not taken as proof of
    // the change.
    QCOMPARE(int(AccountPassword::check(connection, form->CurrentUserID, "admin-pw2", &error)),
             int(AccountPassword::Check::Ok));
    // Puts the shared password back, so that client() can sign the administrator in with
    // "admin-pw" whichever test runs next.
    QVERIFY(AccountPassword::set(connection, form->CurrentUserID, "admin-pw", &error));
}

void TestUsersNet::userWithoutRightIsRefused()
{
    auto form = client("张三", "zhang-pw");
    QVERIFY(form);
    // Kept for comparison after the refused call: an unchanged stored value shows that nothing was
    // written.
    const QString before = scalar(
        db(), "select Right_UserRight_PassWord from Right_UserRight where User_Sale_Man_ID = ?",
        {m_rows.li});
    DialogRecorder dialogs;
    // refused, raised for the password dialog to report while it stays open
    QVERIFY_THROWS_EXCEPTION(std::exception, UserRegisterData::SetPassword(*form, m_rows.li, "x"));
    QCOMPARE(scalar(db(),
                    "select Right_UserRight_PassWord from Right_UserRight where "
                    "User_Sale_Man_ID = ?",
                    {m_rows.li}),
             before);
    // The delete touches the accounts table as well: refused whole, nothing gone.
    const auto result = UserRegisterData::DeleteUser(*form, m_rows.li);
    QCOMPARE(int(result.outcome), int(UserRegisterData::DeleteOutcome::Failed));
    // The recorder covers both calls, so a count of one means the refused delete reported itself
    // once and SetPassword() raised its exception without an error dialog of its own.
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QCOMPARE(
        count(db(), "select count(*) from User_Sale_Man where User_Sale_Man_ID = ?", {m_rows.li}),
        1);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class definition.
KESTREL_CLIENT_TEST_MAIN(TestUsersNet)
#include "tst_UsersNetPg.moc"
