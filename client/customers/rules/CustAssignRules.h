#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The hand-over wizard's rules apart from its window: the query of the giving user's
// customers and the choosing between the candidate and the chosen list.
namespace CustAssignRules {

// The wizard's filled boxes; an empty text (or a name that was not found) adds nothing.
struct CustomerQuery
{
    QString sourceUserId;
    // Cust_Name, Cust_Phone, Cust_Fax, Cust_Mail, Cust_PostCode, Cust_Address,
    // Cust_HomePage, Cust_Back, Cust_Back_Open, in this order.
    QStringList texts;
    // The keys found for rate, habit, type, source, trade and region, in this order.
    QStringList lookupIds;
    // The area boxes, each empty unless found in the area list.
    QString country;
    QString province;
    QString city;
};

// The text boxes' fields, in the order of CustomerQuery::texts.
QStringList textFields();

struct Conditions
{
    QString fields;
    QVariantList values;
};

// The giving user first, then one entry per filled box.
Conditions customerConditions(const CustomerQuery& query);

// A customer row of the two lists.
struct Customer
{
    QString id;
    QString name;
    QString ownerId;
    bool operator==(const Customer&) const = default;
};

// ">": the selected candidates that the chosen list does not yet hold (by key, so two
// customers of one name are both kept), appended in their order.
void chooseSelected(QList<Customer>& chosen, const QList<Customer>& selected);
// ">>": the chosen list becomes every candidate once.
void chooseAll(QList<Customer>& chosen, const QList<Customer>& candidates);
// "<": the rows with the given keys leave the chosen list.
void dropChosen(QList<Customer>& chosen, const QStringList& ids);

} // namespace CustAssignRules
