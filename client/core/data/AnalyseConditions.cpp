/*
 * Turns the filter bar's choices into two parallel lists, comma-joined field names and their
 * values, which a query receives by position. buildBaseConditions() runs the append steps in a
 * fixed order on one Conditions object, and a choice of "[全部]" mostly means that its step adds
 * nothing. The salesperson step is the exception: it adds a condition in every case, built from
 * the lists in People. The text helpers at the end format result values and share no state with
 * the rest.
 */
#include "AnalyseConditions.h"

#include "ClientError.h"

#include <algorithm>

namespace AnalyseRules {

namespace {

// A value that does not convert to a number counts as 0 and shows as "0.00".
QString twoDecimals(const QVariant& value)
{
    return QString::number(value.toDouble(), 'f', 2);
}

} // namespace

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The match is exact, so an empty choice is not "[全部]" and does become a condition.
bool isAll(const QString& text)
{
    return text == allItem();
}

QString allItem()
{
    return QStringLiteral("[全部]");
}

// Name and value must be added together, since the nth name belongs to the nth value. The operator
// is part of the name, as in "Date>=", and a name must hold no comma of its own.
void Conditions::append(const QString& field, const QVariant& value)
{
    if (!m_fields.isEmpty())
        m_fields += QLatin1Char(',');
    m_fields += field;
    m_values.append(value);
}

// Pads a copy, so index() and filled() keep counting the real conditions. Four values come back
// followed by nine invalid variants; a list of 13 or more comes back as it is.
QVariantList Conditions::slotValues() const
{
    QVariantList padded = m_values;
    while (padded.size() < kConditionSlots)
        padded.append(QVariant());
    return padded;
}

// For example, O'Neil becomes 'O''Neil'.
QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// The name is first resolved to an id, because visible users carry only the department's id; with
// duplicate names the first entry counts. The result is empty when the department has no visible
// users.
QStringList departmentUserLiterals(const People& people, const QString& departmentName,
                                   const QString& refusal)
{
    QString departmentId;
    const bool byDepartment = !departmentName.isEmpty();
    if (byDepartment) {
        auto found = std::find_if(people.departments.begin(), people.departments.end(),
                                  [&](const Department& d) { return d.name == departmentName; });
        if (found == people.departments.end())
            throw ClientError(refusal);
        departmentId = found->id;
    }
    QStringList names;
    for (const VisibleUser& user : people.visible) {
        if (!byDepartment || user.departmentId == departmentId)
            names.append(quoted(user.name));
    }
    return names;
}

QString saleManInList(const People& people, const QString& departmentName,
                      const QString& departmentLabel)
{
    QStringList names = departmentUserLiterals(people, departmentName,
                                               QStringLiteral("无法定位：") + departmentLabel);
    // The user always sees their own records, whatever their rights group lists.
    names.append(quoted(people.currentUser));
    return names.join(QLatin1Char(','));
}

void appendRegion(Conditions& conditions, const FilterValues& filter)
{
    if (!isAll(filter.region))
        conditions.append(QStringLiteral("Base_Cust_Region.Base_Cust_Region_Name"), filter.region);
}

// Each level counts only under the one above it: with the country at "[全部]", a chosen province or
// city is ignored.
void appendArea(Conditions& conditions, const FilterValues& filter)
{
    if (isAll(filter.country))
        return;
    conditions.append(QStringLiteral("Base_Cust_Area.Base_Cust_Area_Country"), filter.country);
    if (isAll(filter.province))
        return;
    conditions.append(QStringLiteral("Base_Cust_Area.Base_Cust_Area_Province"), filter.province);
    if (!isAll(filter.city))
        conditions.append(QStringLiteral("Base_Cust_Area.Base_Cust_Area_City"), filter.city);
}

void appendPeriod(Conditions& conditions, const FilterValues& filter)
{
    if (isAll(filter.period))
        return;
    const QString& f = filter.dateField;
    const QString from = dayText(filter.from);
    // The upper bound is the day after, compared with "<", so times during the last day are
    // included: a period up to 2024-03-31 ends before 2024-04-01.
    const QString next = dayText(filter.to.addDays(1));
    // The call records of a local file keep date and time in one text column; a literal
    // compares with it as text, so that one field goes in the raw form.
    if (filter.dbKind == 0 && f == QLatin1String("Cust_Tel_Record_Date")) {
        conditions.append(f + QStringLiteral(">=#"), quoted(from));
        conditions.append(f + QStringLiteral("<#"), quoted(next));
        return;
    }
    conditions.append(f + QStringLiteral(">="), from);
    conditions.append(f + QStringLiteral("<"), next);
}

// Does not look at filter.period, so both bounds are added even when it is "[全部]".
void appendClosedPeriod(Conditions& conditions, const FilterValues& filter)
{
    const QString& f = filter.dateField;
    conditions.append(f + QStringLiteral(">="), dayText(filter.from));
    conditions.append(f + QStringLiteral("<="), dayText(filter.to));
}

void appendSalesman(Conditions& conditions, const FilterValues& filter, const People& people)
{
    // A single salesperson counts only together with a chosen department and goes in as a plain
    // name. Otherwise the condition holds a list of quoted literals under the "Namein" field, and
    // a chosen name without a department is ignored.
    if (!isAll(filter.department) && !isAll(filter.salesman)) {
        conditions.append(QStringLiteral("User_Sale_Man.User_Sale_Man_Name"), filter.salesman);
        return;
    }
    const QString department = isAll(filter.department) ? QString() : filter.department;
    conditions.append(QStringLiteral("User_Sale_Man.User_Sale_Man_Namein"),
                      saleManInList(people, department, filter.departmentLabel));
}

// With a region, a country and province, a period and any salesperson choice, this gives 1 + 2 + 2
// + 1 = 6 conditions, so index() is 5. With everything at "[全部]" the salesperson list alone
// remains. A ClientError from the department lookup passes through to the caller.
Conditions buildBaseConditions(const FilterValues& filter, const People& people)
{
    Conditions conditions;
    appendRegion(conditions, filter);
    appendArea(conditions, filter);
    appendPeriod(conditions, filter);
    appendSalesman(conditions, filter, people);
    return conditions;
}

QString daysText(const QVariant& value)
{
    return twoDecimals(value) + QStringLiteral("天");
}

// The value is taken as a percentage already: 12.5 gives "12.50%", with no scaling by 100.
QString percentText(const QVariant& value)
{
    return twoDecimals(value) + QStringLiteral("%");
}

QString yesNoText(const QVariant& value)
{
    // The test is on the stored type, so an integer 1 shows as "1" and not as "是".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return value.toString();
}

} // namespace AnalyseRules
