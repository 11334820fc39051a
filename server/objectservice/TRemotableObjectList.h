#pragma once

#include "TRemotable.h"

#include <QList>
#include <QString>
#include <QVariant>

// A growable array of remotable objects. Capacity grows by a quarter above 64 items, by 16
// above 8, else by 4. The list shares its objects; Owned tells whether it is their only
// holder (a list built from the wire is).
class TRemotableObjectList
{
public:
    static qsizetype Growth(qsizetype capacity);

    qsizetype Count() const { return m_items.size(); }
    qsizetype Capacity() const { return m_capacity; }
    bool Owned = true;

    void Add(TRemotablePtr object);
    TRemotablePtr At(qsizetype i) const { return m_items.at(i); }
    void Clear();
    const QList<TRemotablePtr>& Items() const { return m_items; }

    QVariant ToVariant() const;
    static TRemotableObjectList FromVariant(const QVariant& value);

private:
    QList<TRemotablePtr> m_items;
    qsizetype m_capacity = 0;
};

// A key, a value and an object linked to them.
struct TPairItem
{
    QString Key;
    QString Value;
    TRemotablePtr LinkedObject;

    QVariant ToVariant() const;
    static TPairItem FromVariant(const QVariant& value);
};

class TRemotablePairList
{
public:
    void Add(const TPairItem& item) { m_items.append(item); }
    qsizetype Count() const { return m_items.size(); }
    const TPairItem& At(qsizetype i) const { return m_items.at(i); }

    QVariant ToVariant() const;
    static TRemotablePairList FromVariant(const QVariant& value);

private:
    QList<TPairItem> m_items;
};
