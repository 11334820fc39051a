// The customer query window through the application server on PostgreSQL: the conditions
// find the same customers and tab rows as on SQLite, and a salesman's "所有记录" delete ends
// at the first customer the server refuses him instead of trying it for ever.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "CustQueryBed.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <ConditionRows.h>
#include <CustQuery.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>

#include <QComboBox>
#include <QUuid>

using kestrel::DataSet;

namespace {

// One id ties the salesman's account, his group membership, his query right over himself, customer
// S1 and his login together, so all of these have to change with it.
const QString kSales = QStringLiteral("Q-SALES");

} // namespace

class TestCustQueryNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void customers_data();
    void customers();
    void runningTwiceReversesTheSort();
    void refusedDeleteEndsAllRecords();

private:
    // Looks the connection up by name on each call, so the class keeps no QSqlDatabase copy that
    // would still be in use when cleanupTestCase removes the connection.
    QSqlDatabase db() const { return QSqlDatabase::database("custquery_net"); }
    std::unique_ptr<TDM_ClientForm> login(const QString& userId, const QString& name,
                                          const QString& password);
    QString text(const QString& sql) { return basedatafixture::value(db(), sql).toString(); }

    // Stays empty until the database has been set up; cleanupTestCase reads it to decide whether
    // there is a connection, a database and a role to remove.
    QString m_name;
    QString m_role;
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
    QString m_recycleId;
    // One administrator session shared by customers() and runningTwiceReversesTheSort(); the
    // salesman gets a client of his own in refusedDeleteEndsAllRecords().
    std::unique_ptr<TDM_ClientForm> m_admin;
};

// Builds the scene in the order the parts depend on each other: database and role, accounts and
// customers, the server on that database, and last the login, which needs the server's port.
void TestCustQueryNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    RegisterCustomersWindows();
    // Ten hex digits of a random UUID go into both the database name and the role name, so runs
    // that share one cluster do not collide.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_custquery_%1").arg(suffix),
        QStringLiteral("kestrel_custquery_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    // The names are kept only once the setup has succeeded. A failed run leaves m_name empty, and
    // cleanupTestCase then returns before it touches a connection that was never added.
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("custquery_net", m_name);
    QSqlDatabase d = db();
    // The test's own connection uses the new role, the same one handed to the server below, so the
    // rows are written and read under the rights the server has.
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    QVERIFY2(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error),
             qPrintable(error));
    QVERIFY2(AccountPassword::userIdByName(d, QStringLiteral("回收客户"), &m_recycleId, &error),
             qPrintable(error));
    QVERIFY2(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error),
             qPrintable(error));
    // The administrator's group is read back from the new database instead of being assumed,
    // because the customers of custquerybed::fill are set up for a user and his group.
    const QString group = basedatafixture::value(d,
                                                 "select Right_Module_ID from Right_UserRight "
                                                 "where User_Sale_Man_ID = ?",
                                                 {m_adminId})
                              .toString();
    QVERIFY(custquerybed::fill(d, m_adminId, group));

    // A salesman whose group sees the customers of Q-STRANGER but holds no hand-over right.
    QVERIFY(basedatafixture::exec(d, "insert into Right_Module (Right_Module_ID, "
                                     "Right_Module_Name) values ('Q-GS', '业务员组')"));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into User_Sale_Man (User_Sale_Man_ID, "
                                  "User_Sale_Man_Name) values (?, '张三')",
                                  {kSales}));
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Right_UserRight (Right_UserRight_ID, "
                                  "User_Sale_Man_ID, Right_Module_ID) values ('Q-URS', ?, 'Q-GS')",
                                  {kSales}));
    // Two query rights for the one group: the salesman's own customers and those of Q-STRANGER.
    // Without the second row S2 would not come into his result, and there would be no customer
    // whose deletion the server could refuse.
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Right_QueryRight (Right_QueryRight_ID, "
                                  "Right_Module_ID, User_Sale_Man_ID) values "
                                  "('Q-QRS1', 'Q-GS', ?), ('Q-QRS2', 'Q-GS', 'Q-STRANGER')",
                                  {kSales}));
    QVERIFY2(AccountPassword::set(d, kSales, QStringLiteral("sales-pw"), &error),
             qPrintable(error));
    // S1 belongs to the salesman and S2 to Q-STRANGER. Both names contain 测试, so a single name
    // condition finds the pair; the delete test relies on S1 being the current record when it
    // starts.
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                                  "Cust_LastTime) values "
                                  "('S1', '测试甲', ?, '2026-12-20 09:00:00'), "
                                  "('S2', '测试乙', 'Q-STRANGER', '2026-12-01 09:00:00')",
                                  {kSales}));

    // The password has to be the one given to setupOptions above, since the server logs in as the
    // role created there.
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
    m_admin = login(m_adminId, QStringLiteral("系统管理员"), QStringLiteral("admin-pw"));
    QVERIFY(m_admin);
}

// Takes things down in the reverse order of their use: the client before its server, the server
// before the database. PostgreSQL does not drop a database that still has sessions on it by
// default, so the test's own connection is closed as well.
void TestCustQueryNet::cleanupTestCase()
{
    m_admin.reset();
    m_server.stop();
    if (m_name.isEmpty())
        return;
    QSqlDatabase::database("custquery_net").close();
    QSqlDatabase::removeDatabase("custquery_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

// Connects a new client form and puts it into the logged-in state by hand. Gives null, with the
// reason as a warning, when the connection fails, so callers check the pointer before they use it.
std::unique_ptr<TDM_ClientForm> TestCustQueryNet::login(const QString& userId, const QString& name,
                                                        const QString& password)
{
    auto client = std::make_unique<TDM_ClientForm>();
    QString error;
    if (!netclient::connectTo(*client, m_server.port(), &error)) {
        qWarning() << error;
        return nullptr;
    }
    client->CurrentUserName = name;
    client->CurrentUserID = userId;
    client->ServerLogin(password);
    // The group comes from the database over the test's own connection: for the salesman it is
    // Q-GS, the group whose query rights decide what he finds.
    client->SetLoginState(userId, name, QStringLiteral("男"), QString(),
                          basedatafixture::value(db(),
                                                 "select Right_Module_ID from Right_UserRight "
                                                 "where User_Sale_Man_ID = ?",
                                                 {userId})
                              .toString());
    // Deleting a customer hands him to this account, and refusedDeleteEndsAllRecords() compares
    // the new owner of S1 with the same id.
    client->RecycleUserID = m_recycleId;
    return client;
}

void TestCustQueryNet::customers_data()
{
    QTest::addColumn<QList<CustQueryRules::ConditionRow>>("rows");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("contactRecords");
    for (const custquerybed::Case& c : custquerybed::cases())
        QTest::newRow(c.name) << c.rows << c.customers << c.contactRecords;
}

void TestCustQueryNet::customers()
{
    QFETCH(QList<CustQueryRules::ConditionRow>, rows);
    QFETCH(QStringList, expected);
    QFETCH(int, contactRecords);
    DialogRecorder dialogs;
    const custquerybed::Found found = custquerybed::run(*m_admin, rows);
    // Errors are compared first, so that a refusal by the server shows its own text instead of
    // only a difference in the customers found.
    QCOMPARE(dialogs.texts(DialogKind::Error), QStringList());
    QCOMPARE(found.customers, expected);
    QCOMPARE(found.count, qint64(expected.size()));
    QCOMPARE(found.contactRecords, contactRecords);
}

// Runs one unchanged condition twice in the same window. The ids are taken in row order and not
// sorted, because the order is what is tested: Q1, Q3, Q4 the first time and exactly the reverse
// the second time.
void TestCustQueryNet::runningTwiceReversesTheSort()
{
    m_admin->OpenLookupDataSets();
    m_admin->LoadTableCaptions();
    m_admin->LoadFieldCaptions();
    DialogRecorder dialogs;
    TCustQueryForm window(m_admin.get());
    window.show();
    window.conditionRows()->valueBox(0)->setEditText(QStringLiteral("华"));
    QStringList runs[2];
    for (QStringList& ids : runs) {
        window.QueryClick();
        for (int row = 0; row < window.Customers().recordCount(); ++row)
            ids << window.Customers().textAt(row, window.Customers().indexOf(u"Cust_ID"));
    }
    QCOMPARE(runs[0], (QStringList{"Q1", "Q3", "Q4"}));
    QCOMPARE(runs[1], (QStringList{"Q4", "Q3", "Q1"}));
    QCOMPARE(dialogs.allTexts(), QStringList());
}

// Two customers are found and only the first may be deleted. The loop over all records has to stop
// at the refusal, since S2 stays in the result and would otherwise be the next one to delete again
// and again.
void TestCustQueryNet::refusedDeleteEndsAllRecords()
{
    auto client = login(kSales, QStringLiteral("张三"), QStringLiteral("sales-pw"));
    QVERIFY(client);
    client->OpenLookupDataSets();
    client->LoadTableCaptions();
    client->LoadFieldCaptions();
    QStringList statuses;
    TT_MDIForm::setStatusSink([&](const QString& t) { statuses << t; });
    DialogRecorder dialogs;
    {
        TCustQueryForm window(client.get());
        window.show();
        window.conditionRows()->valueBox(0)->setEditText(QStringLiteral("测试"));
        window.QueryClick();
        DataSet& result = window.Customers();
        QCOMPARE(result.recordCount(), 2);
        QCOMPARE(result.text(u"Cust_ID"), QString("S1"));

        // Drops the messages of the query, so the list holds just what the delete reports.
        statuses.clear();
        window.DeleteAll();
        // His own customer went to the recycle account; Q-STRANGER's stayed where it was.
        QCOMPARE(result.recordCount(), 1);
        QCOMPARE(result.text(u"Cust_ID"), QString("S2"));
        // One error dialog means one refused attempt; a repeated attempt on S2 would add another.
        QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
        QVERIFY(statuses.contains("共要删除2条记录，正在删除第1条"));
        QVERIFY(statuses.contains("共要删除2条记录，正在删除第2条"));
        // The total stays at 2 while the number counts attempts: S1 is the first, the refused S2
        // the second. A third message would mean that S2 had been tried again.
        QVERIFY(!statuses.contains("共要删除2条记录，正在删除第3条"));
    }
    TT_MDIForm::setStatusSink({});
    // Reads the owners straight from PostgreSQL, so the hand-over of S1 and the refusal for S2 are
    // proved in the stored rows and not just in the client's result.
    QCOMPARE(text("select User_Sale_Man_ID from Customers where Cust_ID = 'S1'"), m_recycleId);
    QCOMPARE(text("select User_Sale_Man_ID from Customers where Cust_ID = 'S2'"),
             QString("Q-STRANGER"));
}

KESTREL_CLIENT_TEST_MAIN(TestCustQueryNet)
#include "tst_CustQueryNetPg.moc"
