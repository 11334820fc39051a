// The goods module's loading and saving in the local run mode on SQLite: a stock
// adjustment stores its history row and the new stock in one update call or neither, and a
// type goes with its sub-types and their products.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <AreaModuleRegistry.h>
#include <ClientError.h>
#include <DM_Goods.h>
#include <DataSet.h>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::scalar;

namespace {

void exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
}

void addType(QSqlDatabase db, const QString& id, const QString& parent, const QString& name)
{
    exec(db, QStringLiteral("insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                            "Product_Type_Name) values ('%1', '%2', '%3')")
                 .arg(id, parent, name));
}

void addProduct(QSqlDatabase db, const QString& id, const QString& type, const QString& name,
                double stock)
{
    exec(db, QStringLiteral("insert into Product (Product_ID, Product_Type_ID, Product_Name, "
                            "Product_Storage) values ('%1', '%2', '%3', %4)")
                 .arg(id, type, name)
                 .arg(stock));
}

// Product P1 ("螺栓", stock 5) of one type, the lists open and P1 current; null when not.
TDM_GoodsForm* goodsWithBolts(rightsfixture::LocalClient& local)
{
    addType(local.db(), "T1", "-1", "五金");
    addProduct(local.db(), "P1", "T1", "螺栓", 5);
    auto* goods = local.form->findAreaModule<TDM_GoodsForm>("DM_GoodsForm");
    if (!goods)
        return nullptr;
    goods->openIfClosed(*goods->products());
    goods->openIfClosed(*goods->adjustments());
    return goods->products()->locate(u"Product_ID", "P1") ? goods : nullptr;
}

// The refusal text, empty when the adjustment was stored.
QString adjust(TDM_GoodsForm* goods, GoodsRules::Operation operation, int quantity)
{
    try {
        goods->saveAdjustment(operation, quantity);
    } catch (const ClientError& refusal) {
        return refusal.message();
    }
    return {};
}

} // namespace

class TestGoodsData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void adjustmentStoresHistoryAndStockTogether_data();
    void adjustmentStoresHistoryAndStockTogether();
    void refusedAdjustmentStoresNothing_data();
    void refusedAdjustmentStoresNothing();
    void secondTryAfterRefusalStoresOneMovement();
    void typeGoesWithSubTypesAndTheirProducts();
};

void TestGoodsData::initTestCase()
{
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
}

void TestGoodsData::adjustmentStoresHistoryAndStockTogether_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("after");
    QTest::newRow("increase") << int(GoodsRules::Operation::Increase) << 3 << 8.0;
    QTest::newRow("decrease to zero") << int(GoodsRules::Operation::Decrease) << 5 << 0.0;
}

void TestGoodsData::adjustmentStoresHistoryAndStockTogether()
{
    QFETCH(int, operation);
    QFETCH(int, quantity);
    QFETCH(double, after);
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    TDM_GoodsForm* goods = goodsWithBolts(local);
    QVERIFY(goods);

    goods->beginAdjustment();
    goods->adjustments()->setValue(u"Product_ChangeStorage_Reason", "盘点");
    const int calls = local.service->applyCalls;
    DialogRecorder dialogs;
    const QString refusal = adjust(goods, GoodsRules::Operation(operation), quantity);
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(local.service->applyCalls, calls + 1);
    QCOMPARE(local.service->appliedTables.last(), QStringLiteral("Product_ChangeStorage,Product"));

    QCOMPARE(scalar(local.db(), "select Product_Storage from Product").toDouble(), after);
    QSqlQuery row(local.db());
    QVERIFY(row.exec("select Product_Name, Product_ChangeStorage_Before, "
                     "Product_ChangeStorage_Count, Product_ChangeStorage_After, "
                     "User_Sale_Man_Name, Product_ChangeStorage_Date from Product_ChangeStorage"));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("螺栓")); // the name, not the key
    QCOMPARE(row.value(1).toDouble(), 5.0);
    QCOMPARE(row.value(2).toDouble(), after - 5.0);
    QCOMPARE(row.value(3).toDouble(), after);
    QCOMPARE(row.value(4).toString(), QStringLiteral("系统管理员"));
    QCOMPARE(row.value(5).toString().size(), 19);
    // Reloaded: the client shows what is stored and has nothing pending.
    QVERIFY(!goods->products()->hasChanges());
    QVERIFY(goods->products()->locate(u"Product_ID", "P1"));
    QCOMPARE(goods->products()->value(u"Product_Storage").toDouble(), after);
    QCOMPARE(goods->adjustments()->recordCount(), 1);
}

void TestGoodsData::refusedAdjustmentStoresNothing_data()
{
    QTest::addColumn<QString>("interference");
    QTest::addColumn<double>("storedStock");
    // Another user moved the stock after this client read it.
    QTest::newRow("stock moved meanwhile")
        << "update Product set Product_Storage = 9 where Product_ID = 'P1'" << 9.0;
    // The history row cannot be stored (its text is required).
    QTest::newRow("history refused") << "" << 5.0;
}

void TestGoodsData::refusedAdjustmentStoresNothing()
{
    QFETCH(QString, interference);
    QFETCH(double, storedStock);
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    TDM_GoodsForm* goods = goodsWithBolts(local);
    QVERIFY(goods);
    goods->beginAdjustment();
    if (!interference.isEmpty()) {
        exec(local.db(), interference);
        goods->adjustments()->setValue(u"Product_ChangeStorage_Reason", "盘点");
    }
    DialogRecorder dialogs;
    // Raised for the editor to report, no dialog of its own.
    const QString refusal = adjust(goods, GoodsRules::Operation::Increase, 2);
    QVERIFY(!refusal.isEmpty());
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    if (!interference.isEmpty())
        QVERIFY2(refusal.contains("请刷新"), qPrintable(refusal));
    QCOMPARE(count(local.db(), "select count(*) from Product_ChangeStorage"), 0);
    QCOMPARE(scalar(local.db(), "select Product_Storage from Product").toDouble(), storedStock);
    // The product shows the stock it had, the one a second try starts from.
    QCOMPARE(goods->products()->value(u"Product_Storage").toDouble(), 5.0);
    // Closing the dialog leaves nothing pending that a later save would send.
    goods->cancelAdjustment();
    QVERIFY(!goods->products()->hasChanges());
    QVERIFY(!goods->adjustments()->hasChanges());
    QCOMPARE(goods->products()->value(u"Product_Storage").toDouble(), 5.0);
}

void TestGoodsData::secondTryAfterRefusalStoresOneMovement()
{
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    TDM_GoodsForm* goods = goodsWithBolts(local);
    QVERIFY(goods);
    goods->beginAdjustment();
    // No reason yet: the history row is refused and stays pending.
    QVERIFY(!adjust(goods, GoodsRules::Operation::Increase, 2).isEmpty());
    TDM_GoodsForm::editAgain(goods->adjustments());
    goods->adjustments()->setValue(u"Product_ChangeStorage_Reason", "盘点");
    const QString refusal = adjust(goods, GoodsRules::Operation::Increase, 3);
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QCOMPARE(count(local.db(), "select count(*) from Product_ChangeStorage"), 1);
    QCOMPARE(count(local.db(), "select count(*) from Product_ChangeStorage where "
                               "Product_ChangeStorage_Before = 5 and "
                               "Product_ChangeStorage_Count = 3 and "
                               "Product_ChangeStorage_After = 8"),
             1);
    QCOMPARE(scalar(local.db(), "select Product_Storage from Product").toDouble(), 8.0);
}

void TestGoodsData::typeGoesWithSubTypesAndTheirProducts()
{
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    QSqlDatabase db = local.db();
    addType(db, "A", "-1", "A");
    addType(db, "B", "A", "B");
    addType(db, "C", "B", "C");
    addType(db, "D", "-1", "D");
    addProduct(db, "PB", "B", "b1", 1);
    addProduct(db, "PC", "C", "c1", 1);
    addProduct(db, "PD", "D", "d1", 1);
    auto* goods = local.form->findAreaModule<TDM_GoodsForm>("DM_GoodsForm");
    goods->openIfClosed(*goods->productTypes());
    goods->openIfClosed(*goods->products());
    // The window lists the type's own products: A has none, so it may go.
    std::unique_ptr<DataSet> shown(goods->products()->createView());
    shown->setFilter("Product_Type_ID='A'");
    shown->setFiltered(true);
    QVERIFY(shown->isEmpty());
    const int calls = local.service->applyCalls;
    DialogRecorder dialogs;
    QVERIFY(goods->deleteTypeBranch("A"));
    QCOMPARE(local.service->applyCalls, calls + 1);
    QCOMPARE(count(db, "select count(*) from Product_Type"), 1);
    QCOMPARE(scalar(db, "select Product_ID from Product").toString(), QStringLiteral("PD"));
    QCOMPARE(count(db, "select count(*) from Product"), 1);
    QCOMPARE(goods->typeRows().size(), 1);
}

KESTREL_CLIENT_TEST_MAIN(TestGoodsData)
#include "tst_GoodsData.moc"
