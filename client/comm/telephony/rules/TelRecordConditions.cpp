/*
 * Builds the condition list for call-record queries as two parallel parts, a comma-joined text of
 * entries and a list of values. A list starts from Initial, from FromBase or empty, and the
 * filters, period and users are then appended through add. An entry carries its comparison in its
 * text, such as a trailing ">=", "<" or "in". The static helpers prepare values and choices for
 * the windows.
 */
#include "TelRecordConditions.h"

#include <QueryValue.h>

namespace {
const QString kAll = QStringLiteral("[全部]");
const QString kTable = QStringLiteral("Cust_Tel_Record.");
} // namespace

// The one place where both parts grow, so entry n keeps belonging to value n. The comma separates
// entries, so an entry must not contain one itself.
void TelRecordConditions::add(const QString& entry, const QVariant& value)
{
    if (!fields.isEmpty())
        fields += QLatin1Char(',');
    fields += entry;
    values << value;
}

// On the 20th the list runs from the 13th up to, but not including, the 21st, which takes in the
// whole of the 20th.
TelRecordConditions TelRecordConditions::Initial(const QDate& today, bool leaveOutConsole)
{
    TelRecordConditions list;
    const QString format = QStringLiteral("yyyy-MM-dd");
    list.add(QStringLiteral("Cust_Tel_Record_Date>="), today.addDays(-7).toString(format));
    list.add(QStringLiteral("Cust_Tel_Record_Date<"), today.addDays(1).toString(format));
    if (leaveOutConsole)
        list.add(QStringLiteral("Cust_Tel_Record_Console"), 0);
    return list;
}

// An index of 2 keeps the first three slots; -1, meaning no slot filled, keeps none. Slots behind
// the index are left out, because they have no entry in fields.
TelRecordConditions TelRecordConditions::FromBase(const QString& fields,
                                                  const QVariantList& slotValues, int index)
{
    TelRecordConditions list;
    list.fields = fields;
    list.values = slotValues.mid(0, index + 1);
    return list;
}

void TelRecordConditions::append(const TelRecordFilter& filter)
{
    if (!filter.jobCode.isEmpty())
        add(QStringLiteral("User_Sale_Man.User_Sale_Man_JobCode"), filter.jobCode);
    if (filter.callType != kAll)
        add(kTable + QStringLiteral("Cust_Tel_Record_Type"), filter.callType);
    // Item 1 (unread) becomes 0 and item 2 (read) becomes 1. A typed text, -1, passes the test too
    // and becomes -2.
    if (filter.readIndex != 0)
        add(kTable + QStringLiteral("Cust_Tel_Record_Readed"), filter.readIndex - 1);
    if (!filter.childPhone.isEmpty())
        add(kTable + QStringLiteral("Cust_Tel_Record_ChildPhone"), filter.childPhone);
    if (!filter.phone.isEmpty())
        add(QLatin1Char('%') + kTable + QStringLiteral("Cust_Tel_Record_Phone%"), filter.phone);
    if (!filter.custName.isEmpty())
        add(QStringLiteral("Customers.Cust_Name"), filter.custName);
    // The boxes hold minutes, so seconds are added to include both end minutes: "09:00" to "18:00"
    // asks for 09:00:00 to 18:00:59.
    if (filter.timeChoice != kAll) {
        add(kTable + QStringLiteral("Cust_Tel_Record_Time>="),
            filter.timeFrom + QStringLiteral(":00"));
        add(kTable + QStringLiteral("Cust_Tel_Record_Time<="),
            filter.timeTo + QStringLiteral(":59"));
    }
    // Any other text, "[全部]" among them, adds no condition.
    if (filter.longDistance == QStringLiteral("长途电话"))
        add(kTable + QStringLiteral("Cust_Tel_Record_LongDistance"), 1);
    else if (filter.longDistance == QStringLiteral("市内电话"))
        add(kTable + QStringLiteral("Cust_Tel_Record_LongDistance"), 0);
    // A chosen group adds its condition even when it has no extensions; otherwise an empty group
    // would show every call.
    if (filter.acdChosen)
        add(kTable + QStringLiteral("Cust_Tel_Record_ChildPhonein"),
            ExtensionList(filter.acdExtensions));
    if (filter.leaveOutConsole)
        add(kTable + QStringLiteral("Cust_Tel_Record_Console"), 0);
}

// The last line serves both "[全部]" and a text that is no known choice: each gets the whole day,
// but just "[全部]" disables the boxes.
TelRecordConditions::TimeRange TelRecordConditions::TimeRangeOf(const QString& choice)
{
    if (choice == QStringLiteral("上班时间"))
        return {QStringLiteral("09:00"), QStringLiteral("18:00")};
    if (choice == QStringLiteral("上班时间前"))
        return {QStringLiteral("00:00"), QStringLiteral("09:00")};
    if (choice == QStringLiteral("下班时间后"))
        return {QStringLiteral("18:00"), QStringLiteral("23:59")};
    return {QStringLiteral("00:00"), QStringLiteral("23:59"), choice != kAll};
}

// An empty list would leave the "in" condition without a value, so a single literal stands in for
// it.
QString TelRecordConditions::ExtensionList(const QStringList& phones)
{
    if (phones.isEmpty())
        return QStringLiteral("'{83087C91-E0BA-4F32-8BB2-9E291413ECDA}'");
    return QuotedList(phones);
}

// Two texts a and b give 'a','b'. The literals become one value, so the commas in it do not
// disturb the entries.
QString TelRecordConditions::QuotedList(const QStringList& texts)
{
    QStringList quoted;
    for (const QString& text : texts)
        quoted << kestrel::QueryValue::sqlLiteral(text);
    return quoted.join(QLatin1Char(','));
}

// The end day is moved on by one and compared with "<", so calls of the day to itself are
// included.
void TelRecordConditions::addPeriod(const QDate& from, const QDate& to)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    add(kTable + QStringLiteral("Cust_Tel_Record_Date>="), from.toString(format));
    add(kTable + QStringLiteral("Cust_Tel_Record_Date<"), to.addDays(1).toString(format));
}

// Works on a copy of names; adding the current user also means the list is never empty.
void TelRecordConditions::addUsers(const QStringList& names, const QString& currentUserName)
{
    add(QStringLiteral("User_Sale_Man.User_Sale_Man_Namein"),
        QuotedList(QStringList(names) << currentUserName));
}

// Item 0 and any number outside 1 to 3, such as -1 for no choice, group by call type.
QString TelRecordConditions::GroupingField(int item)
{
    switch (item) {
    case 1:
        return QStringLiteral("Cust_Name");
    case 2:
        return QStringLiteral("User_Sale_Man_Name");
    case 3:
        return QStringLiteral("User_Department_Name");
    default:
        return QStringLiteral("Cust_Tel_Record_Type");
    }
}
