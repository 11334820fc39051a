/*
 * Runs a DataSet through its public calls: cursor moves, edit states, the change log and its
 * delta, searching, sorting, filtering, copying, packets and signals. Most tests load the same
 * four customers, c1 to c4, through fixtures::fillCustomers, which leaves the cursor on c1, so
 * expected keys and positions refer to those rows. Change log cases are table rows that carry a
 * function: it acts on a freshly filled data set, then describe flattens the resulting delta into
 * one string for comparison. No data set is shared between tests, so they can run alone or in any
 * order.
 */
#include "DataError.h"
#include "DataFixtures.h"
#include "DataSet.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace kestrel;
using Scenario = std::function<void(DataSet&)>;
// The test table stores and fetches its columns through Qt's meta-type system, so the function
// type has to be known there.
Q_DECLARE_METATYPE(Scenario)

namespace {

// One line per delta row: kind, key (Cust_ID) and the fields it sets with their state.
QString describe(const DataDelta& d)
{
    QStringList lines;
    for (int i = 0; i < d.rowCount(); ++i) {
        const DataDelta::Row& r = d.row(i);
        // Whatever is neither Modified nor Inserted prints as D, so a new ChangeKind would need
        // its own branch here.
        QString line = r.kind == ChangeKind::Modified   ? QStringLiteral("M ")
                       : r.kind == ChangeKind::Inserted ? QStringLiteral("I ")
                                                        : QStringLiteral("D ");
        // For a changed or deleted row the key comes from the original values: c1 renamed to c1b
        // still prints as c1. An inserted row has no original and prints its new key.
        line += d.keyValue(i, u"cust_id").toString();
        for (int f : d.changedFields(i)) {
            line += QLatin1Char(' ') + d.fields()[f].name;
            if (r.kind == ChangeKind::Modified)
                line += r.changes[f] == FieldChange::SetNull ? QStringLiteral("=null")
                                                             : QStringLiteral("=value");
        }
        lines << line;
    }
    // A delta without rows gives an empty string, which is what the cases with a change count of 0
    // expect.
    return lines.join(QStringLiteral("; "));
}

// Moves the cursor to the row whose Cust_ID is id and posts one field change there. Callers rely
// on the cursor staying on that row afterwards. A failed locate records a test failure and returns
// from this helper alone, so the calling scenario carries on.
void editRow(DataSet& ds, const QString& id, const QString& field, const QVariant& v)
{
    QVERIFY(ds.locate(u"Cust_ID", id));
    ds.edit();
    ds.setValue(field, v);
    ds.post();
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAreFoundIgnoringCase()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        QCOMPARE(ds.fieldIndex(u"cust_name"), 1);
        QCOMPARE(ds.fieldIndex(u"CUST_NAME"), 1);
        QCOMPARE(ds.value(u"cust_name").toString(), QStringLiteral("北京远航"));
        // An unknown name gives -1 from fieldIndex, while reading a value by that name throws.
        QCOMPARE(ds.fieldIndex(u"nope"), -1);
        QVERIFY_THROWS_EXCEPTION(DataError, ds.value(u"nope"));
        // Since lookup ignores case, "a" and "A" would be the same name, so such a field list is
        // refused.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setFields({DataField("a", FieldKind::Text),
                                                          DataField("A", FieldKind::Integer)}));
    }

    void nullIsKeptApartFromEmptyText()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        // Row 1 is c2, whose memo is NULL; row 2 is c3, whose memo is an empty string.
        ds.setRecNo(1);
        QVERIFY(ds.isNull(u"Cust_Memo"));
        // text() turns NULL into an empty string, so isNull() or value() is needed to tell the two
        // apart.
        QCOMPARE(ds.text(u"Cust_Memo"), QString());
        ds.setRecNo(2);
        QVERIFY(!ds.isNull(u"Cust_Memo"));
        QCOMPARE(ds.value(u"Cust_Memo"), QVariant(QString()));
        // In Qt 6 a QVariant that holds an empty QString is not null, so an invalid QVariant can
        // stand for NULL without ambiguity.
        QVERIFY(!ds.value(u"Cust_Memo").isNull());
    }

    void blobBytesAreReadWhereTheyLie()
    {
        DataSet ds;
        ds.setFields({DataField("Id", FieldKind::Integer), DataField("Body", FieldKind::Blob)});
        ds.open();
        QVERIFY(ds.bytes(u"Body").isEmpty()); // no current row
        // The length is passed because the data begins with a zero byte, where a plain C string
        // would end.
        const QByteArray body("\x00\x01blob\xff", 7);
        ds.appendRecord({1, body});
        ds.appendRecord({2, QVariant()});
        ds.first();
        QCOMPARE(ds.bytes(u"Body"), QByteArrayView(body));
        ds.edit();
        ds.setValue(u"Body", QByteArray("edited"));
        // During an edit bytes() shows the pending value; cancel() below brings the stored bytes
        // back.
        QCOMPARE(ds.bytes(u"Body"), QByteArrayView("edited"));
        ds.cancel();
        QCOMPARE(ds.bytes(u"Body"), QByteArrayView(body));
        ds.next();
        // The second record holds NULL, which reads as an empty view just like a missing current
        // row.
        QVERIFY(ds.bytes(u"Body").isEmpty());
        // Id is an Integer field, and bytes() accepts no such field.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.bytes(u"Id"));
    }

    void cursorWalksTheView()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        QStringList seen;
        // eof() turns true only when next() finds no further row, not on arrival at the last one;
        // otherwise c4 would be missing from the list.
        for (ds.first(); !ds.eof(); ds.next())
            seen << ds.text(u"Cust_ID");
        QCOMPARE(seen, QStringList({"c1", "c2", "c3", "c4"}));
        // Running past the end leaves the cursor on the last row, 3, and not on 4. The backward
        // walk relies on bof() in the same way.
        QCOMPARE(ds.recNo(), 3);
        seen.clear();
        for (ds.last(); !ds.bof(); ds.prior())
            seen << ds.text(u"Cust_ID");
        QCOMPARE(seen, QStringList({"c4", "c3", "c2", "c1"}));
        // Valid positions are 0 to 3. A position out of range is refused with false, not an
        // exception.
        QVERIFY(!ds.setRecNo(4));
        QVERIFY(ds.setRecNo(2));
        QCOMPARE(ds.text(u"Cust_ID"), QStringLiteral("c3"));

        DataSet empty;
        empty.setFields(fixtures::customerFields());
        empty.open();
        empty.first();
        QVERIFY(empty.eof() && empty.bof());
        QCOMPARE(empty.recNo(), -1);
        QVERIFY(empty.value(0).isNull()); // fields of an empty set read as NULL
        QVERIFY(empty.isNull(u"Cust_Name"));
        QCOMPARE(empty.text(u"Cust_Name"), QString());
        // The leniency of an empty set ends here: an unknown field name still throws, and so does
        // valueAt(), which names a row that does not exist.
        QVERIFY_THROWS_EXCEPTION(DataError, empty.value(u"nope"));
        QVERIFY_THROWS_EXCEPTION(DataError, empty.valueAt(0, 0));
    }

    void valuesNeedEditState()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setValue(u"Cust_Name", "x"));
        ds.edit();
        QCOMPARE(ds.state(), DataSet::State::Edit);
        // Text is converted to the field's kind when it is set, so "12" reads back as the integer
        // 12. Text that cannot be converted throws at the same point, before any post.
        ds.setValue(u"Cust_Level", "12");
        QCOMPARE(ds.value(u"Cust_Level"), QVariant(qlonglong(12)));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setValue(u"Cust_Level", "twelve"));
        ds.cancel();
        // The stored level of c1 is 3; cancel() drops the 12 that was already accepted into the
        // edit.
        QCOMPARE(ds.value(u"Cust_Level"), QVariant(qlonglong(3)));
        ds.setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(DataError, ds.edit());
    }

    void insertPlacesTheRow()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.setRecNo(1);
        ds.insert();
        // insert() puts the new row at the cursor and pushes c2 down to position 2. The row counts
        // in recordCount() before it is posted, hence 5.
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds.recordCount(), 5);
        ds.setValue(u"Cust_ID", "n1");
        ds.post();
        ds.append();
        ds.setValue(u"Cust_ID", "n2");
        ds.post();
        QCOMPARE(fixtures::column(ds, "Cust_ID"),
                 QStringList({"c1", "n1", "c2", "c3", "c4", "n2"}));
        // Cancelling an insertion removes its row again, so the count falls back from 7 to 6.
        ds.append();
        ds.cancel();
        QCOMPARE(ds.recordCount(), 6);
        QCOMPARE(ds.rowStatusAt(1), RowStatus::Inserted);
    }

    void editOnEmptyDataSetAppends()
    {
        DataSet ds;
        ds.setFields(fixtures::customerFields());
        ds.open();
        // With no row to edit, edit() opens an insertion instead of failing.
        ds.edit();
        QCOMPARE(ds.state(), DataSet::State::Insert);
        ds.setValue(u"Cust_ID", "x");
        ds.post();
        QCOMPARE(ds.recordCount(), 1);
    }

    void appendRecordWithBadValueLeavesNothing()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        // The first two values fit their fields and the third does not. The failed call has to
        // take back the whole row, leave no log entry and return to Browse.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.appendRecord({"c9", "n", "not a number"}));
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(ds.state(), DataSet::State::Browse);
    }

    // Each row holds a function, the expected change count and the delta as describe prints it.
    // The function starts with the cursor on c1, so cases that call edit() without a locate act on
    // c1.
    void changeLog_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<int>("changeCount");
        QTest::addColumn<QString>("delta");

        QTest::newRow("edit then cancel") << Scenario([](DataSet& ds) {
            ds.edit();
            ds.setValue(u"Cust_Name", "x");
            ds.cancel();
        }) << 0 << "";
        // Changes are judged against the original value, not by whether a field was touched, so
        // two posted edits that cancel out leave no entry.
        QTest::newRow("edit set back to the stored value") << Scenario([](DataSet& ds) {
            editRow(ds, "c1", "Cust_Name", "x");
            editRow(ds, "c1", "Cust_Name", "北京远航");
        }) << 0 << "";
        // c1 already has level 3, so this post stores the same value.
        QTest::newRow("post without change") << Scenario([](DataSet& ds) {
            ds.edit();
            ds.setValue(u"Cust_Level", 3);
            ds.post();
        }) << 0 << "";
        QTest::newRow("modify to a value")
            << Scenario([](DataSet& ds) { editRow(ds, "c1", "Cust_Name", "新名"); }) << 1
            << "M c1 Cust_Name=value";
        QTest::newRow("modify to NULL")
            << Scenario([](DataSet& ds) { editRow(ds, "c2", "Cust_Level", QVariant()); }) << 1
            << "M c2 Cust_Level=null";
        // The memo of c2 is NULL, and an empty string counts as a different value. The next case
        // takes the opposite way with c3, whose memo is empty.
        QTest::newRow("NULL to empty text is a change")
            << Scenario([](DataSet& ds) { editRow(ds, "c2", "Cust_Memo", ""); }) << 1
            << "M c2 Cust_Memo=value";
        QTest::newRow("empty text to NULL is a change")
            << Scenario([](DataSet& ds) { editRow(ds, "c3", "Cust_Memo", QVariant()); }) << 1
            << "M c3 Cust_Memo=null";
        // Both posts fold into a single delta row, with the fields in field order.
        QTest::newRow("two edits of one row") << Scenario([](DataSet& ds) {
            editRow(ds, "c1", "Cust_Name", "a");
            editRow(ds, "c1", "Cust_Level", 9);
        }) << 1 << "M c1 Cust_Name=value Cust_Level=value";
        // The row is still named c1, the key under which it was loaded, although its current key
        // is c1b.
        QTest::newRow("key change keeps the original key")
            << Scenario([](DataSet& ds) { editRow(ds, "c1", "Cust_ID", "c1b"); }) << 1
            << "M c1 Cust_ID=value";
        QTest::newRow("insert lists its non-null fields") << Scenario([](DataSet& ds) {
            ds.append();
            ds.setValue(u"Cust_ID", "c9");
            ds.setValue(u"Cust_Name", "新客户");
            ds.post();
        }) << 1 << "I c9 Cust_ID Cust_Name";
        // After post() the cursor is on the new row, so deleteRecord() removes that one. A row
        // that was never part of the original data leaves no trace in the log.
        QTest::newRow("insert then delete is nothing") << Scenario([](DataSet& ds) {
            ds.append();
            ds.setValue(u"Cust_ID", "c9");
            ds.post();
            ds.deleteRecord();
        }) << 0 << "";
        QTest::newRow("insert then edit stays an insert") << Scenario([](DataSet& ds) {
            ds.append();
            ds.setValue(u"Cust_ID", "c9");
            ds.post();
            ds.edit();
            ds.setValue(u"Cust_Level", 5);
            ds.post();
        }) << 1 << "I c9 Cust_ID Cust_Level";
        QTest::newRow("delete") << Scenario([](DataSet& ds) {
            ds.locate(u"Cust_ID", "c3");
            ds.deleteRecord();
        }) << 1 << "D c3";
        // The row is located by its current key zz, yet the deletion is reported under the
        // original key c1.
        QTest::newRow("modify then delete sends the original key") << Scenario([](DataSet& ds) {
            editRow(ds, "c1", "Cust_ID", "zz");
            ds.locate(u"Cust_ID", "zz");
            ds.deleteRecord();
        }) << 1 << "D c1";
        // Reverting c1 restores its name and drops its entry, while the edit of c2 stays in the
        // log.
        QTest::newRow("revert one row") << Scenario([](DataSet& ds) {
            editRow(ds, "c1", "Cust_Name", "a");
            editRow(ds, "c2", "Cust_Name", "b");
            ds.locate(u"Cust_ID", "c1");
            QVERIFY(ds.revertRecord());
            QCOMPARE(ds.text(u"Cust_Name"), QStringLiteral("北京远航"));
        }) << 1 << "M c2 Cust_Name=value";
        // The delta follows row position, not time: c4 is deleted first but listed after c2. The
        // deleted row keeps its place, ahead of the appended c5.
        QTest::newRow("changes in data-set order") << Scenario([](DataSet& ds) {
            ds.locate(u"Cust_ID", "c4");
            ds.deleteRecord();
            editRow(ds, "c2", "Cust_IsVip", true);
            ds.append();
            ds.setValue(u"Cust_ID", "c5");
            ds.post();
        }) << 3 << "M c2 Cust_IsVip=value; D c4; I c5 Cust_ID";
        // With logging off the edit and the deletion still take effect, but neither is recorded.
        QTest::newRow("without logging") << Scenario([](DataSet& ds) {
            ds.setLogChanges(false);
            editRow(ds, "c1", "Cust_Name", "a");
            ds.locate(u"Cust_ID", "c2");
            ds.deleteRecord();
        }) << 0 << "";
    }

    void changeLog()
    {
        QFETCH(Scenario, scenario);
        QFETCH(int, changeCount);
        QFETCH(QString, delta);
        DataSet ds;
        fixtures::fillCustomers(ds);
        // The fixture has to be loaded before this call, since the scenarios locate and edit its
        // rows.
        scenario(ds);
        QCOMPARE(ds.changeCount(), changeCount);
        QCOMPARE(describe(ds.delta()), delta);
    }

    void deltaCarriesOriginalsAndNewValues()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        editRow(ds, "c1", "Cust_Name", "新名");
        const DataDelta d = ds.delta();
        QCOMPARE(d.rowCount(), 1);
        const DataDelta::Row& r = d.row(0);
        QCOMPARE(r.original[1].toString(), QStringLiteral("北京远航"));
        QCOMPARE(r.values[1].toString(), QStringLiteral("新名"));
        QCOMPARE(r.changes[0], FieldChange::Unchanged);
        // The original holds the whole row, so an unchanged field such as the memo at index 5 can
        // be read from the delta too.
        QCOMPARE(r.original[5].toString(), QStringLiteral("老客户"));
    }

    void cancelUpdatesRestoresEverything()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        // Snapshot to compare with after the undo; equal packets show more than equal keys would.
        const QByteArray before = ds.toPacket(false);
        editRow(ds, "c1", "Cust_Name", "a");
        editRow(ds, "c2", "Cust_Level", QVariant());
        ds.locate(u"Cust_ID", "c3");
        ds.deleteRecord();
        ds.setRecNo(0);
        ds.insert();
        ds.setValue(u"Cust_ID", "new");
        ds.post();
        // Two modified rows, one deleted and one inserted make four.
        QCOMPARE(ds.changeCount(), 4);
        ds.cancelUpdates();
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(ds.toPacket(false), before);
        QCOMPARE(fixtures::column(ds, "Cust_ID"), QStringList({"c1", "c2", "c3", "c4"}));
    }

    void mergeAcceptsTheChanges()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        editRow(ds, "c1", "Cust_Name", "a");
        ds.locate(u"Cust_ID", "c3");
        ds.deleteRecord();
        ds.append();
        ds.setValue(u"Cust_ID", "c5");
        ds.mergeChangeLog(); // posts the pending insertion first
        QCOMPARE(ds.changeCount(), 0);
        QVERIFY(ds.delta().isEmpty());
        QCOMPARE(fixtures::column(ds, "Cust_ID"), QStringList({"c1", "c2", "c4", "c5"}));
        // The merged values are now the originals, so there is nothing left to cancel and the name
        // stays "a".
        ds.cancelUpdates();
        QCOMPARE(fixtures::column(ds, "Cust_Name").first(), QStringLiteral("a"));
    }

    void fieldChangeOfCurrentRow()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.edit();
        ds.setValue(u"Cust_Memo", QVariant());
        ds.setValue(u"Cust_Name", "n");
        // The change state is available while the edit is still pending, and it reads the same
        // after post().
        QCOMPARE(ds.fieldChange(ds.indexOf(u"Cust_Memo")), FieldChange::SetNull);
        QCOMPARE(ds.fieldChange(ds.indexOf(u"Cust_Name")), FieldChange::SetValue);
        QCOMPARE(ds.fieldChange(ds.indexOf(u"Cust_ID")), FieldChange::Unchanged);
        QCOMPARE(ds.originalValue(ds.indexOf(u"Cust_Name")).toString(), QStringLiteral("北京远航"));
        ds.post();
        QCOMPARE(ds.rowStatus(), RowStatus::Modified);
        QCOMPARE(ds.fieldChange(ds.indexOf(u"Cust_Memo")), FieldChange::SetNull);
    }

    void deleteByKeyDelta()
    {
        // Builds a delta of one deletion without any data set. The quote in the key has to come
        // through unchanged.
        const DataDelta d = DataDelta::deleteByKey("Cust_ID", "k'1");
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.row(0).kind, ChangeKind::Deleted);
        QCOMPARE(d.keyValue(0, u"cust_id").toString(), QStringLiteral("k'1"));
        QCOMPARE(d.fields().first().size, 4000);
    }

    // An empty found means that no row matches. Options travel as int so that flags can be
    // combined with | and turned into LocateOptions in the test.
    void locate_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("found");

        const int ci = int(LocateOption::CaseInsensitive);
        const int partial = int(LocateOption::PartialKey);
        const int contains = int(LocateOption::Contains);
        QTest::newRow("exact") << QStringList{"Cust_Name"} << QVariantList{"abc"} << 0 << "c3";
        QTest::newRow("exact is case-sensitive")
            << QStringList{"Cust_Name"} << QVariantList{"ABC"} << 0 << "";
        QTest::newRow("exact ignoring case")
            << QStringList{"Cust_Name"} << QVariantList{"ABC"} << ci << "c3";
        QTest::newRow("prefix") << QStringList{"Cust_Name"} << QVariantList{"上海"} << partial
                                << "c2";
        // Both "abc" of c3 and "ABD" of c4 start with "ab" when case is ignored; the first row in
        // the view wins.
        QTest::newRow("prefix ignoring case")
            << QStringList{"Cust_Name"} << QVariantList{"ab"} << (partial | ci) << "c3";
        QTest::newRow("contains") << QStringList{"Cust_Name"} << QVariantList{"远"} << contains
                                  << "c1";
        QTest::newRow("contains ignoring case")
            << QStringList{"Cust_Name"} << QVariantList{"BD"} << (contains | ci) << "c4";
        QTest::newRow("number") << QStringList{"Cust_Level"} << QVariantList{2} << 0 << "c3";
        // The text "1" matches the integer level 1, so search values are compared by the field's
        // kind.
        QTest::newRow("number as text")
            << QStringList{"Cust_Level"} << QVariantList{"1"} << 0 << "c2";
        // Level 2 fits c3 and c4, and the second field narrows it to c4. Field names ignore case
        // here as well.
        QTest::newRow("two fields")
            << QStringList{"cust_level", "CUST_ISVIP"} << QVariantList{2, true} << 0 << "c4";
        // A null search value finds the row whose field is NULL.
        QTest::newRow("null") << QStringList{"Cust_Money"} << QVariantList{QVariant()} << 0 << "c3";
        QTest::newRow("no match") << QStringList{"Cust_Name"} << QVariantList{"zzz"} << 0 << "";
    }

    void locate()
    {
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(QString, found);
        DataSet ds;
        fixtures::fillCustomers(ds);
        // Starts on c2, so that a failed search can be seen to leave the cursor there, and a hit
        // on c1 shows that rows before the cursor are searched too.
        ds.setRecNo(1);
        const bool ok = ds.locate(fields, values, LocateOptions(options));
        QCOMPARE(ok, !found.isEmpty());
        QCOMPARE(ds.text(u"Cust_ID"), found.isEmpty() ? QStringLiteral("c2") : found);
    }

    void sort_data()
    {
        QTest::addColumn<QString>("sortText");
        QTest::addColumn<QStringList>("order");
        // c3 and c4 share level 2 and keep their load order. The descending case keeps c3 before
        // c4 as well: ties are not reversed.
        QTest::newRow("integer ascending, stable")
            << "Cust_Level" << QStringList{"c2", "c3", "c4", "c1"};
        QTest::newRow("integer descending, stable")
            << "cust_level desc" << QStringList{"c1", "c3", "c4", "c2"};
        // Within level 2 the money of c3 is NULL. NULL sorts lowest, so DESC puts c4 ahead of c3.
        QTest::newRow("two fields")
            << "Cust_Level;Cust_Money DESC" << QStringList{"c2", "c4", "c3", "c1"};
        QTest::newRow("nulls first") << "Cust_Money" << QStringList{"c3", "c4", "c2", "c1"};
        // True ranks above false, so descending order brings the VIP rows c1 and c4 first.
        QTest::newRow("boolean") << "Cust_IsVip DESC;Cust_ID"
                                 << QStringList{"c1", "c4", "c2", "c3"};
        QTest::newRow("none") << "" << QStringList{"c1", "c2", "c3", "c4"};
    }

    void sort()
    {
        QFETCH(QString, sortText);
        QFETCH(QStringList, order);
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.setSortFields(sortText);
        QCOMPARE(fixtures::column(ds, "Cust_ID"), order);
    }

    void sortKeepsRowsInPlaceAfterEdit()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.setSort({{"Cust_Level", false}});
        // Level 10 moves c2 from the first position to the last as soon as the edit is posted.
        editRow(ds, "c2", "Cust_Level", 10);
        QCOMPARE(fixtures::column(ds, "Cust_ID"), QStringList({"c3", "c4", "c1", "c2"}));
        QCOMPARE(ds.text(u"Cust_ID"), QStringLiteral("c2")); // the cursor follows the row
        // An unknown field and an unknown direction word are both refused.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setSortFields("Nope"));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setSortFields("Cust_ID sideways"));
    }

    void sortsChineseTextByPinyin()
    {
        DataSet ds;
        ds.setFields({DataField("n", FieldKind::Text)});
        ds.open();
        // Plain code point order would put 上海 first, since 上 is U+4E0A and 北 is U+5317. By pinyin
        // the order is Beijing, Guangzhou, Shanghai, Shenzhen.
        for (const char* s : {"上海", "深圳", "北京", "广州"})
            ds.appendRecord({QString::fromUtf8(s)});
        ds.setSortFields("n");
        QCOMPARE(fixtures::column(ds, "n"), QStringList({"北京", "广州", "上海", "深圳"}));
    }

    void filterByExpressionAndPredicate()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.setFilter("Cust_Level=2");
        QCOMPARE(ds.recordCount(), 4); // filtering still off
        ds.setFiltered(true);
        QCOMPARE(fixtures::column(ds, "Cust_ID"), QStringList({"c3", "c4"}));
        QString wanted = "b";
        // The predicate holds wanted by reference, so it must not outlive that variable. The data
        // set cannot notice a change to it, which is why refilter() is called after the new value
        // is set.
        ds.setRecordFilter(
            [&wanted](const RecordRef& r) { return r.text(u"cust_name").contains(wanted); });
        QCOMPARE(fixtures::column(ds, "Cust_ID"), QStringList({"c3"}));
        wanted = "B";
        ds.refilter();
        QCOMPARE(fixtures::column(ds, "Cust_ID"), QStringList({"c4"}));
        // With the predicate gone the expression alone decides, so c3, at level 2, is back in view
        // and can be located.
        ds.clearRecordFilter();
        // an edit that leaves the filter takes the row out of the view
        ds.locate(u"Cust_ID", "c3");
        ds.edit();
        ds.setValue(u"Cust_Level", 5);
        ds.post();
        QCOMPARE(fixtures::column(ds, "Cust_ID"), QStringList({"c4"}));
        // a bad expression leaves the old filter in force
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setFilter("Cust_Level=="));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setFilter("Nope=1"));
        QCOMPARE(ds.filter(), QStringLiteral("Cust_Level=2"));
        // Only c4 still has level 2, because c3 was raised to 5 above.
        QCOMPARE(ds.recordCount(), 1);
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 4);
    }

    void copyKeepsOwnFilterAndTakesTheLog()
    {
        DataSet source;
        fixtures::fillCustomers(source);
        editRow(source, "c1", "Cust_Level", 2);
        DataSet copy;
        copy.setFilter("Cust_Level = 2");
        copy.setFiltered(true);
        copy.copyFrom(source);
        // The copy's own filter is applied to the incoming rows, and c1 now passes it with level 2
        // instead of 3.
        QCOMPARE(fixtures::column(copy, "Cust_ID"), QStringList({"c1", "c3", "c4"}));
        QCOMPARE(copy.changeCount(), 1);
        // Passing false leaves the log behind. The source keeps its own entry either way.
        copy.copyFrom(source, false);
        QCOMPARE(copy.changeCount(), 0);
        QCOMPARE(source.changeCount(), 1);
    }

    void filterThatNoLongerFitsTheFields()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.setFilter("Cust_Level=2");
        DataSet other;
        other.setFields({DataField("x", FieldKind::Integer)});
        other.open();
        other.appendRecord({1});
        ds.copyFrom(other); // filtering is off: the stale filter does not matter yet
        QCOMPARE(ds.recordCount(), 1);
        // Switching on checks the filter against the current fields; Cust_Level is gone, so the
        // call throws and the flag stays off.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setFiltered(true));
        QVERIFY(!ds.isFiltered());

        // Loading the customers again brings back their fields, so the same clash can be tried
        // with filtering already on.
        fixtures::fillCustomers(ds);
        ds.setFilter("Cust_Level=2");
        ds.setFiltered(true);
        QVERIFY_THROWS_EXCEPTION(DataError, ds.copyFrom(other)); // loaded, filtering switched off
        QVERIFY(!ds.isFiltered());
        QCOMPARE(ds.recordCount(), 1);
    }

    void disabledControlsSendOneReset()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        QSignalSpy changed(&ds, &DataSet::rowChanged);
        QSignalSpy reset(&ds, &DataSet::resetDone);
        QSignalSpy about(&ds, &DataSet::aboutToReset);
        QSignalSpy current(&ds, &DataSet::currentChanged);
        // The calls nest: two disables need two enables, and the reset goes out with the second
        // one.
        ds.disableControls();
        ds.disableControls();
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            ds.setValue(u"Cust_Level", 0);
            ds.post();
        }
        ds.enableControls();
        QCOMPARE(reset.count(), 0);
        ds.enableControls();
        // Four rows were posted, yet no rowChanged was sent for them; the single reset stands in
        // for all four.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(about.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(current.count(), 1);

        // locating with controls disabled moves without any view signal
        about.clear();
        reset.clear();
        ds.disableControls();
        ds.locate(u"Cust_ID", "c2");
        ds.enableControls();
        QCOMPARE(about.count(), 0);
        QCOMPARE(reset.count(), 0);
    }

    void bookmarksFollowTheirRow()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.locate(u"Cust_ID", "c3");
        const DataSet::Bookmark mark = ds.bookmark();
        QVERIFY(mark != 0);
        // Sorting, editing another row and merging the log may all shift positions, but the
        // bookmark belongs to the row and not to its index.
        ds.setSortFields("Cust_Name DESC");
        ds.setRecNo(0);
        editRow(ds, "c1", "Cust_Name", "z");
        ds.mergeChangeLog();
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.text(u"Cust_ID"), QStringLiteral("c3"));
        ds.setFilter("Cust_ID <> 'c3'");
        ds.setFiltered(true);
        // A row hidden by the filter cannot be reached, although its bookmark becomes usable again
        // once the row is visible.
        QVERIFY(!ds.gotoBookmark(mark));
        ds.setFiltered(false);
        ds.locate(u"Cust_ID", "c3");
        ds.deleteRecord();
        QVERIFY(!ds.gotoBookmark(mark));
        // Zero is never a valid bookmark, which is why the one taken above is checked to be
        // nonzero.
        QVERIFY(!ds.gotoBookmark(0));
    }

    void commandTextSurvivesReloads()
    {
        DataSet ds;
        // Set before the load on purpose: neither filling the set nor loading a packet may clear
        // it.
        ds.setCommandText("000007pmx_Abc");
        fixtures::fillCustomers(ds);
        ds.loadPacket(ds.toPacket());
        QCOMPARE(ds.commandText(), QStringLiteral("000007pmx_Abc"));
    }

    void copyDropsTheOthersEditBuffer()
    {
        DataSet source;
        fixtures::fillCustomers(source);
        source.edit();
        source.setValue(u"Cust_Memo", QString(100000, QChar('x')));
        DataSet copy;
        copy.copyFrom(source);
        // The unposted text of the source stays behind; the copy receives the stored memo.
        QCOMPARE(copy.value(u"Cust_Memo").toString(), QStringLiteral("老客户"));
        copy.first();
        copy.edit();
        copy.setValue(u"Cust_Memo", "y");
        copy.post(); // reuses the freed buffer slot
        QCOMPARE(copy.delta().rowCount(), 1);
        QCOMPARE(source.state(), DataSet::State::Edit);
    }

    void repeatedEditsKeepEveryValue()
    {
        // many large edits make the text store reclaim the space of replaced values
        DataSet ds;
        fixtures::fillCustomers(ds);
        for (int i = 0; i < 300; ++i) {
            ds.setRecNo(i % 4);
            ds.edit();
            // Every round uses a character of its own, so text left over from an earlier edit
            // would show up in the comparison below.
            ds.setValue(u"Cust_Memo", QString(2000, QChar(0x4E00 + i)));
            ds.post();
            // Merges on rounds 0, 7, 14 and so on up to 294, so the originals are dropped at
            // varying points between the edits.
            if (i % 7 == 0)
                ds.mergeChangeLog();
        }
        for (int row = 0; row < 4; ++row) {
            // For row 0 this is round 296 and for row 3 it is 299.
            const int last = 296 + row; // the last i with i % 4 == row
            QCOMPARE(ds.textAt(row, ds.indexOf(u"Cust_Memo")), QString(2000, QChar(0x4E00 + last)));
        }
        QCOMPARE(fixtures::column(ds, "Cust_Name"),
                 QStringList({"北京远航", "上海星辰", "abc", "ABD"}));
        // Undoes rounds 295 to 299, the edits made since the last merge. The packet round trip
        // then checks the data that remains.
        ds.cancelUpdates();
        DataSet back;
        back.loadPacket(ds.toPacket());
        QCOMPARE(back.toPacket(), ds.toPacket());
    }

    void assignFieldsByNameCopiesMatchingFields()
    {
        DataSet source;
        fixtures::fillCustomers(source);
        DataSet target;
        target.setFields({DataField("CUST_ID", FieldKind::Text),
                          DataField("Other", FieldKind::Integer),
                          DataField("cust_level", FieldKind::Text)});
        target.open();
        target.append();
        // Returns the number of fields copied: CUST_ID and cust_level match despite their case.
        // Other has no counterpart and stays NULL, and the integer level 3 arrives as the text
        // "3".
        QCOMPARE(target.assignFieldsByName(source.currentRecord()), 2);
        target.post();
        QCOMPARE(target.currentRecord().values(), QVariantList({"c1", QVariant(), "3"}));
        // After post() the target is no longer being edited, so assigning throws as a single
        // setValue() would.
        QVERIFY_THROWS_EXCEPTION(DataError, target.assignFieldsByName(source.currentRecord()));
    }

    void currentRowNotices()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        QList<int> rows;
        // Connected after the fixture is loaded, so the notices from loading are not recorded.
        connect(&ds, &DataSet::currentChanged, this, [&rows](int row) { rows << row; });
        ds.next();
        ds.next();
        ds.first();
        ds.first(); // already there: no notice
        ds.locate(u"Cust_ID", "c4");
        ds.locate(u"Cust_ID", "nope");
        ds.append();
        ds.cancel();
        // The two next() calls give 1 and 2, first() gives 0 and finding c4 gives 3. The failed
        // search gives nothing, append() moves to the new row 4, and cancel() returns to 3.
        QCOMPARE(rows, QList<int>({1, 2, 0, 3, 4, 3}));
    }

    void insertForbidden()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.setInsertAllowed(false);
        // A forbidden insertion is ignored without an exception, so a caller has to look at the
        // state to notice it.
        ds.append();
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.recordCount(), 4);
    }

    void closeAndClear()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        ds.clear();
        // clear() removes the rows but leaves the set open; after close() even a cursor move
        // throws.
        QVERIFY(ds.isActive());
        QCOMPARE(ds.recordCount(), 0);
        ds.close();
        QVERIFY(!ds.isActive());
        QVERIFY_THROWS_EXCEPTION(DataError, ds.first());
        QVERIFY_THROWS_EXCEPTION(DataError, ds.deleteRecord());
    }
};

// Provides a main() with a core application and no GUI, so the tests need no display. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_DataSet.moc"
