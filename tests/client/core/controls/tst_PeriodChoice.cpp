/*
 * Checks how a period's name becomes a range of dates and how applying it fills and enables two
 * date edits. rangeFor works from a name and a given day, so its rows need no clock. ApplyPeriod
 * gets the day from a callback or from the client form, and the callbacks here count their calls
 * to show when the date is really asked for.
 */
#include "ClientTestMain.h"
#include "ClockService.h"
#include "DM_Client.h"
#include "PeriodChoice.h"

#include <QDateEdit>

class TestPeriodChoice : public QObject
{
    Q_OBJECT

private slots:
    void rangeFor_data();
    void rangeFor();
    void customEnablesAndKeepsDates();
    void unknownTextDisablesAndKeepsDates();
    void knownPeriodAsksTheServerOnceAndFills();
    void windowsTakeTheServersDate();
    void namesInDropDownOrder();
};

namespace {

// The format includes milliseconds because most ranges end on the last one of a day, 23:59:59.999.
// Text in another form would give an invalid QDateTime.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text),
                                 QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

void TestPeriodChoice::rangeFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");

    const QDate may15(2024, 5, 15); // a Wednesday
    auto row = [](const char* tag, const char* name, QDate today, const char* from,
                  const char* to) {
        QTest::newRow(tag) << QString::fromUtf8(name) << today << at(from) << at(to);
    };
    // This range is fixed and does not depend on today; it also ends at midnight, not at the last
    // millisecond of its day.
    row("all", "[全部]", may15, "1900-01-01 00:00:00.000", "2050-12-31 00:00:00.000");
    row("today", "今天", may15, "2024-05-15 00:00:00.000", "2024-05-15 23:59:59.999");
    // Weeks run from Monday to Sunday, so Wednesday the 15th gives the 13th to the 19th.
    row("this week midweek", "本周", may15, "2024-05-13 00:00:00.000", "2024-05-19 23:59:59.999");
    // Sunday closes its week: the 19th still belongs to the week from the 13th and does not open
    // the next one.
    row("this week on Sunday", "本周", QDate(2024, 5, 19), "2024-05-13 00:00:00.000",
        "2024-05-19 23:59:59.999");
    row("this week across the year", "本周", QDate(2025, 1, 1), "2024-12-30 00:00:00.000",
        "2025-01-05 23:59:59.999");
    row("this month in leap February", "本月", QDate(2024, 2, 10), "2024-02-01 00:00:00.000",
        "2024-02-29 23:59:59.999");
    row("this quarter in May", "本季度", may15, "2024-04-01 00:00:00.000",
        "2024-06-30 23:59:59.999");
    row("this quarter on its last day", "本季度", QDate(2024, 9, 30), "2024-07-01 00:00:00.000",
        "2024-09-30 23:59:59.999");
    row("this quarter in December", "本季度", QDate(2024, 12, 31), "2024-10-01 00:00:00.000",
        "2024-12-31 23:59:59.999");
    row("this year", "本年", may15, "2024-01-01 00:00:00.000", "2024-12-31 23:59:59.999");
    row("last week from a Monday", "上周", QDate(2024, 5, 13), "2024-05-06 00:00:00.000",
        "2024-05-12 23:59:59.999");
    // 3 January 2025 is a Friday in the week that began on 30 December; seven days before that
    // Monday is 23 December.
    row("last week across the year", "上周", QDate(2025, 1, 3), "2024-12-23 00:00:00.000",
        "2024-12-29 23:59:59.999");
    row("last month in January", "上月", QDate(2024, 1, 20), "2023-12-01 00:00:00.000",
        "2023-12-31 23:59:59.999");
    // February has no 31st, so the range must come from the month before and not from the same day
    // a month earlier.
    row("last month in March (leap year)", "上月", QDate(2024, 3, 31), "2024-02-01 00:00:00.000",
        "2024-02-29 23:59:59.999");
    // February lies in the first quarter, so the quarter before it is October to December of the
    // previous year.
    row("last quarter in February", "上季度", QDate(2024, 2, 15), "2023-10-01 00:00:00.000",
        "2023-12-31 23:59:59.999");
    row("last quarter on 1 July", "上季度", QDate(2024, 7, 1), "2024-04-01 00:00:00.000",
        "2024-06-30 23:59:59.999");
    row("last year", "去年", QDate(2024, 1, 1), "2023-01-01 00:00:00.000",
        "2023-12-31 23:59:59.999");
}

void TestPeriodChoice::rangeFor()
{
    QFETCH(QString, name);
    QFETCH(QDate, today);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    const PeriodRange range = PeriodChoice::rangeFor(name, today);
    QVERIFY(range.hasRange());
    QCOMPARE(range.from, from);
    QCOMPARE(range.to, to);
}

void TestPeriodChoice::customEnablesAndKeepsDates()
{
    QDateEdit from(QDate(2020, 3, 4));
    QDateEdit to(QDate(2020, 4, 5));
    // Both edits are disabled first, so finding them enabled later is the work of ApplyPeriod.
    from.setEnabled(false);
    to.setEnabled(false);
    int serverCalls = 0;
    const PeriodRange range = PeriodChoice::ApplyPeriod(QStringLiteral("自定义"), &from, &to, [&] {
        ++serverCalls;
        return QDate(2024, 5, 15);
    });
    QCOMPARE(range.kind, PeriodKind::Custom);
    QVERIFY(from.isEnabled() && to.isEnabled());
    QCOMPARE(from.date(), QDate(2020, 3, 4));
    QCOMPARE(to.date(), QDate(2020, 4, 5));
    // A custom range keeps the user's dates and needs no today, so the server must not be asked.
    QCOMPARE(serverCalls, 0);
}

void TestPeriodChoice::unknownTextDisablesAndKeepsDates()
{
    QDateEdit from(QDate(2020, 3, 4));
    QDateEdit to(QDate(2020, 4, 5));
    int serverCalls = 0;
    // This name is not in the list. It locks both edits and leaves their dates alone, again
    // without asking for today.
    PeriodChoice::ApplyPeriod(QStringLiteral("下周"), &from, &to, [&] {
        ++serverCalls;
        return QDate(2024, 5, 15);
    });
    QVERIFY(!from.isEnabled() && !to.isEnabled());
    QCOMPARE(from.date(), QDate(2020, 3, 4));
    QCOMPARE(to.date(), QDate(2020, 4, 5));
    QCOMPARE(serverCalls, 0);
}

void TestPeriodChoice::knownPeriodAsksTheServerOnceAndFills()
{
    QDateEdit from;
    QDateEdit to;
    int serverCalls = 0;
    PeriodChoice::ApplyPeriod(QStringLiteral("本季度"), &from, &to, [&] {
        ++serverCalls;
        return QDate(2024, 5, 15);
    });
    // One answer serves both ends of the range, so the two dates cannot come from different days.
    QCOMPARE(serverCalls, 1);
    QVERIFY(!from.isEnabled() && !to.isEnabled());
    QCOMPARE(from.date(), QDate(2024, 4, 1));
    QCOMPARE(to.date(), QDate(2024, 6, 30));
}

void TestPeriodChoice::namesInDropDownOrder()
{
    const QStringList names = PeriodChoice::names();
    // Ten names with a computed or fixed range, as tried in rangeFor_data, and the custom one at
    // the end.
    QCOMPARE(names.size(), 11);
    QCOMPARE(names.first(), QStringLiteral("[全部]"));
    QCOMPARE(names.last(), QStringLiteral("自定义"));
    for (const QString& name : names) {
        QVERIFY2(PeriodChoice::kindOf(name) != PeriodKind::Unknown, qPrintable(name));
        // Name to kind and back must give the same name, so no two names may share a kind.
        QCOMPARE(PeriodChoice::nameOf(PeriodChoice::kindOf(name)), name);
    }
}

// The client's form reads the server's date, whatever the local clock says.
void TestPeriodChoice::windowsTakeTheServersDate()
{
    TDM_ClientForm client;
    auto service = std::make_unique<ClockService>();
    // The clock is set before the service moves into the client, since the local pointer is empty
    // after that. February 2019 has 28 days, which gives the last date below.
    service->now = QDateTime(QDate(2019, 2, 27), QTime(23, 0));
    client.useDataService(std::move(service));
    QDateEdit from;
    QDateEdit to;
    PeriodChoice::ApplyPeriod(QStringLiteral("本月"), &from, &to, client);
    QCOMPARE(from.date(), QDate(2019, 2, 1));
    QCOMPARE(to.date(), QDate(2019, 2, 28));
}

KESTREL_CLIENT_TEST_MAIN(TestPeriodChoice)
#include "tst_PeriodChoice.moc"
