// Stock adjustments through the application server on PostgreSQL: the history row and the
// new stock in one call, the other online client reloading the products on the notice, and
// an adjustment made from a copy that another client's adjustment made stale refused.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <AreaModuleRegistry.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DM_Goods.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>

#include <QSignalSpy>
#include <QUuid>

using basedatafixture::exec;
using basedatafixture::value;
using kestrel::DataSet;

// The test reads and writes through three paths: two logged-in clients that go through the
// loopback server, and the direct connection "goods_net", which seeds rows and checks what is
// really stored. initTestCase must build the database, the passwords and the server before either
// client can log in, and cleanupTestCase takes them down in reverse. The members carry the
// generated names and the two user ids between those steps.
class TestGoodsNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void adjustmentReachesServerAndOtherClient();

private:
    // Looks the connection up by name on each call, so no member keeps a handle alive when
    // cleanupTestCase removes the connection.
    QSqlDatabase db() const { return QSqlDatabase::database("goods_net"); }
    std::unique_ptr<TDM_ClientForm> login(const QString& name, const QString& id,
                                          const QString& password);
    // The name must match the one registered in initTestCase. The result can be null, so the test
    // checks it before use.
    static TDM_GoodsForm* goodsOf(TDM_ClientForm& client)
    {
        return client.findAreaModule<TDM_GoodsForm>("DM_GoodsForm");
    }

    // Stays empty until the database setup has succeeded; cleanupTestCase takes an empty name to
    // mean there is nothing to drop.
    QString m_name;
    QString m_role;
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
    QString m_otherId;
};

void TestGoodsNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
    // Id128 gives plain hex digits without braces or dashes, so the first ten fit into an
    // identifier. The role gets the suffix too, because PostgreSQL roles belong to the whole
    // cluster and a fixed name would clash between runs.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_goods_%1").arg(suffix),
        QStringLiteral("kestrel_goods_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("goods_net", m_name);
    // QSqlDatabase copies share one connection, so the credentials set on this handle also hold
    // for later db() calls. They take effect at the next open(), hence the order.
    QSqlDatabase d = db();
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    // The passwords are set directly in the database under ids looked up by name, so that login()
    // can use known values for both users.
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error));
    QVERIFY(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error));
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("回收客户"), &m_otherId, &error));
    QVERIFY(AccountPassword::set(d, m_otherId, QStringLiteral("other-pw"), &error));

    // The server works under the same application role as the direct connection. Its database
    // settings and query catalogue are filled in before start().
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
}

// The server stops first and the test's own connection closes next, because PostgreSQL refuses to
// drop a database that still has sessions.
void TestGoodsNet::cleanupTestCase()
{
    m_server.stop();
    if (m_name.isEmpty())
        return;
    // The handle is a temporary that ends with this statement; one kept in a variable would still
    // be in use when removeDatabase runs.
    QSqlDatabase::database("goods_net").close();
    QSqlDatabase::removeDatabase("goods_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

// The caller owns the client. It is null when no connection was made; the outcome of ServerLogin
// is not checked here and first shows in the test's wait for the online list.
std::unique_ptr<TDM_ClientForm> TestGoodsNet::login(const QString& name, const QString& id,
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

void TestGoodsNet::adjustmentReachesServerAndOtherClient()
{
    // Seeded before the logins, so both clients find the product with stock 5 when they first open
    // their lists.
    QVERIFY(exec(db(), "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                       "Product_Type_Name) values ('T1', '-1', '五金')"));
    QVERIFY(exec(db(), "insert into Product (Product_ID, Product_Type_ID, Product_Name, "
                       "Product_Storage) values ('P1', 'T1', '螺栓', 5)"));
    auto writer = login(QStringLiteral("系统管理员"), m_adminId, QStringLiteral("admin-pw"));
    auto watcher = login(QStringLiteral("回收客户"), m_otherId, QStringLiteral("other-pw"));
    QVERIFY(writer && watcher);
    // Both users must be online before anything is saved, otherwise the watcher could miss the
    // notice the test waits for later.
    QTRY_VERIFY_WITH_TIMEOUT(writer->OnlineUserList.contains(m_otherId), 10000);

    TDM_GoodsForm* mine = goodsOf(*writer);
    TDM_GoodsForm* theirs = goodsOf(*watcher);
    QVERIFY(mine && theirs);
    // Both clients read the stock before either saves, which gives them the same starting copy of
    // 5. P1 has to be the current row for the adjustment.
    for (TDM_GoodsForm* goods : {mine, theirs}) {
        goods->openIfClosed(*goods->products());
        goods->openIfClosed(*goods->adjustments());
        QVERIFY(goods->products()->locate(u"Product_ID", "P1"));
    }
    // The watcher starts an adjustment of the stock it read (5).
    theirs->beginAdjustment();
    theirs->adjustments()->setValue(u"Product_ChangeStorage_Reason", "退货");

    // A spy records only signals emitted after its creation, so it has to exist before the save
    // that triggers the reload.
    QSignalSpy reloaded(watcher.get(), &TDM_ClientForm::dataSetReloaded);
    DialogRecorder dialogs;
    mine->beginAdjustment();
    mine->adjustments()->setValue(u"Product_ChangeStorage_Reason", "盘点");
    mine->saveAdjustment(GoodsRules::Operation::Increase, 4);
    // 5 + 4 = 9, read over the direct connection and not from the writer's own data set, so it
    // proves the value was stored.
    QCOMPARE(value(db(), "select Product_Storage from Product").toDouble(), 9.0);
    QCOMPARE(
        value(db(), "select Product_ChangeStorage_After from Product_ChangeStorage").toDouble(),
        9.0);

    // Saved from the copy of 5: refused whether or not the notice has arrived; nothing
    // of it is stored.
    QVERIFY_THROWS_EXCEPTION(ClientError,
                             theirs->saveAdjustment(GoodsRules::Operation::Increase, 1));
    // Had the stale save gone through, the stock would be 6 (5 + 1) or 10 (9 + 1), and there would
    // be a second history row.
    QCOMPARE(value(db(), "select Product_Storage from Product").toDouble(), 9.0);
    QCOMPARE(value(db(), "select count(*) from Product_ChangeStorage").toInt(), 1);
    // Drops the refused row, which would otherwise still be pending when the next adjustment
    // begins.
    theirs->cancelAdjustment();

    // The notice makes the watcher reload the products.
    QTRY_VERIFY_WITH_TIMEOUT(reloaded.contains(QVariantList{QStringLiteral("pmx_Product")}), 15000);
    QVERIFY(theirs->products()->locate(u"Product_ID", "P1"));
    QCOMPARE(theirs->products()->value(u"Product_Storage").toDouble(), 9.0);

    // From the fresh copy the watcher's adjustment goes through.
    theirs->beginAdjustment();
    theirs->adjustments()->setValue(u"Product_ChangeStorage_Reason", "退货");
    // 9 - 9 = 0 works only from the reloaded stock; the old copy of 5 could not cover it.
    theirs->saveAdjustment(GoodsRules::Operation::Decrease, 9);
    QCOMPARE(value(db(), "select Product_Storage from Product").toDouble(), 0.0);
    QCOMPARE(value(db(), "select count(*) from Product_ChangeStorage").toInt(), 2);
}

KESTREL_CLIENT_TEST_MAIN(TestGoodsNet)
#include "tst_GoodsNetPg.moc"
