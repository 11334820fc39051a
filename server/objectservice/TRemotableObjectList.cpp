/*
 * Holds ordered collections of shared objects and of key, value and object triples, and maps them
 * to variant lists and back. The objects inside are converted by TRemotable, whose errors pass
 * through. An absent object travels as LQValue::Null() and comes back as a null pointer, so
 * positions survive the round trip.
 */
#include "TRemotableObjectList.h"

#include <ELQError.h>
#include <LQValue.h>

// Returns the step to add, not the new capacity. Filled from empty, the list goes 0, 4, 8, 12, 28,
// 44, 60, 76, 95: 8 is not above 8, and 76 / 4 is 19.
qsizetype TRemotableObjectList::Growth(qsizetype capacity)
{
    if (capacity > 64)
        return capacity / 4;
    if (capacity > 8)
        return 16;
    return 4;
}

void TRemotableObjectList::Add(TRemotablePtr object)
{
    if (m_items.size() == m_capacity) {
        m_capacity += Growth(m_capacity);
        m_items.reserve(m_capacity);
    }
    m_items.append(std::move(object));
}

void TRemotableObjectList::Clear()
{
    m_items.clear();
    // Growth starts over, so the next Add reserves 4 again.
    m_capacity = 0;
}

QVariant TRemotableObjectList::ToVariant() const
{
    QVariantList list;
    list.reserve(m_items.size());
    for (const TRemotablePtr& object : m_items)
        list.append(object ? object->ToVariant() : LQValue::Null());
    return list;
}

TRemotableObjectList TRemotableObjectList::FromVariant(const QVariant& value)
{
    TRemotableObjectList list;
    // Null and Empty stand for a list without objects; any other value that is not a list is
    // refused.
    if (LQValue::IsNull(value) || LQValue::IsEmpty(value))
        return list;
    if (value.typeId() != QMetaType::QVariantList)
        throw ELQError(QStringLiteral("Not a list of remotable objects"));
    for (const QVariant& item : value.toList())
        list.Add(LQValue::IsNull(item)
                     ? nullptr
                     : std::make_shared<TRemotable>(TRemotable::FromVariant(item)));
    return list;
}

QVariant TPairItem::ToVariant() const
{
    return QVariantList{Key, Value, LinkedObject ? LinkedObject->ToVariant() : LQValue::Null()};
}

TPairItem TPairItem::FromVariant(const QVariant& value)
{
    const QVariantList list = value.toList();
    if (list.size() != 3)
        throw ELQError(QStringLiteral("Not a pair item"));
    TPairItem item{list.at(0).toString(), list.at(1).toString(), nullptr};
    if (!LQValue::IsNull(list.at(2)))
        item.LinkedObject = std::make_shared<TRemotable>(TRemotable::FromVariant(list.at(2)));
    return item;
}

QVariant TRemotablePairList::ToVariant() const
{
    QVariantList list;
    for (const TPairItem& item : m_items)
        list.append(item.ToVariant());
    return list;
}

TRemotablePairList TRemotablePairList::FromVariant(const QVariant& value)
{
    TRemotablePairList list;
    for (const QVariant& item : value.toList())
        list.Add(TPairItem::FromVariant(item));
    return list;
}
