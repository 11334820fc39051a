/*
 * Checks the calculator's arithmetic, key translation and key placement without opening a window.
 * Rows of key captions are turned into button types, pressed one after another on a fresh engine,
 * and judged by the final display text and the number of beeps. Keyboard rows take two steps, from
 * Qt key to character and from character to button, with a Shift flag carried along between press
 * and release. The layout tests compare the rectangles calculated for a 253 x 225 panel under
 * different options.
 */
#include "CalcEngine.h"
#include "CalcLayout.h"

#include <QTest>

// Lets QTest keep the options in a QVariant, which addColumn() and QFETCH need.
Q_DECLARE_METATYPE(TfcCalcOptions)

namespace {

// "2 + 3 =": tokens are key captions; "." is the decimal key of the US locale.
QList<TfcCalcButtonType> keys(const TfcCalcEngine& engine, const QString& sequence)
{
    QList<TfcCalcButtonType> types;
    // Tokens are parted by blanks, so "1 . 5" presses three keys, while "sqrt" or "1/x" is one.
    for (const QString& token : sequence.split(u' ', Qt::SkipEmptyParts)) {
        bool found = false;
        // Walks the button types from bt0 to btMAdd and takes the first whose caption equals the
        // token exactly; "12345" equals none and is typed as five digits below.
        for (int t = bt0; t <= btMAdd && !found; ++t) {
            if (engine.keyFace(TfcCalcButtonType(t)).caption == token) {
                types << TfcCalcButtonType(t);
                found = true;
            }
        }
        if (!found) {
            // A run of digits is typed digit by digit.
            for (QChar c : token)
                types << TfcCalcEngine::CharToButtonType(c, false);
        }
    }
    return types;
}

} // namespace

class tst_Calculator : public QObject
{
    Q_OBJECT

private slots:
    void keySequences_data();
    void keySequences();
    void typedValueAndMemory();
    void keyboard_data();
    void keyboard();
    void displayRoundTrip_data();
    void displayRoundTrip();
    void standardLayout();
    void otherLayouts();
};

// A fixedDecimals of -1 leaves the number of decimals open. The expected display is the text after
// the last key, and beeps counts over the whole sequence.
void tst_Calculator::keySequences_data()
{
    QTest::addColumn<TfcCalcOptions>("options");
    QTest::addColumn<int>("fixedDecimals");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("beeps");

    const TfcCalcOptions none;
    // A repeated equals applies the last operation again: 2 + 3 is 5, then 5 + 3 is 8.
    QTest::newRow("equals repeats") << none << -1 << "2 + 3 = ="
                                    << "8" << 0;
    // The 7 starts a new number and nothing is pending any more, so equals leaves 7 and does not
    // add the 3 again.
    QTest::newRow("digit after equals starts anew") << none << -1 << "2 + 3 = 7 ="
                                                    << "7" << 0;
    QTest::newRow("operator after equals") << none << -1 << "2 + 3 = + 1 ="
                                           << "6" << 0;
    // Percent is taken of the first operand: 10 % of 200 shows 20, and equals in the next row then
    // adds it to make 220.
    QTest::newRow("percent") << none << -1 << "200 + 10 %"
                             << "20" << 0;
    QTest::newRow("percent then equals") << none << -1 << "200 + 10 % ="
                                         << "220" << 0;
    // With no operation pending there is nothing to take a percentage of, so the 10 stays.
    QTest::newRow("percent alone") << none << -1 << "10 %"
                                   << "10" << 0;
    // The first operator stays in force: 5 + 2 is 7, where a replaced operator would give 10.
    QTest::newRow("second operator ignored") << none << -1 << "5 + * 2 ="
                                             << "7" << 0;
    // Works from left to right without precedence: (2 + 3) * 4 is 20, not 14.
    QTest::newRow("chained operators") << none << -1 << "2 + 3 * 4 ="
                                       << "20" << 0;
    // The second number starts with the point and counts as 0.5; the sum 2.0 is shown without
    // decimals.
    QTest::newRow("decimal entry") << none << -1 << "1 . 5 + . 5 ="
                                   << "2" << 0;
    QTest::newRow("sqrt") << none << -1 << "9 sqrt"
                          << "3" << 0;
    // The root turns 9 into a finished 3. A digit typed after it starts over and drops the waiting
    // "5 +", so equals shows 4 and not 9.
    QTest::newRow("digit after sqrt clears pending") << none << -1 << "5 + 9 sqrt 4 ="
                                                     << "4" << 0;
    // Storing to memory ends the entry in the same way as a function key does.
    QTest::newRow("digit after MS clears pending") << none << -1 << "5 + 9 MS 4 ="
                                                   << "4" << 0;
    QTest::newRow("reciprocal") << none << -1 << "4 1/x"
                                << "0.25" << 0;
    // The message takes the place of the number in the display, and no beep goes with it.
    QTest::newRow("reciprocal of 0") << none << -1 << "0 1/x"
                                     << "Cannot divide by zero" << 0;
    QTest::newRow("divide by 0 on equals") << none << -1 << "8 / 0 ="
                                           << "Cannot divide by zero" << 0;
    QTest::newRow("divide by 0 on operator") << none << -1 << "8 / 0 -"
                                             << "Cannot divide by zero" << 0;
    // Percent of a zero gives 0, and equals then divides 5 by it. The message on this path differs
    // from the one for a plain "8 / 0 =".
    QTest::newRow("divide by 0 after percent") << none << -1 << "5 / 0 % ="
                                               << "Floating point division by zero" << 0;
    QTest::newRow("sqrt of negative") << none << -1 << "4 +/- sqrt"
                                      << "Invalid floating point operation" << 0;
    // The first equals multiplies the number by itself, and each later one by just under 1e15
    // again. Twenty of them reach about 1e315, beyond the 1.8e308 a double can hold.
    QTest::newRow("overflow") << none << -1
                              << "999999999999999 * = = = = = = = = = = = = = = = = = = = ="
                              << "Floating point overflow" << 0;
    QTest::newRow("digit replaces the error") << none << -1 << "0 1/x 5"
                                              << "5" << 0;
    // A message in the display is read as 0, so this is 0 + 2; displayRoundTrip has the same rule
    // as its own row.
    QTest::newRow("operator reads the error as 0") << none << -1 << "0 1/x + 2 ="
                                                   << "2" << 0;
    // The error throws away the waiting "3 +", otherwise the result would be 5.
    QTest::newRow("error clears the pending operation") << none << -1 << "3 + 0 1/x 2 ="
                                                        << "2" << 0;
    // An entry takes at most fifteen digits; the next one is refused with a beep and the text
    // stays as it is.
    QTest::newRow("sixteenth digit") << none << -1 << "123456789012345 6"
                                     << "123456789012345" << 1;
    // While typing, the display is the typed text and not a formatted number, so the last zero
    // survives. Without this, 1.505 could not be entered.
    QTest::newRow("trailing zero kept") << none << -1 << "1 . 5 0"
                                        << "1.50" << 0;
    QTest::newRow("zero after the point") << none << -1 << "0 . 0 5"
                                          << "0.05" << 0;
    // A point straight after a point beeps. In the next row a digit lies between the two, and the
    // second point is passed over silently: 0.0 followed by 5 becomes 0.05.
    QTest::newRow("second point in a row beeps") << none << -1 << "1 . ."
                                                 << "1." << 1;
    QTest::newRow("second point keeps the entry") << none << -1 << "0 . 0 . 5"
                                                  << "0.05" << 0;
    // One press takes the point and the digit before it: "12." becomes "1".
    QTest::newRow("back over the point") << none << -1 << "1 2 . Back"
                                         << "1" << 0;
    QTest::newRow("back to zero") << none << -1 << "7 Back"
                                  << "0" << 0;
    // The first Back turns 7 into 0 and ends the entry, so the second finds nothing to delete and
    // beeps. A result, as in the next row, is no entry either.
    QTest::newRow("back when not typing") << none << -1 << "7 Back Back"
                                          << "0" << 1;
    QTest::newRow("back after a result") << none << -1 << "2 + 3 = Back"
                                         << "5" << 1;
    QTest::newRow("sign") << none << -1 << "5 +/-"
                          << "-5" << 0;
    // Zero has no sign, so the display must not turn into "-0".
    QTest::newRow("sign of zero") << none << -1 << "0 +/-"
                                  << "0" << 0;
    // CE drops just the 7 and leaves "5 +" waiting, giving 6. C in the next row drops the
    // operation too, giving 1.
    QTest::newRow("CE keeps the operation") << none << -1 << "5 + 7 CE 1 ="
                                            << "6" << 0;
    QTest::newRow("C clears the operation") << none << -1 << "5 + 7 C 1 ="
                                            << "1" << 0;
    // C clears display and operation but not the memory, which takes MC to empty.
    QTest::newRow("MS C MR") << none << -1 << "4 2 MS C MR"
                             << "42" << 0;
    // M+ adds the display to the memory, 4 + 5, and C in between does not disturb the 9.
    QTest::newRow("M+ then MR") << none << -1 << "4 MS C 5 M+ C MR"
                                << "9" << 0;
    QTest::newRow("MC") << none << -1 << "4 MS MC MR"
                        << "0" << 0;
    QTest::newRow("memory survives an error") << none << -1 << "7 MS 0 1/x MR"
                                              << "7" << 0;
    QTest::newRow("at most fourteen decimals") << none << -1 << "1 / 3 ="
                                               << "0.33333333333333" << 0;
    QTest::newRow("fifteen significant digits") << none << -1 << "2 / 3 ="
                                                << "0.66666666666667" << 0;
    QTest::newRow("big fraction") << none << -1 << "12345 . 678 * 3 ="
                                  << "37037.034" << 0;
    // Fixed decimals shape the result of equals alone; after an operator, as in the next row, the
    // intermediate value keeps its full length.
    QTest::newRow("fixed decimals") << none << 2 << "1 / 3 ="
                                    << "0.33" << 0;
    QTest::newRow("fixed decimals only after equals") << none << 2 << "1 / 3 +"
                                                      << "0.33333333333333" << 0;
    const TfcCalcOptions grouping(cboDigitGrouping);
    QTest::newRow("grouping") << grouping << -1 << "1234567"
                              << "1,234,567" << 0;
    // Back removes a digit and not a separator, and the rest is grouped anew: 1,234,567 becomes
    // 123,456.
    QTest::newRow("grouping back") << grouping << -1 << "1234567 Back"
                                   << "123,456" << 0;
    QTest::newRow("grouping result") << grouping << -1 << "1234567 + 1 ="
                                     << "1,234,568" << 0;
    // Separators go into the whole part, not behind the point.
    QTest::newRow("grouping fraction") << grouping << -1 << "1234 . 5"
                                       << "1,234.5" << 0;
    // This option puts a point after whole numbers; one that already has its point, like 12.5,
    // gets no second.
    const TfcCalcOptions showDecimal(cboShowDecimal);
    QTest::newRow("show decimal") << showDecimal << -1 << "5"
                                  << "5." << 0;
    QTest::newRow("show decimal typing") << showDecimal << -1 << "1 2 . 5"
                                         << "12.5" << 0;
    QTest::newRow("show decimal result") << showDecimal << -1 << "5 + 2 ="
                                         << "7." << 0;
}

void tst_Calculator::keySequences()
{
    QFETCH(TfcCalcOptions, options);
    QFETCH(int, fixedDecimals);
    QFETCH(QString, sequence);
    QFETCH(QString, display);
    QFETCH(int, beeps);

    TfcCalcEngine engine(QLocale(QLocale::English, QLocale::UnitedStates));
    engine.options = options;
    engine.FixedDecimalPlaces = fixedDecimals;
    int beeped = 0;
    engine.onBeep = [&] { ++beeped; };
    // The list of keys is complete before the first press, so the captions are looked up on an
    // untouched engine.
    for (TfcCalcButtonType type : keys(engine, sequence))
        engine.ProcessButton(type);
    QCOMPARE(engine.text(), display);
    QCOMPARE(beeped, beeps);
}

void tst_Calculator::typedValueAndMemory()
{
    TfcCalcEngine engine(QLocale(QLocale::English, QLocale::UnitedStates));
    for (TfcCalcButtonType type : keys(engine, "1 . 5 0"))
        engine.ProcessButton(type);
    // The display still reads "1.50"; its value is 1.5.
    QCOMPARE(engine.ParseDisplay(engine.text()), 1.5);
    QCOMPARE(engine.memoryLabel(), QString());
    engine.ProcessButton(btMStore);
    QCOMPARE(engine.memoryLabel(), QStringLiteral(" M"));
    engine.ProcessButton(btClearAll);
    // The label follows the memory and not the display: C leaves it in place, MC removes it.
    QCOMPARE(engine.memoryLabel(), QStringLiteral(" M"));
    engine.ProcessButton(btMClear);
    QCOMPARE(engine.memoryLabel(), QString());

    // With this option equals leaves the result selected, and the next digit has to lift the
    // selection again.
    engine.options = cboSelectOnEquals;
    for (TfcCalcButtonType type : keys(engine, "2 + 3 ="))
        engine.ProcessButton(type);
    QVERIFY(engine.textSelected());
    engine.ProcessButton(bt1);
    QVERIFY(!engine.textSelected());
}

// shiftBefore is the flag handed in with the press, shiftAfter what the translation must leave in
// it. A true after the press means that a shifted symbol is still held. Button types are stored as
// int, which QTest can keep without further registration.
void tst_Calculator::keyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("shiftBefore");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shiftAfter");

    const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, pad = Qt::KeypadModifier;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << false << int(btEquals) << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << pad << false << int(btEquals) << false;
    QTest::newRow("=") << int(Qt::Key_Equal) << 0 << false << int(btEquals) << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << false << int(btClear) << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << false << int(btBackspace) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false << int(btClearAll) << false;
    QTest::newRow("keypad 5") << int(Qt::Key_5) << pad << false << int(bt5) << false;
    QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << pad << false << int(btMultiply) << false;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << pad << false << int(btAdd) << false;
    QTest::newRow("keypad .") << int(Qt::Key_Period) << pad << false << int(btDecimal) << false;
    QTest::newRow(",") << int(Qt::Key_Comma) << 0 << false << int(btDecimal) << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << false << int(btSubtract) << false;
    QTest::newRow("/") << int(Qt::Key_Slash) << 0 << false << int(btDivide) << false;
    // The same physical key may be reported as the symbol or as the digit; both have to mean the
    // root.
    QTest::newRow("Shift+2 as @") << int(Qt::Key_At) << shift << false << int(btSqrt) << true;
    QTest::newRow("Shift+2 as 2") << int(Qt::Key_2) << shift << false << int(btSqrt) << true;
    QTest::newRow("Shift+5") << int(Qt::Key_Percent) << shift << false << int(btPercent) << true;
    QTest::newRow("Shift+8") << int(Qt::Key_Asterisk) << shift << false << int(btMultiply) << true;
    QTest::newRow("Shift+=") << int(Qt::Key_Plus) << shift << false << int(btAdd) << true;
    QTest::newRow("Shift+minus") << int(Qt::Key_Underscore) << shift << false << int(btPlusMinus)
                                 << true;
    // A shifted key without a symbol of its own clears the flag, while Shift alone in the next row
    // leaves it set.
    QTest::newRow("Shift+other clears") << int(Qt::Key_A) << shift << true << int(btNone) << false;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << shift << true << int(btNone) << true;
    // The letters have two meanings, parted by Ctrl: R is the reciprocal, Ctrl+R recalls the
    // memory. M has a meaning with Ctrl alone.
    QTest::newRow("R") << int(Qt::Key_R) << 0 << false << int(btInverse) << false;
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << false << int(btMRecall) << false;
    QTest::newRow("Ctrl+M") << int(Qt::Key_M) << ctrl << false << int(btMStore) << false;
    QTest::newRow("M") << int(Qt::Key_M) << 0 << false << int(btNone) << false;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << false << int(btMClear) << false;
    QTest::newRow("C") << int(Qt::Key_C) << 0 << false << int(btClear) << false;
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << false << int(btMAdd) << false;
    QTest::newRow("B") << int(Qt::Key_B) << 0 << false << int(btBackspace) << false;
    QTest::newRow("E") << int(Qt::Key_E) << 0 << false << int(btClearAll) << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << false << int(btNone) << false;
}

void tst_Calculator::keyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, shiftBefore);
    QFETCH(int, type);
    QFETCH(bool, shiftAfter);

    const auto mods = Qt::KeyboardModifiers(modifiers);
    bool shiftHeld = shiftBefore;
    // shiftHeld goes in with the old state and comes out with the new one, which the release below
    // uses again.
    const QChar c = TfcCalcEngine::KeyToChar(key, mods, shiftHeld);
    QCOMPARE(int(TfcCalcEngine::CharToButtonType(c, mods.testFlag(Qt::ControlModifier))), type);
    QCOMPARE(shiftHeld, shiftAfter);
    // Shift itself keeps the flag but stands for no symbol, so it has no release to check.
    if (shiftAfter && key != Qt::Key_Shift) {
        // Shift let go before the key: its release still means the symbol, and ends it.
        const QChar up = TfcCalcEngine::KeyToChar(key, Qt::NoModifier, shiftHeld, true);
        // For Shift+2 the release arrives as a plain 2 without modifier; the flag still makes it
        // the root and not the digit.
        QCOMPARE(int(TfcCalcEngine::CharToButtonType(up, false)), type);
        QVERIFY(!shiftHeld);
    }
}

void tst_Calculator::displayRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("grouped") << "en_US"
                             << "1,234,567.25" << 1234567.25;
    QTest::newRow("negative") << "en_US"
                              << "-12.5" << -12.5;
    // The accounting form counts as negative: (12) is -12.
    QTest::newRow("parenthesis") << "en_US"
                                 << "(12)" << -12.0;
    QTest::newRow("exponent") << "en_US"
                              << "1.5E+3" << 1500.0;
    // Text that is no number gives 0, not a failure.
    QTest::newRow("message") << "en_US"
                             << "Cannot divide by zero" << 0.0;
    // In German the point groups and the comma parts the decimals; read the American way the text
    // would mean something else.
    QTest::newRow("comma decimals") << "de_DE"
                                    << "1.234,5" << 1234.5;
}

void tst_Calculator::displayRoundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, value);

    TfcCalcEngine engine{QLocale(locale)};
    QCOMPARE(engine.ParseDisplay(text), value);
    // Set after the first parse, which shows that separators are read even with grouping switched
    // off. The value must then survive formatting and parsing: 1234.5 becomes "1.234,5" in de_DE
    // and comes back as 1234.5.
    engine.options = cboDigitGrouping;
    QCOMPARE(engine.ParseDisplay(engine.FormatDisplay(value, false)), value);
}

void tst_Calculator::standardLayout()
{
    // The window's panel: 253 x 225, a gap of 3.
    const CalcLayout l = CalcLayout::Arrange(QSize(253, 225), 3, {}, 13);
    // A margin of 5 on both sides leaves 253 - 10 = 243 for the display.
    QCOMPARE(l.display, QRect(5, 5, 243, 33));
    QCOMPARE(l.memoryBox, QRect(5, 42, 37, 32));
    // Three wide keys with gaps of 3 fill the row: 50 + 64 + 3 is 117, 117 + 64 + 3 is 184, and
    // 184 + 64 is 248, which leaves the right margin of 5.
    QCOMPARE(l.keys[btBackspace], QRect(50, 41, 64, 33));
    QCOMPARE(l.keys[btClear], QRect(117, 41, 64, 33));
    QCOMPARE(l.keys[btClearAll], QRect(184, 41, 64, 33));
    // QRect::right() is left + width - 1, hence the extra 1: 184 + 64 - 1 is 247.
    QCOMPARE(l.keys[btClearAll].right(), 253 - 5 - 1);
    // The steps between columns differ (45, 40, 40, 41, 40), so the left edges are listed and not
    // calculated. The wider first step sets the memory column apart.
    const int lefts[6] = {5, 50, 90, 130, 171, 211};
    const TfcCalcButtonType grid[4][6] = {
        {btMClear, bt7, bt8, bt9, btDivide, btSqrt},
        {btMRecall, bt4, bt5, bt6, btMultiply, btPercent},
        {btMStore, bt1, bt2, bt3, btSubtract, btInverse},
        {btMAdd, bt0, btPlusMinus, btDecimal, btAdd, btEquals},
    };
    // Rows lie 36 apart, the key height of 33 plus the gap of 3, so their tops are 77, 113, 149
    // and 185.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c)
            QCOMPARE(l.keys[grid[r][c]], QRect(lefts[c], 77 + r * 36, 37, 33));
    }
    // The array has an entry for btNone as well, and it must stay without a place.
    QVERIFY(l.keys[btNone].isEmpty());
}

void tst_Calculator::otherLayouts()
{
    const CalcLayout simple = CalcLayout::Arrange(QSize(253, 225), 3, cboSimpleCalc, 13);
    // A hidden key is recognised by its empty rectangle.
    for (TfcCalcButtonType hidden : {btSqrt, btPercent, btInverse, btClear, btMClear, btMAdd})
        QVERIFY(simple.keys[hidden].isEmpty());
    QVERIFY(simple.memoryBox.isEmpty());
    // Without the memory column the digits start at the left margin, and the keys widen from 37 to
    // 58 so that the right edge stays where it was.
    QCOMPARE(simple.keys[bt7], QRect(5, 41, 58, 33));
    QCOMPARE(simple.keys[btDivide].right(), 253 - 5 - 1);
    QCOMPARE(simple.keys[btEquals].right(), 253 - 5 - 1);
    QCOMPARE(simple.keys[btClearAll].left(), 5);

    const CalcLayout noMemory = CalcLayout::Arrange(QSize(253, 225), 3, cboHideMemory, 13);
    QVERIFY(noMemory.keys[btMRecall].isEmpty());
    QVERIFY(noMemory.memoryBox.isEmpty());
    // The top row moves to the margin together with the digits, and the right edge again stays in
    // place.
    QCOMPARE(noMemory.keys[bt7].left(), 5);
    QCOMPARE(noMemory.keys[btBackspace].left(), 5);
    QCOMPARE(noMemory.keys[btEquals].right(), 253 - 5 - 1);

    const CalcLayout noEditor = CalcLayout::Arrange(QSize(253, 225), 3, cboHideEditor, 13);
    QVERIFY(noEditor.display.isEmpty());
    // The keys move up into the room of the display, from 41 to 5, and grow: bottom() is top +
    // height - 1, so 39 means a height of 40 where it was 33.
    QCOMPARE(noEditor.keys[btBackspace].top(), 5);
    QCOMPARE(noEditor.keys[btMAdd].bottom(), noEditor.keys[btMAdd].top() + 39);
}

// Runs without a GUI application, so no widget may be created in this program.
QTEST_GUILESS_MAIN(tst_Calculator)
#include "tst_Calculator.moc"
