/*
 * Keeps several sorted arrays over the same shared objects, one by key and one per index. Add and
 * Remove change them together, and lookups find their starting place with lowerBound. The text of
 * a key or indexed property must not change while its object is held, because its place is fixed
 * at insertion.
 */
#include "TSortedObjectList.h"

#include <ELQError.h>

TSortedObjectList::TSortedObjectList(const QString& keyProperty, const QStringList& indexes)
    : m_key(keyProperty)
{
    for (const QString& property : indexes)
        m_indexes.append({property, {}});
}

bool TSortedObjectList::HasIndex(const QString& property) const
{
    return index(property) != nullptr;
}

const TSortedObjectList::Index* TSortedObjectList::index(const QString& property) const
{
    for (const Index& i : m_indexes) {
        if (i.property.compare(property, Qt::CaseInsensitive) == 0)
            return &i;
    }
    return nullptr;
}

// Returns the first position whose text is not less than the given one, or the list's size when
// there is none. Among A, B, B, C, the text b gives 1 and d gives 4.
qsizetype TSortedObjectList::lowerBound(const QList<TRemotablePtr>& list, const QString& property,
                                        const QString& text)
{
    qsizetype low = 0;
    qsizetype high = list.size();
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (list.at(mid)->Text(property).compare(text, Qt::CaseInsensitive) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void TSortedObjectList::Add(TRemotablePtr object)
{
    const QString key = object->Text(m_key);
    const qsizetype at = lowerBound(m_byKey, m_key, key);
    // Tested before any list is touched, so a taken key leaves the cache as it was.
    if (at < m_byKey.size() && m_byKey.at(at)->Text(m_key).compare(key, Qt::CaseInsensitive) == 0)
        throw ELQError(QStringLiteral("Object: ") + key + QStringLiteral(" has already existed"));
    m_byKey.insert(at, object);
    for (Index& i : m_indexes)
        i.objects.insert(lowerBound(i.objects, i.property, object->Text(i.property)), object);
}

bool TSortedObjectList::Remove(const QString& key)
{
    const TRemotablePtr object = Find(key);
    if (!object)
        return false;
    m_byKey.removeOne(object);
    // Matched by pointer, since several objects may share one index text.
    for (Index& i : m_indexes)
        i.objects.removeOne(object);
    return true;
}

void TSortedObjectList::Replace(TRemotablePtr object)
{
    // The old object goes first, or Add would refuse the key.
    Remove(object->Text(m_key));
    Add(std::move(object));
}

TRemotablePtr TSortedObjectList::Find(const QString& key) const
{
    const qsizetype at = lowerBound(m_byKey, m_key, key);
    if (at < m_byKey.size() && m_byKey.at(at)->Text(m_key).compare(key, Qt::CaseInsensitive) == 0)
        return m_byKey.at(at);
    return nullptr;
}

QList<TRemotablePtr> TSortedObjectList::FindByIndex(const QString& property,
                                                    const QString& value) const
{
    const Index* i = index(property);
    if (!i)
        throw ELQError(QStringLiteral("Index ") + property + QStringLiteral(" do not exist"));
    QList<TRemotablePtr> found;
    // Equal texts stand side by side, so the walk stops at the first different one. Add places a
    // new object before its equals, so the latest added comes first.
    for (qsizetype at = lowerBound(i->objects, i->property, value);
         at < i->objects.size() &&
         i->objects.at(at)->Text(i->property).compare(value, Qt::CaseInsensitive) == 0;
         ++at)
        found.append(i->objects.at(at));
    return found;
}
