#include "DataError.h"
#include "DataFixtures.h"
#include "DataSetModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace kestrel;

namespace {

// Order lines of customers: Line_ID, Cust_ID (the key) and a level that may be NULL.
void fillLines(DataSet& ds)
{
    ds.setFields({DataField(QStringLiteral("Line_ID"), FieldKind::Text, 20),
                  DataField(QStringLiteral("Cust_ID"), FieldKind::Text, 20),
                  DataField(QStringLiteral("Line_Level"), FieldKind::Integer)});
    ds.open();
    const QList<QVariantList> rows = {{"l1", "c1", 1}, {"l2", "c2", 2}, {"l3", "c1", QVariant()},
                                      {"l4", "c3", 2}, {"l5", "c1", 3}, {"l6", "", 0}};
    for (const QVariantList& row : rows)
        ds.appendRecord(row);
    ds.mergeChangeLog();
}

// The rows a key filter must show: those of the data set's own order whose key text equals
// the value, found the slow way through the filter expression on a copy.
QStringList expectedLines(const DataSet& ds, const QString& custId)
{
    DataSet copy;
    copy.copyFrom(ds);
    copy.clearKeyFilter();
    copy.setFilter(QStringLiteral("Cust_ID = '%1'").arg(custId));
    copy.setFiltered(true);
    return fixtures::column(copy, QStringLiteral("Line_ID"));
}

} // namespace

class TestDataSetKeyFilter : public QObject
{
    Q_OBJECT

private slots:
    // The index is built once and then only kept up to date: after every kind of change
    // the key's rows must be exactly those a full scan finds, in data-set order.
    void keyRowsFollowEveryChange()
    {
        DataSet ds;
        fillLines(ds);
        const QString key = QStringLiteral("Line_ID");
        auto check = [&](const char* step) {
            for (const QString& cust : {QStringLiteral("c1"), QStringLiteral("c2")}) {
                ds.setKeyFilter(u"Cust_ID", cust);
                const QStringList seen = fixtures::column(ds, key);
                const QStringList wanted = expectedLines(ds, cust);
                if (seen != wanted)
                    QFAIL(qPrintable(
                        QStringLiteral("%1, %2: %3 instead of %4")
                            .arg(QLatin1String(step), cust, seen.join(','), wanted.join(','))));
            }
        };
        check("loaded");
        QCOMPARE(fixtures::column(ds, key), QStringList({"l2"}));

        ds.setKeyFilter(u"Cust_ID", "c1");
        QCOMPARE(ds.recNo(), 0);
        ds.append(); // a new line of the shown customer stays in sight
        ds.setValue(u"Line_ID", "l7");
        ds.setValue(u"Cust_ID", "c1");
        ds.post();
        QCOMPARE(fixtures::column(ds, key), QStringList({"l1", "l3", "l5", "l7"}));
        check("appended");

        ds.setKeyFilter(u"Cust_ID", "c1");
        ds.setRecNo(1);
        ds.insert(); // inserted between rows of the data-set order
        ds.setValue(u"Line_ID", "l8");
        ds.setValue(u"Cust_ID", "c2");
        ds.post();
        check("inserted");

        ds.setKeyFilter(u"Cust_ID", "c1");
        ds.first();
        ds.edit(); // l1 moves to another customer
        ds.setValue(u"Cust_ID", "c2");
        ds.post();
        QCOMPARE(fixtures::column(ds, key), QStringList({"l3", "l5", "l7"}));
        check("key edited");

        ds.setKeyFilter(u"Cust_ID", "c2");
        ds.first();
        ds.deleteRecord();
        check("deleted");

        ds.mergeChangeLog();
        check("merged");

        ds.setKeyFilter(u"Cust_ID", "c1");
        ds.first();
        ds.edit();
        ds.setValue(u"Cust_ID", "c2");
        ds.post();
        ds.cancelUpdates();
        check("cancelled");

        ds.setKeyFilter(u"Cust_ID", "c2");
        ds.last();
        const QString moved = ds.text(u"Line_ID");
        ds.edit();
        ds.setValue(u"Cust_ID", "c1");
        ds.post();
        ds.setKeyFilter(u"Cust_ID", "c1");
        QVERIFY(ds.locate(u"Line_ID", moved));
        QVERIFY(ds.revertRecord());
        check("reverted");

        DataSet loaded;
        loaded.setKeyFilter(u"Cust_ID", "c2");
        loaded.loadPacket(ds.toPacket());
        QCOMPARE(fixtures::column(loaded, key), expectedLines(ds, QStringLiteral("c2")));
    }

    void keyValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("integer given as text")
            << "Line_Level" << QVariant("2") << QStringList({"l2", "l4"});
        QTest::newRow("zero is no NULL") << "Line_Level" << QVariant(0) << QStringList({"l6"});
        QTest::newRow("NULL finds NULL only") << "Line_Level" << QVariant() << QStringList({"l3"});
        QTest::newRow("empty text is no NULL") << "Cust_ID" << QVariant("") << QStringList({"l6"});
        QTest::newRow("value the field cannot hold")
            << "Line_Level" << QVariant("abc") << QStringList();
        QTest::newRow("no such key") << "Cust_ID" << QVariant("c9") << QStringList();
    }

    void keyValues()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QStringList, lines);
        DataSet ds;
        fillLines(ds);
        ds.setKeyFilter(field, value);
        QCOMPARE(fixtures::column(ds, QStringLiteral("Line_ID")), lines);
        QCOMPARE(ds.recNo(), lines.isEmpty() ? -1 : 0);
    }

    void keyFilterBesideTheOtherFilters()
    {
        DataSet ds;
        fillLines(ds);
        ds.setFilter(QStringLiteral("Line_Level > 1"));
        ds.setKeyFilter(u"Cust_ID", "c1");
        // the expression waits for filtering; the key filter does not
        QCOMPARE(fixtures::column(ds, QStringLiteral("Line_ID")), QStringList({"l1", "l3", "l5"}));
        ds.setFiltered(true);
        QCOMPARE(fixtures::column(ds, QStringLiteral("Line_ID")), QStringList({"l5"}));
        ds.setSortFields(QStringLiteral("Line_ID DESC"));
        ds.setFiltered(false);
        QCOMPARE(fixtures::column(ds, QStringLiteral("Line_ID")), QStringList({"l5", "l3", "l1"}));
        ds.clearKeyFilter();
        QCOMPARE(ds.recordCount(), 6);
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setKeyFilter(u"No_Such", "c1"));
        QVERIFY(!ds.hasKeyFilter());
    }

    // Editors wire their rules to one field; a rule that writes the field it watches must
    // not run again for a value that did not change.
    void fieldChangeSignal()
    {
        DataSet ds;
        QObject context;
        QStringList seen;
        ds.onFieldChanged(u"cust_level", &context,
                          [&] { seen << ds.value(u"Cust_Level").toString(); });
        fixtures::fillCustomers(ds); // wired before the fields existed
        seen.clear();
        QSignalSpy anyField(&ds, &DataSet::fieldChanged);
        ds.edit();
        ds.setValue(u"Cust_Level", 3); // unchanged
        ds.setValue(u"Cust_Name", "x");
        ds.setValue(u"Cust_Level", "5");
        ds.setNull(u"Cust_Level");
        ds.post();
        QCOMPARE(seen, QStringList({"5", ""}));
        QCOMPARE(anyField.count(), 3);
        ds.append();
        ds.setValue(u"Cust_Level", 0); // NULL to 0 is a change
        QCOMPARE(seen.size(), 3);
    }

    void flagFieldsShowYesNo()
    {
        DataSet ds;
        ds.setFlagField(u"IsVip");
        ds.setFields({DataField(QStringLiteral("isvip"), FieldKind::Integer),
                      DataField(QStringLiteral("Level"), FieldKind::Integer)});
        ds.open();
        ds.appendRecord({1, 1});
        ds.appendRecord({0, 0});
        ds.appendRecord({QVariant(), 2});
        DataSetModel model(&ds);
        auto shown = [&](int row, int column) {
            return model.data(model.index(row, column)).toString();
        };
        QCOMPARE(shown(0, 0), QStringLiteral("是"));
        QCOMPARE(shown(1, 0), QStringLiteral("否"));
        QCOMPARE(shown(2, 0), QString());
        QCOMPARE(shown(0, 1), QStringLiteral("1"));
        QCOMPARE(model.data(model.index(0, 0), Qt::EditRole), QVariant(qlonglong(1)));
        ds.setFlagField(u"ISVIP", false);
        QCOMPARE(shown(0, 0), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestDataSetKeyFilter)
#include "tst_DataSetKeyFilter.moc"
