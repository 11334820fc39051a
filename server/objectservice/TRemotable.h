#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

// A business object as the services carry it: its class name and its published properties
// in the class's order. On the wire it is a variant array: the class name, then one
// [name, value] pair per property.
class TRemotable
{
public:
    TRemotable() = default;
    explicit TRemotable(const QString& className) : m_className(className) {}

    QString ClassName() const { return m_className; }
    QStringList PropertyNames() const;
    bool HasProperty(const QString& name) const;
    // Property names compare case-insensitively, as published properties do.
    QVariant Value(const QString& name) const;
    void SetValue(const QString& name, const QVariant& value);
    // A property's value as text (Null and missing: empty), for keys and indexes.
    QString Text(const QString& name) const;

    QVariant ToVariant() const;
    // Throws ELQError on a value that is not an object's variant array.
    static TRemotable FromVariant(const QVariant& value);

    bool operator==(const TRemotable& other) const
    {
        return m_className == other.m_className && m_values == other.m_values;
    }

private:
    qsizetype indexOf(const QString& name) const;

    QString m_className;
    QList<QPair<QString, QVariant>> m_values;
};

using TRemotablePtr = std::shared_ptr<TRemotable>;
