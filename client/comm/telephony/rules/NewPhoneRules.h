#pragma once

#include <QString>
#include <QStringList>

// The number list of the dialog that adds a caller's number to a customer. Cust_Phone holds
// all numbers of a customer joined with ","; the list shows them sorted, with the blank
// entry at the end so that its box can be cleared to type a number.
namespace NewPhoneRules {

// Twelve spaces: the blank entry.
QString BlankEntry();

// The customer's numbers and the new one, sorted (the new one also when the customer has it
// already); empty pieces are left out.
QStringList PhoneItems(const QString& custPhone, const QString& newNumber);

// Sorted in the list's order: text order, so "13..." comes before "8...".
void SortItems(QStringList& items);

// The list after a double click: the first item equal to the box's text goes, unless the box
// is empty or holds the blank entry.
QStringList RemoveItem(QStringList items, const QString& boxText);

// What OK stores in Cust_Phone: the box's text added when it is no item yet, the blank
// entry left out, the trimmed non-empty items in sorted order joined with ",".
QString SavedPhones(QStringList items, const QString& boxText);

// The new-caller dialog's messages.
QString NoticeText(const QString& callerNumber);
QString NoCustomerForContactText();
QString NoCustomerForNumberText();

} // namespace NewPhoneRules
