/*
 * Checks how a lookup combo box and a date edit exchange values with a data set. Binding shows the
 * value of the current record and leaves the data alone; a later choice puts the record into edit
 * state and writes the field, and a refused write ends in one error dialog. The departments supply
 * the items and their keys, while the users' record receives the chosen key and, if it has the
 * field, the name. Both are merged after filling, so an Edit state or a pending change seen later
 * comes from the control.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DataSetFieldAccess.h"
#include "DialogRecorder.h"
#include "GridFixtures.h"
#include "LQComboBox.h"
#include "LQDateEdit.h"

#include <QSignalSpy>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

namespace {

// The row order matters: the tests choose by index, so index 0 stands for d1, 1 for d2 and 2 for
// d3. Merging the change log makes the three rows the starting state instead of pending inserts.
std::unique_ptr<DataSet> makeDepartments()
{
    auto ds = std::make_unique<DataSet>();
    ds->setFields({DataField("User_Department_ID", FieldKind::Text, 36),
                   DataField("User_Department_Name", FieldKind::Text, 50)});
    ds->open();
    ds->appendRecord({"d1", QStringLiteral("销售部")});
    ds->appendRecord({"d2", QStringLiteral("Service 服务部")});
    ds->appendRecord({"d3", QStringLiteral("财务部")});
    ds->mergeChangeLog();
    return ds;
}

// Builds a single user record whose department key is the given one, which may be empty or missing
// from the departments. withName decides whether the record also has a field for the department's
// display name.
std::unique_ptr<DataSet> makeUsers(const QString& departmentId, bool withName)
{
    auto ds = std::make_unique<DataSet>();
    QList<DataField> fields{DataField("User_Sale_Man_ID", FieldKind::Text, 36),
                            DataField("User_Department_ID", FieldKind::Text, 36)};
    if (withName) {
        // Lower case on purpose: the departments and the checks write User_Department_Name, so the
        // name is written and read back only if field names are matched without regard to case.
        fields.append(DataField("user_department_name", FieldKind::Text, 50));
    }
    ds->setFields(fields);
    ds->open();
    QVariantList row{"u1", departmentId};
    if (withName) {
        // The name starts as null, so a name found later must have been written by the choice.
        row.append(QVariant());
    }
    ds->appendRecord(row);
    ds->mergeChangeLog();
    return ds;
}

} // namespace

class TestLQComboBox : public QObject
{
    Q_OBJECT

private slots:
    void locateValueModes_data();
    void locateValueModes();
    void bindLookupSelectsTheKeysItem_data();
    void bindLookupSelectsTheKeysItem();
    void choosingWritesKeyAndName_data();
    void choosingWritesKeyAndName();
    void changeExComesFirst();
    void unknownTextWritesNothing();
    void refusedWriteStaysInTheControl_data();
    void refusedWriteStaysInTheControl();
    void dateEditOnDataSet_data();
    void dateEditOnDataSet();
    void dateEditMissingField();
};

void TestLQComboBox::locateValueModes_data()
{
    QTest::addColumn<QString>("value");
    // Modes 0 and 1 compare the whole text, 2 and 3 look for a part of it; 1 and 3 ignore case. So
    // ROAD is missed with mode 2 but found in row 1 with mode 3.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("foundRow"); // -1: not found, the cursor stays
    QTest::newRow("exact") << QStringLiteral("天津港务") << 0 << 2;
    QTest::newRow("exact, other case") << QStringLiteral("上海beijing road商行") << 0 << -1;
    QTest::newRow("exact ignoring case") << QStringLiteral("上海beijing road商行") << 1 << 1;
    QTest::newRow("contains") << QStringLiteral("北京") << 2 << 0;
    QTest::newRow("contains, other case") << QStringLiteral("ROAD") << 2 << -1;
    QTest::newRow("contains ignoring case") << QStringLiteral("ROAD") << 3 << 1;
    QTest::newRow("part is no exact match") << QStringLiteral("北京") << 0 << -1;
    // The same text is found in row 2 with mode 0, so the miss here is due to the mode alone.
    QTest::newRow("unknown mode") << QStringLiteral("天津港务") << 4 << -1;
}

void TestLQComboBox::locateValueModes()
{
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(int, foundRow);
    auto ds = makeCustomerDataSet();
    // Starts on record 3, which no row of the table expects as a hit, so a cursor left in place
    // can be told from a find: "exact" goes from 3 to 2, "unknown mode" stays at 3.
    ds->setRecNo(3);
    // Created after setRecNo(), so that this first move is not counted.
    QSignalSpy moved(ds.get(), &DataSet::currentChanged);
    const bool found = TLQComboBox::LocateValue("Cust_Name", value, ds.get(), mode);
    QCOMPARE(found, foundRow >= 0);
    QCOMPARE(ds->recNo(), found ? foundRow : 3);
    // Holds for a miss as well: a search that switches the controls off must switch them on again
    // on both ways out, or bound views would stay frozen.
    QVERIFY(!ds->controlsDisabled());
    QVERIFY(moved.count() <= 1); // the walk itself is not shown
}

void TestLQComboBox::bindLookupSelectsTheKeysItem_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("key in list") << "d3" << QStringLiteral("财务部");
    QTest::newRow("key not in list") << "d9" << QString();
    QTest::newRow("no key") << "" << QString();
}

void TestLQComboBox::bindLookupSelectsTheKeysItem()
{
    QFETCH(QString, key);
    QFETCH(QString, shown);
    auto departments = makeDepartments();
    auto users = makeUsers(key, false);
    TLQComboBox combo;
    // The key field has the same name in both data sets, hence the repeated argument.
    combo.BindLookup(users.get(), departments.get(), "User_Department_ID", "User_Department_ID",
                     "User_Department_Name");
    // A key without a match, such as d9, must not add an item of its own; it leaves the combo box
    // with no selection and empty text.
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentIndex() >= 0, !shown.isEmpty());
    QCOMPARE(combo.currentText(), shown);
    QVERIFY(combo.isBound());
    QCOMPARE(users->state(), DataSet::State::Browse); // binding writes nothing
    QCOMPARE(users->changeCount(), 0);
}

void TestLQComboBox::choosingWritesKeyAndName_data()
{
    QTest::addColumn<bool>("withName");
    QTest::newRow("edited data set has the display field") << true;
    QTest::newRow("key only") << false;
}

void TestLQComboBox::choosingWritesKeyAndName()
{
    QFETCH(bool, withName);
    auto departments = makeDepartments();
    auto users = makeUsers("d1", withName);
    TLQComboBox combo;
    combo.BindLookup(users.get(), departments.get(), "User_Department_ID", "User_Department_ID",
                     "User_Department_Name");
    // The record holds d1, so binding has selected index 0 and this is a real change; setting the
    // index already selected would send no signal and write nothing.
    combo.setCurrentIndex(1);
    // The control leaves the record in edit state; posting it is up to the caller.
    QCOMPARE(users->state(), DataSet::State::Edit);
    QCOMPARE(users->text(u"User_Department_ID"), QStringLiteral("d2"));
    // Without the display field the key must still be written and the missing name passed over.
    if (withName) {
        QCOMPARE(users->text(u"User_Department_Name"), QStringLiteral("Service 服务部"));
    }
}

void TestLQComboBox::changeExComesFirst()
{
    auto departments = makeDepartments();
    auto users = makeUsers("d1", false);
    TLQComboBox combo;
    QStringList seen;
    // The handler reads the field at the moment the event fires, so the list tells whether the
    // write came before or after it.
    connect(&combo, &TLQComboBox::OnChangeEx, this, [&](TLQComboBox* sender) {
        QCOMPARE(sender, &combo);
        seen << users->text(u"User_Department_ID");
    });
    // The first item put into an empty combo box becomes the current one, so the index goes from
    // -1 to 0 and the event fires without a choice.
    combo.addItem("x"); // unbound: the event fires too
    QCOMPARE(seen.size(), 1);
    combo.BindLookup(users.get(), departments.get(), "User_Department_ID", "User_Department_ID",
                     "User_Department_Name");
    QCOMPARE(seen.size(), 1); // filling the list is no change of the user
    // Getting d3 for index 2 also shows that binding dropped the item "x": had it stayed at index
    // 0, index 2 would be d2.
    combo.setCurrentIndex(2);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), QStringLiteral("d1")); // fired before the field was written
    QCOMPARE(users->text(u"User_Department_ID"), QStringLiteral("d3"));
}

void TestLQComboBox::unknownTextWritesNothing()
{
    auto departments = makeDepartments();
    auto users = makeUsers("d1", false);
    TLQComboBox combo;
    combo.setEditable(true);
    combo.BindLookup(users.get(), departments.get(), "User_Department_ID", "User_Department_ID",
                     "User_Department_Name");
    // Changes the text in the edit line but picks no item. No department has this name, so there
    // is no key to write and d1 has to stay.
    combo.setEditText(QStringLiteral("人事部"));
    QCOMPARE(users->state(), DataSet::State::Browse);
    QCOMPARE(users->text(u"User_Department_ID"), QStringLiteral("d1"));
}

void TestLQComboBox::refusedWriteStaysInTheControl_data()
{
    QTest::addColumn<bool>("dateEdit");
    QTest::newRow("combo box") << false;
    QTest::newRow("date edit") << true;
}

// The user's choice cannot be written (the data set is read-only): the error dialog says
// so and nothing leaves the control's signal handler.
void TestLQComboBox::refusedWriteStaysInTheControl()
{
    QFETCH(bool, dateEdit);
    DialogRecorder dialogs;
    auto departments = makeDepartments();
    auto users = makeUsers("d1", false);
    users->setReadOnly(true);
    TLQComboBox combo;
    DataSet plans;
    plans.setFields({DataField("Plan_Date", FieldKind::Text, 10)});
    plans.open();
    plans.appendRecord({"2024-05-15"});
    // Set after the record is appended, since filling the data set is a write too.
    plans.setReadOnly(true);
    DataSetFieldAccess access(&plans);
    // Both controls exist in both rows but only one gets bound, so the single dialog expected
    // below comes from that one.
    TLQDateEdit edit;
    if (dateEdit) {
        edit.BindField(&access, "Plan_Date", true);
        // Differs from the bound 2024-05-15, so there is a change to write.
        edit.setDate(QDate(2024, 6, 1));
    } else {
        combo.BindLookup(users.get(), departments.get(), "User_Department_ID", "User_Department_ID",
                         "User_Department_Name");
        combo.setCurrentIndex(2);
    }
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QCOMPARE(users->text(u"User_Department_ID"), QStringLiteral("d1"));
    QCOMPARE(plans.text(u"Plan_Date"), QStringLiteral("2024-05-15"));
}

void TestLQComboBox::dateEditOnDataSet_data()
{
    QTest::addColumn<bool>("dateField");
    QTest::addColumn<bool>("clearToNull");
    // Whether the field is null after clearing. It differs from clearToNull in the last row only:
    // a date field cannot hold empty text, so it ends up null even when null was not asked for.
    QTest::addColumn<bool>("writesNull");
    QTest::newRow("text field, null") << false << true << true;
    QTest::newRow("text field, empty text") << false << false << false;
    QTest::newRow("date field, null") << true << true << true;
    QTest::newRow("date field knows no empty text") << true << false << true;
}

void TestLQComboBox::dateEditOnDataSet()
{
    QFETCH(bool, dateField);
    QFETCH(bool, clearToNull);
    QFETCH(bool, writesNull);
    DataSet ds;
    ds.setFields({DataField("Plan_Date", dateField ? FieldKind::DateTime : FieldKind::Text, 10)});
    ds.open();
    ds.appendRecord({dateField ? QVariant(QDateTime(QDate(2024, 5, 15), QTime(0, 0)))
                               : QVariant(QStringLiteral("2024-05-15"))});
    ds.mergeChangeLog();
    DataSetFieldAccess access(&ds);
    TLQDateEdit edit;
    // The field is called Plan_Date; binding has to find it in lower case too.
    edit.BindField(&access, "plan_date", clearToNull);
    QCOMPARE(edit.dateValue(), QDate(2024, 5, 15));
    QCOMPARE(ds.state(), DataSet::State::Browse);

    edit.setDateValue(QDate(2025, 1, 2));
    QCOMPARE(ds.state(), DataSet::State::Edit);
    QCOMPARE(ds.value(u"Plan_Date").toDate(), QDate(2025, 1, 2));
    if (!dateField) {
        // A text field receives the date as year, month and day with leading zeros, the same form
        // it was read from.
        QCOMPARE(ds.text(u"Plan_Date"), QStringLiteral("2025-01-02"));
    }
    edit.clearDate();
    QCOMPARE(ds.isNull(u"Plan_Date"), writesNull);
    // Not null and yet empty: the text field must hold an empty string, which isNull() alone would
    // not prove.
    if (!writesNull) {
        QCOMPARE(ds.value(u"Plan_Date").toString(), QString());
    }
    ds.post();
    // Posting must keep the difference between null and empty text.
    QCOMPARE(ds.isNull(u"Plan_Date"), writesNull);
}

void TestLQComboBox::dateEditMissingField()
{
    auto ds = makeCustomerDataSet();
    DataSetFieldAccess access(ds.get());
    TLQDateEdit edit;
    try {
        // The customer data set has no such field. The error has to come from the binding itself,
        // not from the first edit; if nothing is thrown, QFAIL ends the test.
        edit.BindField(&access, "Cust_Birthday", true);
        QFAIL("no error");
    } catch (const ClientError& e) {
        QCOMPARE(e.message(), QStringLiteral("指定的字段无效！"));
    }
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
KESTREL_CLIENT_TEST_MAIN(TestLQComboBox)
#include "tst_LQComboBox.moc"
