/*
 * Builds the conditions that select the giving user's customers and moves customers between the
 * candidate and the chosen list. After the giving user's own condition, each further one goes
 * through a helper that appends entry and value together, so entry n of the comma list belongs to
 * value n. No state is kept; the lists being changed belong to the caller, and customers are told
 * apart by key alone.
 */
#include "CustAssignRules.h"

#include <algorithm>

namespace CustAssignRules {

namespace {

void add(Conditions& conditions, const QString& entry, const QString& value)
{
    // An empty value adds neither entry nor value, which keeps both lists the same length.
    if (value.isEmpty())
        return;
    if (!conditions.fields.isEmpty())
        conditions.fields += QLatin1Char(',');
    conditions.fields += entry;
    conditions.values << value;
}

bool holds(const QList<Customer>& list, const QString& id)
{
    return std::any_of(list.cbegin(), list.cend(),
                       [&id](const Customer& customer) { return customer.id == id; });
}

} // namespace

QStringList textFields()
{
    return {QStringLiteral("Cust_Name"),     QStringLiteral("Cust_Phone"),
            QStringLiteral("Cust_Fax"),      QStringLiteral("Cust_Mail"),
            QStringLiteral("Cust_PostCode"), QStringLiteral("Cust_Address"),
            QStringLiteral("Cust_HomePage"), QStringLiteral("Cust_Back"),
            QStringLiteral("Cust_Back_Open")};
}

Conditions customerConditions(const CustomerQuery& query)
{
    Conditions conditions;
    conditions.fields = QStringLiteral("User_Sale_Man_ID");
    conditions.values << query.sourceUserId;
    const QStringList fields = textFields();
    // The percent signs wrap the whole entry, as in %Customers.Cust_Fax%. Past the end of a short
    // texts list value(i) is empty, so missing texts add nothing.
    for (qsizetype i = 0; i < fields.size(); ++i)
        add(conditions, QStringLiteral("%Customers.") + fields[i] + QLatin1Char('%'),
            query.texts.value(i));
    const QStringList lookups{QStringLiteral("Rate"),  QStringLiteral("Habit"),
                              QStringLiteral("Type"),  QStringLiteral("Source"),
                              QStringLiteral("Trade"), QStringLiteral("Region")};
    for (qsizetype i = 0; i < lookups.size(); ++i)
        add(conditions, QStringLiteral("Customers.Base_Cust_%1_ID").arg(lookups[i]),
            query.lookupIds.value(i));
    // One area level at most is used, the narrowest: country A with province B and no city gives
    // the province entry alone. Without a country, province and city are ignored.
    if (query.country.isEmpty())
        return conditions;
    if (query.province.isEmpty())
        add(conditions, QStringLiteral("Base_Cust_Area.Base_Cust_Area_Country"), query.country);
    else if (query.city.isEmpty())
        add(conditions, QStringLiteral("Base_Cust_Area.Base_Cust_Area_Province"), query.province);
    else
        add(conditions, QStringLiteral("Base_Cust_Area.Base_Cust_Area_City"), query.city);
    return conditions;
}

void chooseSelected(QList<Customer>& chosen, const QList<Customer>& selected)
{
    for (const Customer& customer : selected) {
        // The test runs against the growing list, so a key repeated within selected is taken once
        // too.
        if (!holds(chosen, customer.id))
            chosen << customer;
    }
}

void chooseAll(QList<Customer>& chosen, const QList<Customer>& candidates)
{
    // chosen is emptied before candidates is read, so the two must be different lists.
    chosen.clear();
    chooseSelected(chosen, candidates);
}

void dropChosen(QList<Customer>& chosen, const QStringList& ids)
{
    chosen.removeIf([&ids](const Customer& customer) { return ids.contains(customer.id); });
}

} // namespace CustAssignRules
