// The due test, the day list and the memo editor's and address book's checks as plain
// rules.
#include "AddressBookRules.h"
#include "CalendarRules.h"

#include <QtTest>

using namespace CalendarRules;

// QTest::addColumn and QFETCH carry values through QVariant, so MemoFacts must be known to the
// meta-type system. The macro has to stand at global scope and before the first use as a column
// type.
Q_DECLARE_METATYPE(MemoFacts)

class TestCalendarRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: a slot ending in _data fills the table, and its partner then
    // runs once per row. Renaming one without the other cuts the test off from its rows.
    void dueOn_data();
    void dueOn();
    void dayList_data();
    void dayList();
    void searchAndFirstLine();
    void memoChecks_data();
    void memoChecks();
    void entryChecks_data();
    void entryChecks();
};

namespace {
// Builds the facts of one memo for the tables below. The defaults describe a memo that is still
// open and was not completed on any date, so a row spells these out only when completion matters.
MemoFacts memo(const QString& kind, const QString& date, const QString& time, bool alarm,
               const QString& completeDate = {}, const QString& completed = Open)
{
    // The braces fill MemoFacts by position, with the completed flag before the completion date,
    // while the parameters come the other way round. Both are strings, so a swap would compile and
    // only fail as wrong results.
    return {kind, date, time, completed, completeDate, alarm};
}
} // namespace

// Each row asks one of two questions about the same kind of memo: with checkAlarm true, whether it
// rings on that day at that time; with false, whether the day is marked for it. Rows that share a
// memo differ in just the input under test.
void TestCalendarRules::dueOn_data()
{
    QTest::addColumn<MemoFacts>("memo");
    QTest::addColumn<bool>("checkAlarm");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("due");
    // 2026-12-07 is a Monday.
    const MemoFacts weekly = memo(Weekly, "2026-12-07", "15:00:00", true);
    // This row and the next stand one second either side of 15:00:00, because on the first date
    // the memo's time decides.
    QTest::newRow("weekly, first date, before its time") << weekly << true << "2026-12-07"
                                                         << "14:59:59" << false;
    QTest::newRow("weekly, first date, after its time") << weekly << true << "2026-12-07"
                                                        << "15:00:01" << true;
    // After the first date the time no longer holds the alarm back: 00:00:05 is well before
    // 15:00:00 and the memo is due all the same.
    QTest::newRow("weekly, next Monday, first tick of the day") << weekly << true << "2026-12-14"
                                                                << "00:00:05" << true;
    QTest::newRow("weekly, a Tuesday") << weekly << true << "2026-12-15"
                                       << "16:00:00" << false;
    // 2026-11-30 is a Monday too, so the weekday matches and it is the first date, a week later,
    // that rules the day out.
    QTest::newRow("weekly, a Monday before its first date, marks")
        << weekly << false << "2026-11-30"
        << "16:00:00" << false;
    // The completion date equals the day asked about, which silences a repeating memo for that day
    // although 16:00:00 is past its time.
    QTest::newRow("weekly, confirmed today")
        << memo(Weekly, "2026-12-07", "15:00:00", true, "2026-12-14") << true << "2026-12-14"
        << "16:00:00" << false;
    // The same memo seven days later: the completion date now lies before the day, so the
    // confirmation no longer counts and it rings from the first tick.
    QTest::newRow("weekly, confirmed last week, rings again")
        << memo(Weekly, "2026-12-07", "15:00:00", true, "2026-12-14") << true << "2026-12-21"
        << "00:00:05" << true;
    // The alarm flag bears on ringing alone. This row and the next use the same memo on the same
    // Monday: the mark stays, the ring does not.
    QTest::newRow("weekly, alarm off, still marks")
        << memo(Weekly, "2026-12-07", "15:00:00", false) << false << "2026-12-14"
        << "00:00:05" << true;
    QTest::newRow("weekly, alarm off, no ring")
        << memo(Weekly, "2026-12-07", "15:00:00", false) << true << "2026-12-14"
        << "16:00:00" << false;
    // With no time to wait for, a repeating memo is due from the start of its first date. A
    // one-time memo without a time is treated differently, see below.
    QTest::newRow("repeating, empty time, first date rings at once")
        << memo(Daily, "2026-12-07", "", true) << true << "2026-12-07"
        << "00:00:01" << true;

    // Counted from November the quarters fall in February, May and August. The day of the month
    // must match as well, so the 30th is asked for in each of them.
    const MemoFacts quarterly = memo(Quarterly, "2009-11-30", "09:00:00", false);
    QTest::newRow("quarterly, May 30th") << quarterly << false << "2010-05-30"
                                         << "08:00:00" << true;
    QTest::newRow("quarterly, August 30th") << quarterly << false << "2010-08-30"
                                            << "08:00:00" << true;
    // February 2010 ends on the 28th. The month fits the cycle, but day 30 is not moved back to
    // the month's last day, so nothing is due.
    QTest::newRow("quarterly, February's last day") << quarterly << false << "2010-02-28"
                                                    << "08:00:00" << false;
    // Day 30 matches, but March is four months after November, which is not a multiple of three.
    QTest::newRow("quarterly, March 30th") << quarterly << false << "2010-03-30"
                                           << "08:00:00" << false;

    // Completing a repeating memo covers each day up to and including the completion date: the
    // 15th and the 20th are both quiet, and the 21st is the first day due again.
    const MemoFacts daily = memo(Daily, "2026-12-10", "08:00:00", false, "2026-12-20");
    QTest::newRow("daily done on the 20th, the 20th") << daily << false << "2026-12-20"
                                                      << "09:00:00" << false;
    QTest::newRow("daily done on the 20th, the 15th") << daily << false << "2026-12-15"
                                                      << "09:00:00" << false;
    QTest::newRow("daily done on the 20th, the 21st") << daily << false << "2026-12-21"
                                                      << "09:00:00" << true;

    // A one-time memo without a time does not ring, even when its date has passed. Its date is
    // still marked, so just the alarm is affected.
    const MemoFacts onceNoTime = memo(Once, "2026-12-06", "", true);
    QTest::newRow("once, empty time, yesterday, never rings") << onceNoTime << true << "2026-12-07"
                                                              << "10:00:00" << false;
    QTest::newRow("once, empty time, its date still marked") << onceNoTime << false << "2026-12-06"
                                                             << "10:00:00" << true;
    // Once the date of a one-time memo has passed, its time is not waited for: 00:00:05 is earlier
    // than 23:00:00, yet the overdue alarm rings.
    QTest::newRow("once, yesterday with a time, rings at once")
        << memo(Once, "2026-12-06", "23:00:00", true) << true << "2026-12-07"
        << "00:00:05" << true;
    // Same facts, day and time as the row above, but asked for the mark, which belongs to the
    // memo's own date and is not carried over to the next day.
    QTest::newRow("once, yesterday, no mark today")
        << memo(Once, "2026-12-06", "23:00:00", true) << false << "2026-12-07"
        << "00:00:05" << false;
    // This row and the next bracket 09:00:00 by one second on the memo's own date, where the time
    // does count.
    QTest::newRow("once, today, time passed")
        << memo(Once, "2026-12-07", "09:00:00", true) << true << "2026-12-07"
        << "09:00:01" << true;
    QTest::newRow("once, today, time to come")
        << memo(Once, "2026-12-07", "09:00:00", true) << true << "2026-12-07"
        << "08:59:59" << false;
    QTest::newRow("once, today, alarm off")
        << memo(Once, "2026-12-07", "09:00:00", false) << true << "2026-12-07"
        << "09:00:01" << false;
    // A one-time memo loses its mark when it has both the done flag and a completion date; the
    // next row drops the date and the mark comes back.
    QTest::newRow("once, done, no longer marked")
        << memo(Once, "2026-12-07", "09:00:00", true, "2026-12-07", Done) << false << "2026-12-07"
        << "08:00:00" << false;
    QTest::newRow("once, done flag without a date counts as never done")
        << memo(Once, "2026-12-07", "09:00:00", true, "", Done) << false << "2026-12-07"
        << "08:00:00" << true;
}

void TestCalendarRules::dueOn()
{
    // QFETCH looks the column up by the variable's name, so the names here must equal those given
    // to addColumn. The local memo hides the helper function of that name.
    QFETCH(MemoFacts, memo);
    QFETCH(bool, checkAlarm);
    QFETCH(QString, day);
    QFETCH(QString, now);
    QFETCH(bool, due);
    // The day is parsed into a QDate, while the time is handed over as the text from the row.
    QCOMPARE(IsDueOn(memo, checkAlarm, QDate::fromString(day, Qt::ISODate), now), due);
}

// Rows carry two expected results, whether the memo is listed on the day and whether it shows as
// done. Unlike the due test, a repeating memo is also listed on matching days before its first
// date.
void TestCalendarRules::dayList_data()
{
    QTest::addColumn<MemoFacts>("memo");
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("done");
    const MemoFacts weekly = memo(Weekly, "2026-12-07", "15:00:00", true);
    QTest::newRow("weekly, a later Monday") << weekly << "2027-01-04" << true << false;
    QTest::newRow("weekly, a Monday before its first date")
        << weekly << "2026-11-02" << true << false;
    QTest::newRow("weekly, a Sunday") << weekly << "2026-12-06" << false << false;
    // From January the cycle runs through April, July and October. The October row lies three
    // months before the first date, so the rule has to hold for a negative month difference too;
    // February is one month off and falls out.
    const MemoFacts quarterly = memo(Quarterly, "2009-01-15", "", false);
    QTest::newRow("quarterly, April") << quarterly << "2009-04-15" << true << false;
    QTest::newRow("quarterly, July") << quarterly << "2009-07-15" << true << false;
    QTest::newRow("quarterly, October before") << quarterly << "2008-10-15" << true << false;
    QTest::newRow("quarterly, February") << quarterly << "2009-02-15" << false << false;
    // A completion date marks the 9th and the 10th as done and leaves the 11th open. The memo
    // stays listed on all three days.
    const MemoFacts daily = memo(Daily, "2026-12-01", "", false, "2026-12-10");
    QTest::newRow("daily done on the 10th, the 10th") << daily << "2026-12-10" << true << true;
    QTest::newRow("daily done on the 10th, the 9th") << daily << "2026-12-09" << true << true;
    QTest::newRow("daily done on the 10th, the 11th") << daily << "2026-12-11" << true << false;
    // Done on the 8th but dated the 7th: a finished one-time memo shows as done on its own date.
    QTest::newRow("once done, its date")
        << memo(Once, "2026-12-07", "", false, "2026-12-08", Done) << "2026-12-07" << true << true;
    QTest::newRow("once, another date")
        << memo(Once, "2026-12-07", "", false) << "2026-12-08" << false << false;
    QTest::newRow("yearly, its day a year on")
        << memo(Yearly, "2025-03-09", "", false) << "2026-03-09" << true << false;
    QTest::newRow("monthly, same day of month")
        << memo(Monthly, "2026-01-31", "", false) << "2026-03-31" << true << false;
}

void TestCalendarRules::dayList()
{
    QFETCH(MemoFacts, memo);
    QFETCH(QString, day);
    QFETCH(bool, listed);
    QFETCH(bool, done);
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // Both rules are checked for each row, so a day on which the memo is not listed must also give
    // false for done.
    QCOMPARE(ListedOn(memo, date), listed);
    QCOMPARE(ShowsDone(memo, date), done);
}

void TestCalendarRules::searchAndFirstLine()
{
    // The cut falls before the \r, so a Windows line end leaves no stray character behind.
    QCOMPARE(FirstLine(QStringLiteral("拜访客户\r\n带上合同")), QStringLiteral("拜访客户"));
    QCOMPARE(FirstLine(QStringLiteral("一行")), QStringLiteral("一行"));
    // The search text is trimmed and letter case ignored: "  acme " finds ACME.
    QVERIFY(MatchesSearch(QStringLiteral("Call ACME about 合同"), QStringLiteral("  acme ")));
    // A search text of spaces alone trims down to nothing and must match no memo, rather than each
    // one.
    QVERIFY(!MatchesSearch(QStringLiteral("Call ACME"), QStringLiteral("   ")));
    QVERIFY(!MatchesSearch(QStringLiteral("Call ACME"), QStringLiteral("other")));
    // The position is passed counting from zero and shown counting from one, so 0 reads as 第1条.
    QCOMPARE(StatusText(3, 0), QStringLiteral("共计3条备忘，当前是第1条"));
    QCOMPARE(AddressBookRules::CheckGenre(QStringLiteral(" "), 0),
             QStringLiteral("名称不能为空,请检查！"));
    QCOMPARE(AddressBookRules::CheckGenre(QStringLiteral("朋友"), 1),
             QStringLiteral("该类别已经存在，请检查！"));
}

// The checks run in a fixed order and the first failure gives the message. Rows may therefore be
// wrong in later fields as well, which pins that order.
void TestCalendarRules::memoChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("message");
    // Kind, contents, date, time and sound file are all unacceptable here, yet just the message
    // for the kind comes back.
    QTest::newRow("all wrong: kind first") << ""
                                           << " "
                                           << ""
                                           << "25:00:00" << true << true << false << "重复不能空!";
    QTest::newRow("blank contents") << Once << " \n "
                                    << ""
                                    << "" << true << true << false << "内容不能为空";
    QTest::newRow("no date") << Once << "x"
                             << ""
                             << "" << true << true << false << "日期不能为空，请检查！";
    // Sound is off in this row, so the time format is checked whether or not a reminder is wanted.
    QTest::newRow("bad time, no reminder")
        << Once << "x"
        << "2026-12-07"
        << "25:61:00" << false << true << false << "时间的格式不正确，请检查！";
    QTest::newRow("missing sound file")
        << Once << "x"
        << "2026-12-07"
        << "09:30:00" << true << true << false << "所选择的文件不存在，请检查！";
    // No file chosen also means none exists; the request to choose one has to win over the message
    // about a missing file.
    QTest::newRow("sound ticked, none chosen")
        << Once << "x"
        << "2026-12-07"
        << "09:30:00" << true << false << false << "请选择闹钟提醒的声音文件！";
    QTest::newRow("accepted") << Once << "x"
                              << "2026-12-07"
                              << "09:30:00" << true << true << true << "";
}

void TestCalendarRules::memoChecks()
{
    QFETCH(QString, kind);
    QFETCH(QString, contents);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(bool, sound);
    QFETCH(bool, chosen);
    QFETCH(bool, exists);
    QFETCH(QString, message);
    // The braces fill the fields by position. The three booleans at the end could change places
    // without a compile error.
    QCOMPARE(CheckMemo({kind, contents, date, time, sound, chosen, exists}), message);
}

void TestCalendarRules::entryChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << "  "
                                << "" << 0 << "请输入姓名！";
    // An empty mail address is accepted; the format is checked once something has been entered.
    QTest::newRow("no address") << "王五"
                                << "" << 0 << "";
    QTest::newRow("address without a dot")
        << "王五"
        << "wang@example" << 0 << "电子邮件格式不正确！请检查后重新输入！";
    // Spaces around the address do not make it invalid.
    QTest::newRow("good address") << "王五"
                                  << " wang@example.com " << 0 << "";
    QTest::newRow("name taken in the category") << "王五"
                                                << "" << 1 << "该姓名已经存在，请检查！";
}

void TestCalendarRules::entryChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, mail);
    QFETCH(int, duplicates);
    QFETCH(QString, message);
    QCOMPARE(AddressBookRules::CheckEntry(name, mail, duplicates), message);
}

// The rules are plain functions, so the test runs without an application object. The moc file
// included below is needed because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestCalendarRules)
#include "tst_CalendarRules.moc"
