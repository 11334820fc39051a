// The number list of the dialog that adds a caller's number to a customer.
#include <NewPhoneRules.h>

#include <QtTest>

// Plain functions on strings and lists, tested without a dialog or a database. Stored numbers are
// one comma-separated string; the dialog's list has one item per number.
class TestNewPhoneRules : public QObject
{
    Q_OBJECT
private slots:
    void phoneItems_data();
    void phoneItems();
    void savedPhones_data();
    void savedPhones();
    void removeItem_data();
    void removeItem();
};

void TestNewPhoneRules::phoneItems_data()
{
    QTest::addColumn<QString>("custPhone");
    QTest::addColumn<QString>("newNumber");
    QTest::addColumn<QStringList>("items");

    // A null string gives no item, not an empty one.
    QTest::newRow("no numbers yet") << QString() << "13900001111" << QStringList{"13900001111"};
    // Compared character by character, 0 comes before 1 and 1 before 8, although the lengths are
    // 7, 11 and 8.
    QTest::newRow("text order, not length")
        << "88001234,0208800"
        << "13900001111" << QStringList{"0208800", "13900001111", "88001234"};
    QTest::newRow("a number the customer has shows twice")
        << "88001234"
        << "88001234" << QStringList{"88001234", "88001234"};
    // The caller's text need not be a number; it is kept as it is and sorts after the digits.
    QTest::newRow("unknown caller") << "88001234"
                                    << "未知" << QStringList{"88001234", "未知"};
}

void TestNewPhoneRules::phoneItems()
{
    QFETCH(QString, custPhone);
    QFETCH(QString, newNumber);
    QFETCH(QStringList, items);
    // The result has no blank entry; the lists passed to the two functions below do carry it.
    QCOMPARE(NewPhoneRules::PhoneItems(custPhone, newNumber), items);
}

void TestNewPhoneRules::savedPhones_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("saved");

    const QString blank = NewPhoneRules::BlankEntry();
    // The box text 139 is already listed and is not added a second time. The rest is sorted, so
    // 8001 and 139 are saved as "139,8001".
    QTest::newRow("blank entry left out") << QStringList{"8001", "139", blank} << "139"
                                          << "139,8001";
    // 1380 is not in the list, so it is added and sorted in before 8001.
    QTest::newRow("typed number joins in order") << QStringList{"8001", blank} << "1380"
                                                 << "1380,8001";
    // Merging the box text does not remove duplicates that the list already has.
    QTest::newRow("both copies kept") << QStringList{"8001", "8001", blank} << blank << "8001,8001";
    QTest::newRow("only the blank entry") << QStringList{blank} << blank << "";
}

void TestNewPhoneRules::savedPhones()
{
    QFETCH(QStringList, items);
    QFETCH(QString, boxText);
    QFETCH(QString, saved);
    QCOMPARE(NewPhoneRules::SavedPhones(items, boxText), saved);
}

void TestNewPhoneRules::removeItem_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QStringList>("left");

    const QString blank = NewPhoneRules::BlankEntry();
    // The rows start from the same list with 8001 in it twice; one copy must remain.
    QTest::newRow("one copy goes") << "8001" << QStringList{"139", "8001", blank};
    QTest::newRow("empty box") << "" << QStringList{"139", "8001", "8001", blank};
    // The box text matches an item here, yet the list stays complete.
    QTest::newRow("blank entry stays") << blank << QStringList{"139", "8001", "8001", blank};
}

void TestNewPhoneRules::removeItem()
{
    QFETCH(QString, boxText);
    QFETCH(QStringList, left);
    const QStringList items{"139", "8001", "8001", NewPhoneRules::BlankEntry()};
    QCOMPARE(NewPhoneRules::RemoveItem(items, boxText), left);
}

QTEST_GUILESS_MAIN(TestNewPhoneRules)
#include "tst_NewPhoneRules.moc"
