#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The memo of the diary as the due test and the day list read it: texts as stored.
struct MemoFacts
{
    QString kind;         // Calendar_Calendar_Week
    QString date;         // Calendar_Date, "yyyy-MM-dd"
    QString time;         // Calendar_Time, "HH:mm:ss"
    QString completed;    // Calendar_Completed
    QString completeDate; // Calendar_Complete_Date, empty while never done
    bool alarm = false;   // Calendar_Alarm
};

// When a memo is due, which day of the calendar lists it, and the memo editor's checks.
// Dates and times are compared as text, so they must be the two-digit forms.
namespace CalendarRules {

inline const QString Once = QStringLiteral("仅此一次");
inline const QString Daily = QStringLiteral("每天重复");
inline const QString Weekly = QStringLiteral("每周重复");
inline const QString Monthly = QStringLiteral("每月重复");
inline const QString Quarterly = QStringLiteral("每季重复");
inline const QString Yearly = QStringLiteral("每年重复");
inline const QString Open = QStringLiteral("未完成");
inline const QString Done = QStringLiteral("已完成");

// The six repeat kinds in the order the editor lists them.
QStringList repeatKinds();

// Whether memo is due on the day of "day" ("yyyy-MM-dd"). With checkAlarm the question is
// whether it must ring now, nowTime ("HH:mm:ss") being the time of day. A repeating memo's
// time counts only on its first date; a memo with no completion date was never done.
bool IsMemoDue(const MemoFacts& memo, bool checkAlarm, const QString& day, const QString& nowTime);

// Whether a repeat kind falls on day for a memo first dated memoDate (the due walk; the
// day list matches the same way but compares a once memo's own date). A memo date that
// is no date matches no weekday, month or day.
bool RepeatFallsOn(const QString& kind, const QString& memoDate, const QDate& day);

// The due walk's test of one memo on day at nowTime; dayText is day as "yyyy-MM-dd", for
// walks that test many memos on one day.
bool IsDueOn(const MemoFacts& memo, bool checkAlarm, const QDate& day, const QString& nowTime);
bool IsDueOn(const MemoFacts& memo, bool checkAlarm, const QDate& day, const QString& dayText,
             const QString& nowTime);

// Whether the day list of day shows memo: completion is not looked at and a repeating memo
// shows also on matching days before its first date.
bool ListedOn(const MemoFacts& memo, const QDate& day);

// The done image of a memo in the day list of day: a once memo marked done, a repeating
// one done on that day or later.
bool ShowsDone(const MemoFacts& memo, const QDate& day);

// The contents up to the first line break.
QString FirstLine(const QString& contents);

// The search grid's match: the trimmed search text within the contents, Latin letters
// compared without regard to case; an empty search text matches nothing.
bool MatchesSearch(const QString& contents, const QString& searchText);

// "共计N条备忘，当前是第M条" for the day list's status.
QString StatusText(int count, int selectedIndex);

// A time text of the editor's "!90:00:00" mask that is a real time of day.
bool IsValidTime(const QString& text);

// What the memo editor checks, in its order.
struct MemoInput
{
    QString kind;
    QString contents;
    QString date;
    QString time;
    bool soundChecked = false;
    bool soundChosen = false; // a sound file was named
    bool soundFileExists = false;
};
// The first failed check's message, or empty.
QString CheckMemo(const MemoInput& input);

// The memo editor's enabling of its reminder controls.
struct ReminderState
{
    bool timeReadOnly = true;
    bool soundBoxEnabled = false; // "闹钟提醒"
    bool soundChecked = false;
    bool soundControlsEnabled = false; // the path box, "..." and the listen button
    bool clearPath = false;
};
// After "时间到了提醒我" is set to alarm.
ReminderState AlarmToggled(bool alarm);
// After "闹钟提醒" is set to sound (its own enabling untouched).
ReminderState SoundToggled(bool sound);

} // namespace CalendarRules
