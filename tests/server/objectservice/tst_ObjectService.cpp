/*
 * Checks the object layer without a database: the sorted list with its indexes, the growth steps
 * of the plain list, the way of objects through a QVariant and back, and the SQL text built for a
 * registered class. The customer helper supplies the objects for the lists and statements, and
 * errorOf turns an expected ELQError into its message for comparison.
 */
#include <ELQError.h>
#include <LQValue.h>
#include <TRegisterClassItem.h>
#include <TRemotableObjectList.h>
#include <TSortedObjectList.h>

#include <QTest>

namespace {

TRemotablePtr customer(const QString& id, const QString& name, const QString& city)
{
    auto o = std::make_shared<TRemotable>(QStringLiteral("Customer"));
    o->SetValue(QStringLiteral("ID"), id);
    o->SetValue(QStringLiteral("Name"), name);
    o->SetValue(QStringLiteral("City"), city);
    return o;
}

// Returns an empty text if nothing was thrown, so a test for failure checks that the result is not
// empty. Exceptions of other types pass through and fail the test.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ELQError& e) {
        return e.Message();
    }
    return {};
}

QStringList ids(const QList<TRemotablePtr>& list)
{
    QStringList out;
    for (const TRemotablePtr& o : list)
        out << o->Text(QStringLiteral("ID"));
    return out;
}

} // namespace

class TestObjectService : public QObject
{
    Q_OBJECT
private slots:
    void sortedListKeysAndIndexes();
    void growth_data();
    void growth();
    void objectsOnTheWire();
    void statementsBindEveryValue();
    void namesMustBePlainIdentifiers();
};

// Keys and index values are matched without regard to case, and the indexes have to follow each
// replace and remove.
void TestObjectService::sortedListKeysAndIndexes()
{
    TSortedObjectList list(QStringLiteral("ID"), {QStringLiteral("City")});
    list.Add(customer("c3", "C", "beijing"));
    list.Add(customer("C1", "A", "Beijing"));
    list.Add(customer("c2", "B", "Shanghai"));
    list.Add(customer("c4", "D", "BEIJING"));
    QCOMPARE(ids(list.All()), (QStringList{"C1", "c2", "c3", "c4"}));
    QCOMPARE(list.Find(QStringLiteral("c1"))->Text(QStringLiteral("Name")), QStringLiteral("A"));
    QVERIFY(!list.Find(QStringLiteral("c9")));
    // C2 collides with the c2 already there; the message quotes the key as the new object spells
    // it. The list stays as it was, which the final count relies on.
    QCOMPARE(errorOf([&] { list.Add(customer("C2", "x", "y")); }),
             QStringLiteral("Object: C2 has already existed"));
    QStringList beijing = ids(list.FindByIndex(QStringLiteral("city"), QStringLiteral("beiJING")));
    // The order within one index value is not part of the check, so the keys are sorted before the
    // comparison.
    beijing.sort();
    QCOMPARE(beijing, (QStringList{"C1", "c3", "c4"}));
    QCOMPARE(errorOf([&] { list.FindByIndex(QStringLiteral("Name"), QStringLiteral("A")); }),
             QStringLiteral("Index Name do not exist"));

    // Replacing c3 has to move it from the Beijing entry to the Shanghai one, where it joins c2.
    list.Replace(customer("c3", "C", "Shanghai"));
    QCOMPARE(list.FindByIndex(QStringLiteral("City"), QStringLiteral("shanghai")).size(), 2);
    QVERIFY(list.Remove(QStringLiteral("C2")));
    QCOMPARE(ids(list.FindByIndex(QStringLiteral("City"), QStringLiteral("shanghai"))),
             QStringList{"c3"});
    // Four objects were added, the duplicate was refused, the replace kept the number and one
    // object was removed: 4 - 1 = 3.
    QCOMPARE(list.Count(), 3);
}

// The rows sit on the edges of the steps: up to 8 the list grows by 4, from 9 to 64 by 16, and a
// capacity of 100 grows by a quarter, 25.
void TestObjectService::growth_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("growth");
    QTest::newRow("empty") << 0 << 4;
    QTest::newRow("8") << 8 << 4;
    QTest::newRow("9") << 9 << 16;
    QTest::newRow("64") << 64 << 16;
    QTest::newRow("100") << 100 << 25;
}

void TestObjectService::growth()
{
    QFETCH(int, capacity);
    QFETCH(int, growth);
    QCOMPARE(TRemotableObjectList::Growth(capacity), growth);
}

void TestObjectService::objectsOnTheWire()
{
    TRemotableObjectList list;
    list.Add(customer("c1", "客户", "北京"));
    // An empty slot has to keep its place, or the object after it would come back at the wrong
    // index.
    list.Add(nullptr);
    auto withNull = customer("c2", "B", "x");
    withNull->SetValue(QStringLiteral("City"), LQValue::Null());
    list.Add(withNull);
    // The first Add grows the capacity from 0 to 4, and the next two fit without growing again.
    QCOMPARE(list.Capacity(), 4);
    const TRemotableObjectList back = TRemotableObjectList::FromVariant(list.ToVariant());
    QCOMPARE(back.Count(), 3);
    // The pointers are dereferenced to compare contents, since the list that comes back holds
    // objects of its own.
    QVERIFY(*back.At(0) == *list.At(0));
    QVERIFY(!back.At(1));
    // A null field must stay null and not turn into an empty text; the lookup also finds City
    // under the name city.
    QVERIFY(LQValue::IsNull(back.At(2)->Value(QStringLiteral("city"))));

    TPairItem pair{QStringLiteral("k"), QStringLiteral("v"), customer("c1", "A", "B")};
    const TPairItem pairBack = TPairItem::FromVariant(pair.ToVariant());
    QCOMPARE(pairBack.Key, QStringLiteral("k"));
    QVERIFY(*pairBack.LinkedObject == *pair.LinkedObject);
    QVERIFY(!errorOf([] { TRemotable::FromVariant(QStringLiteral("x")); }).isEmpty());
}

void TestObjectService::statementsBindEveryValue()
{
    // The key is given as id and the field list has ID: the two match without regard to case, and
    // the statements use the spelling of the list.
    const TRegisterClassItem item(
        QStringLiteral("Customer"), QStringLiteral("customer"), QStringLiteral("id"),
        {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("City")});
    const auto o = customer("c1", "O'Neil", "x");
    const TLQStatement insert = item.InsertStatement(*o);
    QCOMPARE(insert.Sql, QStringLiteral("insert into customer (ID, Name, City) values (?, ?, ?)"));
    QCOMPARE(insert.Params, (QVariantList{"c1", "O'Neil", "x"}));
    // The key is left out of the set part and bound last, for the where clause.
    QCOMPARE(item.UpdateStatement(*o).Sql,
             QStringLiteral("update customer set Name = ?, City = ? where ID = ?"));
    QCOMPARE(item.UpdateStatement(*o).Params.last(), QVariant(QStringLiteral("c1")));
    // The hostile text must show up only among the parameters, while the SQL holds a placeholder.
    // Field names take the registered spelling, so CITY becomes City, and the rows are ordered by
    // the key.
    const TLQStatement two =
        item.SelectWhere({QStringLiteral("name"), QStringLiteral("CITY")},
                         {QStringLiteral("a' or 1=1 --"), QStringLiteral("b")});
    QCOMPARE(two.Sql, QStringLiteral("select ID, Name, City from customer where (Name= ?) and "
                                     "(City= ?) order by ID"));
    QCOMPARE(two.Params.first(), QVariant(QStringLiteral("a' or 1=1 --")));
    QCOMPARE(errorOf([&] { item.SelectWhere({QStringLiteral("Bogus")}, {1}); }),
             QStringLiteral("Index Bogus do not exist"));
}

// Table and field names go into the SQL text itself, where no placeholder can stand for them, so
// the constructor has to refuse bad ones.
void TestObjectService::namesMustBePlainIdentifiers()
{
    QVERIFY(!errorOf([] {
                 TRegisterClassItem(QStringLiteral("X"), QStringLiteral("t; drop table t"),
                                    QStringLiteral("id"), {QStringLiteral("id")});
             }).isEmpty());
    QVERIFY(!errorOf([] {
                 TRegisterClassItem(QStringLiteral("X"), QStringLiteral("t"), QStringLiteral("id"),
                                    {QStringLiteral("id"), QStringLiteral("a b")});
             }).isEmpty());
    // These names are all plain, but the key is not among the fields, which is refused as well.
    QVERIFY(!errorOf([] {
                 TRegisterClassItem(QStringLiteral("X"), QStringLiteral("t"), QStringLiteral("key"),
                                    {QStringLiteral("id")});
             }).isEmpty());
}

QTEST_GUILESS_MAIN(TestObjectService)
#include "tst_ObjectService.moc"
