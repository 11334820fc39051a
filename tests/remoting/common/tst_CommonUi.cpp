// The widget routines: combo helpers, window lookup, right alignment, the progress form,
// file-type icons and the visible columns of a grid.
#include "ComboHelpers.h"
#include "FormLookup.h"
#include "GridExportDialog.h"
#include "ProgressForm.h"
#include "SystemImageList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QStandardItemModel>
#include <QTest>

using namespace kestrel;

// Keeps its own main instead of registering for the shared one: the widgets need a QApplication,
// while TestMain.cpp creates a QCoreApplication.
class TestCommonUi : public QObject
{
    Q_OBJECT

private slots:
    void selectComboItem_data();
    void selectComboItem();
    void fillCombo_data();
    void fillCombo();
    void formExists();
    void alignControlsRight();
    void progressForm();
    void fileIconIndex();
    void attachImageList();
    void visibleColumns();
};

// The combo under test holds 甲, 乙, ABC, 甲. The text 甲 matches at 0 and 3 and must select 0, while
// abc must not match ABC.
void TestCommonUi::selectComboItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("found") << "乙" << 1;
    QTest::newRow("first of equal items") << "甲" << 0;
    QTest::newRow("case-sensitive") << "abc" << -1;
    QTest::newRow("missing") << "丁" << -1;
}

void TestCommonUi::selectComboItem()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QComboBox combo;
    combo.addItems({"甲", "乙", "ABC", "甲"});
    // Starting on index 2, which no row expects, makes a real selection or clearing
    // distinguishable from a call that did nothing.
    combo.setCurrentIndex(2);
    SelectComboItem(text, &combo);
    QCOMPARE(combo.currentIndex(), index);
}

// The index is the row to select after filling. With 3 rows an index of 5 is not clamped to the
// last row but leaves nothing selected, and neither can index 0 select anything in an empty data
// set.
void TestCommonUi::fillCombo_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedIndex");
    QTest::newRow("select given") << 3 << 1 << 1;
    QTest::newRow("none selected") << 3 << -1 << -1;
    QTest::newRow("out of range") << 3 << 5 << -1;
    QTest::newRow("empty data set") << 0 << 0 << -1;
}

void TestCommonUi::fillCombo()
{
    QFETCH(int, rows);
    QFETCH(int, index);
    QFETCH(int, expectedIndex);
    QStandardItemModel model(rows, 2);
    // Only column 1 gets text, so reading the wrong column would fill the combo with blanks.
    for (int r = 0; r < rows; ++r)
        model.setData(model.index(r, 1), QStringLiteral("部门%1").arg(r));
    QComboBox combo;
    // The old entry must be gone afterwards; if filling appended, the count would be rows + 1.
    combo.addItems({"old"});
    FillComboFromDataSet(&model, &combo, 1, index);
    QCOMPARE(combo.count(), rows);
    if (rows > 0)
        QCOMPARE(combo.itemText(rows - 1), QStringLiteral("部门%1").arg(rows - 1));
    QCOMPARE(combo.currentIndex(), expectedIndex);
}

void TestCommonUi::formExists()
{
    QVERIFY(!FormExists(QStringLiteral("CustManageForm")));
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("CustManageForm"));
    QVERIFY(FormExists(QStringLiteral("CustManageForm")));
    // The object name is compared with case.
    QVERIFY(!FormExists(QStringLiteral("custmanageform")));
    // A destroyed window must no longer be found, so the lookup may not rely on remembered names.
    delete window;
    QVERIFY(!FormExists(QStringLiteral("CustManageForm")));

    QMdiArea area;
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("GoodsSalesMangerForm"));
    // Once inside an MDI area the form is no longer a top-level window but must still be found.
    // The label below is a child of the same area without being a form, and must not be.
    area.addSubWindow(form);
    QVERIFY(FormExists(QStringLiteral("GoodsSalesMangerForm")));
    auto* control = new QLabel(&area);
    control->setObjectName(QStringLiteral("NotAForm"));
    QVERIFY(!FormExists(QStringLiteral("NotAForm")));
}

// The right edges start at 10 + 50 = 60 and 30 + 100 = 130. The furthest one wins, so the first
// label moves to x = 130 - 50 = 80, while widths and vertical positions stay as they were.
void TestCommonUi::alignControlsRight()
{
    QWidget parent;
    auto* a = new QLabel(&parent);
    auto* b = new QLabel(&parent);
    a->setGeometry(10, 0, 50, 20);
    b->setGeometry(30, 30, 100, 20);
    AlignControlsRight({a, b});
    QCOMPARE(a->geometry(), QRect(80, 0, 50, 20));
    QCOMPARE(b->geometry(), QRect(30, 30, 100, 20));
}

void TestCommonUi::progressForm()
{
    std::unique_ptr<ProgressForm> form = ShowProgressForm(3);
    QVERIFY(form->isVisible());
    QCOMPARE(form->size(), QSize(260, 30));
    QCOMPARE(form->bar()->geometry(), QRect(5, 5, 250, 20));
    QCOMPARE(form->bar()->maximum(), 3);
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Five steps on a maximum of 3: the surplus steps must leave the bar full at 3.
    for (int i = 0; i < 5; ++i)
        form->step();
    QCOMPARE(form->bar()->value(), 3);
}

void TestCommonUi::fileIconIndex()
{
    const int doc = GetFileIconIndex(QStringLiteral("合同.doc"));
    QCOMPARE(GetFileIconIndex(QStringLiteral("other.DOC")), doc);
    const int pdf = GetFileIconIndex(QStringLiteral("报价.pdf"));
    QVERIFY(pdf != doc);
    QVERIFY(!SystemImageList::instance().icon(pdf).isNull());
    QVERIFY(SystemImageList::instance().icon(-1).isNull());
    QVERIFY(SystemImageList::instance().count() >= 2);
}

void TestCommonUi::attachImageList()
{
    QListView list;
    AttachSystemImageList(&list);
    QCOMPARE(list.iconSize(), QSize(16, 16));
    list.setViewMode(QListView::IconMode);
    // The icon size follows the view mode at the time of the call, 16 pixels for a list and 32 for
    // icons, so the list is attached again after the mode changes.
    AttachSystemImageList(&list);
    QCOMPARE(list.iconSize(), QSize(32, 32));
}

void TestCommonUi::visibleColumns()
{
    QStandardItemModel model(1, 4);
    QTableView grid;
    grid.setModel(&model);
    grid.horizontalHeader()->moveSection(3, 0); // shown order: 3, 0, 1, 2
    // Hiding takes the model column, not the shown position. Column 1 drops out of 3, 0, 1, 2 and
    // leaves 3, 0, 2, the model columns in the order the user sees them.
    grid.setColumnHidden(1, true);
    QCOMPARE(VisibleColumns(&grid), (QList<int>{3, 0, 2}));
}

QTEST_MAIN(TestCommonUi)
#include "tst_CommonUi.moc"
