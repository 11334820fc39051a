/*
 * Turns a customer's comma-joined numbers into a sorted list for editing and back into one text
 * for storing. The functions work on copies or on the list given and keep no state.
 */
#include "NewPhoneRules.h"

#include <TextLists.h>

namespace NewPhoneRules {

QString BlankEntry()
{
    return QString(12, QLatin1Char(' '));
}

void SortItems(QStringList& items)
{
    items.sort(Qt::CaseInsensitive);
}

// "8100,1300" with "900" gives "1300", "8100", "900". A customer without numbers yields an empty
// first piece, which the test drops.
QStringList PhoneItems(const QString& custPhone, const QString& newNumber)
{
    QStringList items;
    for (const QString& piece :
         kestrel::SplitToNewList(custPhone + QLatin1Char(',') + newNumber, QLatin1Char(',')))
        if (!piece.trimmed().isEmpty())
            items << piece;
    SortItems(items);
    return items;
}

// Removes one match, so a number listed twice stays once.
QStringList RemoveItem(QStringList items, const QString& boxText)
{
    if (boxText.isEmpty() || boxText == BlankEntry())
        return items;
    items.removeOne(boxText);
    return items;
}

// A box left on the blank entry adds nothing: the entry is taken out again before sorting.
QString SavedPhones(QStringList items, const QString& boxText)
{
    if (!items.contains(boxText))
        items << boxText;
    items.removeAll(BlankEntry());
    SortItems(items);
    return kestrel::JoinNonEmptyLines(items);
}

QString NoticeText(const QString& callerNumber)
{
    return QStringLiteral("新客户来电,来电号码:") + callerNumber;
}

QString NoCustomerForContactText()
{
    return QStringLiteral("您没有客户资料,不能添加联系人,请选择添加新客户!");
}

QString NoCustomerForNumberText()
{
    return QStringLiteral("您没有客户资料,不能添加新号码,请选择添加新客户!");
}

} // namespace NewPhoneRules
