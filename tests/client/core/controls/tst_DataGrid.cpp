/*
 * Tests TLQDBGrid over the customer data set: sorting by title clicks, saving and restoring column
 * layouts, hints, colours, captions and row styles. GridWindow supplies a window with a grid of
 * four columns, and the two object names form the section and keys of the saved layout. A layout
 * goes from the grid into an IniFile when the window goes, and comes back on show or through
 * LoadLayout(). The user settings and the caption resolver are shared by all grids, so a test that
 * sets one takes it back before it ends.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "GridFixtures.h"
#include "GridHelpers.h"
#include "IniFile.h"
#include "LQDBGrid.h"
#include "T_Dialog.h"

#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMap>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

using kestrel::DataSet;
using kestrel::SortKey;

namespace {

// The marks as strings, so that the expected titles can be put together with +.
const QString kDown = QString(GridTitleSort::DescendingMark);
const QString kUp = QString(GridTitleSort::AscendingMark);

// A window with one grid over the fixture, named as the suite names its windows.
struct GridWindow
{
    // The data set and the layout file are only borrowed and must outlive the window, because the
    // layout is written to the file when the window is deleted. Tests therefore declare them
    // before the GridWindow.
    explicit GridWindow(DataSet* ds, IniFile* layoutFile = nullptr)
    {
        // With the names set here the layout is kept in section "CustManageFormLQDBGrid1" under
        // the keys "LQDBGrid1Name" and "LQDBGrid1Width".
        window = new TT_DialogForm;
        window->setObjectName(QStringLiteral("CustManageForm"));
        auto* layout = new QVBoxLayout(window);
        grid = new TLQDBGrid(window);
        grid->setObjectName(QStringLiteral("LQDBGrid1"));
        layout->addWidget(grid);
        // A column number in the grid's own calls is a place in this list as shown. The header's
        // logical sections and the model's columns are numbered by the data set's fields instead,
        // which is why the tests use ds->indexOf() for those.
        grid->setColumns({{"Cust_Name", QStringLiteral("客户名称"), 120},
                          {"Cust_Grade", QStringLiteral("等级"), 50},
                          {"Cust_IsVip", QStringLiteral("重要客户"), 60},
                          {"Cust_Memo", QStringLiteral("备注"), 80}});
        grid->setDataSet(ds);
        grid->setLayoutFile(layoutFile);
        window->resize(500, 300);
    }
    // The grid is a child of the window and goes with it. This is also the moment when the layout
    // is saved, even if the window was never shown.
    ~GridWindow() { delete window; }

    // Gives the titles as displayed, sort mark included, in the current column order.
    QStringList titles() const
    {
        QStringList list;
        for (int i = 0; i < grid->columnCount(); ++i) {
            list << grid->columnTitle(i);
        }
        return list;
    }

    TT_DialogForm* window = nullptr;
    TLQDBGrid* grid = nullptr;
};

// Reads the field of each record in the data set's present order without moving the cursor, so the
// result shows the effect of a sort.
QStringList columnText(const DataSet& ds, const QString& field)
{
    QStringList list;
    for (int row = 0; row < ds.recordCount(); ++row) {
        list << ds.textAt(row, ds.indexOf(field));
    }
    return list;
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    void titleClicksAlternate_data();
    void titleClicksAlternate();
    void titleClickSortsTheDataSet();
    void titleClickChangesNothing_data();
    void titleClickChangesNothing();
    void headerClickSorts();
    void sortGridByField();
    void setGridColumnTitle();
    void layoutParsing_data();
    void layoutParsing();
    void layoutSavedAndRestored();
    void layoutThatDoesNotFitIsIgnored();
    void restoredLayoutKeepsDesignedTitles();
    void layoutKeepsOtherSections();
    void holdersOfOneFileKeepEachOthersWrites();
    void hoverHintShowsCellText();
    void selectionColours_data();
    void selectionColours();
    void currentRowIsTheCursor();
    void cancelledInsertLeavesTheGrid_data();
    void cancelledInsertLeavesTheGrid();
    void checkListKeepsTheFieldInStep();
    void customCaptions_data();
    void customCaptions();
    void captionsReachTheColumnsOnShow();
    void rowStyleFromTheRecord();
};

void TestDataGrid::titleClicksAlternate_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("descending");
    const QString a = QStringLiteral("客户名称");
    const QString b = QStringLiteral("等级");
    const QString c = QStringLiteral("重要客户");
    const QString d = QStringLiteral("备注");
    // The direction belongs to the grid and not to the column: it starts as descending and flips
    // after each successful click, whichever title was clicked.
    QTest::newRow("first click descending")
        << QList<int>{0} << QStringList{a + kDown, b, c, d} << true;
    // The second click sorts upwards although column 1 was never sorted before, and the mark
    // leaves column 0.
    QTest::newRow("other column next, ascending")
        << QList<int>{0, 1} << QStringList{a, b + kUp, c, d} << false;
    // Descending and then ascending on one title; the old mark has to be replaced, or the title
    // would end with two.
    QTest::newRow("same column twice")
        << QList<int>{1, 1} << QStringList{a, b + kUp, c, d} << false;
    QTest::newRow("third click descending again")
        << QList<int>{0, 1, 2} << QStringList{a, b, c + kDown, d} << true;
}

void TestDataGrid::titleClicksAlternate()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, titles);
    QFETCH(bool, descending);
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    QVERIFY(w.grid->NextSortDescending);
    for (const int column : clicks) {
        QVERIFY(w.grid->TitleClick(column));
    }
    QCOMPARE(w.titles(), titles);
    const QString field = w.grid->columnField(clicks.last());
    // One key only: a new click replaces the former sort and does not add to it.
    QCOMPARE(ds->sort(), (QList<SortKey>{{field, descending}}));
    // The flag already holds the direction for the click to come, the opposite of the one just
    // used.
    QCOMPARE(w.grid->NextSortDescending, !descending);
}

void TestDataGrid::titleClickSortsTheDataSet()
{
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    w.grid->TitleClick(1); // 等级, descending
    // The grades sort as numbers. Sorted as text, "12" would stand between "3" and "1" and the
    // list would read 7, 3, 12, 1.
    QCOMPARE(columnText(*ds, "Cust_Grade"), (QStringList{"12", "7", "3", "1"}));
    w.grid->TitleClick(1);
    QCOMPARE(columnText(*ds, "Cust_Grade"), (QStringList{"1", "3", "7", "12"}));
    // a title that carries a mark from elsewhere loses only the first mark
    const GridTitleSort step = GridTitleSort::toggle({"a" + kUp, "b" + kDown, "c"}, 2, false);
    // Title 2 is sorted upwards: the mark of "a" is the first one found and goes, the one of "b"
    // stays, and "c" gets the ascending mark. The direction for the next click is then descending.
    QCOMPARE(step.titles, (QStringList{"a", "b" + kDown, "c" + kUp}));
    QVERIFY(!step.descending);
    QVERIFY(step.nextDescending);
}

void TestDataGrid::titleClickChangesNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("situation");
    // Column 3 is 备注, a memo field, which cannot be sorted even though the data set is open and
    // has records.
    QTest::newRow("memo column") << 3 << "open";
    QTest::newRow("empty data set") << 0 << "empty";
    QTest::newRow("closed data set") << 0 << "closed";
    QTest::newRow("column without field") << 0 << "no field";
}

void TestDataGrid::titleClickChangesNothing()
{
    QFETCH(int, column);
    QFETCH(QString, situation);
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    // The situation is set up after the grid has been attached, so the grid has to judge the data
    // set's state at the time of the click.
    if (situation == "empty") {
        ds->clear();
    } else if (situation == "closed") {
        ds->close();
    } else if (situation == "no field") {
        w.grid->setColumns({{"No_Such_Field", "x", 40}, {"Cust_Name", "y", 40}});
    }
    // Taken after the change above, since new columns bring new titles.
    const QStringList before = w.titles();
    QSignalSpy clicked(w.grid, &TLQDBGrid::titleClicked);
    QVERIFY(!w.grid->TitleClick(column));
    QCOMPARE(clicked.count(), 1); // the grid's own title-click event fires all the same
    QCOMPARE(w.titles(), before);
    QVERIFY(ds->sort().isEmpty());
    // A click without effect must not use up the direction, so the next one that sorts is still
    // descending.
    QVERIFY(w.grid->NextSortDescending);
}

void TestDataGrid::headerClickSorts()
{
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    w.window->show();
    QHeaderView* header = w.grid->horizontalHeader();
    // The header numbers its sections by field, so the section of 等级 is found through the data set
    // and not by its column number 1.
    const int logical = ds->indexOf(u"Cust_Grade");
    // The section's left edge within the viewport plus half its width gives a point well away from
    // the borders, where a press would start resizing.
    const QPoint centre(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
    // The header is a scroll area, so the click has to go to its viewport.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(w.grid->columnTitle(1), QStringLiteral("等级") + kDown);
    // The header's model must carry the mark too, as this is the text that gets painted.
    QCOMPARE(header->model()->headerData(logical, Qt::Horizontal).toString(),
             QStringLiteral("等级") + kDown);
}

void TestDataGrid::sortGridByField()
{
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    // Starts on the last record, so that record 0 afterwards can only come from the sort.
    ds->last();
    // The field is named in lower case, and the column is found all the same.
    GridHelpers::SortGridByField(w.grid, "cust_grade");
    QCOMPARE(ds->recNo(), 0);
    // The highest grade comes first, because the first sort of a new grid is descending.
    QCOMPARE(ds->text(u"Cust_Grade"), QStringLiteral("12"));
    try {
        // The data set may know a field and the call still fails: what counts is a column of the
        // grid. The error names the grid's object name and the field.
        GridHelpers::SortGridByField(w.grid, "Cust_Credit");
        QFAIL("no error");
    } catch (const ClientError& e) {
        QCOMPARE(e.message(), QStringLiteral("LQDBGrid1没有找到Cust_Credit"));
    }
}

void TestDataGrid::setGridColumnTitle()
{
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    // The field name differs in case from the column's, which must not matter.
    GridHelpers::SetGridColumnTitle(w.grid, "CUST_NAME", QStringLiteral("单位名称"));
    QCOMPARE(w.grid->columnTitle(0), QStringLiteral("单位名称"));
    try {
        GridHelpers::SetGridColumnTitle(w.grid, "Cust_Date", "x");
        QFAIL("no error");
    } catch (const ClientError& e) {
        QCOMPARE(e.message(), QStringLiteral("LQDBGrid1没有找到Cust_Date"));
    }
}

void TestDataGrid::layoutParsing_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<int>>("columnWidths");
    // count is the number of columns that the grid has. The saved order B, A, C is kept, and each
    // width belongs to the name at the same place.
    QTest::newRow("fits") << "B,A,C"
                          << "80,120,40" << 3 << true << QStringList{"B", "A", "C"}
                          << QList<int>{80, 120, 40};
    // 500 is cut to 300, while 300 itself is still allowed.
    QTest::newRow("width above 300 capped")
        << "A,B"
        << "500,300" << 2 << true << QStringList{"A", "B"} << QList<int>{300, 300};
    // An empty last piece is not counted, so "A,B," gives two names and fits a grid of two
    // columns.
    QTest::newRow("trailing comma dropped")
        << "A,B,"
        << "10,20," << 2 << true << QStringList{"A", "B"} << QList<int>{10, 20};
    // Too few or too many names reject the whole layout; it is never applied in part.
    QTest::newRow("one column fewer") << "A,B"
                                      << "10,20" << 3 << false << QStringList{} << QList<int>{};
    QTest::newRow("one column more") << "A,B,C,D"
                                     << "1,2,3,4" << 3 << false << QStringList{} << QList<int>{};
    QTest::newRow("widths missing") << "A,B"
                                    << "" << 2 << false << QStringList{} << QList<int>{};
    // Unlike the trailing one, an empty piece in the middle counts, so that the widths after it
    // stay with their names.
    QTest::newRow("empty piece between stays")
        << "A,,C"
        << "10,20,30" << 3 << true << QStringList{"A", "", "C"} << QList<int>{10, 20, 30};
    // The count is right, three names and three widths, so the layout is accepted; reading then
    // stops at "x" and only A with width 10 remains.
    QTest::newRow("damaged width ends the list")
        << "A,B,C"
        << "10,x,30" << 3 << true << QStringList{"A"} << QList<int>{10};
}

void TestDataGrid::layoutParsing()
{
    QFETCH(QString, names);
    QFETCH(QString, widths);
    QFETCH(int, count);
    QFETCH(bool, applied);
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, columnWidths);
    const std::optional<QList<GridColumn>> columns = GridLayout::parse(names, widths, count);
    // No value means that the layout is rejected, which is different from an accepted layout with
    // a short list.
    QCOMPARE(columns.has_value(), applied);
    if (!columns) {
        return;
    }
    QStringList gotFields;
    QList<int> gotWidths;
    for (const GridColumn& column : *columns) {
        gotFields << column.fieldName;
        gotWidths << column.width;
    }
    QCOMPARE(gotFields, fields);
    QCOMPARE(gotWidths, columnWidths);
}

void TestDataGrid::layoutSavedAndRestored()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("UserCtrl.dll");
    auto ds = makeCustomerDataSet();
    {
        // Declared before the window, so that it still exists when the window writes its layout on
        // the way out.
        IniFile settings(path);
        GridWindow w(ds.get(), &settings);
        w.window->show();
        // the user drags 备注 to the front and widens 客户名称
        QHeaderView* header = w.grid->horizontalHeader();
        // moveSection() counts by visible place, hence visualIndex() around the field's logical
        // number. resizeSection() in the next step takes the logical number directly.
        header->moveSection(header->visualIndex(ds->indexOf(u"Cust_Memo")), 0);
        header->resizeSection(ds->indexOf(u"Cust_Name"), 150);
        QCOMPARE(w.grid->columnField(0), QStringLiteral("Cust_Memo"));
    } // closing the window saves
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains("[CustManageFormLQDBGrid1]"), qPrintable(text));
    // The names are stored in the order seen on screen, with the moved 备注 column first.
    QVERIFY2(text.contains("LQDBGrid1Name=Cust_Memo,Cust_Name,Cust_Grade,Cust_IsVip"),
             qPrintable(text));
    // The widths follow the same order: 80 for the moved memo column, then the widened 150 and the
    // untouched 50 and 60.
    QVERIFY2(text.contains("LQDBGrid1Width=80,150,50,60"), qPrintable(text));

    // reopening the window: the shared user settings reach the grid when it shows
    IniFile settings(path);
    TLQDBGrid::setUserSettings(&settings);
    {
        // No file is passed this time, so the grid can only get it from the shared settings.
        GridWindow w(ds.get());
        w.window->show();
        QCOMPARE(w.grid->layoutFile(), &settings);
        QCOMPARE(w.grid->columnField(0), QStringLiteral("Cust_Memo"));
        QCOMPARE(w.grid->columnField(1), QStringLiteral("Cust_Name"));
        QCOMPARE(w.grid->gridColumnWidth(1), 150);
        // Titles are not part of the stored layout; this one comes from the column's design and
        // has to follow its field to the new place.
        QCOMPARE(w.grid->columnTitle(1), QStringLiteral("客户名称"));
        QHeaderView* header = w.grid->horizontalHeader();
        // The header must agree with the grid: the first visible section is the memo field, and
        // the name section has its stored width.
        QCOMPARE(header->logicalIndex(0), ds->indexOf(u"Cust_Memo"));
        QCOMPARE(header->sectionSize(ds->indexOf(u"Cust_Name")), 150);
    }
    // The shared pointer would otherwise outlive the local settings object and be used by the
    // grids of later tests.
    TLQDBGrid::setUserSettings(nullptr);
}

void TestDataGrid::layoutThatDoesNotFitIsIgnored()
{
    QTemporaryDir dir;
    IniFile settings(dir.filePath("UserCtrl.dll"));
    // Three names against the grid's four columns, so this layout must be left out as a whole.
    settings.writeString("CustManageFormLQDBGrid1", "LQDBGrid1Name",
                         "Cust_Memo,Cust_Name,Cust_Grade");
    settings.writeString("CustManageFormLQDBGrid1", "LQDBGrid1Width", "10,500,10");
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get(), &settings);
    // A copy of the columns before loading, which also covers their widths and titles.
    const QList<GridColumn> designed = w.grid->columns();
    w.grid->LoadLayout();
    QCOMPARE(w.grid->columns(), designed);

    // With the fourth name and width added the layout fits and is applied.
    settings.writeString("CustManageFormLQDBGrid1", "LQDBGrid1Name",
                         "Cust_Memo,Cust_Name,Cust_Grade,Cust_IsVip");
    settings.writeString("CustManageFormLQDBGrid1", "LQDBGrid1Width", "10,500,10,20");
    w.grid->LoadLayout();
    QCOMPARE(w.grid->columnField(0), QStringLiteral("Cust_Memo"));
    // The stored 500 is cut to 300 here too, so the limit holds for a grid loading its layout and
    // not only for the parser.
    QCOMPARE(w.grid->gridColumnWidth(1), 300);
}

void TestDataGrid::restoredLayoutKeepsDesignedTitles()
{
    // A query's fields carry no labels: their names are no titles.
    DataSet ds;
    ds.setFields({kestrel::DataField("Cust_Keep_Type_Name", kestrel::FieldKind::Text, 40),
                  kestrel::DataField("Cust_Keep_Money", kestrel::FieldKind::Float)});
    ds.open();
    QTemporaryDir dir;
    IniFile settings(dir.filePath("UserCtrl.dll"));
    settings.writeString("CustManageFormLQDBGrid1", "LQDBGrid1Name",
                         "Cust_Keep_Money,Cust_Keep_Type_Name");
    settings.writeString("CustManageFormLQDBGrid1", "LQDBGrid1Width", "70,90");
    GridWindow w(&ds, &settings);
    // GridWindow has set the customer columns, which do not fit this data set, so they are
    // replaced before the layout is loaded.
    w.grid->setColumns({{"Cust_Keep_Type_Name", QStringLiteral("费用类别"), 80},
                        {"Cust_Keep_Money", QStringLiteral("费用"), 60}});
    w.grid->LoadLayout();
    // The layout swaps the two columns and each title moves with its field; taking the titles from
    // the data set would show the field names.
    QCOMPARE(w.titles(), (QStringList{QStringLiteral("费用"), QStringLiteral("费用类别")}));
    QCOMPARE(w.grid->gridColumnWidth(1), 90);
}

void TestDataGrid::layoutKeepsOtherSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("UserCtrl.dll");
    {
        // The block closes the file before the IniFile opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(
                "[LoginForm]\r\nUIType=3\r\n\r\n[客户管理]\r\n隐藏字段=Cust_Fax,Cust_Web\r\n")
                .toUtf8());
    }
    auto ds = makeCustomerDataSet();
    {
        IniFile settings(path);
        // The window is created and deleted at once without being shown; its layout is still
        // written, into a file that already has other content.
        GridWindow w(ds.get(), &settings);
    }
    IniFile settings(path);
    QCOMPARE(settings.readString(QStringLiteral("客户管理"), QStringLiteral("隐藏字段")),
             QStringLiteral("Cust_Fax,Cust_Web"));
    // Section and key are written in lower case here, as lookups do not regard case.
    QCOMPARE(settings.readString("loginform", "uitype"), QStringLiteral("3"));
    // No column was changed, so these are the designed widths.
    QCOMPARE(settings.readString("CustManageFormLQDBGrid1", "LQDBGrid1Width"),
             QStringLiteral("120,50,60,80"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Checks the raw bytes as well: the Chinese section is still UTF-8 with CR LF line ends.
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("[客户管理]\r\n隐藏字段=")));
}

void TestDataGrid::holdersOfOneFileKeepEachOthersWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("UserCtrl.dll");
    IniFile grids(path);
    // Both objects are open on the same path at once, as when a grid and the style dialog each
    // hold the user's settings.
    IniFile styleDialog(path);
    QCOMPARE(grids.readString("LoginForm", "UIType", "1"), QStringLiteral("1")); // no file yet
    grids.writeString("CustManageFormLQDBGrid1", "LQDBGrid1Width", "10,20");
    styleDialog.writeString("LoginForm", "UIType", "4");
    // The other holder has written in the meantime. Writing back only what this one remembered
    // would lose UIType=4, so a write has to build on the file's present content.
    grids.writeString("CustManageFormLQDBGrid1", "LQDBGrid1Name", "A,B");
    styleDialog.writeString(QStringLiteral("客户管理"), QStringLiteral("隐藏字段"), "x\ny");
    // A third object reads what is really in the file and not what one of the writers remembers.
    IniFile reader(path);
    QCOMPARE(reader.readString("LoginForm", "UIType"), QStringLiteral("4"));
    QCOMPARE(reader.readString("custmanageformlqdbgrid1", "LQDBGRID1WIDTH"),
             QStringLiteral("10,20"));
    QCOMPARE(reader.readString("CustManageFormLQDBGrid1", "LQDBGrid1Name"), QStringLiteral("A,B"));
    QCOMPARE(reader.readString(QStringLiteral("客户管理"), QStringLiteral("隐藏字段")),
             QStringLiteral("x y")); // a value stays on its line
}

void TestDataGrid::hoverHintShowsCellText()
{
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    w.window->show();
    // Positions of cells are reliable only after the window has been laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    const QModelIndex cell = w.grid->model()->index(0, ds->indexOf(u"Cust_IsVip"));
    const QPoint at = w.grid->visualRect(cell).center();
    // A move without buttons, sent straight to the viewport, so the test does not depend on the
    // real mouse pointer.
    QMouseEvent move(QEvent::MouseMove, at, w.grid->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.grid->viewport(), &move);
    QCOMPARE(w.grid->hotRow(), 0);
    // The hot column is the grid's column number: 重要客户 is the third column and gives 2, whatever
    // the field's index in the data set.
    QCOMPARE(w.grid->hotCol(), 2);
    // The hint shows the cell's display text, so a true value reads 是.
    QCOMPARE(w.grid->hintText(), QStringLiteral("是"));
}

void TestDataGrid::selectionColours_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("whiteBackground");
    QTest::newRow("selected, focused") << true << true << QColor(Qt::white) << false;
    // Without focus the selection stays visible through its background, but the text turns black.
    QTest::newRow("selected, unfocused") << true << false << QColor(Qt::black) << false;
    QTest::newRow("not selected") << false << true << QColor(Qt::black) << true;
}

void TestDataGrid::selectionColours()
{
    QFETCH(bool, selected);
    QFETCH(bool, focused);
    QFETCH(QColor, text);
    QFETCH(bool, whiteBackground);
    // The colours depend on these two flags alone, so no grid has to be built.
    const auto [fg, bg] = TLQDBGrid::cellColours(selected, focused);
    QCOMPARE(fg, text);
    QCOMPARE(bg == QColor(Qt::white), whiteBackground);
    QVERIFY(fg != bg);
}

void TestDataGrid::currentRowIsTheCursor()
{
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    // Grid rows and record numbers both count from 0. The two checks cover both directions: the
    // grid moves the cursor, and the cursor moves the grid.
    w.grid->setCurrentIndex(w.grid->model()->index(2, 0));
    QCOMPARE(ds->recNo(), 2);
    ds->setRecNo(1);
    QCOMPARE(w.grid->currentIndex().row(), 1);
}

void TestDataGrid::cancelledInsertLeavesTheGrid_data()
{
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("appended") << true;
    QTest::newRow("inserted") << false;
}

void TestDataGrid::cancelledInsertLeavesTheGrid()
{
    QFETCH(bool, atEnd);
    auto ds = makeCustomerDataSet();
    const int rows = ds->recordCount();
    GridWindow w(ds.get());
    w.window->show();
    // Starting from a row in the middle makes the two cases differ: insert() works at the cursor,
    // append() at the end.
    ds->setRecNo(1);
    atEnd ? ds->append() : ds->insert();
    ds->setValue(u"Cust_Name", QStringLiteral("未保存"));
    // The unsaved record already takes up a row, which cancel() has to remove again.
    QCOMPARE(w.grid->model()->rowCount(), rows + 1);
    // The grid lets go of the row while it is taken away, which must not post it.
    ds->cancel();
    QCOMPARE(ds->state(), DataSet::State::Browse);
    QCOMPARE(ds->recordCount(), rows);
    QCOMPARE(w.grid->model()->rowCount(), rows);
    QVERIFY(!ds->locate(u"Cust_Name", QStringLiteral("未保存")));
    // Together with the failed search this proves that the row was dropped and not posted on the
    // way.
    QVERIFY(ds->changeCount() == 0);
}

void TestDataGrid::checkListKeepsTheFieldInStep()
{
    auto ds = makeCustomerDataSet();
    ds->setRecNo(3); // its memo is null
    QListWidget list;
    auto* phone = new QListWidgetItem(QStringLiteral("电话"), &list);
    auto* mail = new QListWidgetItem(QStringLiteral("邮件"), &list);
    phone->setCheckState(Qt::Checked);
    // The helper acts on the item's present check state, so that is set first. The null memo is
    // treated like an empty one and gets its first line.
    GridHelpers::CheckListToField(phone, ds.get(), "Cust_Memo");
    mail->setCheckState(Qt::Checked);
    GridHelpers::CheckListToField(mail, ds.get(), "Cust_Memo");
    QCOMPARE(ds->text(u"Cust_Memo"), QStringLiteral("电话\r\n邮件\r\n"));
    phone->setCheckState(Qt::Unchecked);
    GridHelpers::CheckListToField(phone, ds.get(), "Cust_Memo");
    QCOMPARE(ds->text(u"Cust_Memo"), QStringLiteral("邮件\r\n"));
    // The helper puts the data set into edit mode and leaves the posting to others.
    QCOMPARE(ds->state(), DataSet::State::Edit);
}

namespace {

// Makes a caption lookup over a map. The returned function keeps its own copy of the map, so a
// temporary may be passed. The search goes through all keys because names are compared without
// regard to case; an unknown name gives no value.
TLQDBGrid::CaptionLookup lookupIn(const QMap<QString, QString>& captions)
{
    return [captions](const QString& name) -> std::optional<QString> {
        for (auto it = captions.begin(); it != captions.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                return it.value();
            }
        }
        return std::nullopt;
    };
}

} // namespace

void TestDataGrid::customCaptions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("title"); // empty: the designed title stays
    // The suffix is cut off and the key "Cust_Type" is looked up. Both maps below know it, and the
    // field caption wins over 类型表.
    QTest::newRow("key of a _name field") << "Cust_Type_Name" << 0 << QStringLiteral("客户类型");
    // "Cust_Area" is no field caption, so with tag 0 the table captions are asked, where
    // "cust_area" matches despite its case.
    QTest::newRow("table of the key") << "Cust_Area_Name" << 0 << QStringLiteral("地区表");
    // Tag 1 shuts out the table captions, and the full name is unknown too, so nothing is found.
    QTest::newRow("no table caption with tag 1") << "Cust_Area_Name" << 1 << QString();
    QTest::newRow("cust_name keeps its name") << "CUST_NAME" << 1 << QStringLiteral("客户名称");
    QTest::newRow("name suffix without underscore")
        << "User_Sale_ManName" << 0 << QStringLiteral("业务员");
    // The key "Cust_Level" is unknown, so the full field name is tried as the last resort.
    QTest::newRow("whole name last") << "Cust_Level_Name" << 1 << QStringLiteral("级别名称");
    QTest::newRow("nothing known") << "Cust_Fax" << 0 << QString();
}

void TestDataGrid::customCaptions()
{
    QFETCH(QString, field);
    QFETCH(int, tag);
    QFETCH(QString, title);
    const QMap<QString, QString> fields{{"Cust_Type", QStringLiteral("客户类型")},
                                        {"Cust_Name", QStringLiteral("客户名称")},
                                        {"User_Sale_Man", QStringLiteral("业务员")},
                                        {"Cust_Level_Name", QStringLiteral("级别名称")}};
    const QMap<QString, QString> tables{{"cust_area", QStringLiteral("地区表")},
                                        {"Cust_Type", QStringLiteral("类型表")}};
    const std::optional<QString> caption =
        TLQDBGrid::customCaption(field, tag, lookupIn(fields), lookupIn(tables));
    // No caption and an empty title count as equal here, which is how the table marks rows that
    // keep the designed title.
    QCOMPARE(caption.value_or(QString()), title);
}

void TestDataGrid::captionsReachTheColumnsOnShow()
{
    auto ds = makeCustomerDataSet();
    // Set before the window is shown, since the grid asks for its captions at that moment.
    TLQDBGrid::setCaptionResolver([](const QString& field, int tag) {
        return TLQDBGrid::customCaption(field, tag, lookupIn({{"Cust_Grade", "客户等级"}}), {});
    });
    {
        GridWindow w(ds.get());
        w.window->show();
        // Only 等级 has a caption of its own; the other three columns keep their designed titles.
        QCOMPARE(w.titles(), (QStringList{QStringLiteral("客户名称"), QStringLiteral("客户等级"),
                                          QStringLiteral("重要客户"), QStringLiteral("备注")}));
    }
    // Without this the grids of later tests would also get the caption 客户等级.
    TLQDBGrid::setCaptionResolver({});
}

// The styler reads each row's record: a grade over 5 paints the row's background, a row
// without a memo is struck out; the selected row keeps the selection colours.
void TestDataGrid::rowStyleFromTheRecord()
{
    auto ds = makeCustomerDataSet();
    GridWindow w(ds.get());
    const QColor overdue(255, 200, 200);
    w.grid->setRowStyler([&](const kestrel::RecordRef& record) {
        GridRowStyle style;
        if (record.value(u"Cust_Grade").toInt() > 5) {
            style.background = overdue;
        }
        style.strikeOut = record.isNull(u"Cust_Memo");
        return style;
    });
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    QCOMPARE(w.grid->rowStyle(1).background, overdue);
    // An invalid colour means that the styler has set none, so the row keeps its usual background.
    QVERIFY(!w.grid->rowStyle(0).background.isValid());
    QVERIFY(w.grid->rowStyle(3).strikeOut);
    QVERIFY(!w.grid->rowStyle(2).strikeOut);
    // A row beyond the end gives the default style instead of an error.
    QCOMPARE(w.grid->rowStyle(99), GridRowStyle());

    // The checks above ask for the style; this picture shows whether it is really painted.
    const QImage shot = w.grid->viewport()->grab().toImage();
    auto backgroundOf = [&](int row) {
        const QRect cell = w.grid->visualRect(w.grid->model()->index(row, 1));
        // The point lies two pixels in from the right edge at half height, where a short grade
        // leaves the background free.
        return QColor(shot.pixel(cell.right() - 2, cell.center().y()));
    };
    QCOMPARE(backgroundOf(1), overdue);
    QCOMPARE(backgroundOf(2), overdue);
    QCOMPARE(backgroundOf(3), QColor(Qt::white));
    ds->setRecNo(1); // selected: the selection colour wins
    // The earlier picture still shows the row unselected, so a new one is needed.
    const QImage selectedShot = w.grid->viewport()->grab().toImage();
    const QRect cell = w.grid->visualRect(w.grid->model()->index(1, 1));
    QVERIFY(QColor(selectedShot.pixel(cell.right() - 2, cell.center().y())) != overdue);

    // a styler that cannot read its row leaves the row plain instead of breaking the paint
    w.grid->setRowStyler([](const kestrel::RecordRef& record) {
        record.value(u"No_Such_Field");
        // This red, struck-out style must not arrive: for a row whose field cannot be read, the
        // default style is expected below.
        return GridRowStyle{Qt::red, Qt::red, true};
    });
    QCOMPARE(w.grid->rowStyle(0), GridRowStyle());
}

KESTREL_CLIENT_TEST_MAIN(TestDataGrid)
#include "tst_DataGrid.moc"
