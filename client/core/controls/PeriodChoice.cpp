#include "PeriodChoice.h"

#include "DM_Client.h"

#include <QDateTimeEdit>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<PeriodKind, const char*>, 11> kNames{{
    {PeriodKind::All, "[全部]"},
    {PeriodKind::Today, "今天"},
    {PeriodKind::ThisWeek, "本周"},
    {PeriodKind::ThisMonth, "本月"},
    {PeriodKind::ThisQuarter, "本季度"},
    {PeriodKind::ThisYear, "本年"},
    {PeriodKind::LastWeek, "上周"},
    {PeriodKind::LastMonth, "上月"},
    {PeriodKind::LastQuarter, "上季度"},
    {PeriodKind::LastYear, "去年"},
    {PeriodKind::Custom, "自定义"},
}};

QDate mondayOf(const QDate& day)
{
    return day.addDays(1 - day.dayOfWeek()); // Qt counts Monday as 1
}

QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate firstOfQuarter(const QDate& day)
{
    return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

QDate firstOfYear(const QDate& day)
{
    return QDate(day.year(), 1, 1);
}

PeriodRange days(PeriodKind kind, const QDate& first, const QDate& last)
{
    return {kind, PeriodChoice::startOfDay(first), PeriodChoice::endOfDay(last)};
}

} // namespace

QStringList PeriodChoice::names()
{
    QStringList list;
    for (const auto& entry : kNames) {
        list << QString::fromUtf8(entry.second);
    }
    return list;
}

QString PeriodChoice::nameOf(PeriodKind kind)
{
    for (const auto& entry : kNames) {
        if (entry.first == kind) {
            return QString::fromUtf8(entry.second);
        }
    }
    return QString();
}

PeriodKind PeriodChoice::kindOf(const QString& name)
{
    for (const auto& entry : kNames) {
        if (name == QString::fromUtf8(entry.second)) {
            return entry.first;
        }
    }
    return PeriodKind::Unknown;
}

QDateTime PeriodChoice::startOfDay(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime PeriodChoice::endOfDay(const QDate& day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

PeriodRange PeriodChoice::rangeFor(PeriodKind kind, const QDate& today)
{
    switch (kind) {
    case PeriodKind::All:
        return {kind, startOfDay(QDate(1900, 1, 1)), startOfDay(QDate(2050, 12, 31))};
    case PeriodKind::Today:
        return days(kind, today, today);
    case PeriodKind::ThisWeek: {
        const QDate monday = mondayOf(today);
        return days(kind, monday, monday.addDays(6));
    }
    case PeriodKind::ThisMonth: {
        const QDate first = firstOfMonth(today);
        return days(kind, first, first.addMonths(1).addDays(-1));
    }
    case PeriodKind::ThisQuarter: {
        const QDate first = firstOfQuarter(today);
        return days(kind, first, first.addMonths(3).addDays(-1));
    }
    case PeriodKind::ThisYear:
        return days(kind, firstOfYear(today), QDate(today.year(), 12, 31));
    // Each "last" period is the current period of the day before the current one began.
    case PeriodKind::LastWeek: {
        const PeriodRange r = rangeFor(PeriodKind::ThisWeek, mondayOf(today).addDays(-1));
        return {kind, r.from, r.to};
    }
    case PeriodKind::LastMonth: {
        const PeriodRange r = rangeFor(PeriodKind::ThisMonth, firstOfMonth(today).addDays(-1));
        return {kind, r.from, r.to};
    }
    case PeriodKind::LastQuarter: {
        const PeriodRange r = rangeFor(PeriodKind::ThisQuarter, firstOfQuarter(today).addDays(-1));
        return {kind, r.from, r.to};
    }
    case PeriodKind::LastYear: {
        const PeriodRange r = rangeFor(PeriodKind::ThisYear, firstOfYear(today).addDays(-1));
        return {kind, r.from, r.to};
    }
    case PeriodKind::Custom:
    case PeriodKind::Unknown:
        break;
    }
    return {kind, QDateTime(), QDateTime()};
}

PeriodRange PeriodChoice::rangeFor(const QString& name, const QDate& today)
{
    return rangeFor(kindOf(name), today);
}

PeriodRange PeriodChoice::ApplyPeriod(const QString& periodName, QDateTimeEdit* fromEdit,
                                      QDateTimeEdit* toEdit, TDM_ClientForm& client)
{
    return ApplyPeriod(periodName, fromEdit, toEdit,
                       [&client] { return client.GetServerTime().date(); });
}

PeriodRange PeriodChoice::ApplyPeriod(const QString& periodName, QDateTimeEdit* fromEdit,
                                      QDateTimeEdit* toEdit, const std::function<QDate()>& today)
{
    const PeriodKind kind = kindOf(periodName);
    const bool custom = kind == PeriodKind::Custom;
    for (QDateTimeEdit* edit : {fromEdit, toEdit}) {
        if (edit) {
            edit->setEnabled(custom);
        }
    }
    if (custom || kind == PeriodKind::Unknown) {
        return {kind, QDateTime(), QDateTime()};
    }
    const PeriodRange range = rangeFor(kind, today());
    if (fromEdit) {
        fromEdit->setDateTime(range.from);
    }
    if (toEdit) {
        toEdit->setDateTime(range.to);
    }
    return range;
}
