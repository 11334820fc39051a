#include "DataError.h"
#include "DataFixtures.h"
#include "DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace kestrel;

namespace {

// What a view must show: the rows a view made afresh with the same filters and sort shows.
QStringList freshRows(DataSet& view)
{
    std::unique_ptr<DataSet> fresh(view.createView());
    if (view.isFiltered()) {
        fresh->setFilter(view.filter());
        fresh->setFiltered(true);
    }
    if (view.hasKeyFilter())
        fresh->setKeyFilter(view.keyFilterField(), view.keyFilterValue());
    fresh->setSort(view.sort());
    return fixtures::column(*fresh, QStringLiteral("Cust_ID"));
}

// Customers c1..c8 with levels 1..4 and names that sort differently from their keys.
void fillMany(DataSet& ds)
{
    ds.setFields(fixtures::customerFields());
    ds.open();
    const QStringList names{"张三", "李四", "王五", "赵六", "阿里", "北方", "中原", "南山"};
    for (int i = 0; i < names.size(); ++i)
        ds.appendRecord({QStringLiteral("c%1").arg(i + 1), names[i], i % 4 + 1, 10.0 * i, i % 2 == 0,
                         QString()});
    ds.mergeChangeLog();
    ds.first();
}

QString currentId(const DataSet& view)
{
    return view.isEmpty() ? QString() : view.text(u"Cust_ID");
}

} // namespace

class TestDataSetViews : public QObject
{
    Q_OBJECT

private slots:
    // Each view narrows and orders the same rows its own way; what one posts, deletes or
    // reverts is where it belongs in every other one at once.
    void viewsFollowEachOthersChanges()
    {
        DataSet ds;
        fillMany(ds);
        std::unique_ptr<DataSet> levels(ds.createView());
        std::unique_ptr<DataSet> names(ds.createView());
        levels->setFilter(QStringLiteral("Cust_Level >= 3"));
        levels->setFiltered(true);
        levels->setSortFields(QStringLiteral("Cust_Level DESC"));
        names->setSortFields(QStringLiteral("Cust_Name"));
        QCOMPARE(fixtures::column(*levels, "Cust_ID"), QStringList({"c4", "c8", "c3", "c7"}));
        QCOMPARE(fixtures::column(ds, "Cust_ID").size(), 8);

        // an edit through the unsorted data set moves the row into and within the others
        QVERIFY(ds.locate(u"Cust_ID", "c1"));
        ds.edit();
        ds.setValue(u"Cust_Level", 4);
        ds.setValue(u"Cust_Name", "阿阿");
        QCOMPARE(fixtures::column(*levels, "Cust_ID").size(), 4); // not before the post
        ds.post();
        QCOMPARE(fixtures::column(*levels, "Cust_ID"), QStringList({"c1", "c4", "c8", "c3", "c7"}));
        QCOMPARE(fixtures::column(*names, "Cust_ID"), freshRows(*names));
        QCOMPARE(names->textAt(0, 0), QStringLiteral("c1"));

        // a new row through one view, a deletion through another
        names->append();
        names->setValue(u"Cust_ID", "c9");
        names->setValue(u"Cust_Name", "中间");
        names->setValue(u"Cust_Level", 3);
        names->post();
        QVERIFY(levels->locate(u"Cust_ID", "c4"));
        levels->deleteRecord();
        QCOMPARE(fixtures::column(*levels, "Cust_ID"), QStringList({"c1", "c8", "c3", "c7", "c9"}));
        QVERIFY(!fixtures::column(*names, "Cust_ID").contains("c4"));
        QCOMPARE(fixtures::column(ds, "Cust_ID"), freshRows(ds));

        // a reverted edit goes back where it was, everywhere
        QVERIFY(names->locate(u"Cust_ID", "c1"));
        QVERIFY(names->revertRecord());
        QCOMPARE(fixtures::column(*levels, "Cust_ID"), QStringList({"c8", "c3", "c7", "c9"}));
        QCOMPARE(fixtures::column(*names, "Cust_ID"), freshRows(*names));
    }

    // Random edits through random views: after every step each view shows exactly what a
    // fresh view with its filters and sort shows, and keeps its current row when it can.
    void randomChangesKeepEveryViewExact()
    {
        DataSet ds;
        fillMany(ds);
        std::vector<std::unique_ptr<DataSet>> views;
        for (int i = 0; i < 4; ++i)
            views.emplace_back(ds.createView());
        views[0]->setFilter(QStringLiteral("Cust_Level = 2 or Cust_Level = 3"));
        views[0]->setFiltered(true);
        views[1]->setSortFields(QStringLiteral("Cust_Name DESC;Cust_ID"));
        views[2]->setKeyFilter(u"Cust_Level", 1);
        views[2]->setSortFields(QStringLiteral("Cust_Money"));
        views[3]->setFilter(QStringLiteral("Cust_IsVip"));
        views[3]->setFiltered(true);
        views[3]->setSortFields(QStringLiteral("Cust_Level;Cust_Name"));
        QList<DataSet*> all{&ds};
        for (auto& v : views)
            all << v.get();

        QRandomGenerator rng(38);
        int nextId = 100;
        for (int step = 0; step < 400; ++step) {
            DataSet& actor = *all[int(rng.bounded(all.size()))];
            QMap<DataSet*, QString> currents;
            for (DataSet* v : all)
                currents[v] = currentId(*v);
            const int op = int(rng.bounded(4));
            if (op == 0 || actor.isEmpty()) {
                actor.append();
                actor.setValue(u"Cust_ID", QStringLiteral("n%1").arg(nextId++));
                actor.setValue(u"Cust_Name", QStringLiteral("客%1").arg(rng.bounded(50)));
                actor.setValue(u"Cust_Level", int(rng.bounded(4)) + 1);
                actor.setValue(u"Cust_Money", double(rng.bounded(100)));
                actor.setValue(u"Cust_IsVip", rng.bounded(2) == 1);
                actor.post();
            } else if (op == 1) {
                actor.setRecNo(int(rng.bounded(actor.recordCount())));
                actor.deleteRecord();
            } else {
                actor.setRecNo(int(rng.bounded(actor.recordCount())));
                const QString moved = currentId(actor);
                actor.edit();
                actor.setValue(u"Cust_Level", int(rng.bounded(4)) + 1);
                actor.setValue(u"Cust_Name", QStringLiteral("改%1").arg(rng.bounded(50)));
                actor.setValue(u"Cust_IsVip", rng.bounded(2) == 1);
                actor.post();
                currents[&actor] = moved;
            }
            if (step % 97 == 0)
                ds.mergeChangeLog(); // record ids move under every view
            for (DataSet* v : all) {
                const QStringList rows = fixtures::column(*v, "Cust_ID");
                if (rows != freshRows(*v))
                    QFAIL(qPrintable(QStringLiteral("step %1 (op %2): %3 instead of %4")
                                         .arg(step)
                                         .arg(op)
                                         .arg(rows.join(','), freshRows(*v).join(','))));
                if (v != &actor && rows.contains(currents[v]) && currentId(*v) != currents[v])
                    QFAIL(qPrintable(QStringLiteral("step %1 (op %2, view %3): on %4 instead of %5")
                                         .arg(step)
                                         .arg(op)
                                         .arg(all.indexOf(v))
                                         .arg(currentId(*v), currents[v])));
            }
        }
    }

    // However many views made the changes, the change log is one: one delta to send, and
    // merging or cancelling through any view settles it for all.
    void oneChangeLogForAllViews()
    {
        DataSet ds;
        fillMany(ds);
        std::unique_ptr<DataSet> a(ds.createView());
        std::unique_ptr<DataSet> b(ds.createView());
        b->setFilter(QStringLiteral("Cust_Level = 1"));
        b->setFiltered(true);
        QVERIFY(a->locate(u"Cust_ID", "c2"));
        a->edit();
        a->setValue(u"Cust_Memo", "改过");
        a->post();
        b->first();
        b->deleteRecord(); // c1
        ds.append();
        ds.setValue(u"Cust_ID", "c10");
        ds.post();
        QCOMPARE(ds.changeCount(), 3);
        QCOMPARE(a->delta().rowCount(), 3);
        QCOMPARE(b->toPacket(), ds.toPacket());

        b->mergeChangeLog();
        QVERIFY(!ds.hasChanges() && !a->hasChanges());
        QCOMPARE(fixtures::column(*a, "Cust_ID"), freshRows(*a));
        QCOMPARE(fixtures::column(*b, "Cust_ID"), QStringList({"c5"}));

        // cancelling keeps another view's edit of a row that stays, drops one of a new row
        a->first();
        a->edit();
        a->setValue(u"Cust_Memo", "未保存");
        QVERIFY(b->locate(u"Cust_ID", "c5"));
        b->edit();
        b->setValue(u"Cust_Memo", "另一窗口");
        b->post();
        ds.append();
        ds.setValue(u"Cust_ID", "c11");
        ds.post();
        std::unique_ptr<DataSet> c(ds.createView());
        QVERIFY(c->locate(u"Cust_ID", "c11"));
        c->edit();
        QSignalSpy cState(c.get(), &DataSet::stateChanged);
        ds.cancelUpdates();
        QVERIFY(!ds.hasChanges());
        QCOMPARE(a->state(), DataSet::State::Edit);
        QCOMPARE(a->text(u"Cust_Memo"), QStringLiteral("未保存"));
        QCOMPARE(c->state(), DataSet::State::Browse);
        QCOMPARE(cState.count(), 1);
        QVERIFY(!fixtures::column(*c, "Cust_ID").contains("c11"));
        QCOMPARE(b->text(u"Cust_Memo"), QString());
        a->post();
        QCOMPARE(ds.changeCount(), 1);
    }

    // A row deleted under another view's edit ends that edit; a view's half-made row is
    // its own until posted and goes with the view.
    void pendingEditsStayWithTheirView()
    {
        DataSet ds;
        fillMany(ds);
        std::unique_ptr<DataSet> editor(ds.createView());
        editor->setKeyFilter(u"Cust_ID", "c3");
        editor->edit();
        editor->setValue(u"Cust_Name", "编辑中");
        QVERIFY(ds.editInProgress());
        QCOMPARE(ds.text(u"Cust_Name"), QStringLiteral("张三")); // not posted yet
        QVERIFY(ds.locate(u"Cust_ID", "c3"));
        ds.deleteRecord();
        QCOMPARE(editor->state(), DataSet::State::Browse);
        QVERIFY(editor->isEmpty());
        QVERIFY(!ds.editInProgress());

        {
            std::unique_ptr<DataSet> adder(ds.createView());
            adder->append();
            adder->setValue(u"Cust_ID", "c99");
            QVERIFY(!fixtures::column(ds, "Cust_ID").contains("c99"));
        }
        QCOMPARE(ds.changeCount(), 1); // the deletion alone
        ds.mergeChangeLog();
        QCOMPARE(fixtures::column(ds, "Cust_ID"), freshRows(ds));
    }

    // Another view's changes keep this view's current row, and a grid over this view gets
    // row signals, not a reset, so that its selection and scroll position stay.
    void currentRowAndGridSurviveOtherViews()
    {
        DataSet ds;
        fillMany(ds);
        std::unique_ptr<DataSet> list(ds.createView());
        std::unique_ptr<DataSet> other(ds.createView());
        DataSetModel model(list.get());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(list->locate(u"Cust_ID", "c5"));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moved(list.get(), &DataSet::currentChanged);

        other->setFilter(QStringLiteral("Cust_Level = 1"));
        other->setFiltered(true);
        other->setSortFields(QStringLiteral("Cust_Name"));
        QVERIFY(other->locate(u"Cust_ID", "c1"));
        other->deleteRecord(); // before c5 in the list
        other->append();
        other->setValue(u"Cust_ID", "c0");
        other->setValue(u"Cust_Level", 1);
        other->post();
        QCOMPARE(currentId(*list), QStringLiteral("c5"));
        QCOMPARE(list->recNo(), 3);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moved.count(), 0);

        QVERIFY(other->locate(u"Cust_ID", "c5"));
        other->deleteRecord();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(currentId(*list), QStringLiteral("c6"));
        QCOMPARE(model.rowCount(), list->recordCount());

        // reloading the rows resets every view to its first row, filters kept
        DataSet source;
        fillMany(source);
        other->loadPacket(source.toPacket());
        QCOMPARE(fixtures::column(*other, "Cust_ID"), QStringList({"c5", "c1"}));
        QCOMPARE(currentId(*list), QStringLiteral("c1"));
        QCOMPARE(model.rowCount(), 8);
    }

    // A reload whose fields no longer fit a view's filter still loads; that view is left
    // unfiltered, while the view that loaded hears about its own filter.
    void reloadWithOtherFieldsLeavesForeignFiltersOff()
    {
        DataSet ds;
        fillMany(ds);
        std::unique_ptr<DataSet> view(ds.createView());
        view->setFilter(QStringLiteral("Cust_Level = 2"));
        view->setFiltered(true);
        DataSet narrow;
        narrow.setFields({DataField("Cust_ID", FieldKind::Text, 10)});
        narrow.open();
        narrow.appendRecord({"x1"});
        ds.loadPacket(narrow.toPacket());
        QCOMPARE(fixtures::column(*view, "Cust_ID"), QStringList({"x1"}));
        QVERIFY(!view->isFiltered());

        view->setFilter(QStringLiteral("Cust_ID = 'c2'"));
        view->setFiltered(true);
        DataSet wide;
        fillMany(wide);
        ds.loadPacket(wide.toPacket());
        QCOMPARE(fixtures::column(*view, "Cust_ID"), QStringList({"c2"}));
    }

    // A data set the windows share refuses to be narrowed or sorted itself, and no table
    // model shows it; its views take all of that.
    void sharedSetsWorkThroughViews()
    {
        DataSet ds;
        ds.setObjectName(QStringLiteral("pmx_CustManage"));
        fillMany(ds);
        ds.setViewsOnly(true);
        try {
            ds.setFilter(QStringLiteral("Cust_Level = 1"));
            QFAIL("a shared set took a filter");
        } catch (const DataError& e) {
            QVERIFY(e.message().contains(QStringLiteral("pmx_CustManage")));
        }
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setFiltered(true));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setRecordFilter([](const RecordRef&) { return true; }));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setKeyFilter(u"Cust_ID", "c1"));
        QVERIFY_THROWS_EXCEPTION(DataError, ds.setSortFields(QStringLiteral("Cust_Name")));
        QVERIFY_THROWS_EXCEPTION(DataError, DataSetModel{&ds});
        ds.setFiltered(false); // letting go of filters is always allowed
        ds.setFilter(QString());
        ds.clearKeyFilter();
        ds.setSort({});
        QCOMPARE(ds.recordCount(), 8);

        std::unique_ptr<DataSet> view(ds.createView());
        QCOMPARE(view->objectName(), ds.objectName());
        QVERIFY(!view->viewsOnly());
        view->setKeyFilter(u"Cust_ID", "c1");
        DataSetModel model(view.get());
        QCOMPARE(model.rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataSetViews)
#include "tst_DataSetViews.moc"
