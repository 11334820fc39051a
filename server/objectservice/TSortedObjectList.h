#pragma once

#include "TRemotable.h"

#include <QHash>
#include <QList>
#include <QString>

// The cache of one object class: the objects sorted by key text and, per indexed property,
// by that property's text, both compared case-insensitively and searched by binary search.
class TSortedObjectList
{
public:
    TSortedObjectList(const QString& keyProperty, const QStringList& indexes);

    qsizetype Count() const { return m_byKey.size(); }
    bool HasIndex(const QString& property) const;
    // Throws ELQError "Object: <key> has already existed" when the key is taken.
    void Add(TRemotablePtr object);
    // Replaces the object with the same key, or adds it.
    void Replace(TRemotablePtr object);
    bool Remove(const QString& key);
    TRemotablePtr Find(const QString& key) const;
    // Every object whose indexed property equals value (case-insensitive text).
    QList<TRemotablePtr> FindByIndex(const QString& property, const QString& value) const;
    const QList<TRemotablePtr>& All() const { return m_byKey; }

private:
    struct Index
    {
        QString property;
        QList<TRemotablePtr> objects;
    };
    static qsizetype lowerBound(const QList<TRemotablePtr>& list, const QString& property,
                                const QString& text);
    const Index* index(const QString& property) const;

    QString m_key;
    QList<TRemotablePtr> m_byKey;
    QList<Index> m_indexes;
};
