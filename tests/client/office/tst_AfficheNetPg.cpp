// The announcement board through the application server on PostgreSQL, three users: an
// announcement pops up at once for the online reader and at the next start for the
// offline one, who holds no right of the board yet marks it read by all; the board's
// icons follow the server's online lists.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "UsersFixture.h"

#include <AccountPassword.h>
#include <AfficheBook.h>
#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_Tools.h>
#include <DataSet.h>
#include <OfficeWindows.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>
#include <ToolsAccounce.h>
#include <ToolsAccounceMsg.h>
#include <WindowRegistry.h>

#include <QLabel>
#include <QTreeWidget>

using usersfixture::count;
using usersfixture::scalar;

namespace {
// Fixed id for a user this test inserts itself; the other ids come from the fixture through
// m_rows.
const QString kWang = QStringLiteral("U-WANG");
} // namespace

// The tests share one database, one server and the users set up in initTestCase(); init() empties
// just the two announcement tables, so users and passwords carry over from test to test.
class TestAfficheNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void onlineReaderAtOnceOfflineReaderAtStart();
    void boardIconsFollowOnlineLists();

private:
    // Gives back null when the connection fails, so callers check the pointer before using the
    // client.
    std::unique_ptr<TDM_ClientForm> login(const QString& userName, const QString& password);
    // The test's own connection, past the application server, so a query here sees what is really
    // stored. The false keeps the lookup from opening the connection.
    QSqlDatabase db() const { return QSqlDatabase::database("affichenet", false); }

    QTemporaryDir m_dir;
    // Empty until initTestCase() names the database; cleanupTestCase() reads that as nothing to
    // drop.
    QString m_database;
    QString m_role;
    LoopbackServer m_server;
    usersfixture::Rows m_rows;
};

void TestAfficheNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    qputenv("QT_LOGGING_RULES", "kestrel.*.debug=false");
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    RegisterOfficeWindows();
    // The process id keeps two runs on the same cluster apart: process 4711 works in
    // affichenet_4711 with the role affichenet_app_4711.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_database = "affichenet_" + suffix;
    m_role = "affichenet_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
    QString error;
    QVERIFY2(PgDatabaseSetup().run(options, &error), qPrintable(error));

    QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "affichenet");
    app.setHostName(options.host);
    app.setPort(options.port);
    app.setDatabaseName(m_database);
    app.setUserName(m_role);
    app.setPassword("app-pw");
    QVERIFY2(app.open(), qPrintable(app.lastError().text()));
    // Fills m_rows, which the statements below need for the id of 李四 and for the department of 王五.
    QVERIFY(usersfixture::addRows(app, m_rows));
    QVERIFY(AccountPassword::set(app, m_rows.li, "li-pw", &error));
    // 王五 belongs to a group without any right.
    QVERIFY(usersfixture::exec(app, "insert into Right_Module (Right_Module_ID, "
                                    "Right_Module_Name) values ('G-NONE', '普通员工')"));
    QVERIFY(usersfixture::exec(app,
                               "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                               "User_Department_ID, User_Sale_Man_Sex) values (?, '王五', ?, '男')",
                               {kWang, m_rows.department}));
    // login() reads the group from this row, so 王五 needs one even though his group grants nothing.
    QVERIFY(usersfixture::exec(app,
                               "insert into Right_UserRight (Right_UserRight_ID, "
                               "User_Sale_Man_ID, Right_Module_ID) values ('A-WANG', ?, 'G-NONE')",
                               {kWang}));
    QVERIFY(AccountPassword::set(app, kWang, "wang-pw", &error));

    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(usersfixture::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue, &error));
    // The catalogue and the database are set before start(), so that the first client already
    // finds both.
    m_server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestAfficheNet::cleanupTestCase()
{
    // The server and the test's connection go first: PostgreSQL refuses a plain drop of a database
    // that still has sessions.
    m_server.stop();
    // The setup can end before the connection is added, hence the check. The handle used for
    // close() is a temporary and is gone before removeDatabase(), which warns about connections
    // still in use.
    if (QSqlDatabase::contains("affichenet")) {
        QSqlDatabase::database("affichenet", false).close();
        QSqlDatabase::removeDatabase("affichenet");
    }
    if (!m_database.isEmpty() && TestPgCluster::available())
        pgapp::dropDatabaseAndRole(m_database, m_role);
    TDM_ToolsForm::ShowAffiche = {};
    AreaModuleRegistry::clear();
    WindowRegistry::clear();
    AreaOpeners::clear();
}

void TestAfficheNet::init()
{
    // Reader rows go before the announcements they refer to by Affiche_ID.
    for (const char* table : {"Affiche_ReaderList", "Affiche"})
        QVERIFY(usersfixture::exec(db(), QStringLiteral("delete from %1").arg(table)));
    // The hook is static and may still hold a lambda with a reference to a local list of a
    // finished test.
    TDM_ToolsForm::ShowAffiche = {};
}

// Builds a logged-in client in the order the calls depend on: connection, data service, login
// state, password, then the data sets for the rights. Id and group are looked up directly in the
// database by the user's name.
std::unique_ptr<TDM_ClientForm> TestAfficheNet::login(const QString& userName,
                                                      const QString& password)
{
    auto form = std::make_unique<TDM_ClientForm>();
    ClientConnectionSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = m_server.port();
    QString error;
    std::unique_ptr<TDM_ServerForm> server =
        TDM_ServerForm::connectToServer(*form, settings, &error, 5000);
    if (!server) {
        qWarning() << "no connection:" << error;
        return nullptr;
    }
    // Ownership of the connection passes to the form, so destroying the form also ends the
    // connection.
    form->useDataService(std::move(server));
    const QString id =
        scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = ?",
               {userName});
    const QString group = scalar(
        db(), "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    // ServerLogin() is given just the password, so the user has to be in the login state before
    // it.
    form->SetLoginState(id, userName, QStringLiteral("男"), QString(), group);
    form->ServerLogin(password);
    form->OpenRightDataSets();
    return form;
}

void TestAfficheNet::onlineReaderAtOnceOfflineReaderAtStart()
{
    DialogRecorder dialogs;
    std::unique_ptr<TDM_ClientForm> zhang = login("张三", "zhang-pw");
    std::unique_ptr<TDM_ClientForm> li = login("李四", "li-pw");
    QVERIFY(zhang && li);
    QStringList shown;
    // One hook serves the three clients; the user name in front of the title tells whose pop-up it
    // was, as in "李四:周会". OK is clicked in code, so nothing waits for a person.
    TDM_ToolsForm::ShowAffiche = [&shown](TDM_ClientForm& client, const QString& afficheId) {
        TToolsAccounceMsgForm popup(client, afficheId);
        shown << client.CurrentUserName + ":" + popup.titleLabel()->text();
        popup.OkClick();
        return true;
    };
    QString refusal;
    QString id;
    QVERIFY(AfficheBook(*zhang).Publish(
        "周会", "周五下午开会", {{m_rows.li, "李四", {}}, {kWang, "王五", {}}}, &refusal, &id));
    // Both lambdas take id by reference and ask the database anew on each call, so they can be
    // polled while the server is still storing.
    auto readRows = [&] {
        return count(db(),
                     "select count(*) from Affiche_ReaderList where Affiche_ID = ? and "
                     "Affiche_ReaderList_Readed = 2",
                     {id});
    };
    auto readByAll = [&] {
        return scalar(db(), "select Affiche_Readed from Affiche where Affiche_ID = ?", {id});
    };
    // 李四 is online: the pop-up comes at once and his OK is stored.
    QTRY_COMPARE(shown, QStringList{"李四:周会"});
    // Two rows count as read although 李四 alone has clicked OK: one further row besides his is
    // already marked, and the one of 王五 is still open. The waiting form is needed because the
    // answer travels through the server.
    QTRY_COMPARE(readRows(), 2);
    QCOMPARE(readByAll(), QStringLiteral("1"));

    // 王五 was offline and holds no right of the board: he sees it at his start, and as the
    // last reader his OK marks it read by all.
    std::unique_ptr<TDM_ClientForm> wang = login("王五", "wang-pw");
    QVERIFY(wang);
    // login() does not load the startup data, so the test does it here to stand for the program's
    // start.
    qobject_cast<TDM_ToolsForm*>(wang->module("DM_ToolsForm"))->LoadStartupData();
    QCOMPARE(shown, (QStringList{"李四:周会", "王五:周会"}));
    // No waiting here: the pop-up and its OK run inside LoadStartupData(), so the rows are already
    // stored when it returns.
    QCOMPARE(readRows(), 3);
    QCOMPARE(readByAll(), QStringLiteral("2"));
    // Only what concerns him reaches his sets.
    QCOMPARE(AfficheBook(*wang).affiches().recordCount(), 1);
    QVERIFY(dialogs.allTexts().isEmpty());

    // Deleting takes the reader rows on the server too.
    AfficheBook publisher(*zhang);
    // Reads the set again so that locate() can find the new announcement; DeleteCurrent() then
    // works on the row locate() has moved to.
    publisher.Reopen();
    QVERIFY(publisher.affiches().locate(u"Affiche_ID", id));
    QVERIFY(publisher.DeleteCurrent());
    // Counting without a filter is valid because init() emptied both tables before this test.
    QCOMPARE(count(db(), "select count(*) from Affiche_ReaderList"), 0);
    QCOMPARE(count(db(), "select count(*) from Affiche"), 0);
}

void TestAfficheNet::boardIconsFollowOnlineLists()
{
    std::unique_ptr<TDM_ClientForm> zhang = login("张三", "zhang-pw");
    QVERIFY(zhang);
    TToolsAccounceForm board(zhang.get());
    // Searches the tree at any depth, since users need not be top-level items. The id is kept
    // under UserRole + 1 and the icon number under UserRole; -1 means the user is not in the tree.
    auto imageOf = [&](const QString& id) {
        for (QTreeWidgetItem* item :
             board.userTree()->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
            if (item->data(0, Qt::UserRole + 1).toString() == id)
                return item->data(0, Qt::UserRole).toInt();
        return -1;
    };
    QCOMPARE(imageOf(m_rows.li), int(AfficheRules::ImageOffline));
    std::unique_ptr<TDM_ClientForm> li = login("李四", "li-pw");
    QVERIFY(li);
    QTRY_COMPARE(imageOf(m_rows.li), int(AfficheRules::ImageOnline));
    // Shows that the login changed the icon of 李四 alone and did not switch the whole tree to
    // online.
    QCOMPARE(imageOf(kWang), int(AfficheRules::ImageOffline));
    // Destroying the client drops its connection; the board learns of it through the server's next
    // list, hence the waiting compare.
    li.reset();
    QTRY_COMPARE(imageOf(m_rows.li), int(AfficheRules::ImageOffline));
}

KESTREL_CLIENT_TEST_MAIN(TestAfficheNet)
#include "tst_AfficheNetPg.moc"
