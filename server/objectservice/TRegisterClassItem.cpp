/*
 * Turns a class registration into parameterised SQL and result rows back into objects. The order
 * of the property list ties this together: the select, the insert and FromRow all walk it, so
 * column and value positions agree. The constructor checks the names and settles their spelling
 * once; the builders then write them into the text while values travel as parameters.
 */
#include "TRegisterClassItem.h"

#include <ELQError.h>
#include <LQValue.h>
#include <QueryValue.h>

namespace {

void requireIdentifier(const QString& name)
{
    if (!kestrel::QueryValue::isPlainIdentifier(name))
        throw ELQError(QStringLiteral("'%1' is not a plain identifier").arg(name));
}

// An LQValue Null or Empty is bound as an invalid QVariant, which Qt sends as SQL NULL. FromRow
// turns NULL into LQValue::Null(), so a stored Empty reads back as Null.
QVariant parameterValue(const QVariant& value)
{
    return LQValue::IsNull(value) || LQValue::IsEmpty(value) ? QVariant() : value;
}

} // namespace

TRegisterClassItem::TRegisterClassItem(const QString& className, const QString& tableName,
                                       const QString& keyProperty, const QStringList& properties,
                                       bool cached, const QStringList& indexes)
    : m_className(className), m_table(tableName), m_properties(properties)
{
    requireIdentifier(tableName);
    for (const QString& p : properties)
        requireIdentifier(p);
    // Takes the spelling from the property list, whose names have just been checked, so the key
    // needs no check of its own and UpdateStatement can compare with a plain ==.
    m_key = Property(keyProperty);
    if (m_key.isEmpty())
        throw ELQError(
            QStringLiteral("Key %1 is not a property of %2").arg(keyProperty, className));
    QStringList indexProperties;
    for (const QString& i : indexes) {
        const QString p = Property(i);
        if (p.isEmpty())
            throw ELQError(QStringLiteral("Index ") + i + QStringLiteral(" do not exist"));
        indexProperties << p;
    }
    if (cached)
        m_cache = std::make_unique<TSortedObjectList>(m_key, indexProperties);
}

QString TRegisterClassItem::Property(const QString& name) const
{
    for (const QString& p : m_properties) {
        if (p.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

QString TRegisterClassItem::SelectText() const
{
    return QStringLiteral("select ") + m_properties.join(QStringLiteral(", ")) +
           QStringLiteral(" from ") + m_table;
}

// Tests each property for equality and sorts by key. With key Id, the property Id alone ends the
// text in "where Id= ? order by Id"; Id and Name give "where (Id= ?) and (Name= ?) order by Id".
// No properties means no where clause, and a property without a value at its position is bound as
// NULL.
TLQStatement TRegisterClassItem::SelectWhere(const QStringList& properties,
                                             const QVariantList& values) const
{
    TLQStatement s{SelectText(), {}};
    QStringList terms;
    for (qsizetype i = 0; i < properties.size(); ++i) {
        const QString p = Property(properties.at(i));
        if (p.isEmpty())
            throw ELQError(QStringLiteral("Index ") + properties.at(i) +
                           QStringLiteral(" do not exist"));
        terms << p + QStringLiteral("= ?");
        s.Params << parameterValue(values.value(i));
    }
    if (terms.size() == 1)
        s.Sql += QStringLiteral(" where ") + terms.first();
    else if (terms.size() > 1)
        s.Sql +=
            QStringLiteral(" where (") + terms.join(QStringLiteral(") and (")) + QLatin1Char(')');
    s.Sql += QStringLiteral(" order by ") + m_key;
    return s;
}

TLQStatement TRegisterClassItem::InsertStatement(const TRemotable& object) const
{
    TLQStatement s;
    QStringList marks;
    for (const QString& p : m_properties) {
        marks << QStringLiteral("?");
        s.Params << parameterValue(object.Value(p));
    }
    s.Sql = QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(m_table, m_properties.join(QStringLiteral(", ")),
                     marks.join(QStringLiteral(", ")));
    return s;
}

TLQStatement TRegisterClassItem::UpdateStatement(const TRemotable& object) const
{
    TLQStatement s;
    QStringList sets;
    for (const QString& p : m_properties) {
        if (p == m_key)
            continue;
        sets << p + QStringLiteral(" = ?");
        s.Params << parameterValue(object.Value(p));
    }
    // The key's value goes last because its mark follows the set marks: Id, Name and Age with key
    // Id give "set Name = ?, Age = ? where Id = ?".
    s.Params << parameterValue(object.Value(m_key));
    s.Sql = QStringLiteral("update %1 set %2 where %3 = ?")
                .arg(m_table, sets.join(QStringLiteral(", ")), m_key);
    return s;
}

TLQStatement TRegisterClassItem::DeleteStatement(const TRemotable& object) const
{
    return {QStringLiteral("delete from %1 where %2 = ?").arg(m_table, m_key),
            {parameterValue(object.Value(m_key))}};
}

TRemotablePtr TRegisterClassItem::FromRow(const QVariantList& values) const
{
    auto object = std::make_shared<TRemotable>(m_className);
    for (qsizetype i = 0; i < m_properties.size(); ++i) {
        // A row shorter than the property list gives invalid values here, which become Null like a
        // real NULL.
        const QVariant v = values.value(i);
        object->SetValue(m_properties.at(i), v.isNull() ? LQValue::Null() : v);
    }
    return object;
}
