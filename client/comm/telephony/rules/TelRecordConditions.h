#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// The filters of the call statistics window and of the call-record picker as they stand
// when the user starts a query. "[全部]" and empty texts add no condition.
struct TelRecordFilter
{
    QString jobCode; // the statistics window only
    QString callType = QStringLiteral("[全部]");
    int readIndex = 0;  // item of "[全部]", "未阅", "已阅"; -1 for a typed text
    QString childPhone; // the statistics window only
    QString phone;      // the statistics window only; "contains"
    QString custName;
    QString timeChoice = QStringLiteral("[全部]");
    QString timeFrom = QStringLiteral("00:00"); // "HH:mm"
    QString timeTo = QStringLiteral("23:59");
    QString longDistance = QStringLiteral("[全部]");
    bool acdChosen = false;
    QStringList acdExtensions;    // of the chosen group
    bool leaveOutConsole = false; // "包含话务台记录" unchecked (statistics window)
};

// The condition list of a call-record query: entries and values in the same order, grown
// as conditions are added (the statistics window produces up to 18). The entries name the
// derived marks of the call-record queries, so every value is a plain, bound comparison.
class TelRecordConditions
{
public:
    QString fields;
    QVariantList values;

    int index() const { return int(values.size()) - 1; }
    void add(const QString& entry, const QVariant& value);

    // The list a window opens with: the week up to the clock's day (today less 7 days to
    // today plus one, exclusive) and, when asked, the operator console left out.
    static TelRecordConditions Initial(const QDate& today, bool leaveOutConsole);
    // The analysis base's condition state (fields, its value slots, index of the last filled
    // slot) as a list to which the filters are appended.
    static TelRecordConditions FromBase(const QString& fields, const QVariantList& slotValues,
                                        int index);
    // The conditions of the filters, after the base conditions already in the list.
    void append(const TelRecordFilter& filter);
    // The call picker's base conditions: calls from the day from to the day to (inclusive),
    // and calls of the named users (always with the current user's name).
    void addPeriod(const QDate& from, const QDate& to);
    void addUsers(const QStringList& names, const QString& currentUserName);

    // The time boxes for a time-of-day choice: from, to, and whether they are enabled.
    struct TimeRange
    {
        QString from;
        QString to;
        bool enabled = true;
    };
    static TimeRange TimeRangeOf(const QString& choice);
    // An ACD group's extensions as an "in" list: quoted literals, quotes doubled; a group
    // without extensions gives a value that matches no extension.
    static QString ExtensionList(const QStringList& phones);
    // Texts as an "in" list of quoted literals, quotes doubled.
    static QString QuotedList(const QStringList& texts);
    // The grouping field of the statistics for the "分类项目" item.
    static QString GroupingField(int item);
};
