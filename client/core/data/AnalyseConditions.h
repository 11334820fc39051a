#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The filter bar every analysis window shares (customer area, period, department and
// salesperson, region) turned into the condition list of its named queries, apart from any
// widget, and the display texts of result fields. The windows' own conditions build on it.
namespace AnalyseRules {

// Every analysis query receives this many condition values.
constexpr int kConditionSlots = 13;

QString allItem(); // "[全部]"

// A user whose records the current user may see, as the visible-users list holds it.
struct VisibleUser
{
    QString departmentId;
    QString name;
};

struct Department
{
    QString id;
    QString name;
};

// What the filter bar shows when a run starts.
struct FilterValues
{
    QString region;
    QString country;
    QString province;
    QString city;
    QString period;
    QDate from;
    QDate to;
    QString department;
    QString salesman;
    QString dateField;       // the data field the date label is bound to
    int dbKind = 1;          // 0: SQLite file
    QString departmentLabel; // the department label's text, for the lookup error
};

// The people lists behind the salesperson conditions.
struct People
{
    QList<VisibleUser> visible;
    QList<Department> departments;
    QString currentUser;
};

class Conditions
{
public:
    void append(const QString& field, const QVariant& value);
    QString fields() const { return m_fields; }
    // Index of the last filled value, -1 when none.
    int index() const { return int(m_values.size()) - 1; }
    QVariantList filled() const { return m_values; }
    // All slots as every query receives them; those beyond the list stay unassigned.
    QVariantList slotValues() const;

private:
    QString m_fields;
    QVariantList m_values;
};

// An SQL string literal: single quotes, a quote inside doubled.
QString quoted(const QString& text);

// The visible users of the department of that name (every visible user for an empty name)
// as literals, in list order; ClientError refusal for a department the list does not hold.
QStringList departmentUserLiterals(const People& people, const QString& departmentName,
                                   const QString& refusal);
// The visible users (of one department when departmentName is not empty) followed by the
// current user, each as a literal, comma-separated; never empty. ClientError "无法定位："
// + departmentLabel for a department the list does not hold.
QString saleManInList(const People& people, const QString& departmentName,
                      const QString& departmentLabel);

// The shared steps of every analysis condition list.
void appendRegion(Conditions& conditions, const FilterValues& filter);
void appendArea(Conditions& conditions, const FilterValues& filter);
// Period as the base builds it: from and the day after to, unless "[全部]".
void appendPeriod(Conditions& conditions, const FilterValues& filter);
// Period as the customer analysis builds it: from and to both included, always.
void appendClosedPeriod(Conditions& conditions, const FilterValues& filter);
void appendSalesman(Conditions& conditions, const FilterValues& filter, const People& people);

// The base list: region, area, period, salesperson.
Conditions buildBaseConditions(const FilterValues& filter, const People& people);

// "yyyy-MM-dd", as the queries compare dates.
QString dayText(const QDate& date);
// The "[全部]" entry of a drop-down: no condition.
bool isAll(const QString& text);

// The display hooks of result fields.
QString daysText(const QVariant& value);    // "0.00" + "天"
QString percentText(const QVariant& value); // "0.00" + "%"
QString yesNoText(const QVariant& value);   // a boolean as "是"/"否", others unchanged

} // namespace AnalyseRules
