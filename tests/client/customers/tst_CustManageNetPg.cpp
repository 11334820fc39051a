// Customer deletes through the application server on PostgreSQL: a salesman's delete hands
// the customer to the recycle account, the server refuses him a real delete, and the
// administrator's purge removes that customer alone in one update call.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>

#include <QUuid>

using kestrel::DataSet;

namespace {

// Account id the seed hangs on: the account row, his rights rows, both customers and their
// contact, order and owner columns use it, and login() passes it as the current user.
const QString kSales = QStringLiteral("SALES-NET");

} // namespace

// Both cases share the one database that initTestCase seeds, and their order matters. The
// salesman's case opens his list first and expects both customers, so it has to run before the
// purge takes N2 away. It hands over N1 and leaves N2 whole for the administrator. Each case logs
// in a client of its own against the running loopback server, then checks the tables through db(),
// past the client's data sets.
class TestCustManageNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void salesmanHandsOverAndCannotPurge();
    void administratorPurges();

private:
    QSqlDatabase db() const { return QSqlDatabase::database("customers_net"); }
    std::unique_ptr<TDM_ClientForm> login(const QString& userId, const QString& name,
                                          const QString& password);
    int rows(const QString& sql) { return basedatafixture::value(db(), sql).toInt(); }

    // Empty until the database setup has succeeded; cleanupTestCase takes that as the sign that
    // there is nothing to drop.
    QString m_name;
    QString m_role;
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the temporary directory it was started with
    // is removed.
    LoopbackServer m_server;
    QString m_adminId;
    QString m_recycleId;
};

void TestCustManageNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    RegisterCustomersWindows();
    // Ten hex digits of a fresh UUID, without braces or dashes, keep runs on the same cluster
    // apart. The role name comes to 22 + 10 = 32 characters, well within PostgreSQL's limit of 63
    // bytes for an identifier.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_customers_%1").arg(suffix),
        QStringLiteral("kestrel_customers_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    // Stored after run() has succeeded, so a setup that fails earlier leaves m_name empty.
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("customers_net", m_name);
    QSqlDatabase d = db();
    // Role and password go on before open(), as they would not affect an open connection. The
    // server gets the same pair below, so the fixture and the server work under the same role.
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    // The two built-in accounts are found by name because their ids are needed later: the
    // administrator's for his login and the share rows, the recycle account's as the owner
    // expected after the hand-over.
    QVERIFY2(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error),
             qPrintable(error));
    QVERIFY2(AccountPassword::userIdByName(d, QStringLiteral("回收客户"), &m_recycleId, &error),
             qPrintable(error));
    QVERIFY2(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error),
             qPrintable(error));
    // The salesman is put into the group read from the administrator's own rights row. With the
    // group equal, the different outcome of their deletes has to come from the account itself.
    const QString group = basedatafixture::value(d, "select Right_Module_ID from Right_UserRight "
                                                    "where User_Sale_Man_ID = ?",
                                                 {m_adminId})
                              .toString();
    QVERIFY(basedatafixture::exec(d, "insert into User_Sale_Man (User_Sale_Man_ID, "
                                     "User_Sale_Man_Name) values (?, '张三')",
                                  {kSales}));
    QVERIFY(basedatafixture::exec(d, "insert into Right_UserRight (Right_UserRight_ID, "
                                     "User_Sale_Man_ID, Right_Module_ID) values ('UR-S', ?, ?)",
                                  {kSales, group}));
    QVERIFY(basedatafixture::exec(d, "insert into Right_QueryRight (Right_QueryRight_ID, "
                                     "Right_Module_ID, User_Sale_Man_ID) values ('QR-S', ?, ?)",
                                  {group, kSales}));
    // Follows the insert of the account row the password belongs to; the salesman's case logs in
    // with this same text.
    QVERIFY2(AccountPassword::set(d, kSales, QStringLiteral("sales-pw"), &error), qPrintable(error));
    // Both customers get the same set of rows with ids derived from their own: N2 has contact
    // record N2-K, order N2-SO, order detail N2-SD and share N2-L. The order goes in before its
    // detail, which names the order and not the customer.
    for (const QString& id : {QStringLiteral("N1"), QStringLiteral("N2")}) {
        QVERIFY(basedatafixture::exec(d, "insert into Customers (Cust_ID, Cust_Name, "
                                         "User_Sale_Man_ID) values (?, ?, ?)",
                                      {id, id + QStringLiteral("公司"), kSales}));
        QVERIFY(basedatafixture::exec(d, "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                         "User_Sale_Man_ID) values (?, ?, ?)",
                                      {id + "-K", id, kSales}));
        QVERIFY(basedatafixture::exec(d, "insert into Sale_Order (Sale_Order_ID, Cust_ID, "
                                         "User_Sale_Man_ID) values (?, ?, ?)",
                                      {id + "-SO", id, kSales}));
        QVERIFY(basedatafixture::exec(d, "insert into Sale_Order_Detail (Sale_Order_Detail_ID, "
                                         "Sale_Order_ID) values (?, ?)",
                                      {id + "-SD", id + "-SO"}));
        // The share names the administrator and not the owner, so it is a row of its own that the
        // hand-over has to remove.
        QVERIFY(basedatafixture::exec(d, "insert into Cust_Sale_Man_List (Cust_Sale_Man_List_ID, "
                                         "Cust_ID, User_Sale_Man_ID) values (?, ?, ?)",
                                      {id + "-L", id, m_adminId}));
    }

    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    // The named queries are put into the server's context before start(), so they are there when
    // the first client connects.
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestCustManageNet::cleanupTestCase()
{
    // Stopped first because PostgreSQL refuses to drop a database while other sessions are
    // connected to it. QtTest runs this method after a failed initTestCase too, hence the check on
    // m_name.
    m_server.stop();
    if (m_name.isEmpty())
        return;
    // The handle is a temporary that ends with the statement; removeDatabase() expects no
    // QSqlDatabase object for the connection to be alive.
    QSqlDatabase::database("customers_net").close();
    QSqlDatabase::removeDatabase("customers_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

// Returns null with a logged warning if the connection fails, so callers check the pointer before
// use. After connecting it sets the account, sends the password and then fills in the login state,
// with the rights group read straight from the database.
std::unique_ptr<TDM_ClientForm> TestCustManageNet::login(const QString& userId, const QString& name,
                                                         const QString& password)
{
    auto client = std::make_unique<TDM_ClientForm>();
    QString error;
    if (!netclient::connectTo(*client, m_server.port(), &error)) {
        qWarning() << error;
        return nullptr;
    }
    // ServerLogin() is given the password alone, so the account has to be on the form before the
    // call.
    client->CurrentUserName = name;
    client->CurrentUserID = userId;
    client->ServerLogin(password);
    client->SetLoginState(userId, name, QStringLiteral("男"), QString(),
                          basedatafixture::value(db(), "select Right_Module_ID from Right_UserRight "
                                                       "where User_Sale_Man_ID = ?",
                                                 {userId})
                              .toString());
    // The hand-over case compares N1's new owner with this same id.
    client->RecycleUserID = m_recycleId;
    return client;
}

void TestCustManageNet::salesmanHandsOverAndCannotPurge()
{
    auto client = login(kSales, QStringLiteral("张三"), QStringLiteral("sales-pw"));
    QVERIFY(client);
    auto* module = client->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    QVERIFY(module);
    DataSet& customers = module->set(TDM_CustManageForm::customerListName());
    client->OpenDataSetForUser(customers, true);
    QCOMPARE(customers.recordCount(), 2);

    // Asking the server to delete the customer outright is refused.
    DialogRecorder dialogs;
    // Calls the cascade directly instead of going through DeleteCustomer(), which for this account
    // ends in a hand-over. N2 is used so that N1 stays available for that.
    QVERIFY(!module->DeleteCustomerCascade(QStringLiteral("N2")));
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QCOMPARE(rows("select count(*) from Customers where Cust_ID = 'N2'"), 1);
    // The contact record is checked along with the customer: a refused cascade must not leave the
    // children half deleted.
    QCOMPARE(rows("select count(*) from Cust_Keep where Cust_ID = 'N2'"), 1);

    // DeleteCustomer() works on the current record, so N1 is made current first.
    QVERIFY(customers.locate(u"Cust_ID", "N1"));
    QVERIFY(module->DeleteCustomer(customers, false));
    // The record leaves the salesman's list, 2 to 1, while its row stays in the table under the
    // recycle account.
    QCOMPARE(customers.recordCount(), 1);
    QCOMPARE(basedatafixture::value(db(), "select User_Sale_Man_ID from Customers where Cust_ID = 'N1'")
                 .toString(),
             m_recycleId);
    // The hand-over drops the share N1-L but keeps the contact record N1-K with the customer.
    QCOMPARE(rows("select count(*) from Cust_Sale_Man_List where Cust_ID = 'N1'"), 0);
    QCOMPARE(rows("select count(*) from Cust_Keep where Cust_ID = 'N1'"), 1);
}

// Uses the same DeleteCustomer() call as the salesman's case; for this account it removes the
// customer and the dependent rows.
void TestCustManageNet::administratorPurges()
{
    auto client = login(m_adminId, QStringLiteral("系统管理员"), QStringLiteral("admin-pw"));
    QVERIFY(client);
    auto* module = client->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    DataSet& customers = module->set(TDM_CustManageForm::customerListName());
    // The set is opened for N2 alone, so that customer is the current record and no locate() is
    // needed. The set's object name serves as the name of the query.
    client->OpenNamedQuery(customers, customers.objectName(), QStringLiteral("Cust_ID"),
                           {QStringLiteral("N2")});
    QCOMPARE(customers.recordCount(), 1);
    QVERIFY(module->DeleteCustomer(customers, false));
    QVERIFY(customers.isEmpty());
    for (const char* sql :
         {"select count(*) from Customers where Cust_ID = 'N2'",
          "select count(*) from Cust_Keep where Cust_ID = 'N2'",
          "select count(*) from Sale_Order where Cust_ID = 'N2'",
          "select count(*) from Sale_Order_Detail where Sale_Order_ID = 'N2-SO'",
          "select count(*) from Cust_Sale_Man_List where Cust_ID = 'N2'"})
        QCOMPARE(rows(sql), 0);
    // N1 has the same kinds of rows, so a purge that reached beyond its customer would show up
    // here, down to the order detail.
    QCOMPARE(rows("select count(*) from Customers where Cust_ID = 'N1'"), 1);
    QCOMPARE(rows("select count(*) from Sale_Order_Detail where Sale_Order_ID = 'N1-SO'"), 1);
}

KESTREL_CLIENT_TEST_MAIN(TestCustManageNet)
#include "tst_CustManageNetPg.moc"
