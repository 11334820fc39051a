// The login window in the local run mode on a real SQLite program folder: the account
// lookup and the failure waits as rules, then success, every failure path with its wait,
// the plain password of an earlier version, the recycle account, the last user and the
// change of user through a stand-in main window.
#include "ClientTestMain.h"
#include "CoreHooks.h"
#include "DM_Client.h"
#include "DM_Tools.h"
#include "DM_User.h"
#include "DialogRecorder.h"
#include "LoginFixture.h"

#include <DataSet.h>
#include <Login.h>
#include <PasswordHash.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

namespace {

// Records what the login asks of the main window during a change of user.
class FakeReloginHost : public ReloginHost
{
public:
    // Keeps the order of the calls: a change of user must stop the main window before it restarts
    // it.
    QStringList calls;
    // Stays null until the restart, then holds the client handed over, which the test compares
    // with its own.
    TDM_ClientForm* restartedWith = nullptr;
    void StopForRelogin() override { calls << "stop"; }
    void RestartAfterRelogin(TDM_ClientForm* client) override
    {
        calls << "restart";
        restartedWith = client;
    }
};

// Builds a small account table for the rule tests. The values of each row must follow the field
// order: ID, name, department, forbidden flag.
std::unique_ptr<DataSet> accounts(const QList<QVariantList>& rows)
{
    auto ds = std::make_unique<DataSet>();
    ds->setFields({DataField("User_Sale_Man_ID", FieldKind::Text, 40),
                   DataField("User_Sale_Man_Name", FieldKind::Text, 40),
                   DataField("User_Department_ID", FieldKind::Text, 40),
                   DataField("Right_UserRight_IsForbid", FieldKind::Integer)});
    ds->open();
    for (const QVariantList& r : rows)
        ds->appendRecord(r);
    return ds;
}

} // namespace

// Every test works on its own copy of a program folder: initTestCase builds a template once, init
// copies its database files, start opens a client on the copy and modify changes it by SQL. Tests
// can therefore change accounts without affecting each other. The login is driven through the real
// window, while DialogRecorder collects the message boxes.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failureDelays_data();
    void failureDelays();
    void accountLookup();

    void loginSucceeds();
    void failurePaths_data();
    void failurePaths();
    void emptyPasswordOnlyWhenSetSo();
    void waitsGrowAndCancelWorks();
    void disabledAccountNotOffered();
    void sameNameFirstAccountDecides();
    void plainPasswordBecomesHash();
    void recycleAccount_data();
    void recycleAccount();
    void lastUserPreselected();
    void changePasswordButton();
    void reloginRebuildsTheClient();

    void toolsMailConfigId();
    void toolsOpenMailConfigDoesNotReload();
    void toolsUnreadAnnouncements();
    void toolsOnlineUsers();

private:
    std::unique_ptr<TDM_ClientForm> start();
    static void choose(TLoginForm& form, const QString& department, const QString& user,
                       const QString& password);
    bool modify(const QString& sql);

    // Lives as long as the test object and holds both the template and the client's temporary
    // files.
    QTemporaryDir m_tmp;
    QString m_template;
    // The folder of the running test. Clients made by start are locals of the test function, so
    // they are gone before cleanup deletes it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLogin::initTestCase()
{
    // Start-up empties the client's temporary folder: keep it one of this test.
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    m_template = m_tmp.filePath("template");
    QVERIFY(QDir().mkpath(m_template));
    QVERIFY(loginfixture::makeProgramFolder(m_template));
    // Replaces the waits of 2 and 6000 seconds by 40 and 400 ms, with the long one following after
    // three failures. The two stay different so that a test can tell which was used.
    TLoginForm::Delays = LoginDelays{40, 400, 3};
}

void TestLogin::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // UserCtrl.dll, where the login remembers the last user, is not copied, so each test begins
    // with nobody remembered.
    for (const char* file : {"UserData.dll", "ClientCtrl.dll"})
        QVERIFY(QFile::copy(QDir(m_template).filePath(file), m_dir->filePath(file)));
    // The hooks are static and hold lambdas that capture locals of a test by reference. A failing
    // check leaves the test early, before its own reset, so they are cleared here for the next
    // one.
    CoreHooks::changePassword = nullptr;
    TDM_ToolsForm::ShowAffiche = nullptr;
}

void TestLogin::cleanup()
{
    m_dir.reset();
}

// Returns null if the folder cannot be opened, so callers check the result first. Changes that the
// client is to find at start-up must be made with modify before this call.
std::unique_ptr<TDM_ClientForm> TestLogin::start()
{
    auto client = std::make_unique<TDM_ClientForm>();
    if (!client->DataModuleCreate(m_dir->path()))
        return nullptr;
    return client;
}

// Works on the database beside the client. Data sets that are already open do not show the change
// until they are closed and opened again.
bool TestLogin::modify(const QString& sql)
{
    return loginfixture::withDatabase(
        m_dir->path(), [&](QSqlDatabase& db) { return loginfixture::exec(db, sql); });
}

void TestLogin::choose(TLoginForm& form, const QString& department, const QString& user,
                       const QString& password)
{
    // The department goes first because choosing one refills the user list.
    form.suiComboBox1->setCurrentText(department);
    form.suiComboBox2->setCurrentText(user);
    form.suiEdit1->setText(password);
}

// The step lies between 3 and 4 failures: the third still waits 2 seconds, the fourth 6,000,000
// ms, which is 100 minutes.
void TestLogin::failureDelays_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("first") << 1 << 2000;
    QTest::newRow("third") << 3 << 2000;
    QTest::newRow("fourth") << 4 << 6000000;
    QTest::newRow("tenth") << 10 << 6000000;
}

void TestLogin::failureDelays()
{
    QFETCH(int, failures);
    QFETCH(int, waitMs);
    // The rule keeps its full times although initTestCase has shortened the waits of the window.
    QCOMPARE(LoginRules::FailureDelayMs(failures), waitMs);
}

void TestLogin::accountLookup()
{
    // Rows count from 0. Row 0 is forbidden, so looking for enabled accounts only finds 张三 in row
    // 1, while the search over all accounts stops at row 0.
    const auto data = accounts({{"u1", "张三", "d1", 1},
                                {"u2", "张三", "d2", 0},
                                {"u3", "李四", "d1", 0},
                                {"u4", "张三", "d1", 0}});
    // The first enabled account of the name, whatever its department.
    QCOMPARE(LoginRules::FindAccount(*data, "张三", true), 1);
    QCOMPARE(LoginRules::FindAccount(*data, "张三", false), 0);
    // The whole name has to match: a first part of it or an empty name gives -1, the answer for no
    // account.
    QCOMPARE(LoginRules::FindAccount(*data, "张", true), -1);
    QCOMPARE(LoginRules::FindAccount(*data, "", true), -1);
    // In d1 the account u1 is forbidden, so the names come from u3 and u4; u2 belongs to d2.
    QCOMPARE(LoginRules::UsersOfDepartment(*data, "d1"), QStringList({"李四", "张三"}));
    QCOMPARE(LoginRules::FindAccountById(*data, "u3"), 2);
}

void TestLogin::loginSucceeds()
{
    auto client = start();
    QVERIFY(client);
    DialogRecorder dialogs;
    TLoginForm form(client);
    choose(form, "销售部", "孙八", "sb-pw");
    // Calls the handler without showing the window, so the outcome is read from result().
    form.suiButton1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // A login without trouble shows no message at all; if one appears, its text is printed with
    // the failure.
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('|')));
    QCOMPARE(client->Tag, 1);
    QCOMPARE(client->CurrentUserID, QStringLiteral("U-SB"));
    QCOMPARE(client->CurrentUserName, QStringLiteral("孙八"));
    QCOMPARE(client->CurrentUserSex, QStringLiteral("女"));
    QCOMPARE(client->CurrentDepartmentID, loginfixture::kSales);
    QVERIFY(!client->CurrentRightGroupID.isEmpty());
    QVERIFY(!client->RecycleUserID.isEmpty());
    // module returns the base type, so the cast proves that the right class is registered under
    // this name.
    TDM_UserForm* tools = client->module("DM_ToolsForm");
    QVERIFY(qobject_cast<TDM_ToolsForm*>(tools));
    for (const QString& name : TDM_ToolsForm::mailConfigDataSetNames())
        QVERIFY2(tools->dataSet(name)->isActive(), qPrintable(name));
    for (const char* name :
         {"Node_UserDataSet", "Fax_UserDataSet", "Node_InfoDataSet", "Fax_InfoDataSet"})
        QVERIFY2(tools->dataSet(name)->isActive(), name);
    // Reads the file back from disk: these two values decide whom the next login window offers.
    IniFile settings(QDir(m_dir->path()).filePath("UserCtrl.dll"));
    QVERIFY(settings.load());
    QCOMPARE(settings.value("LoginForm", "UserName"), QStringLiteral("孙八"));
    QCOMPARE(settings.value("LoginForm", "DepartmentName"), QStringLiteral("销售部"));
}

// Every row must end in the same failure text, so the window does not reveal whether the name, the
// password or the account was the reason. 赵六 has no stored password and 王五 a plain one, old-pw,
// which the last row misses by letter case alone.
void TestLogin::failurePaths_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    const QList<QStringList> rows{{"wrong password", "孙八", "sb-wrong"},
                                  {"wrong letter case", "孙八", "SB-PW"},
                                  {"unknown user", "无名氏", "sb-pw"},
                                  {"disabled account", "李四", "ls-pw"},
                                  {"no password set, empty typed", "赵六", ""},
                                  {"no password set, text typed", "赵六", "anything"},
                                  {"plain value, wrong text", "王五", "old-PW"}};
    for (const QStringList& row : rows)
        QTest::newRow(qPrintable(row[0])) << row[1] << row[2];
}

void TestLogin::failurePaths()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    auto client = start();
    QVERIFY(client);
    DialogRecorder dialogs;
    TLoginForm form(client);
    QSignalSpy failures(&form, &TLoginForm::loginFailed);
    choose(form, "销售部", user, password);
    form.suiButton1Click();
    QCOMPARE(dialogs.texts(DialogKind::Error), QStringList{LoginRules::FailureText()});
    QCOMPARE(form.FailureCount, 1);
    QCOMPARE(failures.size(), 1);
    // The second argument of the signal is the wait in milliseconds; a first failure gets the
    // short one.
    QCOMPARE(failures.first().at(1).toInt(), TLoginForm::Delays.shortMs);
    QVERIFY(!form.suiButton1->isEnabled());
    QVERIFY(form.waiting());
    QVERIFY(form.suiEdit1->text().isEmpty());
    QVERIFY(form.result() != QDialog::Accepted);
    // A failed attempt must leave the client as it was before: Tag 0 and the placeholder name.
    QCOMPARE(client->Tag, 0);
    QCOMPARE(client->CurrentUserName, TDM_ClientForm::placeholderUserName());
    // While OK waits, Enter in the password box does nothing.
    form.suiComboBox2->setCurrentText("孙八");
    form.suiEdit1->setText("sb-pw");
    QTest::keyClick(form.suiEdit1, Qt::Key_Return);
    // The right password is in the box now. A login would have set the count back to 0 and another
    // failure would have made it 2, so 1 means that nothing ran.
    QCOMPARE(form.FailureCount, 1);
    // Polls while the event loop runs, since the timer that enables OK again cannot fire
    // otherwise.
    QTRY_VERIFY(form.suiButton1->isEnabled());
}

void TestLogin::emptyPasswordOnlyWhenSetSo()
{
    // 钱七's administrator gave the account an empty password on purpose (its hash is
    // stored); 赵六 has none at all and is refused above.
    auto client = start();
    QVERIFY(client);
    DialogRecorder dialogs;
    TLoginForm form(client);
    choose(form, "销售部", "钱七", "");
    form.suiButton1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(client->CurrentUserID, QStringLiteral("U-QQ"));
}

void TestLogin::waitsGrowAndCancelWorks()
{
    auto client = start();
    QVERIFY(client);
    DialogRecorder dialogs;
    TLoginForm form(client);
    form.show();
    QSignalSpy failures(&form, &TLoginForm::loginFailed);
    // Attempts 1 to 3 get the short wait of 40 ms and attempt 4 the long one of 400 ms.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        // A click on a disabled button does nothing, so each round waits until OK is back.
        QTRY_VERIFY(form.suiButton1->isEnabled());
        choose(form, "销售部", "孙八", "nope");
        QTest::mouseClick(form.suiButton1, Qt::LeftButton);
        QCOMPARE(failures.size(), attempt);
        QCOMPARE(failures.last().at(1).toInt(),
                 attempt <= 3 ? TLoginForm::Delays.shortMs : TLoginForm::Delays.longMs);
    }
    QCOMPARE(form.waitIntervalMs(), TLoginForm::Delays.longMs);
    // During the long wait the window takes input and Cancel closes it.
    QTest::keyClicks(form.suiEdit1, "abc");
    QCOMPARE(form.suiEdit1->text(), QStringLiteral("abc"));
    QVERIFY(!form.suiButton1->isEnabled());
    QVERIFY(form.suiButton2->isEnabled());
    QTest::mouseClick(form.suiButton2, Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
    QCOMPARE(client->Tag, 0);
    // A right password after the waits counts again once OK is back.
    TLoginForm again(client);
    // The failure count belongs to the window, so a new one on the same client starts without a
    // wait.
    choose(again, "销售部", "孙八", "sb-pw");
    again.suiButton1Click();
    QCOMPARE(again.result(), int(QDialog::Accepted));
}

void TestLogin::disabledAccountNotOffered()
{
    auto client = start();
    QVERIFY(client);
    TLoginForm form(client);
    form.suiComboBox1->setCurrentText("销售部");
    QStringList offered;
    for (int i = 0; i < form.suiComboBox2->count(); ++i)
        offered << form.suiComboBox2->itemText(i);
    // 王五 is offered although his stored password is still plain; only the forbidden 李四 is left
    // out.
    QVERIFY(offered.contains("张三"));
    QVERIFY(offered.contains("王五"));
    QVERIFY(!offered.contains("李四"));
    // Choosing a department does not choose a user by itself.
    QVERIFY(form.suiComboBox2->currentText().isEmpty());
    // An unknown department offers nobody.
    form.suiComboBox1->setCurrentText("无此部门");
    QCOMPARE(form.suiComboBox2->count(), 0);
}

void TestLogin::sameNameFirstAccountDecides()
{
    auto client = start();
    QVERIFY(client);
    DialogRecorder dialogs;
    TLoginForm form(client);
    // There are two enabled accounts named 张三, in different departments and with different
    // passwords. The test asks the lookup which comes first instead of assuming an order.
    const int first = LoginRules::FindAccount(form.Accounts(), "张三", true);
    QVERIFY(first >= 0);
    const QString firstId =
        form.Accounts().textAt(first, form.Accounts().indexOf(u"User_Sale_Man_ID"));
    // If U-ZS comes first, zs-sales is the password that counts and zs-market must fail; otherwise
    // the two change places.
    const QString firstPassword = firstId == "U-ZS" ? "zs-sales" : "zs-market";
    const QString otherPassword = firstId == "U-ZS" ? "zs-market" : "zs-sales";
    // Whichever department is chosen, the first account's password decides.
    for (const QString& department : {QStringLiteral("销售部"), QStringLiteral("市场部")}) {
        // A window for each attempt, so that both start with no failures and neither has to wait
        // for the other.
        TLoginForm attempt(client);
        choose(attempt, department, "张三", otherPassword);
        attempt.suiButton1Click();
        QCOMPARE(attempt.FailureCount, 1);
    }
    // Takes the other account's department on purpose: the first account still logs in, so the
    // department has no say.
    choose(form, firstId == "U-ZS" ? "市场部" : "销售部", "张三", firstPassword);
    form.suiButton1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(client->CurrentUserID, firstId);
}

void TestLogin::plainPasswordBecomesHash()
{
    // Makes sure that the stored value really is plain text before the login changes it.
    QCOMPARE(loginfixture::storedPassword(m_dir->path(), "U-WW"), QStringLiteral("old-pw"));
    auto client = start();
    QVERIFY(client);
    DialogRecorder dialogs;
    TLoginForm form(client);
    choose(form, "销售部", "王五", "old-pw");
    form.suiButton1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Read from the database file, not from the client, to prove that the hash was written.
    const QString stored = loginfixture::storedPassword(m_dir->path(), "U-WW");
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(PasswordHash::verify("old-pw", stored));
}

// Two ways to lose the recycle account: forbidden, or without a rights record. The person's own
// record in User_Sale_Man stays in both cases.
void TestLogin::recycleAccount_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("disabled") << "update Right_UserRight set Right_UserRight_IsForbid = 1 where "
                                 "User_Sale_Man_ID in (select User_Sale_Man_ID from User_Sale_Man "
                                 "where User_Sale_Man_Name = '回收客户')";
    QTest::newRow("missing") << "delete from Right_UserRight where User_Sale_Man_ID in (select "
                                "User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = "
                                "'回收客户')";
}

void TestLogin::recycleAccount()
{
    QFETCH(QString, change);
    // Done before start so that the client already loads the changed accounts.
    QVERIFY(modify(change));
    auto client = start();
    QVERIFY(client);
    // A leftover value, so that the empty ID below proves that the login clears it.
    client->RecycleUserID = "stale";
    DialogRecorder dialogs;
    TLoginForm form(client);
    choose(form, "销售部", "孙八", "sb-pw");
    form.suiButton1Click();
    QCOMPARE(dialogs.texts(DialogKind::Warning), QStringList{LoginRules::RecycleMissingText()});
    QVERIFY(client->RecycleUserID.isEmpty());
    // Only a warning: the login stands.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(client->Tag, 1);
}

void TestLogin::lastUserPreselected()
{
    {
        // Nothing remembered yet: the administrator of the maintenance department.
        auto client = start();
        QVERIFY(client);
        TLoginForm form(client);
        QCOMPARE(form.suiComboBox1->currentText(), QStringLiteral("系统维护部"));
        QCOMPARE(form.suiComboBox2->currentText(), QStringLiteral("系统管理员"));
        DialogRecorder dialogs;
        choose(form, "市场部", "王五", "old-pw"); // 王五 is in 销售部
        form.suiButton1Click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    // The first client and its window are gone by now, so the preselection can only come from what
    // was saved in the folder.
    auto client = start();
    QVERIFY(client);
    TLoginForm form(client);
    // The account's own department is remembered, not the one chosen.
    QCOMPARE(form.suiComboBox1->currentText(), QStringLiteral("销售部"));
    QCOMPARE(form.suiComboBox2->currentText(), QStringLiteral("王五"));
    QVERIFY(form.suiEdit1->text().isEmpty());
}

void TestLogin::changePasswordButton()
{
    auto client = start();
    QVERIFY(client);
    {
        TLoginForm form(client);
        form.show();
        choose(form, "销售部", "张三", "");
        QVERIFY(!form.suiButton3->isVisible()); // no password dialog in this build
    }
    QStringList calls;
    CoreHooks::changePassword = [&](TDM_ClientForm& c, const QString& userId, int action,
                                    QWidget*) {
        // Inside a lambda a failed check leaves only the lambda; nothing is added to calls then,
        // so the comparison further down fails as well.
        QCOMPARE(&c, client.get());
        calls << userId + "/" + QString::number(action);
    };
    TLoginForm form(client);
    form.show();
    choose(form, "销售部", "张三", "typed");
    QVERIFY(form.suiButton3->isVisible());
    QTest::mouseClick(form.suiButton3, Qt::LeftButton);
    // 张三 exists twice, so the expected ID is that of the first account found by name. The 0 is the
    // action code the button passes.
    const int row = LoginRules::FindAccount(form.Accounts(), "张三", false);
    const QString id = form.Accounts().textAt(row, form.Accounts().indexOf(u"User_Sale_Man_ID"));
    QCOMPARE(calls, QStringList{id + "/0"});
    // A name without an account takes the button away again.
    form.suiComboBox2->setCurrentText("无名氏");
    QVERIFY(!form.suiButton3->isVisible());
    // The lambda refers to calls and client, which end with this function.
    CoreHooks::changePassword = nullptr;
}

// The login window holds the test's unique_ptr by reference and replaces the object in it, so
// client points to a new object after the change of user. The first login, made without a host,
// gives the client the state it has under a running main window.
void TestLogin::reloginRebuildsTheClient()
{
    auto client = start();
    QVERIFY(client);
    DialogRecorder dialogs;
    {
        TLoginForm form(client);
        choose(form, "系统维护部", "系统管理员", "admin-pw");
        form.suiButton1Click();
        QCOMPARE(client->Tag, 1);
    }
    TDM_ClientForm* old = client.get();
    // Becomes null when the old client is destroyed; the bare pointer old serves for a comparison
    // only.
    QPointer<TDM_ClientForm> watch(old);
    DataService* service = client->dataService();
    // A number unlikely to be a default, so that finding it in the new client shows it was carried
    // over.
    client->ClientID = 4711;
    FakeReloginHost host;
    TLoginForm form(client, &host);
    // A wrong password changes nothing: the main window keeps its data layer.
    choose(form, "销售部", "王五", "wrong");
    form.suiButton1Click();
    // The host is not asked to stop before a password has been accepted.
    QVERIFY(host.calls.isEmpty());
    QCOMPARE(client.get(), old);
    // The failed attempt started a wait, and the next one counts only when OK is enabled again.
    QTRY_VERIFY(form.suiButton1->isEnabled());

    choose(form, "销售部", "王五", "old-pw");
    form.suiButton1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(host.calls, QStringList({"stop", "restart"}));
    QVERIFY(watch.isNull());
    QVERIFY(client);
    QCOMPARE(host.restartedWith, client.get());
    // The new data layer works on the same data side and keeps the client ID.
    QCOMPARE(client->dataService(), service);
    QCOMPARE(client->ClientID, 4711);
    QCOMPARE(client->Tag, 1);
    QCOMPARE(client->CurrentUserID, QStringLiteral("U-WW"));
    QCOMPARE(client->CurrentUserName, QStringLiteral("王五"));
    QVERIFY(client->baseData()->dataSet("pmx_Right_UserRight")->isActive());
    QVERIFY(client->module("DM_ToolsForm")->dataSet("pmx_MailConfig")->isActive());
    // The wrong password had raised the count to 1; success sets it back.
    QCOMPARE(form.FailureCount, 0);
    QCOMPARE(form.client(), client.get());

    // The next login window offers the user who logged in last and waits for his password,
    // although the rebuild had shown the one before him.
    TLoginForm next(client, &host);
    QCOMPARE(next.suiComboBox1->currentText(), QStringLiteral("销售部"));
    QCOMPARE(next.suiComboBox2->currentText(), QStringLiteral("王五"));
    next.show();
    // A widget gets the focus only in an active window, so asking for it earlier could fail.
    QVERIFY(QTest::qWaitForWindowActive(&next));
    QCOMPARE(QApplication::focusWidget(), next.suiEdit1);
}

void TestLogin::toolsMailConfigId()
{
    auto client = start();
    QVERIFY(client);
    // 公司邮箱 exists for both U-ZS and U-WW, so a lookup by name alone could pick the wrong user's
    // account.
    QVERIFY(modify("insert into Mail_Config values ('M1', 'U-ZS', '公司邮箱', ''), "
                   "('M2', 'U-ZS', '私人邮箱', ''), ('M3', 'U-WW', '公司邮箱', '')"));
    client->SetLoginState("U-ZS", "张三", "女", loginfixture::kSales, "");
    auto* tools = qobject_cast<TDM_ToolsForm*>(client->module("DM_ToolsForm"));
    QVERIFY(tools);
    QCOMPARE(tools->GetMailConfigId(nullptr), QString());
    tools->OpenMailConfig("U-ZS");
    QTreeWidgetItem account(QStringList{"私人邮箱"});
    // A folder below an account: its own text names no account, so the ID has to come from the
    // parent item. The parent also deletes it.
    auto* inbox = new QTreeWidgetItem(&account, QStringList{"收件箱"});
    QTreeWidgetItem stranger(QStringList{"别人的邮箱"});
    QCOMPARE(tools->GetMailConfigId(&account), QStringLiteral("M2"));
    QCOMPARE(tools->GetMailConfigId(inbox), QStringLiteral("M2"));
    QCOMPARE(tools->GetMailConfigId(&stranger), QString());
    // Another user's account of the same name is not among this user's.
    QCOMPARE(tools->dataSet("pmx_MailConfig")->recordCount(), 2);
}

// An active data set is left as it is: the record inserted meanwhile stays unseen at the second
// call, with the count still 0, and appears only after close, when the third call loads 1.
void TestLogin::toolsOpenMailConfigDoesNotReload()
{
    auto client = start();
    QVERIFY(client);
    client->SetLoginState("U-ZS", "张三", "女", loginfixture::kSales, "");
    auto* tools = qobject_cast<TDM_ToolsForm*>(client->module("DM_ToolsForm"));
    QVERIFY(tools);
    tools->OpenMailConfig("U-ZS");
    DataSet* configs = tools->dataSet("pmx_MailConfig");
    QCOMPARE(configs->recordCount(), 0);
    QVERIFY(modify("insert into Mail_Config values ('M1', 'U-ZS', '公司邮箱', '')"));
    tools->OpenMailConfig("U-ZS");
    QCOMPARE(configs->recordCount(), 0);
    configs->close();
    tools->OpenMailConfig("U-ZS");
    QCOMPARE(configs->recordCount(), 1);
}

void TestLogin::toolsUnreadAnnouncements()
{
    QVERIFY(modify("insert into Affiche (Affiche_ID, User_Sale_Man_Name, Affiche_Title) values "
                   "('A1', '系统管理员', '一'), ('A2', '系统管理员', '二'), "
                   "('A3', '系统管理员', '三'), ('A4', '系统管理员', '四')"));
    // The last value is the read state, 1 for unread and 2 for read. U-ZS therefore has A1 and A3
    // unread and A2 read, while A4 is addressed to U-WW alone.
    QVERIFY(modify("insert into Affiche_ReaderList values ('R1', 'A1', 'U-ZS', 1), "
                   "('R2', 'A2', 'U-ZS', 2), ('R3', 'A3', 'U-ZS', 1), ('R4', 'A4', 'U-WW', 1), "
                   "('R5', 'A3', 'U-WW', 1)"));
    auto client = start();
    QVERIFY(client);
    client->SetLoginState("U-ZS", "张三", "女", loginfixture::kSales, "");
    auto* tools = qobject_cast<TDM_ToolsForm*>(client->module("DM_ToolsForm"));

    // No announcement window in the build: nothing is shown, nothing marked.
    tools->LoadStartupData();
    QCOMPARE(TDM_ToolsForm::firstUnreadAffiche(*tools->dataSet("pmx_Affiche_ReaderList"), "U-ZS"),
             QStringLiteral("A1"));
    QVERIFY(client->module("DM_CustManageForm")->dataSet("pmx_SelectCountry")->isActive());
    QVERIFY(client->baseData()->dataSet("pmx_Company_Info")->isActive());
    // U-ZS is a reader of A1, A2 and A3, so A4 is not loaded.
    QCOMPARE(tools->dataSet("pmx_Affiche")->recordCount(), 3);

    // The first showing of A1 is closed without OK: it comes again, then A3.
    QStringList shown;
    TDM_ToolsForm::ShowAffiche = [&](TDM_ClientForm& c, const QString& id) {
        shown << id;
        // Not confirmed: the record keeps its 1, so A1 is the first unread one again.
        if (shown.size() == 1)
            return false;
        DataSet* readers = c.module("DM_ToolsForm")->dataSet("pmx_Affiche_ReaderList");
        // Marks the record as the confirmed window would, in the same data set that is searched
        // for the next unread one. This moves the cursor, so the caller cannot rely on its
        // position.
        for (int row = 0; row < readers->recordCount(); ++row) {
            readers->setRecNo(row);
            if (readers->text(u"Affiche_ID") == id &&
                readers->text(u"User_Sale_Man_ID") == "U-ZS") {
                readers->edit();
                readers->setValue(u"Affiche_ReaderList_Readed", 2);
                readers->post();
            }
        }
        return true;
    };
    tools->LoadStartupData();
    // A1 is refused, then confirmed and set to 2; A2 already has 2, so A3 follows and ends the
    // run.
    QCOMPARE(shown, QStringList({"A1", "A1", "A3"}));

    // A confirmed announcement whose row stays unread does not come back for ever.
    shown.clear();
    // Confirms without marking anything, which would make A1 the first unread announcement every
    // time.
    TDM_ToolsForm::ShowAffiche = [&](TDM_ClientForm&, const QString& id) {
        shown << id;
        return true;
    };
    tools->LoadStartupData();
    // One showing only: the run ends when a confirmed announcement is still unread, and A3 is not
    // reached.
    QCOMPARE(shown, QStringList({"A1"}));
}

void TestLogin::toolsOnlineUsers()
{
    auto client = start();
    QVERIFY(client);
    auto* tools = qobject_cast<TDM_ToolsForm*>(client->module("DM_ToolsForm"));
    // The server lists user keys; blanks and empty entries do not make users.
    client->HandleOnlineUsersMessage(" U2,,U4 ");
    QCOMPARE(tools->OnlineUsers, QStringList({"U2", "U4"}));
    // An empty message means that nobody is online, so it must clear U2 and U4 instead of being
    // ignored.
    client->HandleOnlineUsersMessage("");
    QVERIFY(tools->OnlineUsers.isEmpty());
}

KESTREL_CLIENT_TEST_MAIN(TestLogin)
#include "tst_Login.moc"
