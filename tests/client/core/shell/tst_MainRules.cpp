/*
 * Calls the decision functions behind the main window directly with plain values and compares what
 * they return, so no window is created. Most tests come in pairs: one function fills a table of
 * inputs and expected results, and its namesake fetches a row and checks it. The last two tests
 * read the navigation data itself, matching the entries against the menu groups and pinning the
 * side bar's captions, heights and width limit. The class keeps no fields, so the tests do not
 * depend on their order.
 */
#include "ClientTestMain.h"
#include "MainRules.h"
#include "NavigationTable.h"

#include <QSet>

// The main window's rules without a window: the keyboard rules, the grid and wheel moves,
// the clock text, the background choice and the navigation table's own consistency.
class TestMainRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the function with the _data suffix first and then calls its namesake once for
    // each row. The two names must stay in step, or the QFETCH calls find no table to read.
    void keyActions_data();
    void keyActions();
    void gridColumnWraps_data();
    void gridColumnWraps();
    void wheelMovesOneRecord_data();
    void wheelMovesOneRecord();
    void clockText();
    void background_data();
    void background();
    void menuVisibility_data();
    void menuVisibility();
    void navigationTable();
    void sideBars();
};

using Action = MainRules::Action;
using Focus = MainRules::Focus;

void TestMainRules::keyActions_data()
{
    // QFETCH and QTEST look a column up by this text, so a renamed column must be renamed in
    // keyActions() too. The enums travel as int, which spares declaring them as meta types.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("editDialog");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("action");

    // Held as int because Qt Test checks a streamed value's type against its column, and the Qt
    // enum types would not match an int column.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("F5 refreshes") << int(Qt::Key_F5) << none << false << int(Focus::Other)
                                  << int(Action::Refresh);
    QTest::newRow("Ctrl+F finds") << int(Qt::Key_F) << ctrl << false << int(Focus::Grid)
                                  << int(Action::Find);
    QTest::newRow("plain F is typing")
        << int(Qt::Key_F) << none << false << int(Focus::Other) << int(Action::None);
    QTest::newRow("Ctrl+Enter in an edit dialog is OK")
        << int(Qt::Key_Return) << ctrl << true << int(Focus::Memo) << int(Action::ConfirmDialog);
    // The main Enter key is Key_Return and the keypad's is Key_Enter, which also brings the keypad
    // modifier. The rule therefore has to look for Ctrl among the modifiers; comparing them with
    // Ctrl alone would miss this row.
    QTest::newRow("Ctrl+keypad Enter in an edit dialog is OK")
        << int(Qt::Key_Enter) << (ctrl | keypad) << true << int(Focus::Other)
        << int(Action::ConfirmDialog);
    QTest::newRow("Ctrl+Enter elsewhere goes on")
        << int(Qt::Key_Return) << ctrl << false << int(Focus::Other) << int(Action::None);
    QTest::newRow("Esc in an edit dialog cancels")
        << int(Qt::Key_Escape) << none << true << int(Focus::Other) << int(Action::CancelDialog);
    // Same key, modifiers and dialog flag as the row above; only the focus differs. Editing has to
    // win over the dialog flag, or Esc would throw the whole dialog away in the middle of a date.
    QTest::newRow("Esc while a date is typed ends the typing only")
        << int(Qt::Key_Escape) << none << true << int(Focus::Editing) << int(Action::None);
    QTest::newRow("Enter while a date is typed takes the date")
        << int(Qt::Key_Return) << none << true << int(Focus::Editing) << int(Action::None);
    QTest::newRow("Esc elsewhere goes on")
        << int(Qt::Key_Escape) << none << false << int(Focus::Other) << int(Action::None);
    QTest::newRow("Enter in an edit box moves on")
        << int(Qt::Key_Return) << none << true << int(Focus::Other) << int(Action::NextControl);
    // Together with the row above this shows that moving on does not hang on the dialog flag: it
    // is true there and false here, with the same result.
    QTest::newRow("keypad Enter in an edit box moves on")
        << int(Qt::Key_Enter) << keypad << false << int(Focus::Other) << int(Action::NextControl);
    // In a password box the dialog flag decides: true confirms the dialog, while false in the next
    // row leaves Enter alone, so the login can handle it.
    QTest::newRow("Enter in a password box of an edit dialog is OK")
        << int(Qt::Key_Return) << none << true << int(Focus::Password)
        << int(Action::ConfirmDialog);
    QTest::newRow("Enter in the login's password box is the login's")
        << int(Qt::Key_Return) << none << false << int(Focus::Password) << int(Action::None);
    QTest::newRow("Enter in a grid moves the column")
        << int(Qt::Key_Return) << none << false << int(Focus::Grid) << int(Action::NextGridColumn);
    // Plain Enter stays with the memo even in an edit dialog. Ctrl+Enter with the same focus,
    // tested further up, confirms the dialog instead.
    QTest::newRow("Enter in a memo is a new line")
        << int(Qt::Key_Return) << none << true << int(Focus::Memo) << int(Action::None);
    QTest::newRow("Enter on a button presses it")
        << int(Qt::Key_Return) << none << true << int(Focus::Button) << int(Action::None);
    QTest::newRow("Enter without focus")
        << int(Qt::Key_Return) << none << false << int(Focus::None) << int(Action::None);
    QTest::newRow("Tab is left alone")
        << int(Qt::Key_Tab) << none << true << int(Focus::Other) << int(Action::None);
}

void TestMainRules::keyActions()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, editDialog);
    QFETCH(int, focus);
    const Action action =
        MainRules::keyAction(key, Qt::KeyboardModifiers(modifiers), editDialog, Focus(focus));
    // The cast matches the int column; on a mismatch QTEST reports the name of the row, which is
    // why each row name states the rule.
    QTEST(int(action), "action");
}

void TestMainRules::gridColumnWraps_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("next");
    QTest::newRow("first to second") << 0 << 3 << 1;
    QTest::newRow("middle to last") << 1 << 3 << 2;
    // Columns count from 0, so column 2 of 3 is the last: 2 + 1 = 3 wraps round to 0.
    QTest::newRow("last wraps to first") << 2 << 3 << 0;
    QTest::newRow("one column stays") << 0 << 1 << 0;
    // -1 stands for no current column, and one step on from it is 0, the first.
    QTest::newRow("no current column starts at the first") << -1 << 3 << 0;
    // With no columns the answer is -1. A bare (column + 1) % count would divide by zero here, so
    // this case needs its own branch.
    QTest::newRow("no columns") << 0 << 0 << -1;
}

void TestMainRules::gridColumnWraps()
{
    QFETCH(int, column);
    QFETCH(int, count);
    QTEST(MainRules::nextGridColumn(column, count), "next");
}

void TestMainRules::wheelMovesOneRecord_data()
{
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("target");
    QTest::newRow("towards the user: next") << 0 << 5 << -120 << 1;
    // A wheel notch is 120, so -960 is eight notches in one event. Only the sign may count: record
    // 0 goes to 1, not to 8.
    QTest::newRow("a big turn still one record") << 0 << 5 << -960 << 1;
    // Records count from 0, so 4 is the last of 5. The move stops at the ends, where the grid
    // column wraps.
    QTest::newRow("not past the last") << 4 << 5 << -120 << 4;
    QTest::newRow("away from the user: previous") << 3 << 5 << 120 << 2;
    QTest::newRow("not before the first") << 0 << 5 << 120 << 0;
    // An empty set has record -1 of 0 and must stay at -1; a result of 0 would name a record that
    // does not exist.
    QTest::newRow("empty data set") << -1 << 0 << -120 << -1;
}

void TestMainRules::wheelMovesOneRecord()
{
    QFETCH(int, recNo);
    QFETCH(int, count);
    QFETCH(int, delta);
    QTEST(MainRules::wheelRecord(recNo, count, delta), "target");
}

void TestMainRules::clockText()
{
    // Single-digit month, day, hour, minute and second show that each part is padded to two
    // digits.
    QCOMPARE(MainRules::clockText(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))),
             QStringLiteral("当前时间：2024-03-05 07:08:09"));
    QCOMPARE(MainRules::clockText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))),
             QStringLiteral("当前时间：2024-12-31 23:59:59"));
}

void TestMainRules::background_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("offset");
    QTest::newRow("800") << 800 << ":/kestrel/main/background800.png" << -30;
    QTest::newRow("1024") << 1024 << ":/kestrel/main/background1024.png" << 0;
    QTest::newRow("1280") << 1280 << ":/kestrel/main/background.png" << 0;
    // The picture and the offset follow different rules. 900 gets the general picture, as 1280
    // does, but the -30 offset of 800; at 1024 the offset is already 0.
    QTest::newRow("900 is narrow but not 800") << 900 << ":/kestrel/main/background.png" << -30;
}

void TestMainRules::background()
{
    QFETCH(int, width);
    QTEST(MainRules::backgroundPicture(width), "picture");
    QTEST(MainRules::backgroundRowOffset(width), "offset");
}

void TestMainRules::menuVisibility_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("telephony");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("visible");
    // Hidden although telephony is on, the setting that makes entry 40 visible in the next row.
    QTest::newRow("contract analysis never") << 13 << true << false << false;
    QTest::newRow("call statistics with telephony") << 40 << true << false << true;
    QTest::newRow("call statistics without telephony") << 40 << false << false << false;
    // Local mode is on here to show that it does not make up for missing telephony.
    QTest::newRow("call transfer without telephony") << 41 << false << true << false;
    // Telephony is off in both rows for entry 44, so only the local flag can account for the
    // different results.
    QTest::newRow("SMS rules networked") << 44 << false << false << true;
    QTest::newRow("SMS rules local") << 44 << false << true << false;
    QTest::newRow("base data always") << 24 << false << true << true;
}

void TestMainRules::menuVisibility()
{
    QFETCH(int, tag);
    QFETCH(bool, telephony);
    QFETCH(bool, local);
    const NavEntry* entry = NavigationTable::find(tag);
    // find() gives a null pointer for an unknown tag. This check ends the test before the entry is
    // dereferenced below.
    QVERIFY(entry);
    QTEST(MainRules::menuEntryVisible(*entry, telephony, local), "visible");
}

void TestMainRules::navigationTable()
{
    // Tags that open nothing.
    for (int tag : {19, 21, 28, 33, 34, 35, 39, -1, 45}) {
        QVERIFY2(!NavigationTable::find(tag), qPrintable(QString::number(tag)));
    }
    // Used twice: to catch a tag that occurs twice in the table, and at the end as the full set
    // the menus are compared with.
    QSet<int> tags;
    for (const NavEntry& e : NavigationTable::entries()) {
        QVERIFY(!tags.contains(e.tag));
        tags.insert(e.tag);
        QVERIFY(e.windowClass.startsWith(u'T'));
        // An empty right class is allowed, as entry 18 shows below; a filled one must begin with
        // "rot".
        QVERIFY(e.rightClass.isEmpty() || e.rightClass.startsWith(u"rot"));
    }
    QCOMPARE(NavigationTable::find(18)->rightClass, QString());
    QCOMPARE(NavigationTable::find(24)->rightClass, QStringLiteral("rotBaseData"));
    QCOMPARE(NavigationTable::find(24)->instanceName(), QStringLiteral("BaseDataForm"));
    for (int modal : {2, 29, 31, 32, 41}) {
        QCOMPARE(NavigationTable::find(modal)->kind, NavKind::Modal);
    }
    // The window tag can differ from the entry's own tag: 43 answers with 17.
    QCOMPARE(NavigationTable::find(43)->windowTag(), 17);
    // Every tag of the table is on a menu, the file menu's "数据导入" aside.
    QSet<int> onMenus;
    for (const MenuGroup& g : NavigationTable::menuGroups()) {
        for (int tag : g.tags) {
            // Checks one direction, that a menu never names a tag without an entry.
            QVERIFY(NavigationTable::find(tag));
            onMenus.insert(tag);
        }
    }
    // Also catches an entry that is on no menu. Because these are sets, a tag listed on two menus
    // counts once and passes.
    QCOMPARE(onMenus, tags);
}

void TestMainRules::sideBars()
{
    const QList<SideGroup>& groups = NavigationTable::sideGroups();
    QStringList captions;
    for (const SideGroup& g : groups) {
        captions << g.caption;
    }
    // Compares order as well as text. It also proves that there are six groups, so the fixed
    // indexes 2 and 5 below are within range; a failed QCOMPARE leaves the function before they
    // are used.
    QCOMPARE(captions, (QStringList{"客户管理", "统计分析", "辅助工具", "商品管理", "系统设置",
                                    "我的办公室"}));
    QCOMPARE(groups[2].fullHeight, 327);
    QCOMPARE(groups[5].compactHeight, 216);
    // The limit is inclusive: 1024 gets the full side bar, one less does not.
    QVERIFY(NavigationTable::useFullSideBar(1024));
    QVERIFY(!NavigationTable::useFullSideBar(1023));
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
KESTREL_CLIENT_TEST_MAIN(TestMainRules)
#include "tst_MainRules.moc"
