/*
 * Checks how a DataSetModel presents a DataSet as an item model: its shape, headers, roles,
 * editing, sorting and the signals it emits when the data set changes. The slots work on local
 * data sets, so no rows or edits carry over between tests. Most are filled by the customer fixture
 * with four rows and six columns, and the model is then built over the data set. Changes run both
 * ways: setData and sort on the model must reach the data set, and direct calls on the data set
 * must show in the model. Where a QAbstractItemModelTester is attached, it listens to the model
 * throughout and turns broken row or index bookkeeping into test failures.
 */
#include "DataError.h"
#include "DataFixtures.h"
#include "DataSet.h"
#include "DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace kestrel;

class TestDataSetModel : public QObject
{
    Q_OBJECT

private slots:
    void shapeAndHeaders()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 6);
        // A field without a caption shows its name as header, one with a caption shows that, and
        // FieldNameRole still gives the plain name.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cust_ID"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("客户名称"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, DataSetModel::FieldNameRole).toString(),
                 QStringLiteral("Cust_Name"));
        // Field names match regardless of case: cust_id reaches Cust_ID. The model already exists,
        // so the new caption has to be read live.
        ds.setFieldCaption(u"cust_id", "编号");
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
    }

    void roles_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QVariant>("edit");
        QTest::newRow("text") << 0 << "Cust_Name"
                              << "北京远航" << QVariant(QString("北京远航"));
        QTest::newRow("integer") << 0 << "Cust_Level"
                                 << "3" << QVariant(qlonglong(3));
        QTest::newRow("currency") << 0 << "Cust_Money"
                                  << "100.5" << QVariant(100.5);
        QTest::newRow("boolean true") << 0 << "Cust_IsVip"
                                      << "是" << QVariant(true);
        QTest::newRow("boolean false") << 1 << "Cust_IsVip"
                                       << "否" << QVariant(false);
        // This row and the next display the same empty string; the edit value and IsNullRole are
        // what tell NULL from empty text.
        QTest::newRow("null") << 2 << "Cust_Money"
                              << "" << QVariant();
        QTest::newRow("empty text") << 2 << "Cust_Memo"
                                    << "" << QVariant(QString(""));
    }

    void roles()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, display);
        QFETCH(QVariant, edit);
        DataSet ds;
        fixtures::fillCustomers(ds);
        DataSetModel model(&ds);
        // The column is looked up by field name, so the data rows do not depend on the field order
        // of the fixture.
        const QModelIndex index = model.index(row, ds.indexOf(field));
        QCOMPARE(model.data(index).toString(), display);
        QCOMPARE(model.data(index, Qt::EditRole), edit);
        QCOMPARE(model.data(index, DataSetModel::IsNullRole).toBool(), edit.isNull());
        QVERIFY(model.flags(index) & Qt::ItemIsEditable);
    }

    void displayFormatter()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        DataSetModel model(&ds);
        // A formatter replaces the default text for every column, so it has to hand the kinds it
        // does not treat to defaultDisplayText. Here 100.5 becomes 100.50, while the boolean in
        // column 4 still reads as 是.
        model.setDisplayFormatter([](const DataField& f, const QVariant& v) {
            return f.kind == FieldKind::Currency && !v.isNull()
                       ? QString::number(v.toDouble(), 'f', 2)
                       : DataSetModel::defaultDisplayText(f, v);
        });
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("100.50"));
        QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("是"));
    }

    void editingWritesThroughTheDataSet()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // With no edit open, setData does the whole cycle itself: it moves the data set to row 2,
        // writes the level and posts, hence Browse state and a Modified row afterwards.
        QVERIFY(model.setData(model.index(2, 2), 7));
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.value(u"Cust_Level"), QVariant(qlonglong(7)));
        QCOMPARE(ds.rowStatus(), RowStatus::Modified);
        QCOMPARE(model.data(model.index(2, 0), DataSetModel::RowStatusRole).toInt(),
                 int(RowStatus::Modified));
        QVERIFY(changed.count() >= 1);

        // a value that does not fit is refused and nothing changes
        QVERIFY(!model.setData(model.index(1, 2), "many"));
        QVERIFY(!model.lastError().isEmpty());
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.valueAt(1, 2), QVariant(qlonglong(1)));
        // Still the one change from row 2: the refused value left no entry in the change log.
        QCOMPARE(ds.changeCount(), 1);

        // an edit in progress on the same row stays open
        ds.setRecNo(0);
        ds.edit();
        QVERIFY(model.setData(model.index(0, 1), "草稿"));
        QCOMPARE(ds.state(), DataSet::State::Edit);
        ds.post();

        // Set after the post, so that no edit is open when the flags lose ItemIsEditable and
        // setData starts to refuse.
        ds.setReadOnly(true);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 1), "x"));
    }

    void sortingSortsTheDataSet()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sort(2, Qt::DescendingOrder);
        // The true in the sort key stands for descending. Level 3 (c1) comes first and level 1
        // (c2) last.
        QCOMPARE(ds.sort(), QList<SortKey>({{"Cust_Level", true}}));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("c1"));
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral("c2"));
        // Column -1 is Qt's convention for no sorting; the sort keys are emptied and c4 is back in
        // the last row.
        model.sort(-1);
        QVERIFY(ds.sort().isEmpty());
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral("c4"));
    }

    void followsDataSetChanges()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        ds.setRecNo(1);
        // The unposted row already counts as a model row: insert signals rowsInserted at once, and
        // cancel must take it out again with rowsRemoved.
        ds.insert();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.rowCount(), 5);
        ds.setValue(u"Cust_ID", "n");
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("n"));
        ds.cancel();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 4);

        ds.deleteRecord();
        QCOMPARE(removed.count(), 2);
        QCOMPARE(model.rowCount(), 3);

        ds.setFilter("Cust_Level=2");
        ds.setFiltered(true);
        QCOMPARE(model.rowCount(), 2);
        // The deleted row returns, but its level is not 2, so the filter still hides it and the
        // count stays at 2. Switching the filter off then shows all four rows.
        ds.cancelUpdates();
        QCOMPARE(model.rowCount(), 2);
        ds.setFiltered(false);
        QCOMPARE(model.rowCount(), 4);
        // A lower bound, so additional resets do not fail the test.
        QVERIFY(reset.count() >= 3);

        ds.disableControls();
        ds.first();
        // Each deletion shrinks the set by one row, which ends the loop. The model is compared
        // again after enableControls, when it must have caught up with all the deletions.
        while (!ds.isEmpty())
            ds.deleteRecord();
        ds.enableControls();
        QCOMPARE(model.rowCount(), 0);

        DataSet other;
        other.setFields({DataField("x", FieldKind::Integer)});
        other.open();
        other.appendRecord({1});
        // Copying replaces the fields as well as the rows, so the model has to change its column
        // count from 6 to 1.
        ds.copyFrom(other);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.rowCount(), 1);
        ds.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void editOfARowThatMovedIsRefused()
    {
        DataSet ds;
        fixtures::fillCustomers(ds);
        // Ascending by level the rows are c2 (1), then c3 and c4 (2), then c1 (3), so row 3 is c1
        // until the pending edit is posted.
        ds.setSortFields("Cust_Level");
        DataSetModel model(&ds);
        ds.setRecNo(0); // c2, level 1
        ds.edit();
        ds.setValue(u"Cust_Level", 9);
        // posting moves c2 to the end, so row 3 no longer is the row the view meant
        QVERIFY(!model.setData(model.index(3, 1), "x"));
        QVERIFY(!model.lastError().isEmpty());
        QCOMPARE(ds.state(), DataSet::State::Browse);
        // The posted level of c2 is the one change; the refused text reached no row.
        QCOMPARE(ds.changeCount(), 1);
        // The same index now works because no pending post can shift the rows any more; row 3 is
        // c2, which the next check confirms.
        QVERIFY(model.setData(model.index(3, 1), "x"));
        QCOMPARE(ds.text(u"Cust_ID"), QStringLiteral("c2"));
    }

    void survivesTheDataSet()
    {
        // Allocated on the heap so that it can be destroyed before the model; with two locals the
        // model, declared later, would go first.
        auto* ds = new DataSet;
        fixtures::fillCustomers(*ds);
        DataSetModel model(ds);
        delete ds;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }
};

// The model is exercised without widgets, so a QCoreApplication is enough. The moc include that
// follows is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_DataSetModel.moc"
