// The call-record filters turned into conditions: each filter's entries and values, the
// lists the windows start with, and every list passing the server's request check.
#include <QueryRequestCheck.h>
#include <TelRecordConditions.h>

#include <QtTest>

namespace {

// A request of the call-record list with the conditions, as the windows send it.
bool passesServerCheck(const TelRecordConditions& list)
{
    // Fields and values travel as two separate lists matched by position, and so do the two
    // parameter names and the ids U1 and G1, which are made up for the check.
    const kestrel::NamedQueryRequest request{QStringLiteral("wkt_Cust_Tel_Record"),
                                             list.fields,
                                             list.values,
                                             QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID"),
                                             {QStringLiteral("U1"), QStringLiteral("G1")}};
    QString error;
    const bool passed = kestrel::QueryRequestCheck::check(request, {}, &error);
    // Callers only verify the returned bool, so the reason for a refusal has to be logged here or
    // it would be lost.
    if (!passed)
        qWarning() << error;
    return passed;
}

} // namespace

class TestTelRecordConditions : public QObject
{
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void everyFilterSet();
    void initialLists();
    void timeRanges();
};

void TestTelRecordConditions::filters_data()
{
    QTest::addColumn<TelRecordFilter>("filter");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");

    // Later rows copy this untouched filter before setting their own choice, so nothing set for
    // one row leaks into the next. Rows that skip the copy deliberately build on the row above.
    TelRecordFilter none;
    QTest::newRow("all off") << none << QString() << QVariantList{};
    TelRecordFilter f = none;
    // The expected value is the index less one: 1 gives 0 for unread, 2 gives 1 for read.
    f.readIndex = 1;
    QTest::newRow("unread") << f << "Cust_Tel_Record.Cust_Tel_Record_Readed" << QVariantList{0};
    f.readIndex = 2;
    QTest::newRow("read") << f << "Cust_Tel_Record.Cust_Tel_Record_Readed" << QVariantList{1};
    // A Qt combo box has index -1 when no item is current, as with typed text. The same
    // subtraction then gives -2, and the condition is kept rather than dropped.
    f.readIndex = -1;
    QTest::newRow("typed read choice")
        << f << "Cust_Tel_Record.Cust_Tel_Record_Readed" << QVariantList{-2};
    f = none;
    f.callType = QStringLiteral("x");
    QTest::newRow("typed call type")
        << f << "Cust_Tel_Record.Cust_Tel_Record_Type" << QVariantList{"x"};
    f = none;
    // One filter yields two entries here, with the operator written at the end of each field name.
    // The lower bound gets ":00" and the upper ":59", so a call at 18:00:30 still falls inside a
    // range that ends at 18:00.
    f.timeChoice = QStringLiteral("上班时间");
    f.timeFrom = QStringLiteral("09:00");
    f.timeTo = QStringLiteral("18:00");
    QTest::newRow("time of day")
        << f << "Cust_Tel_Record.Cust_Tel_Record_Time>=,Cust_Tel_Record.Cust_Tel_Record_Time<="
        << QVariantList{"09:00:00", "18:00:59"};
    f = none;
    f.longDistance = QStringLiteral("长途电话");
    QTest::newRow("long distance")
        << f << "Cust_Tel_Record.Cust_Tel_Record_LongDistance" << QVariantList{1};
    f.longDistance = QStringLiteral("市内电话");
    QTest::newRow("local") << f << "Cust_Tel_Record.Cust_Tel_Record_LongDistance"
                           << QVariantList{0};
    f = none;
    f.acdChosen = true;
    // All extensions go into a single value, each in quotes and joined by commas, which keeps one
    // value per field. The quote inside 80'2 is doubled so that it does not end the quoted text
    // early.
    f.acdExtensions = {QStringLiteral("8001"), QStringLiteral("80'2")};
    QTest::newRow("ACD group, quote doubled")
        << f << "Cust_Tel_Record.Cust_Tel_Record_ChildPhonein" << QVariantList{"'8001','80''2'"};
    // acdChosen is still true from the row above. A group without extensions must therefore still
    // give a condition, with one quoted entry in its list, and not act like no group chosen.
    f.acdExtensions.clear();
    QTest::newRow("empty ACD group") << f << "Cust_Tel_Record.Cust_Tel_Record_ChildPhonein"
                                     << QVariantList{"'{83087C91-E0BA-4F32-8BB2-9E291413ECDA}'"};
    f = none;
    f.leaveOutConsole = true;
    QTest::newRow("console left out")
        << f << "Cust_Tel_Record.Cust_Tel_Record_Console" << QVariantList{0};
}

void TestTelRecordConditions::filters()
{
    QFETCH(TelRecordFilter, filter);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    TelRecordConditions list;
    list.append(filter);
    QCOMPARE(list.fields, fields);
    QCOMPARE(list.values, values);
    QVERIFY(passesServerCheck(list));
}

void TestTelRecordConditions::everyFilterSet()
{
    // The base conditions of the analysis window (seven of them) and every own filter.
    TelRecordConditions list;
    // The same field is added seven times on purpose: repeated names must stay separate entries,
    // each with its own value, at positions 0 to 6.
    for (int i = 0; i < 7; ++i)
        list.add(QStringLiteral("Customers.Cust_Memo"), QString::number(i));
    TelRecordFilter f;
    f.jobCode = QStringLiteral("J1");
    f.callType = QStringLiteral("已拔电话");
    f.readIndex = 1;
    f.childPhone = QStringLiteral("8001");
    f.phone = QStringLiteral("0208");
    f.custName = QStringLiteral("O'Brien");
    f.timeChoice = QStringLiteral("自定义");
    f.longDistance = QStringLiteral("市内电话");
    f.acdChosen = true;
    f.acdExtensions = {QStringLiteral("8001")};
    f.leaveOutConsole = true;
    list.append(f);
    // index() is the zero-based position of the last entry. Seven base entries and eleven from the
    // filter make 18, so it is 17; the filter has ten choices set, and the time of day counts
    // twice.
    QCOMPARE(list.index(), 17);
    QCOMPARE(list.fields.split(QLatin1Char(',')).size(), 18);
    // The filter's entries start at position 7, and the customer name is the sixth of them, hence
    // 12. Its quote stays single, unlike the quotes in the extension list.
    QCOMPARE(list.values.at(12), QVariant(QStringLiteral("O'Brien")));
    QVERIFY(passesServerCheck(list));
}

void TestTelRecordConditions::initialLists()
{
    // The list starts seven days back and ends before the following day, so the whole of the given
    // day is included: 1 December gives 24 November up to, but not including, 2 December. The flag
    // adds the console condition.
    const TelRecordConditions window = TelRecordConditions::Initial(QDate(2026, 12, 1), true);
    QCOMPARE(
        window.fields,
        QStringLiteral("Cust_Tel_Record_Date>=,Cust_Tel_Record_Date<,Cust_Tel_Record_Console"));
    QCOMPARE(window.values, (QVariantList{"2026-11-24", "2026-12-02", 0}));
    QVERIFY(passesServerCheck(window));
    // The last day of the year checks that the open upper bound rolls over into January.
    const TelRecordConditions picker = TelRecordConditions::Initial(QDate(2026, 12, 31), false);
    QCOMPARE(picker.values, (QVariantList{"2026-12-24", "2027-01-01"}));
}

void TestTelRecordConditions::timeRanges()
{
    using Range = TelRecordConditions::TimeRange;
    // Flattening a range to one text lets a single comparison cover both ends and the enabled
    // flag.
    auto text = [](const Range& r) {
        return r.from + QLatin1Char('-') + r.to + (r.enabled ? "" : " off");
    };
    QCOMPARE(text(TelRecordConditions::TimeRangeOf("[全部]")), QStringLiteral("00:00-23:59 off"));
    QCOMPARE(text(TelRecordConditions::TimeRangeOf("上班时间")), QStringLiteral("09:00-18:00"));
    QCOMPARE(text(TelRecordConditions::TimeRangeOf("上班时间前")), QStringLiteral("00:00-09:00"));
    QCOMPARE(text(TelRecordConditions::TimeRangeOf("下班时间后")), QStringLiteral("18:00-23:59"));
    QCOMPARE(text(TelRecordConditions::TimeRangeOf("自定义")), QStringLiteral("00:00-23:59"));
    QCOMPARE(TelRecordConditions::GroupingField(3), QStringLiteral("User_Department_Name"));
}

QTEST_GUILESS_MAIN(TestTelRecordConditions)
#include "tst_TelRecordConditions.moc"
