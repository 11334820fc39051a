/*
 * Runs filter expressions against one data set of four records and compares the IDs of the records
 * left visible with an expected list. The data set is built once and filtering stays switched on,
 * so a test only has to set an expression and read back what shows. Tables of rows cover which
 * records match, which expressions raise DataError and with what message, and how quoted values
 * are embedded. The filter text set by one test stays in place for the next, so a test sets its
 * own before it looks at the records.
 */
#include "DataError.h"
#include "DataSet.h"

#include <QTest>

using namespace kestrel;

// Qt Test runs the private slots as tests and feeds x() from the rows of x_data(); shownIds()
// stands outside that section so that it is not taken for a test.
class TestFilterExpression : public QObject
{
    Q_OBJECT

    DataSet m_ds;

    // Reads the visible records by row number, so recordCount() and textAt() both have to follow
    // the filter. Column 0 is ID; with no visible record the list is empty.
    QStringList shownIds()
    {
        QStringList out;
        for (int row = 0; row < m_ds.recordCount(); ++row)
            out << m_ds.textAt(row, 0);
        return out;
    }

private slots:
    void initTestCase()
    {
        m_ds.setFields({
            DataField("ID", FieldKind::Text, 50),
            DataField("Name", FieldKind::WideText, 50),
            DataField("Flag", FieldKind::Integer), // a 0/1 flag column
            DataField("Vip", FieldKind::Boolean),
            DataField("Amount", FieldKind::Float),
            DataField("Day", FieldKind::DateTime),
            DataField("Note", FieldKind::Memo),
        });
        m_ds.open();
        m_ds.appendRecord({"a", "O'Brien", 1, true, 10.5, "2026-01-05 10:00:00", ""});
        m_ds.appendRecord({"b", "张三", 0, false, 3, "2025-12-31", QVariant()});
        // Record c is NULL in every field but ID and Note, which lets the rows below show what
        // NULL does in a comparison.
        m_ds.appendRecord({"c", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "x"});
        m_ds.appendRecord({"d", "abc", 1, false, -2, "2026-02-01", "12"});
        // Switched on once for the whole run; from here on setFilter() alone decides which records
        // show.
        m_ds.setFiltered(true);
    }

    // Runs before each data row as well, so the setting made by caseInsensitiveFilter() cannot
    // reach another test. The filter text is not reset here.
    void init() { m_ds.setFilterCaseInsensitive(false); }

    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"a", "b", "c", "d"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("blanks") << "   " << all;
        QTest::newRow("text equal") << "ID='a'" << QStringList{"a"};
        QTest::newRow("doubled quote") << "Name='O''Brien'" << QStringList{"a"};
        QTest::newRow("chinese text") << "Name='张三'" << QStringList{"b"};
        QTest::newRow("field names ignore case") << "name='abc'" << QStringList{"d"};
        QTest::newRow("bracketed name") << "[Name] = 'abc'" << QStringList{"d"};
        QTest::newRow("text is case-sensitive") << "ID='A'" << QStringList{};
        QTest::newRow("boolean alone") << "Vip" << QStringList{"a"};
        // Vip is NULL in c and counts as false when it stands alone, so not makes it true. "Vip =
        // false" further down is a comparison and leaves c out.
        QTest::newRow("not boolean (NULL counts as false)")
            << "not Vip" << QStringList{"b", "c", "d"};
        QTest::newRow("flag alone") << "Flag" << QStringList{"a", "d"};
        QTest::newRow("not flag") << "not Flag" << QStringList{"b", "c"};
        QTest::newRow("and not in parentheses") << "ID='b' and (not Vip)" << QStringList{"b"};
        QTest::newRow("and not, no match") << "ID='a' and (not Vip)" << QStringList{};
        QTest::newRow("not null") << "Name <> null" << QStringList{"a", "b", "d"};
        QTest::newRow("is null") << "Name = null" << QStringList{"c"};
        QTest::newRow("null first") << "NULL = Amount" << QStringList{"c"};
        // NULL meets neither <> nor = against a text: c has no Name and fails this row, and b,
        // whose Note is NULL, fails the next.
        QTest::newRow("not empty text leaves NULL out") << "Name<>''" << QStringList{"a", "b", "d"};
        QTest::newRow("empty text is not NULL") << "Note=''" << QStringList{"a"};
        QTest::newRow("greater") << "Amount > 3" << QStringList{"a"};
        QTest::newRow("greater or equal") << "Amount >= 3" << QStringList{"a", "b"};
        QTest::newRow("less") << "Amount < 0" << QStringList{"d"};
        QTest::newRow("less or equal, negative") << "Amount <= -2" << QStringList{"d"};
        QTest::newRow("unequal leaves NULL out") << "Amount <> 3" << QStringList{"a", "d"};
        QTest::newRow("bang equal") << "Amount != 3" << QStringList{"a", "d"};
        QTest::newRow("integer equal") << "Flag=0" << QStringList{"b"};
        // Note holds text. "12" in d equals the number, while "" in a and "x" in c just do not
        // match and raise no error.
        QTest::newRow("text against number") << "Note = 12" << QStringList{"d"};
        QTest::newRow("text order") << "ID > 'b'" << QStringList{"c", "d"};
        // The literal is text but is compared as a date: a (5 January 2026) and d (1 February)
        // pass, b (31 December 2025) does not, and c has no Day.
        QTest::newRow("date from text") << "Day >= '2026-01-01'" << QStringList{"a", "d"};
        QTest::newRow("date-time from text") << "Day < '2026-01-01 00:00:00'" << QStringList{"b"};
        QTest::newRow("boolean literal") << "Vip = true" << QStringList{"a"};
        QTest::newRow("boolean false") << "Vip = false" << QStringList{"b", "d"};
        QTest::newRow("or") << "Flag = 1 or ID = 'c'" << QStringList{"a", "c", "d"};
        QTest::newRow("not of group") << "not (ID='a' or ID='b')" << QStringList{"c", "d"};
        QTest::newRow("and binds tighter than or")
            << "ID='a' or ID='b' and Flag=1" << QStringList{"a"};
        // No field is involved, so the outcome is the same for all records, including c with its
        // NULLs.
        QTest::newRow("constant false") << "1=2" << QStringList{};
        QTest::newRow("constant true") << "1=1" << all;
        QTest::newRow("keywords ignore case")
            << "ID<>'a' AND Flag = 0 Or ID='d'" << QStringList{"b", "d"};
    }

    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, shown);
        m_ds.setFilter(expression);
        QCOMPARE(shownIds(), shown);
    }

    void caseInsensitiveFilter()
    {
        m_ds.setFilterCaseInsensitive(true);
        // 'A' finds a, and 'ABC' finds the name abc in d. With the setting off, ID='A' shows
        // nothing, as the table above expects.
        m_ds.setFilter("ID='A' or name='ABC'");
        QCOMPARE(shownIds(), QStringList({"a", "d"}));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("expression");
        // Holds only a part of the expected message, which errors() looks for with contains().
        QTest::addColumn<QString>("message");
        QTest::newRow("missing value") << "ID="
                                       << "条件不完整";
        QTest::newRow("open quote") << "ID='a"
                                    << "引号没有结束";
        QTest::newRow("open parenthesis") << "(ID='a'"
                                          << "缺少右括号";
        // Text left over after a complete condition is an error; it is not dropped to leave a
        // shorter filter. "two values" below ends the same way.
        QTest::newRow("extra parenthesis") << "ID='a')"
                                           << "多余的内容";
        QTest::newRow("unknown operator") << "ID ~ 'a'"
                                          << "无法识别的符号";
        QTest::newRow("null with less") << "ID < null"
                                        << "null 只能用";
        QTest::newRow("unknown field") << "Nope = 1"
                                       << "不存在";
        QTest::newRow("text field as condition") << "Name"
                                                 << "不是条件";
        QTest::newRow("dangling and") << "ID='a' and"
                                      << "条件不完整";
        QTest::newRow("number glued to letters") << "12abc=1"
                                                 << "数字后面";
        QTest::newRow("two values") << "ID 'a'"
                                    << "多余的内容";
    }

    void errors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        // A valid filter goes in first, so the checks after the catch can tell that a rejected
        // expression changed neither the filter text nor the visible records.
        m_ds.setFilter("ID='b'");
        try {
            m_ds.setFilter(expression);
            // QFAIL returns from the function, so an expression that is wrongly accepted does not
            // reach the checks below.
            QFAIL("no error");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(m_ds.filter(), QStringLiteral("ID='b'"));
        QCOMPARE(shownIds(), QStringList{"b"});
    }

    void quotedValuesCannotChangeTheFilter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("plain") << "abc" << QStringList{"d"};
        QTest::newRow("quote inside") << "O'Brien" << QStringList{"a"};
        // Put between bare quotes, this value would read Name='x' or ID<>'' and show all four
        // records. Quoted as one text it equals no Name.
        QTest::newRow("injection attempt") << "x' or ID<>'" << QStringList{};
        QTest::newRow("chinese") << "张三" << QStringList{"b"};
    }

    void quotedValuesCannotChangeTheFilter()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, shown);
        // Only "Name=" is put in front, so quote() has to supply the enclosing quotes as well as
        // deal with those inside the value.
        m_ds.setFilter("Name=" + FilterExpression::quote(value));
        QCOMPARE(shownIds(), shown);
    }

    void errorNamesThePosition()
    {
        try {
            // The text is 18 characters long. The missing parenthesis is noticed at its end, which
            // is character 19 when counting from 1.
            FilterExpression::parse("ID='a' and (Flag=1");
            QFAIL("no error");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains("第19个字符"), qPrintable(e.message()));
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestFilterExpression)
#include "tst_FilterExpression.moc"
