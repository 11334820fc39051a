// Sales orders through the application server on PostgreSQL: the order with its lines,
// collections and files in one call (a failing row rolls all back), a file of a stored
// order written at once and reloaded by another online client, and an order approved
// meanwhile neither overwritten nor deleted.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <AreaOpeners.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <GoodsSalesManger.h>
#include <OrderStore.h>
#include <PgDatabaseSetup.h>
#include <Set_SaleManger.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QUuid>

using basedatafixture::exec;
using basedatafixture::value;
using kestrel::DataSet;

class TestOrdersNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void orderWithDetailsInOneCall();
    void fileOfStoredOrderReachesOtherClient();
    void approvedMeanwhileIsKept();

private:
    QSqlDatabase db() const { return QSqlDatabase::database("orders_net"); }
    std::unique_ptr<TDM_ClientForm> login(const QString& name, const QString& id,
                                          const QString& password);
    // A saved order of the maker with one line, or an empty number.
    QString saveOrder(TDM_ClientForm& client, double price);
    DataSet& set(TDM_ClientForm& client, const char* name)
    {
        return *client.module("DM_CustManageForm")->addDataSet(QString::fromLatin1(name));
    }

    QString m_name;
    QString m_role;
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
    QString m_makerId;
};

void TestOrdersNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_orders_%1").arg(suffix),
        QStringLiteral("kestrel_orders_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("orders_net", m_name);
    QSqlDatabase d = db();
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error));
    QVERIFY(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error));
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("回收客户"), &m_makerId, &error));
    QVERIFY(AccountPassword::set(d, m_makerId, QStringLiteral("maker-pw"), &error));
    QVERIFY(exec(d, "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                    "Product_Type_Name) values ('T1', '-1', '五金')"));
    QVERIFY(exec(d, "insert into Product (Product_ID, Product_Type_ID, Product_Name, "
                    "Product_Unit, Sale_Standard_Price) values ('P1', 'T1', '螺栓', '个', 2)"));
    QVERIFY(exec(d, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                   "values ('K1', '华联商厦', '%1')")
                        .arg(m_makerId)));

    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
}

void TestOrdersNet::cleanupTestCase()
{
    AreaOpeners::clear();
    m_server.stop();
    if (m_name.isEmpty())
        return;
    QSqlDatabase::database("orders_net").close();
    QSqlDatabase::removeDatabase("orders_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

std::unique_ptr<TDM_ClientForm> TestOrdersNet::login(const QString& name, const QString& id,
                                                     const QString& password)
{
    auto form = netclient::connectedClient(m_server.port());
    if (!form)
        return nullptr;
    form->CurrentUserName = name;
    form->CurrentUserID = id;
    form->ServerLogin(password);
    return form;
}

QString TestOrdersNet::saveOrder(TDM_ClientForm& client, double price)
{
    AreaOpeners::pickGoods = [](QWidget*, DataSet& source, int) {
        return source.locate(u"Product_ID", "P1");
    };
    DataSet& customers = set(client, "pmx_CustManage");
    if (!customers.isActive())
        client.OpenDataSetForUser(customers, true);
    customers.locate(u"Cust_ID", "K1");
    DataSet& orders = set(client, "pmx_Sale_Order");
    client.OpenNamedQuery(orders, "pmx_Sale_Order", "Cust_ID", {"K1"});
    DialogRecorder dialogs;
    TSet_SaleMangerform editor(client);
    editor.ActionCode = 0;
    editor.OrderData = &orders;
    editor.CustomerData = &customers;
    editor.show();
    editor.N1Click();
    DataSet& lines = editor.Lines();
    lines.edit();
    lines.setValue(u"Product_Price", price);
    lines.post();
    DataSet& payments = editor.Collections();
    payments.append();
    payments.setValue(u"Sale_Gathering_ID", QUuid::createUuid().toString());
    payments.setValue(u"Sale_Order_ID", orders.text(u"Sale_Order_ID"));
    payments.setValue(u"Sale_Gathering_Money", price / 2);
    payments.post();
    editor.responsibleBox()->setCurrentIndex(0);
    editor.Confirm();
    if (!editor.Saved)
        qWarning() << dialogs.allTexts();
    return editor.Saved ? editor.LoadedOrderID : QString();
}

void TestOrdersNet::orderWithDetailsInOneCall()
{
    auto maker = login(QStringLiteral("回收客户"), m_makerId, QStringLiteral("maker-pw"));
    QVERIFY(maker);
    const QString number = saveOrder(*maker, 8);
    QCOMPARE(number, QStringLiteral("XS000001"));
    QCOMPARE(value(db(), "select User_Sale_Man_ID from Sale_Order").toString(), m_makerId);
    QCOMPARE(value(db(), "select Sale_Order_Sum_Money from Sale_Order").toDouble(), 8.0);
    QCOMPARE(
        value(db(), "select count(*) from Sale_Gathering where Sale_Order_ID = 'XS000001'").toInt(),
        1);

    // A line whose key is taken fails the insert: the new order and its collection go too.
    QVERIFY(exec(db(), "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID) "
                       "values ('TAKEN', 'elsewhere')"));
    DataSet& orders = set(*maker, "pmx_Sale_Order");
    OrderStore store(*maker, OrderKind::sales());
    orders.append();
    orders.setValue(u"Sale_Order_ID", "XS000002");
    orders.setValue(u"Cust_ID", "K1");
    orders.setValue(u"User_Sale_Man_ID", m_makerId);
    orders.post();
    store.openDetails("XS000002");
    store.lines().append();
    store.lines().setValue(u"Sale_Order_Detail_ID", "TAKEN");
    store.lines().setValue(u"Sale_Order_ID", "XS000002");
    store.lines().post();
    QVERIFY_THROWS_EXCEPTION(ClientError, store.save(orders, QString()));
    QCOMPARE(value(db(), "select count(*) from Sale_Order").toInt(), 1);
    store.cancel(orders);
}

void TestOrdersNet::fileOfStoredOrderReachesOtherClient()
{
    auto maker = login(QStringLiteral("回收客户"), m_makerId, QStringLiteral("maker-pw"));
    auto watcher = login(QStringLiteral("系统管理员"), m_adminId, QStringLiteral("admin-pw"));
    QVERIFY(maker && watcher);
    QTRY_VERIFY_WITH_TIMEOUT(maker->OnlineUserList.contains(m_adminId), 10000);
    OrderStore theirs(*watcher, OrderKind::sales());
    theirs.openDetails("XS000001");
    QCOMPARE(theirs.files().recordCount(), 0);
    QSignalSpy reloaded(watcher.get(), &TDM_ClientForm::dataSetReloaded);
    AreaOpeners::linkDocument = [](DataSet& links, bool) {
        links.setValue(u"Document_ID", "D1");
        links.setValue(u"Document_Name", "合同.doc");
        return true;
    };
    OrderStore mine(*maker, OrderKind::sales());
    mine.openDetails("XS000001");
    QVERIFY(mine.addFile("XS000001"));
    QCOMPARE(value(db(), "select Document_Name from Sale_Order_Files").toString(),
             QStringLiteral("合同.doc"));
    QTRY_VERIFY_WITH_TIMEOUT(
        reloaded.contains(QVariantList{QStringLiteral("pmx_Sale_Order_Files")}), 10000);
    QCOMPARE(theirs.files().recordCount(), 1);
}

void TestOrdersNet::approvedMeanwhileIsKept()
{
    auto maker = login(QStringLiteral("回收客户"), m_makerId, QStringLiteral("maker-pw"));
    QVERIFY(maker);
    const QString number = saveOrder(*maker, 5);
    QVERIFY(!number.isEmpty());
    TGoodsSalesMangerForm window(maker.get());
    window.show();
    QVERIFY(window.ClientDataSet1.locate(u"Sale_Order_ID", number));
    DataSet& orders = set(*maker, "pmx_Sale_Order");
    QVERIFY(orders.locate(u"Sale_Order_ID", number));
    OrderStore store(*maker, OrderKind::sales());
    orders.edit();
    orders.setValue(u"Sale_Order_Memo", "改");
    orders.post();
    QVERIFY(exec(db(), QStringLiteral("update Sale_Order set Sale_Order_Checked = 1 where "
                                      "Sale_Order_ID = '%1'")
                           .arg(number)));
    // The editor's write matches the flag as read: refused.
    store.openDetails(number);
    QVERIFY_THROWS_EXCEPTION(ClientError, store.save(orders, number));
    store.cancel(orders);
    // The list asks the server before deleting.
    DialogRecorder dialogs;
    window.N3Click();
    QCOMPARE(dialogs.allTexts().last(), QStringLiteral("已经审核，不能删除！"));
    QCOMPARE(value(db(), QStringLiteral("select count(*) from Sale_Order_Detail where "
                                        "Sale_Order_ID = '%1'")
                             .arg(number))
                 .toInt(),
             1);
    QCOMPARE(value(db(), "select Sale_Order_Memo from Sale_Order where Sale_Order_Checked = 1")
                 .toString(),
             QString());
}

KESTREL_CLIENT_TEST_MAIN(TestOrdersNet)
#include "tst_OrdersNetPg.moc"
