/*
 * Checks how flat rows of id, parent id and caption become a tree, and how a branch is cut out of
 * them again. Fills go into a QTreeWidget or a QStandardItemModel; shape() turns the result into
 * one string, so a single comparison covers captions, keys, nesting and sibling order. Rows that
 * form a loop must be refused with a ClientError that names the key. Deletion works on the row
 * lists themselves, without a widget, and must end even when those rows contain a loop.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "TreeFill.h"

#include <QStandardItemModel>
#include <QTreeWidget>

// Makes the row list a known metatype, so that it can be a test data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(QList<TreeRow>)

class TestTreeFill : public QObject
{
    Q_OBJECT

private slots:
    void buildsNestedTreeInRowOrder();
    void flatTableAndMissingParents();
    void standardItemModelGetsTheSameTree();
    void loopIsRefused_data();
    void loopIsRefused();
    void deleteBranchOrderAndItems();
    void deleteBranchSurvivesALoopAndUnknownNode();
};

namespace {

// "caption(key)" per node, children in brackets: a readable picture of a tree.
QString shape(const QTreeWidgetItem* item)
{
    // The key is printed beside the caption, so a node with the right text but the wrong key still
    // fails the comparison.
    QString text = item->text(0) + QLatin1Char('(') + TreeFill::dirKey(item) + QLatin1Char(')');
    if (item->childCount() > 0) {
        QStringList kids;
        for (int i = 0; i < item->childCount(); ++i) {
            kids << shape(item->child(i));
        }
        text += QLatin1Char('[') + kids.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return text;
}

QString shape(const QStandardItem* item)
{
    QString text = item->text() + QLatin1Char('(') + TreeFill::dirKey(item) + QLatin1Char(')');
    if (item->rowCount() > 0) {
        QStringList kids;
        for (int i = 0; i < item->rowCount(); ++i) {
            kids << shape(item->child(i));
        }
        text += QLatin1Char('[') + kids.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return text;
}

// Parents come before their children, but siblings are not adjacent: 211 stands between 11 and 12.
// Parent "-1" means directly below the root, so 211 ends up at root, 2, 21, 211.
const QList<TreeRow> kNested{
    {"2", "-1", "华东"}, {"21", "2", "上海"},   {"1", "-1", "华北"},
    {"11", "1", "北京"}, {"211", "21", "浦东"}, {"12", "1", "天津"},
};

} // namespace

void TestTreeFill::buildsNestedTreeInRowOrder()
{
    QTreeWidget tree;
    TreeFill::FillTreeView(kNested, &tree, QStringLiteral("全部客户"));
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(
        shape(tree.topLevelItem(0)),
        QStringLiteral("全部客户(-1)[华东(2)[上海(21)[浦东(211)]],华北(1)[北京(11),天津(12)]]"));
}

void TestTreeFill::flatTableAndMissingParents()
{
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, QStringList(QStringLiteral("old"))); // emptied first
    // Row c names a parent "zz" that no row has. It is expected to be left out without an error,
    // while a and b still appear.
    TreeFill::FillTreeView({{"a", "-1", "A"}, {"b", "-1", "B"}, {"c", "zz", "orphan"}}, &tree,
                           QStringLiteral("根"));
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(shape(tree.topLevelItem(0)), QStringLiteral("根(-1)[A(a),B(b)]"));
}

void TestTreeFill::standardItemModelGetsTheSameTree()
{
    QStandardItemModel model;
    TreeFill::FillTreeView(kNested, &model, QStringLiteral("全部客户"));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(
        shape(model.item(0)),
        QStringLiteral("全部客户(-1)[华东(2)[上海(21)[浦东(211)]],华北(1)[北京(11),天津(12)]]"));
}

void TestTreeFill::loopIsRefused_data()
{
    QTest::addColumn<QList<TreeRow>>("rows");
    QTest::addColumn<QString>("loopKey");
    // Row 1 hangs below the root, 2 below 1, and the last row puts 1 below 2, which closes the
    // circle 1, 2, 1.
    QTest::newRow("two rows share a key")
        << QList<TreeRow>{{"1", "-1", "A"}, {"2", "1", "B"}, {"1", "2", "A again"}}
        << QStringLiteral("1");
    QTest::newRow("a row keyed like the root")
        << QList<TreeRow>{{"-1", "-1", "self"}} << QStringLiteral("-1");
    // The circle is 2, 3, 2 and begins below row 1, so the reported key must be 2 and not the
    // first row's key.
    QTest::newRow("deep loop") << QList<TreeRow>{{"1", "-1", "A"},
                                                 {"2", "1", "B"},
                                                 {"3", "2", "C"},
                                                 {"2", "3", "B2"}}
                               << QStringLiteral("2");
}

void TestTreeFill::loopIsRefused()
{
    QFETCH(QList<TreeRow>, rows);
    QFETCH(QString, loopKey);
    QTreeWidget tree;
    // This item stands for earlier content. It must survive the refusal, so the rows have to be
    // found good before the widget is emptied.
    new QTreeWidgetItem(&tree, QStringList(QStringLiteral("kept")));
    try {
        TreeFill::FillTreeView(rows, &tree, QStringLiteral("根"));
        QFAIL("a loop was accepted");
    } catch (const ClientError& e) {
        QCOMPARE(e.message(), TreeFill::loopErrorText(loopKey));
    }
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("kept"));
}

void TestTreeFill::deleteBranchOrderAndItems()
{
    // A copy, because DeleteTreeBranch removes rows from the lists it is given and kNested is
    // shared by other tests.
    QList<TreeRow> tree = kNested;
    QList<TreeItemRow> items{{"c1", "2"}, {"c2", "211"}, {"c3", "1"}, {"c4", "21"}, {"c5", "2"}};
    const TreeBranchDeletion deletion =
        TreeFill::DeleteTreeBranch(tree, items, QStringLiteral("2"));
    // Ids come deepest first, 211, 21, 2, so a child goes before its parent. The item keys follow
    // another order: those of the chosen node 2 (c1, c5), then 211 (c2), then 21 (c4).
    QCOMPARE(deletion.treeIds, QStringList({"211", "21", "2"}));
    QCOMPARE(deletion.itemKeys, QStringList({"c1", "c5", "c2", "c4"}));
    QVERIFY(deletion.itemsChanged());
    // Of six rows, 1, 11 and 12 remain, and only c3 belonged to one of them.
    QCOMPARE(tree.size(), 3);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().key, QStringLiteral("c3"));

    QList<TreeItemRow> none;
    // Works on the already shortened tree. A leaf yields just its own id, and with no items
    // itemsChanged() stays false.
    const TreeBranchDeletion leaf = TreeFill::DeleteTreeBranch(tree, none, QStringLiteral("12"));
    QCOMPARE(leaf.treeIds, QStringList({"12"}));
    QVERIFY(!leaf.itemsChanged());
}

void TestTreeFill::deleteBranchSurvivesALoopAndUnknownNode()
{
    QList<TreeRow> tree{{"1", "-1", "A"}, {"2", "1", "B"}, {"1", "2", "A again"}, {"3", "-1", "C"}};
    QList<TreeItemRow> items{{"x", "1"}};
    const TreeBranchDeletion deletion =
        TreeFill::DeleteTreeBranch(tree, items, QStringLiteral("1"));
    QCOMPARE(deletion.itemKeys, QStringList({"x"}));
    // Just the presence of 2 is checked, which leaves open how often or in which order a looped id
    // is listed. Both rows with id 1 must go, since only row 3 remains.
    QVERIFY(deletion.treeIds.contains(QStringLiteral("2")));
    QCOMPARE(tree.size(), 1);
    QCOMPARE(tree.first().id, QStringLiteral("3"));

    const TreeBranchDeletion nothing = TreeFill::DeleteTreeBranch(tree, items, QStringLiteral("9"));
    QVERIFY(nothing.treeIds.isEmpty());
    QCOMPARE(tree.size(), 1);
}

KESTREL_CLIENT_TEST_MAIN(TestTreeFill)
#include "tst_TreeFill.moc"
