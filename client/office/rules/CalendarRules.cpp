/*
 * Answers when a memo is due, which day lists it, and what the memo editor accepts. The due test
 * runs in two stages: IsMemoDue compares stored texts for completion, date and alarm, then
 * RepeatFallsOn matches the calendar pattern, parsing the first date where the kind needs it.
 * ListedOn uses only the pattern for repeating memos, so a day can list a memo that is not due.
 * The editor functions stand apart and return a message or a complete control state for the caller
 * to apply.
 */
#include "CalendarRules.h"

#include <QRegularExpression>
#include <QTime>

namespace CalendarRules {

namespace {

QDate dateOf(const QString& text)
{
    // Only ten-character texts are parsed; anything else becomes an invalid date, which
    // RepeatFallsOn treats as no match.
    return text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
}

// The due rule of a once memo on day T (text comparisons).
bool onceDue(const MemoFacts& m, bool checkAlarm, const QString& t, const QString& now)
{
    if (!m.completeDate.isEmpty())
        return false;
    // An empty text sorts before any time of day, so without the isEmpty test a memo with no time
    // would ring at once.
    if (m.date == t)
        return !checkAlarm || (m.time < now && !m.time.isEmpty() && m.alarm);
    // A once memo from an earlier day still rings while left open, but without checkAlarm it is
    // due on its own date only.
    if (m.date < t)
        return checkAlarm && !m.time.isEmpty() && m.alarm;
    return false;
}

// The due rule of a repeating memo on day T: its time counts on the first date only.
bool repeatDue(const MemoFacts& m, bool checkAlarm, const QString& t, const QString& now)
{
    // Completion counts per day: done on the 10th, the memo is closed for the 10th and open again
    // from the 11th.
    const bool notDoneSince = m.completeDate.isEmpty() || m.completeDate < t;
    if (!notDoneSince)
        return false;
    if (m.date < t)
        return !checkAlarm || m.alarm;
    if (m.date == t)
        return !checkAlarm || (m.time < now && m.alarm);
    return false;
}

} // namespace

QStringList repeatKinds()
{
    return {Once, Daily, Weekly, Monthly, Quarterly, Yearly};
}

bool IsMemoDue(const MemoFacts& memo, bool checkAlarm, const QString& day, const QString& nowTime)
{
    return memo.kind == Once ? onceDue(memo, checkAlarm, day, nowTime)
                             : repeatDue(memo, checkAlarm, day, nowTime);
}

bool RepeatFallsOn(const QString& kind, const QString& memoDate, const QDate& day)
{
    if (kind == Once || kind == Daily)
        return true;
    const QDate first = dateOf(memoDate);
    if (!first.isValid())
        return false;
    if (kind == Weekly)
        return first.dayOfWeek() == day.dayOfWeek();
    if (kind == Monthly)
        return first.day() == day.day();
    // The difference may be negative, but only a zero remainder matters: November to February is 2
    // - 11 = -9, a match. The day number must match too, so a memo of the 31st skips shorter
    // months.
    if (kind == Quarterly)
        return (day.month() - first.month()) % 3 == 0 && first.day() == day.day();
    if (kind == Yearly)
        return first.month() == day.month() && first.day() == day.day();
    return false;
}

bool IsDueOn(const MemoFacts& memo, bool checkAlarm, const QDate& day, const QString& nowTime)
{
    return IsDueOn(memo, checkAlarm, day, day.toString(Qt::ISODate), nowTime);
}

bool IsDueOn(const MemoFacts& memo, bool checkAlarm, const QDate& day, const QString& dayText,
             const QString& nowTime)
{
    // The text comparisons first: they settle most memos without reading a date.
    return IsMemoDue(memo, checkAlarm, dayText, nowTime) &&
           RepeatFallsOn(memo.kind, memo.date, day);
}

bool ListedOn(const MemoFacts& memo, const QDate& day)
{
    if (memo.kind == Once)
        return memo.date == day.toString(QStringLiteral("yyyy-MM-dd"));
    return RepeatFallsOn(memo.kind, memo.date, day);
}

bool ShowsDone(const MemoFacts& memo, const QDate& day)
{
    if (memo.kind == Once)
        return memo.completed == Done;
    return !memo.completeDate.isEmpty() &&
           !(memo.completeDate < day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString FirstLine(const QString& contents)
{
    const qsizetype end = contents.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? contents : contents.left(end);
}

bool MatchesSearch(const QString& contents, const QString& searchText)
{
    const QString wanted = searchText.trimmed();
    return !wanted.isEmpty() && contents.contains(wanted, Qt::CaseInsensitive);
}

QString StatusText(int count, int selectedIndex)
{
    return QStringLiteral("共计%1条备忘，当前是第%2条").arg(count).arg(selectedIndex + 1);
}

bool IsValidTime(const QString& text)
{
    return QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss")).isValid();
}

QString CheckMemo(const MemoInput& input)
{
    if (input.kind.isEmpty())
        return QStringLiteral("重复不能空!");
    if (input.contents.trimmed().isEmpty())
        return QStringLiteral("内容不能为空");
    if (input.date.isEmpty())
        return QStringLiteral("日期不能为空，请检查！");
    if (!IsValidTime(input.time))
        return QStringLiteral("时间的格式不正确，请检查！");
    // Ticking the box is not choosing a sound: say what is missing, not that a file of
    // no name does not exist.
    if (input.soundChecked && !input.soundChosen)
        return QStringLiteral("请选择闹钟提醒的声音文件！");
    if (input.soundChecked && !input.soundFileExists)
        return QStringLiteral("所选择的文件不存在，请检查！");
    return {};
}

ReminderState AlarmToggled(bool alarm)
{
    ReminderState state;
    state.timeReadOnly = !alarm;
    // Switching the alarm on only unlocks the sound box; the path controls wait for
    // SoundToggled(true).
    state.soundBoxEnabled = alarm;
    state.soundChecked = false;
    state.soundControlsEnabled = false;
    state.clearPath = !alarm;
    return state;
}

ReminderState SoundToggled(bool sound)
{
    ReminderState state;
    // A whole state is returned, so these two repeat the values AlarmToggled gives for an alarm
    // that is on.
    state.timeReadOnly = false;
    state.soundBoxEnabled = true;
    state.soundChecked = sound;
    state.soundControlsEnabled = sound;
    state.clearPath = !sound;
    return state;
}

} // namespace CalendarRules
