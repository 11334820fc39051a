// The customer windows' rules without a window: menu guards, the classification tree, the
// filters built from values, recipients, the telephone list and the hidden columns.

#include "ClientTestMain.h"

#include <ClientError.h>
#include <CustomerRules.h>
#include <DataSet.h>

#include <QSet>
#include <QtTest>

using namespace CustomerRules;
using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

namespace {

// Rights given as "class/kind/action" entries.
RightCheck rights(const QStringList& held)
{
    // The set is copied into the returned function, so the check stays usable after the caller's
    // list is gone.
    const QSet<QString> set(held.begin(), held.end());
    // A system right has no separate actions, so the asked action is replaced by 0 before the
    // lookup. A held "rotNodeSend/2/0" therefore answers a question about any action, while the
    // other kinds must match the action exactly.
    return [set](const QString& cls, int kind, int action) {
        return set.contains(QStringLiteral("%1/%2/%3").arg(cls).arg(kind).arg(kind == kSystem ? 0 : action));
    };
}

// Holds each right the customer menu test needs, so a 0 in a row that uses it comes from the state
// of the list or the owner and not from a missing right.
QStringList allCustomerRights()
{
    return {"rotCustomers/0/0",     "rotCustomers/0/1", "rotCustomers/0/2",
            "rotShareCustomer/2/0", "rotPlan_Calendar/2/0", "rotMyMailManage/2/0",
            "rotNodeSend/2/0",      "rotFaxSend/2/0"};
}

// Builds an open data set in memory. Values are matched to fields by position, so each row must
// follow the order of the field names.
void fill(DataSet& ds, const QStringList& fields, const QList<QVariantList>& rows)
{
    QList<DataField> list;
    for (const QString& f : fields)
        list << DataField(f, FieldKind::Text, 200);
    // The fields must be defined before open(), and records can be added only to an open data set.
    ds.setFields(list);
    ds.open();
    for (const QVariantList& row : rows)
        ds.appendRecord(row);
    // Folds the added rows into the base data, so the rules under test see them as stored records
    // and not as pending inserts.
    ds.mergeChangeLog();
}

} // namespace

// The rules are called directly with prepared rights and small data sets in memory, so no window,
// login or database is involved. The menu tests write the guards as a string of 1 and 0, which
// shows the whole menu in one comparison.
class TestCustomerRules : public QObject
{
    Q_OBJECT

private slots:
    void customerMenu_data();
    void customerMenu();
    void tabMenu_data();
    void tabMenu();
    void dimensions_data();
    void dimensions();
    void filtersMatchNamesWithQuotes_data();
    void filtersMatchNamesWithQuotes();
    void smsNumber_data();
    void smsNumber();
    void recipientsFromTables();
    void mailRecipients();
    void telephoneList();
    void hiddenColumns();
};

void TestCustomerRules::customerMenu_data()
{
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<bool>("listEmpty");
    QTest::addColumn<bool>("owns");
    QTest::addColumn<QString>("expected"); // new edit delete share memo mail sms fax fields

    QTest::newRow("all rights, own customer") << allCustomerRights() << false << true
                                              << "111111111";
    // The entries in between need a current customer, so an empty list turns them off even with
    // all rights held.
    QTest::newRow("empty list: only new and fields") << allCustomerRights() << true << true
                                                     << "100000001";
    // Just the fourth digit, share, changes against the first row; editing and deleting do not
    // depend on the owner here.
    QTest::newRow("another user's customer cannot be shared") << allCustomerRights() << false
                                                              << false << "111011111";
    // Choosing the visible fields needs no right, so its digit stays 1.
    QTest::newRow("no rights: only fields") << QStringList() << false << true << "000000001";
}

void TestCustomerRules::customerMenu()
{
    QFETCH(QStringList, held);
    QFETCH(bool, listEmpty);
    QFETCH(bool, owns);
    QFETCH(QString, expected);
    const CustomerMenuGuards g = customerMenuGuards(rights(held), listEmpty, owns);
    // The guards are listed in the order of the digits named at the "expected" column. A new guard
    // has to be added at the same position in both places and in each row.
    QString got;
    for (bool b : {g.newCustomer, g.editCustomer, g.deleteCustomer, g.share, g.memo, g.mail, g.sms,
                   g.fax, g.fields})
        got += b ? '1' : '0';
    QCOMPARE(got, expected);
}

void TestCustomerRules::tabMenu_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<bool>("listEmpty");
    QTest::addColumn<bool>("tabEmpty");
    QTest::addColumn<bool>("telephony");
    QTest::addColumn<QString>("expected"); // add edit remove open sms callView playback

    const QStringList keep{"rotCust_Keep/0/0", "rotCust_Keep/0/1", "rotCust_Keep/0/2"};
    // The two telephony rows differ in one digit, callView: the tab's three rights alone do not
    // enable it.
    QTest::newRow("records, telephony on") << 0 << keep << false << false << true << "1110010";
    QTest::newRow("records, telephony off") << 0 << keep << false << false << false << "1110000";
    // Editing, removing and viewing a call need a record in the tab, so they are off even though
    // rights and telephony are there.
    QTest::newRow("empty tab: only add") << 0 << keep << false << true << true << "1000000";
    // Without a customer there is nothing a new record could belong to, so even add is off.
    QTest::newRow("empty customer list: nothing") << 0 << keep << true << true << true
                                                  << "0000000";
    // Rights for the tab are held and both lists have rows, yet each entry stays off.
    QTest::newRow("owner-change log has no menu")
        << 11 << QStringList{"rotCustAssign/0/0", "rotCustAssign/0/1"} << false << false << true
        << "0000000";
    // A single system right switches on add, edit and remove together.
    QTest::newRow("memos follow the system right")
        << 12 << QStringList{"rotPlan_Calendar/2/0"} << false << false << false << "1110000";
    // The class is the same as in the row above but the kind differs, so the rights do not count.
    QTest::newRow("memos ignore the operation rights")
        << 12 << QStringList{"rotPlan_Calendar/0/0", "rotPlan_Calendar/0/1"} << false << false
        << false << "0000000";
    // The edit right gives both edit and open; add and remove would need rights of their own.
    QTest::newRow("documents open with the edit right")
        << 10 << QStringList{"rotDoc/0/1"} << false << false << false << "0101000";
    QTest::newRow("contacts' SMS") << 1 << QStringList{"rotNodeSend/2/0"} << false << false << false
                                   << "0000100";
}

void TestCustomerRules::tabMenu()
{
    QFETCH(int, tab);
    QFETCH(QStringList, held);
    QFETCH(bool, listEmpty);
    QFETCH(bool, tabEmpty);
    QFETCH(bool, telephony);
    QFETCH(QString, expected);
    // The last argument is false for all rows, and the playback digit is 0 in each of them.
    const TabMenuGuards g = tabMenuGuards(tab, rights(held), listEmpty, tabEmpty, telephony, false);
    QString got;
    for (bool b : {g.add, g.edit, g.remove, g.open, g.sms, g.callView, g.playback})
        got += b ? '1' : '0';
    QCOMPARE(got, expected);
}

void TestCustomerRules::dimensions_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("idField");
    QTest::addColumn<QString>("dataSet");

    // An empty name falls back to the customer rate instead of being unknown.
    QTest::newRow("no row or empty: rate") << "" << true << "Base_Cust_Rate_ID" << "pmx_Cust_Rate";
    QTest::newRow("trade") << "Base_Cust_Trade" << true << "Base_Cust_Trade_ID" << "pmx_Cust_Trade";
    // The ID field is the name plus "_ID" in both rows, but the data set name differs: trade drops
    // "Base_" after "pmx_", while the free choices keep it.
    QTest::newRow("free choice keeps its prefix")
        << "Base_Cust_Select3" << true << "Base_Cust_Select3_ID" << "pmx_Base_Cust_Select3";
    // A name outside the known tables gives no value at all, so the last two columns are not
    // compared for this row.
    QTest::newRow("unknown table") << "Customers" << false << "" << "";
}

void TestCustomerRules::dimensions()
{
    QFETCH(QString, fieldName);
    QFETCH(bool, known);
    QFETCH(QString, idField);
    QFETCH(QString, dataSet);
    const auto d = dimensionFor(fieldName);
    QCOMPARE(d.has_value(), known);
    // An empty optional must not be dereferenced, so the fields are read just for known names.
    if (known) {
        QCOMPARE(d->idField, idField);
        QCOMPARE(d->dataSet, dataSet);
    }
    QCOMPARE(dimensionTables().size(), 13);
}

void TestCustomerRules::filtersMatchNamesWithQuotes_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "张三公司";
    QTest::newRow("single quote") << "O'Brien's";
    // Pasted into a filter without escaping, this text would close the string and add a condition
    // that is true for each row.
    QTest::newRow("quote and operator") << "x' or '1'='1";
}

void TestCustomerRules::filtersMatchNamesWithQuotes()
{
    QFETCH(QString, value);
    DataSet ds;
    // The value stands in all three columns, so each of the three filters has to find the same
    // first row. The other two rows show that the filter narrows the list.
    fill(ds, {"Cust_ID", "Cust_Expenses_Cust_Name", "Base_Cust_Rate_ID"},
         {{value, value, value}, {"other", "other", "other"}, {"x", "x", "x"}});
    for (const QString& filter : {customerFilter(value), expenseFilter(value),
                                  classificationFilter("Base_Cust_Rate_ID", value)}) {
        ds.setFilter(filter);
        ds.setFiltered(true);
        // Exactly one record is left when the value is treated as plain text. A condition that is
        // always true would leave all three.
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.text(u"Cust_ID"), value);
    }
}

void TestCustomerRules::smsNumber_data()
{
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("phones");
    QTest::addColumn<QString>("expected");
    // A Cust_Back longer than 7 characters is taken as it is, and the mobile in the telephone list
    // is ignored.
    QTest::newRow("Cust_Back of 8") << "12345678" << "13800138000" << "12345678";
    // Seven characters are too few, so the telephone list is searched: "0571888" does not begin
    // with 1, "13800138000" has 11 characters and does, and the search ends there.
    QTest::newRow("Cust_Back of 7: first mobile") << "1234567" << "0571888,13800138000,13900139000"
                                                  << "13800138000";
    QTest::newRow("entry of 10 characters is no mobile") << "1234567" << "1380013800" << "";
    // This entry has the right length of 11, so it is the first digit alone that rules it out.
    QTest::newRow("no entry begins with 1") << "1234567" << "28800138000" << "";
}

void TestCustomerRules::smsNumber()
{
    QFETCH(QString, back);
    QFETCH(QString, phones);
    QFETCH(QString, expected);
    QCOMPARE(customerSmsNumber(back, phones), expected);
}

void TestCustomerRules::recipientsFromTables()
{
    DataSet customers;
    // Customer a supplies Cust_Back, b falls back to the mobile in its telephone list, and c has
    // neither and is skipped without an empty entry. Of the fax numbers, the six characters of
    // "123456" are too short.
    fill(customers, {"Cust_ID", "Cust_Back", "Cust_Phone", "Cust_Fax"},
         {{"a", "13800000001", "", "0571-8888"},
          {"b", "", "02088,13800000002", "123456"},
          {"c", "", "", ""}});
    QCOMPARE(customerSmsNumbers(customers), QStringList({"13800000001", "13800000002"}));
    QCOMPARE(faxNumbers(customers), QStringList({"0571-8888"}));

    DataSet contacts;
    fill(contacts, {"Cust_ID", "Cust_Bond_Man_Mobile"},
         {{"a", "13800000003"}, {"a", "1380000000"}, {"b", "13800000004"}});
    // An ID limits the result to that customer's contacts, and an empty ID takes all of them. The
    // ten-character mobile of a is left out both times.
    QCOMPARE(contactMobiles(contacts, "a"), QStringList({"13800000003"}));
    QCOMPARE(contactMobiles(contacts, QString()), QStringList({"13800000003", "13800000004"}));
}

void TestCustomerRules::mailRecipients()
{
    DataSet customers;
    fill(customers, {"Cust_ID", "Cust_Mail"},
         {{"O'Neil", "a@x.cn"}, {"O'Neil", ""}, {"b", "b@x.cn"}, {"c", ""}});
    // A filter on the shown rows does not narrow "all": the recipients come from a copy.
    customers.setFilter(customerFilter("c"));
    customers.setFiltered(true);
    // The namespace has to be written out here. Inside the class, the plain name would find the
    // test method mailRecipients() and hide the function under test.
    QCOMPARE(CustomerRules::mailRecipients(customers, "Cust_Mail", QString()),
             QString("a@x.cn,b@x.cn"));
    // The ID contains a quote and matches two rows; the one without an address adds neither text
    // nor a comma.
    QCOMPARE(CustomerRules::mailRecipients(customers, "Cust_Mail", "O'Neil"), QString("a@x.cn"));
    QCOMPARE(CustomerRules::mailRecipients(customers, "Cust_Mail", "c"), QString());
    // The filter on c is still in force, so collecting the recipients did not disturb what the
    // user sees.
    QCOMPARE(customers.recordCount(), 1);
}

void TestCustomerRules::telephoneList()
{
    // Blanks around a number are cut off, and the empty entry between the two commas is dropped.
    QStringList items = splitPhones(" 0571-1 ,,13800000000");
    QCOMPARE(items, QStringList({"0571-1", "13800000000"}));
    items << phonePlaceholder();
    // A new number goes in front of the placeholder. With two numbers and the placeholder at index
    // 2, "021-5" takes index 2, which is returned, and the placeholder moves to 3.
    QCOMPARE(addPhone(items, "  021-5 "), 2);
    // The placeholder and an empty text are refused with -1 and leave the list as it was.
    QCOMPARE(addPhone(items, phonePlaceholder()), -1);
    QCOMPARE(addPhone(items, ""), -1);
    QCOMPARE(items.last(), phonePlaceholder());
    // The placeholder belongs to the list on the screen and is left out of the stored text.
    QCOMPARE(joinPhones(items), QString("0571-1,13800000000,021-5"));
    // The number is compared without its leading blank, and the placeholder cannot be removed.
    QVERIFY(removePhone(items, " 13800000000"));
    QVERIFY(!removePhone(items, phonePlaceholder()));
    QCOMPARE(joinPhones(items), QString("0571-1,021-5"));
}

void TestCustomerRules::hiddenColumns()
{
    // With 31 fields the valid column numbers run from 0 to 30, which the checks below rely on.
    QCOMPARE(customerGridFields().size(), 31);
    QCOMPARE(hiddenColumnEntries("3,5,,30"), QStringList({"3", "5", "30"}));
    QCOMPARE(hiddenColumnIndex("30"), 30);
    // A text that is no number and a number just past the last column both raise ClientError, so a
    // damaged setting is reported instead of pointing outside the grid.
    QVERIFY_THROWS_EXCEPTION(ClientError, hiddenColumnIndex("x"));
    QVERIFY_THROWS_EXCEPTION(ClientError, hiddenColumnIndex("31"));

    // True means the column is shown. With all columns shown there is nothing to store, so the
    // text is empty.
    QList<bool> chosen(31, true);
    QCOMPARE(hiddenColumnsText(chosen), QString());
    // The columns are switched off out of order, yet the text lists their numbers ascending.
    chosen[2] = chosen[0] = chosen[30] = false;
    QCOMPARE(hiddenColumnsText(chosen), QString("0,2,30"));
}

KESTREL_CLIENT_TEST_MAIN(TestCustomerRules)
#include "tst_CustomerRules.moc"
