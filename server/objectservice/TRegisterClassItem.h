#pragma once

#include "TSortedObjectList.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// One SQL statement with its positional parameters.
struct TLQStatement
{
    QString Sql;
    QVariantList Params;
};

// One registered object class: its table, key, published properties (which are also the
// table's columns), the statements built from them, and its cache when it is cached.
// Names must be plain identifiers: they are written into SQL.
class TRegisterClassItem
{
public:
    // Throws ELQError when a name is not a plain identifier or the key is not a property.
    TRegisterClassItem(const QString& className, const QString& tableName,
                       const QString& keyProperty, const QStringList& properties,
                       bool cached = false, const QStringList& indexes = {});

    QString ClassName() const { return m_className; }
    QString TableName() const { return m_table; }
    QString KeyProperty() const { return m_key; }
    QStringList Properties() const { return m_properties; }
    bool Cached() const { return m_cache != nullptr; }
    TSortedObjectList* Cache() const { return m_cache.get(); }
    // The property of this class named like name (case-insensitive), or empty.
    QString Property(const QString& name) const;
    // Linked classes: class name = the property of this class whose value is the key of the
    // linked class's cached copy (changed and removed along with this object).
    QHash<QString, QString> Links;

    QString SelectText() const;
    TLQStatement SelectWhere(const QStringList& properties, const QVariantList& values) const;
    TLQStatement InsertStatement(const TRemotable& object) const;
    TLQStatement UpdateStatement(const TRemotable& object) const;
    TLQStatement DeleteStatement(const TRemotable& object) const;
    // A fresh object of this class from a row's values in property order.
    TRemotablePtr FromRow(const QVariantList& values) const;

private:
    QString m_className;
    QString m_table;
    QString m_key;
    QStringList m_properties;
    std::unique_ptr<TSortedObjectList> m_cache;
};
