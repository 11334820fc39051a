// Sales orders through the application server on PostgreSQL, saved by a salesman of an
// ordinary rights group (every 资料编辑 box, no review box): the order with its lines,
// collections and files in one call (a failing row rolls all back), a file of a stored
// order written at once and reloaded by another online client, and an order approved
// meanwhile neither overwritten nor deleted.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TestInstallation.h"
#include "TestPgCluster.h"

#include <AreaOpeners.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <GoodsSalesManger.h>
#include <OrderStore.h>
#include <Set_SaleManger.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QUuid>

using basedatafixture::exec;
using basedatafixture::value;
using kestrel::DataSet;

// Qt Test runs the slots in the order of declaration against one installation, and they build on
// each other: fileOfStoredOrderReachesOtherClient works on the XS000001 that
// orderWithDetailsInOneCall saved. Orders come in through the editor window in saveOrder, or
// through an OrderStore driven directly where a save has to be refused. The results are read back
// by SQL, past the clients.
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
    QSqlDatabase db() const { return m_site->db(); }
    std::unique_ptr<TDM_ClientForm> salesman() { return m_site->login(rightsprofiles::salesman()); }
    // A saved order of the maker with one line, or an empty number.
    QString saveOrder(TDM_ClientForm& client, double price);
    // Asked twice for one name, a client has to give the same data set: the tests fetch
    // pmx_Sale_Order after saveOrder and go on with the rows opened there.
    DataSet& set(TDM_ClientForm& client, const char* name)
    {
        return *client.module("DM_CustManageForm")->addDataSet(QString::fromLatin1(name));
    }

    std::unique_ptr<TestInstallation> m_site;
    QString m_makerId;
};

void TestOrdersNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_site = TestInstallation::make(TestInstallation::Mode::Server);
    QVERIFY2(m_site->ok() && m_site->makeProfiles(), qPrintable(m_site->error()));
    // Read before the inserts, as the customer row below carries this id.
    m_makerId = m_site->userId(rightsprofiles::salesman().user);
    QVERIFY(exec(db(), "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                       "Product_Type_Name) values ('T1', '-1', '五金')"));
    QVERIFY(exec(db(), "insert into Product (Product_ID, Product_Type_ID, Product_Name, "
                       "Product_Unit, Sale_Standard_Price) values ('P1', 'T1', '螺栓', '个', 2)"));
    // K1 belongs to the salesman; saveOrder looks it up among the customers opened for that user.
    QVERIFY(
        exec(db(), QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                  "values ('K1', '华联商厦', '%1')")
                       .arg(m_makerId)));
}

void TestOrdersNet::cleanupTestCase()
{
    // The hooks are static and would outlive the lambdas' test; db() has no installation to ask
    // once m_site is reset.
    AreaOpeners::clear();
    m_site.reset();
}

// Drives the editor as a user would: pick goods, set the price, add a collection of half the
// price, confirm. An empty result means that the editor did not save; callers have to check it.
QString TestOrdersNet::saveOrder(TDM_ClientForm& client, double price)
{
    // Replaces the goods picker: it only moves the source to P1, and its result tells whether the
    // product was found.
    AreaOpeners::pickGoods = [](QWidget*, DataSet& source, int) {
        return source.locate(u"Product_ID", "P1");
    };
    DataSet& customers = set(client, "pmx_CustManage");
    if (!customers.isActive())
        client.OpenDataSetForUser(customers, true);
    customers.locate(u"Cust_ID", "K1");
    DataSet& orders = set(client, "pmx_Sale_Order");
    client.OpenNamedQuery(orders, "pmx_Sale_Order", "Cust_ID", {"K1"});
    // Created before the editor, so that a refusal during Confirm is on record for the warning
    // below.
    DialogRecorder dialogs;
    TSet_SaleMangerform editor(client);
    editor.ActionCode = 0;
    editor.OrderData = &orders;
    editor.CustomerData = &customers;
    editor.show();
    editor.N1Click();
    DataSet& lines = editor.Lines();
    // N1Click has to have added the line by now, since edit() works on the current one. The price
    // replaces the product's standard price of 2.
    lines.edit();
    lines.setValue(u"Product_Price", price);
    lines.post();
    DataSet& payments = editor.Collections();
    payments.append();
    // A fresh key for each call, as saveOrder runs twice against the same database.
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

// First saves through the editor, then provokes a failing insert through the store. The queries
// without a condition rely on XS000001 being the only order.
void TestOrdersNet::orderWithDetailsInOneCall()
{
    auto maker = salesman();
    QVERIFY2(maker, qPrintable(m_site->error()));
    const QString number = saveOrder(*maker, 8);
    QCOMPARE(number, QStringLiteral("XS000001"));
    QCOMPARE(value(db(), "select User_Sale_Man_ID from Sale_Order").toString(), m_makerId);
    // One line at price 8 gives 8; the standard price would have given 2.
    QCOMPARE(value(db(), "select Sale_Order_Sum_Money from Sale_Order").toDouble(), 8.0);
    QCOMPARE(
        value(db(), "select count(*) from Sale_Gathering where Sale_Order_ID = 'XS000001'").toInt(),
        1);

    // A line whose key is taken fails the insert: the new order and its collection go too.
    QVERIFY(exec(db(), "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID) "
                       "values ('TAKEN', 'elsewhere')"));
    DataSet& orders = set(*maker, "pmx_Sale_Order");
    // The second order bypasses the editor, so that the line's key can be chosen to collide with
    // TAKEN.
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
    // A new order is saved with an empty number; approvedMeanwhileIsKept passes the stored one.
    QVERIFY_THROWS_EXCEPTION(ClientError, store.save(orders, QString()));
    // Still 1: the header of XS000002 was not kept without its line.
    QCOMPARE(value(db(), "select count(*) from Sale_Order").toInt(), 1);
    store.cancel(orders);
}

void TestOrdersNet::fileOfStoredOrderReachesOtherClient()
{
    auto maker = salesman();
    auto watcher = m_site->administrator();
    QVERIFY2(maker && watcher, qPrintable(m_site->error()));
    // Both logins have to be known to each other before the write; otherwise the watcher could
    // miss the notice.
    QTRY_VERIFY_WITH_TIMEOUT(maker->OnlineUserList.contains(watcher->CurrentUserID), 10000);
    OrderStore theirs(*watcher, OrderKind::sales());
    // The watcher loads the empty file list first, so that there is something to reload and a
    // count of 0 to start from.
    theirs.openDetails("XS000001");
    QCOMPARE(theirs.files().recordCount(), 0);
    // Attached before addFile, or an early signal would be lost.
    QSignalSpy reloaded(watcher.get(), &TDM_ClientForm::dataSetReloaded);
    AreaOpeners::linkDocument = [](DataSet& links, bool) {
        links.setValue(u"Document_ID", "D1");
        links.setValue(u"Document_Name", "合同.doc");
        return true;
    };
    OrderStore mine(*maker, OrderKind::sales());
    mine.openDetails("XS000001");
    // No save() follows: the row has to be in the database when addFile returns.
    QVERIFY(mine.addFile("XS000001"));
    QCOMPARE(value(db(), "select Document_Name from Sale_Order_Files").toString(),
             QStringLiteral("合同.doc"));
    // The spy keeps each emission as a list of its arguments, so the name is compared wrapped in a
    // list.
    QTRY_VERIFY_WITH_TIMEOUT(
        reloaded.contains(QVariantList{QStringLiteral("pmx_Sale_Order_Files")}), 10000);
    // The count went from 0 to 1 without the watcher opening the details again.
    QCOMPARE(theirs.files().recordCount(), 1);
}

void TestOrdersNet::approvedMeanwhileIsKept()
{
    auto maker = salesman();
    QVERIFY2(maker, qPrintable(m_site->error()));
    const QString number = saveOrder(*maker, 5);
    QVERIFY(!number.isEmpty());
    // Opened before the approval, so its row still shows the order as unapproved when N3Click
    // runs.
    TGoodsSalesMangerForm window(maker.get());
    window.show();
    QVERIFY(window.ClientDataSet1.locate(u"Sale_Order_ID", number));
    DataSet& orders = set(*maker, "pmx_Sale_Order");
    QVERIFY(orders.locate(u"Sale_Order_ID", number));
    OrderStore store(*maker, OrderKind::sales());
    // The memo is changed only in the client's data set; it reaches the server with store.save.
    orders.edit();
    orders.setValue(u"Sale_Order_Memo", "改");
    orders.post();
    // Approves by SQL, past the client, which goes on holding the old flag.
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
    // This is the one approved order. An empty memo shows that the refused edit left nothing
    // behind; a null reads as an empty string and compares equal.
    QCOMPARE(value(db(), "select Sale_Order_Memo from Sale_Order where Sale_Order_Checked = 1")
                 .toString(),
             QString());
}

KESTREL_CLIENT_TEST_MAIN(TestOrdersNet)
#include "tst_OrdersNetPg.moc"
