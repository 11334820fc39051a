// The memos and the address book through the application server on PostgreSQL: each
// user's rows are his alone, whatever condition a client sends, and a category delete
// removes its entries on the server.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "UsersFixture.h"

#include <AccountPassword.h>
#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <OfficeWindows.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>
#include <WindowRegistry.h>

using kestrel::DataSet;
using usersfixture::count;
using usersfixture::scalar;

// Drives memo and address-book clients of two users against one loopback server on PostgreSQL, and
// checks the outcome both in the clients' datasets and directly in the tables. initTestCase builds
// the database, role, user rows and server once, and both tests share them. A test gets a
// logged-in form from client() and its office module from office(). The direct SQL checks use a
// separate connection, which db() returns, so they don't depend on what the server lets a user
// see.
class TestMyOfficeNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void memosArePrivateAndAlarmStoresDone();
    void addressBookIsPrivateAndCategoryDeleteCascades();

private:
    std::unique_ptr<TDM_ClientForm> client(const QString& userName, const QString& password);
    static TDM_MyOfficeForm* office(TDM_ClientForm& form);
    // The false stops the lookup from opening the connection as a side effect; initTestCase has
    // opened it.
    QSqlDatabase db() const { return QSqlDatabase::database("officenet", false); }

    QTemporaryDir m_dir;
    // Stays empty until initTestCase is past the PostgreSQL check; cleanupTestCase drops nothing
    // while it is empty.
    QString m_database;
    QString m_role;
    LoopbackServer m_server;
    usersfixture::Rows m_rows;
    // The forms read this instead of the system clock, so a memo set for 09:00 on this date is one
    // hour overdue.
    QDateTime m_now = QDateTime(QDate(2026, 12, 7), QTime(10, 0, 0));
};

void TestMyOfficeNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    RegisterOfficeWindows();
    // The process ID keeps parallel runs apart: process 4711 gets officenet_4711 and
    // officenet_app_4711.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_database = "officenet_" + suffix;
    m_role = "officenet_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
    QString error;
    QVERIFY2(PgDatabaseSetup().run(options, &error), qPrintable(error));

    QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "officenet");
    app.setHostName(options.host);
    app.setPort(options.port);
    app.setDatabaseName(m_database);
    app.setUserName(m_role);
    app.setPassword("app-pw");
    QVERIFY2(app.open(), qPrintable(app.lastError().text()));
    // Must come before the password is set, because m_rows.li is read from the rows added here.
    QVERIFY(usersfixture::addRows(app, m_rows));
    QVERIFY(AccountPassword::set(app, m_rows.li, "li-pw", &error));

    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(usersfixture::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue, &error));
    m_server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestMyOfficeNet::cleanupTestCase()
{
    // The server and the test's own connection must go first: PostgreSQL refuses to drop a
    // database that still has sessions.
    m_server.stop();
    if (QSqlDatabase::contains("officenet")) {
        // The temporary handle dies at the end of this statement. Qt warns when a connection is
        // removed while a handle to it is alive.
        QSqlDatabase::database("officenet", false).close();
        QSqlDatabase::removeDatabase("officenet");
    }
    if (!m_database.isEmpty() && TestPgCluster::available())
        pgapp::dropDatabaseAndRole(m_database, m_role);
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    AreaOpeners::clear();
}

// Reads the user's ID and rights group straight from the tables and puts them into the login state
// before ServerLogin, which is given only the password. Returns null when no connection could be
// made.
std::unique_ptr<TDM_ClientForm> TestMyOfficeNet::client(const QString& userName,
                                                        const QString& password)
{
    auto form = netclient::connectedClient(m_server.port());
    if (!form)
        return nullptr;
    const QString id =
        scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = ?",
               {userName});
    const QString group = scalar(
        db(), "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    form->SetLoginState(id, userName, QStringLiteral("男"), QString(), group);
    form->ServerLogin(password);
    // Without the module there is no clock to set. The lambda reads m_now at each call, so it
    // holds the test object and not a copy of the time.
    if (TDM_MyOfficeForm* module = office(*form))
        module->setClock([this] { return m_now; });
    return form;
}

TDM_MyOfficeForm* TestMyOfficeNet::office(TDM_ClientForm& form)
{
    return form.findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
}

void TestMyOfficeNet::memosArePrivateAndAlarmStoresDone()
{
    auto zhang = client("张三", "zhang-pw");
    QVERIFY(zhang);
    TDM_MyOfficeForm* mine = office(*zhang);
    QVERIFY(mine);
    mine->LoadStartupNotices();
    MemoRequest request;
    request.memoDate = m_now.date();
    request.custId = QStringLiteral("C-1");
    request.custName = QStringLiteral("甲公司");
    QVERIFY(mine->LoadMemo(request));
    MemoValues values;
    values.kind = CalendarRules::Once;
    values.contents = QStringLiteral("甲公司");
    values.time = QStringLiteral("09:00:00");
    values.alarm = true;
    QVERIFY(mine->SaveMemo(values));
    // Counting by the user's ID shows that the row was stored under 张三, not merely that a row
    // exists.
    QCOMPARE(count(db(), "select count(*) from Plan_Calendar where User_Sale_Man_ID = ?",
                   {m_rows.zhang}),
             1);

    QStringList queried;
    // Both callbacks must be in place before Timer1Timer runs, as the alarm goes through them.
    // This one records the customer name, and alarmWindow confirms the memo in place of a window.
    AreaOpeners::queryCustomerByName = [&](const QString& name) { queried << name; };
    TDM_MyOfficeForm::alarmWindow = [](TDM_MyOfficeForm& module, const QString& memoId) {
        QVERIFY(module.ConfirmAlarm(memoId, QStringLiteral("甲公司 已联系")));
    };
    // Called directly, so the test needn't wait for a real timer. With the clock at 10:00 the
    // 09:00 memo is due.
    mine->Timer1Timer();
    QCOMPARE(queried, QStringList{"甲公司"});
    // Joining the columns checks both at once: in SQL a null in either would make the whole result
    // null. The date comes from m_now, not from today.
    QCOMPARE(scalar(db(), "select Calendar_Completed || Calendar_Complete_Date from Plan_Calendar"),
             QStringLiteral("已完成2026-12-07"));

    // 李四 sees none of them, even when he asks for 张三's by condition.
    auto li = client("李四", "li-pw");
    QVERIFY(li);
    TDM_MyOfficeForm* his = office(*li);
    his->LoadStartupNotices();
    QCOMPARE(his->pmx_Plan_Calendar->recordCount(), 0);
    // Sends 张三's ID as the condition. Still getting no rows shows that a client's condition can't
    // widen what the server returns.
    li->OpenNamedQuery(*his->pmx_Plan_Calendar, QStringLiteral("pmx_Plan_Calendar"),
                       QStringLiteral("Plan_Calendar.User_Sale_Man_ID"), {m_rows.zhang});
    QCOMPARE(his->pmx_Plan_Calendar->recordCount(), 0);
    // Reopening 张三's dataset proves that the row still exists, so the zero above comes from the
    // user restriction and not from lost data.
    zhang->ReopenDataSet(*mine->pmx_Plan_Calendar);
    QCOMPARE(mine->pmx_Plan_Calendar->recordCount(), 1);
    QCOMPARE(mine->pmx_Plan_Calendar->text(u"User_Sale_Man_Name"), QStringLiteral("张三"));
}

void TestMyOfficeNet::addressBookIsPrivateAndCategoryDeleteCascades()
{
    auto zhang = client("张三", "zhang-pw");
    QVERIFY(zhang);
    TDM_MyOfficeForm* mine = office(*zhang);
    mine->OpenAddressBook();
    // Lives to the end of the test, where its text list must be empty: refusals come back as
    // return values, without a dialog.
    DialogRecorder dialogs;
    mine->LoadGenre(0);
    mine->pmx_Comm_LinkMan_Genre->setValue(u"Comm_LinkMan_Genre_Name", QStringLiteral("客户朋友"));
    QCOMPARE(mine->CheckGenre(QStringLiteral("客户朋友")), QString());
    mine->pmx_Comm_LinkMan_Genre->post();
    QVERIFY(mine->SaveGenre());
    // Read after SaveGenre; the entries and the later delete refer to the category by this ID.
    const QString genre = mine->pmx_Comm_LinkMan_Genre->text(u"Comm_LinkMan_Genre_ID");
    for (const QString& name : {QStringLiteral("王五"), QStringLiteral("赵六")}) {
        mine->LoadEntry(0, genre);
        mine->pmx_Comm_LinkMan->setValue(u"Comm_LinkMan_Name", name);
        QCOMPARE(mine->CheckEntry(name, QString()), QString());
        mine->pmx_Comm_LinkMan->post();
        QVERIFY(mine->SaveEntry());
    }
    // A third new entry is begun only to try a name already taken. It is cancelled afterwards, so
    // two entries remain.
    mine->LoadEntry(0, genre);
    QCOMPARE(mine->CheckEntry(QStringLiteral("王五"), QString()),
             QStringLiteral("该姓名已经存在，请检查！"));
    mine->CancelEntry();

    auto li = client("李四", "li-pw");
    QVERIFY(li);
    TDM_MyOfficeForm* his = office(*li);
    his->OpenAddressBook();
    QCOMPARE(his->pmx_Comm_LinkMan->recordCount(), 0);
    QCOMPARE(his->pmx_Comm_LinkMan_Genre->recordCount(), 0);
    // His own category may carry the same name.
    his->LoadGenre(0);
    QCOMPARE(his->CheckGenre(QStringLiteral("客户朋友")), QString());
    // Discards the unsaved category; a saved one would break the zero count of categories below.
    his->CancelGenre();

    QVERIFY(mine->DeleteGenre(genre));
    // The counts have no user condition, so they cover the whole table. Only the category was
    // deleted, yet both of its entries must be gone.
    QCOMPARE(count(db(), "select count(*) from Comm_LinkMan"), 0);
    QCOMPARE(count(db(), "select count(*) from Comm_LinkMan_Genre"), 0);
    // The client's open dataset must follow the delete too, not just the table.
    QCOMPARE(mine->pmx_Comm_LinkMan->recordCount(), 0);
    QVERIFY(dialogs.allTexts().isEmpty());
}

KESTREL_CLIENT_TEST_MAIN(TestMyOfficeNet)
#include "tst_MyOfficeNetPg.moc"
