// Text splitting and joining, area codes, hexadecimal text, conversion checks, the
// case-folding search, the longest common part and GBK measuring.
#include "AreaCode.h"
#include "ControlAlignment.h"
#include "GbkText.h"
#include "HexText.h"
#include "ModelLocate.h"
#include "PlatformInfo.h"
#include "TestRegistry.h"
#include "TextChecks.h"
#include "TextLists.h"
#include "TextSearch.h"

#include <QStandardItemModel>
#include <QTest>

using namespace kestrel;

// Pins the exact results of small helper routines for text, dates, models and control positions,
// with emphasis on edge cases such as empty input, limits and characters of different width. Most
// checks are table-driven: a _data method fills named columns, and its partner fetches them by the
// same names and types and compares one call with the expected value. The rows are independent of
// each other, so a new case usually needs just a new row. Where a routine writes through its
// arguments, the test fills them with marker values first.
class TestTextRoutines : public QObject
{
    Q_OBJECT

private slots:
    void splitToNewList_data();
    void splitToNewList();
    void splitString_data();
    void splitString();
    void joinList();
    void joinNonEmptyLines_data();
    void joinNonEmptyLines();
    void areaCode_data();
    void areaCode();
    void hexDigitValue_data();
    void hexDigitValue();
    void hexRoundTrip_data();
    void hexRoundTrip();
    void hexOddTrailingDigit();
    void isInteger_data();
    void isInteger();
    void isNumber_data();
    void isNumber();
    void isValidEmail_data();
    void isValidEmail();
    void dateFromYmd_data();
    void dateFromYmd();
    void posTextFrom_data();
    void posTextFrom();
    void longestCommonPart_data();
    void longestCommonPart();
    void gbkLength_data();
    void gbkLength();
    void gbkLeftNeverSplits();
    void gbkAdvance_data();
    void gbkAdvance();
    void locateRecord_data();
    void locateRecord();
    void alignedRightLefts();
    void platformId();
};

void TestTextRoutines::splitToNewList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Two separators before the end give four parts here, since the empty text after the last
    // comma counts. Empty input is the exception: it gives an empty list, not a list with one
    // empty string.
    QTest::newRow("trailing empty kept") << "a,,b," << QStringList{"a", "", "b", ""};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("no separator") << "abc" << QStringList{"abc"};
    QTest::newRow("only separator") << "," << QStringList{"", ""};
}

void TestTextRoutines::splitToNewList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitToNewList(text, QLatin1Char(',')), expected);
}

void TestTextRoutines::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The same input gives four parts in splitToNewList and three here. Callers that depend on the
    // number of fields cannot swap the two routines.
    QTest::newRow("trailing empty dropped") << "a,,b," << QStringList{"a", "", "b"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("leading empty kept") << ",a" << QStringList{"", "a"};
    QTest::newRow("chinese") << "客户,联系人" << QStringList{"客户", "联系人"};
}

void TestTextRoutines::splitString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // The old entry shows that SplitString replaces the list's content. In the empty text row the
    // result must be an empty list, so even then the entry has to go.
    QStringList list{"stale"};
    SplitString(QLatin1Char(','), text, list);
    QCOMPARE(list, expected);
}

void TestTextRoutines::joinList()
{
    QCOMPARE(JoinList(QStringLiteral(","), {"a", "", "b"}), QStringLiteral("a,,b"));
    // The separator may be several characters long and is inserted as it stands, only between
    // items.
    QCOMPARE(JoinList(QStringLiteral("^;&&;^"), {"77", "张三"}), QStringLiteral("77^;&&;^张三"));
    QCOMPARE(JoinList(QStringLiteral(","), {}), QString());
}

void TestTextRoutines::joinNonEmptyLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    // Trimming comes before the test for emptiness: " 123 " becomes "123", and a line holding just
    // a blank or a tab disappears without leaving a stray comma.
    QTest::newRow("blanks trimmed and skipped") << QStringList{" 123 ", "", "456"} << "123,456";
    QTest::newRow("only blanks") << QStringList{" ", "\t"} << "";
    QTest::newRow("empty list") << QStringList{} << "";
}

void TestTextRoutines::joinNonEmptyLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    QCOMPARE(JoinNonEmptyLines(lines), expected);
}

void TestTextRoutines::areaCode_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beijing 010") << "01062345678"
                                 << "010";
    // A leading zero alone is not enough. 010 is accepted as a three-digit code, but a number
    // starting with 013 is a mobile number dialled with a zero in front and has no area code.
    QTest::newRow("mobile 013") << "01391234567"
                                << "";
    QTest::newRow("shanghai 021") << "02161234567"
                                  << "021";
    QTest::newRow("shenzhen 0755") << "075512345678"
                                   << "0755";
    QTest::newRow("local 8 digits") << "12345678"
                                    << "";
    // The length limit lies between this row and the next: 0755123 has seven digits and gives
    // nothing, while 07551234 has eight and gives 0755.
    QTest::newRow("seven digits") << "0755123"
                                  << "";
    QTest::newRow("eight digits with zero") << "07551234"
                                            << "0755";
}

void TestTextRoutines::areaCode()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(GetAreaCode(number), expected);
}

void TestTextRoutines::hexDigitValue_data()
{
    QTest::addColumn<QChar>("digit");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << QChar('0') << 0;
    QTest::newRow("9") << QChar('9') << 9;
    QTest::newRow("A") << QChar('A') << 10;
    QTest::newRow("F") << QChar('F') << 15;
    // Letters are converted by subtracting 55 from the character code, so A is 65 - 55 = 10 and G
    // is 71 - 55 = 16. The routine does not reject G, so a caller that needs strict hexadecimal
    // must check the digit itself.
    QTest::newRow("G is code minus 55") << QChar('G') << 16;
}

void TestTextRoutines::hexDigitValue()
{
    QFETCH(QChar, digit);
    QFETCH(int, expected);
    QCOMPARE(HexDigitValue(digit), expected);
}

void TestTextRoutines::hexRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::newRow("10 and 255") << QByteArray("\x0a\xff", 2) << "0AFF";
    // The explicit length is needed because QByteArray would otherwise stop at the NUL and hold no
    // bytes, which would only repeat the empty case.
    QTest::newRow("zero byte") << QByteArray("\x00", 1) << "00";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("utf8 text") << QString("客").toUtf8() << "E5AEA2";
}

void TestTextRoutines::hexRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(BytesToHex(bytes), hex);
    QCOMPARE(HexToBytes(hex), bytes);
}

void TestTextRoutines::hexOddTrailingDigit()
{
    // Digits are taken in pairs: 0A gives one byte and the single F left over is dropped without
    // an error.
    QCOMPARE(HexToBytes(QStringLiteral("0AF")), QByteArray("\x0a", 1));
}

void TestTextRoutines::isInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain") << "123" << true;
    QTest::newRow("negative") << "-45" << true;
    QTest::newRow("decimal") << "1.5" << false;
    // The text is all digits but exceeds the 32-bit maximum of 2147483647, so IsInteger checks the
    // range as well as the characters.
    QTest::newRow("beyond 32 bits") << "9999999999" << false;
    QTest::newRow("letters") << "12a" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTextRoutines::isInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsInteger(text), expected);
}

void TestTextRoutines::isNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("integer") << "12" << true;
    QTest::newRow("decimal") << "-1.25" << true;
    QTest::newRow("exponent") << "1e3" << true;
    QTest::newRow("comma decimal") << "1,5" << false;
    QTest::newRow("infinity") << "inf" << false;
    QTest::newRow("not a number") << "nan" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTextRoutines::isNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsNumber(text), expected);
}

void TestTextRoutines::isValidEmail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("shortest") << "a@b.c" << true;
    QTest::newRow("trimmed") << "  li@example.cn " << true;
    // A dot before the at sign does no harm as long as another one follows later in the domain.
    QTest::newRow("dot in name") << "a.b@c.com" << true;
    QTest::newRow("starts with at") << "@b.c" << false;
    // At least one character must stand between the at sign and the dot, and the rows below also
    // refuse an at sign or a dot in last place.
    QTest::newRow("dot right after at") << "a@.bc" << false;
    QTest::newRow("blank inside") << "a b@c.d" << false;
    QTest::newRow("no dot") << "a@bc" << false;
    QTest::newRow("at last") << "ab.c@" << false;
    QTest::newRow("dot last") << "ab@c." << false;
}

void TestTextRoutines::isValidEmail()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsValidEmail(text), expected);
}

void TestTextRoutines::dateFromYmd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("1 March 2008") << "20080301" << QDate(2008, 3, 1);
    QTest::newRow("leap day") << "20080229" << QDate(2008, 2, 29);
    // 2007 is not a leap year, so eight correct digits can still fail. The expected value is then
    // an invalid QDate.
    QTest::newRow("no such day") << "20070229" << QDate();
    QTest::newRow("too short") << "2008031" << QDate();
    // The fifth character is the letter O, not a zero, so the length is right and only the digit
    // check can reject it.
    QTest::newRow("letters") << "2008O301" << QDate();
}

void TestTextRoutines::dateFromYmd()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // -1 cannot come from a parsed date, so it shows whether DateFromYmd wrote to its outputs.
    // After a failure, year must still hold it.
    int year = -1;
    int month = -1;
    int day = -1;
    QCOMPARE(DateFromYmd(text, &year, &month, &day), expected);
    if (expected.isValid()) {
        QCOMPARE(year, expected.year());
        QCOMPARE(month, expected.month());
        QCOMPARE(day, expected.day());
    } else {
        QCOMPARE(year, -1);
    }
}

void TestTextRoutines::posTextFrom_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    // Positions count from 1 and 0 means not found: ABC starts at the third character, so the
    // result is 3, not 2.
    QTest::newRow("ascii folded") << "abc"
                                  << "xxABCxx" << 1 << 3;
    QTest::newRow("from offset") << "ab"
                                 << "ab-ab" << 2 << 4;
    // The start position is included in the search, so to find the next match a caller has to
    // continue from the result plus one.
    QTest::newRow("offset at match") << "ab"
                                     << "ab-ab" << 4 << 4;
    QTest::newRow("latin letters folded") << "émile"
                                          << "CHEZ ÉMILE" << 1 << 6;
    QTest::newRow("chinese exact") << "客户"
                                   << "新客户" << 1 << 2;
    QTest::newRow("no match") << "zz"
                              << "abc" << 1 << 0;
    QTest::newRow("empty pattern") << ""
                                   << "abc" << 1 << 0;
    QTest::newRow("empty text") << "a"
                                << "" << 1 << 0;
    QTest::newRow("start past end") << "a"
                                    << "abc" << 9 << 0;
}

void TestTextRoutines::posTextFrom()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, expected);
    QCOMPARE(PosTextFrom(pattern, text, start), expected);
}

void TestTextRoutines::longestCommonPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("expected");
    // The minimum is measured in bytes, not characters. 深圳 reaches exactly 4 and is accepted,
    // while the single 华 further down is too short.
    QTest::newRow("two chinese characters are 4 bytes") << "华为深圳"
                                                        << "深圳华强" << 4 << "深圳";
    // 华为 and 深圳 are equally long and both common. The tie goes to the part that stands first in
    // the first argument, so swapping the arguments can change the result.
    QTest::newRow("leftmost chinese part") << "华为深圳"
                                           << "深圳华为" << 4 << "华为";
    QTest::newRow("longest wins") << "abcdefg"
                                  << "xxcdefyyab" << 2 << "cdef";
    QTest::newRow("leftmost among equals") << "abxcd"
                                           << "cdab" << 2 << "ab";
    QTest::newRow("one chinese char is too short") << "华"
                                                   << "华为" << 4 << "";
    // A counts one byte and 公 two, so the common part just meets the minimum of 3.
    QTest::newRow("mixed widths") << "A公司B"
                                  << "xA公y" << 3 << "A公";
    QTest::newRow("three ascii under four") << "abc"
                                            << "abc" << 4 << "";
    QTest::newRow("nothing common") << "甲乙丙丁"
                                    << "戊己庚辛" << 4 << "";
    QTest::newRow("empty other") << "abcd"
                                 << "" << 4 << "";
}

void TestTextRoutines::longestCommonPart()
{
    QFETCH(QString, text);
    QFETCH(QString, other);
    QFETCH(int, minimum);
    QFETCH(QString, expected);
    QCOMPARE(LongestCommonPart(text, other, minimum), expected);
}

void TestTextRoutines::gbkLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("ascii") << "abc" << 3;
    QTest::newRow("chinese") << "客户" << 4;
    QTest::newRow("mixed") << "A客" << 3;
    QTest::newRow("latin letter") << "é" << 2;
    // This character takes two QChars but is measured once as 4 bytes, so the two halves must not
    // be counted as separate characters.
    QTest::newRow("outside the BMP") << QString::fromUcs4(U"\U00020000") << 4;
    QTest::newRow("empty") << "" << 0;
}

void TestTextRoutines::gbkLength()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(GbkText::byteLength(text), bytes);
}

void TestTextRoutines::gbkLeftNeverSplits()
{
    // Three bytes would end in the middle of 客, which occupies bytes 3 and 4, so the cut falls
    // back to "ab". One byte more lets the whole character in.
    QCOMPARE(GbkText::left(QStringLiteral("ab客户"), 3), QStringLiteral("ab"));
    QCOMPARE(GbkText::left(QStringLiteral("ab客户"), 4), QStringLiteral("ab客"));
    const QString wide = QStringLiteral("a") + QString::fromUcs4(U"\U00020000");
    // Three bytes cover "a" and half of the four-byte character. Keeping one QChar of the pair
    // would leave broken text, so it is left out entirely.
    QCOMPARE(GbkText::left(wide, 3), QStringLiteral("a"));
    QCOMPARE(GbkText::left(wide, 5), wide);
}

void TestTextRoutines::gbkAdvance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("expected");
    // The result is an index in QChars, not a byte count: two characters of two bytes each use up
    // the 4 bytes and lead to index 2.
    QTest::newRow("whole chinese") << "客户x" << 0 << 4 << 2;
    // Unlike left, advance does not round down. A byte count that ends inside a character or
    // beyond the text gives -1.
    QTest::newRow("inside a character") << "客户x" << 0 << 3 << -1;
    QTest::newRow("past the end") << "ab" << 0 << 3 << -1;
    QTest::newRow("zero") << "ab" << 1 << 0 << 1;
    QTest::newRow("half a surrogate pair") << QString::fromUcs4(U"\U00020000") << 0 << 2 << -1;
}

void TestTextRoutines::gbkAdvance()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, bytes);
    QFETCH(int, expected);
    QCOMPARE(GbkText::advance(text, from, bytes), expected);
}

void TestTextRoutines::locateRecord_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << "Beta" << 0 << 1;
    QTest::newRow("exact is case-sensitive") << "beta" << 0 << -1;
    QTest::newRow("exact ignoring case") << "beta" << 1 << 1;
    QTest::newRow("contains") << "amm" << 2 << 2;
    QTest::newRow("contains ignoring case") << "AMM" << 3 << 2;
    // The lower-case "a" is found at the end of Alpha, and although Beta and Gamma contain it too,
    // the lowest row wins.
    QTest::newRow("first of several") << "a" << 2 << 0;
    QTest::newRow("null cell is empty text") << "" << 0 << 3;
    QTest::newRow("chinese") << "客户" << 2 << 4;
}

void TestTextRoutines::locateRecord()
{
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(int, expected);
    QStandardItemModel model(5, 2);
    const QStringList names{"Alpha", "Beta", "Gamma", QString(), "老客户"};
    for (int row = 0; row < names.size(); ++row) {
        // The cell for the null name is never set, so the model returns an invalid QVariant for
        // row 3. Searching for empty text must still find that row.
        if (!names[row].isNull())
            model.setData(model.index(row, 1), names[row]);
        model.setData(model.index(row, 0), row);
    }
    QCOMPARE(LocateRecord(model, 1, value, static_cast<LocateMode>(mode)), expected);
    // The model has two columns, so column 7 does not exist and the answer must be -1 for any
    // value and mode in the table.
    QCOMPARE(LocateRecord(model, 7, value, static_cast<LocateMode>(mode)), -1);
}

void TestTextRoutines::alignedRightLefts()
{
    const QList<QRect> geometries{QRect(10, 0, 50, 20), QRect(30, 30, 100, 20),
                                  QRect(0, 60, 20, 20)};
    // The rightmost edge is 30 + 100 = 130, and each new left is 130 minus the control's own
    // width: 80, 30 and 110. The extra parentheses keep the commas in the braces from being read
    // as separate macro arguments.
    QCOMPARE(AlignedRightLefts(geometries), (QList<int>{80, 30, 110}));
    QVERIFY(AlignedRightLefts({}).isEmpty());
}

void TestTextRoutines::platformId()
{
    // The expected value is fixed, so this check passes only on a platform that GetPlatformId
    // reports as PlatformUnix.
    QCOMPARE(GetPlatformId(), int(PlatformUnix));
}

KESTREL_TEST_CLASS(TestTextRoutines)
#include "tst_textroutines.moc"
