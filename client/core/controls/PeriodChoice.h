#pragma once

#include <QDateTime>
#include <QStringList>
#include <functional>

class QDateTimeEdit;
class TDM_ClientForm;

// The entries of the period drop-downs of the query and analysis windows.
enum class PeriodKind
{
    All,         // "[全部]"
    Today,       // "今天"
    ThisWeek,    // "本周"
    ThisMonth,   // "本月"
    ThisQuarter, // "本季度"
    ThisYear,    // "本年"
    LastWeek,    // "上周"
    LastMonth,   // "上月"
    LastQuarter, // "上季度"
    LastYear,    // "去年"
    Custom,      // "自定义": the user types both dates
    Unknown      // any other text: nothing changes
};

struct PeriodRange
{
    PeriodKind kind = PeriodKind::Unknown;
    QDateTime from; // valid only when hasRange()
    QDateTime to;

    bool hasRange() const { return kind != PeriodKind::Custom && kind != PeriodKind::Unknown; }
};

class PeriodChoice
{
public:
    // The eleven names in drop-down order.
    static QStringList names();
    static QString nameOf(PeriodKind kind);
    static PeriodKind kindOf(const QString& name);

    // The range of a period around the day `today`; weeks begin on Monday, a range ends at
    // 23:59:59.999 of its last day.
    static PeriodRange rangeFor(PeriodKind kind, const QDate& today);
    static PeriodRange rangeFor(const QString& name, const QDate& today);

    // Sets the two date boxes for the chosen period: "自定义" enables them and leaves their
    // dates; a known period disables them and fills them; any other text disables them and
    // leaves their dates. `today` is asked once, and only when a range is needed (it comes
    // from the server).
    static PeriodRange ApplyPeriod(const QString& periodName, QDateTimeEdit* fromEdit,
                                   QDateTimeEdit* toEdit, const std::function<QDate()>& today);
    // What the windows call: the period around the server's date, never the local one.
    static PeriodRange ApplyPeriod(const QString& periodName, QDateTimeEdit* fromEdit,
                                   QDateTimeEdit* toEdit, TDM_ClientForm& client);

    static QDateTime startOfDay(const QDate& day);
    static QDateTime endOfDay(const QDate& day);
};
