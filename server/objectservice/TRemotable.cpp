/*
 * Keeps an object's properties as an ordered list of name and value pairs and converts it to and
 * from nested variant lists. Reads and writes go through one linear, case-insensitive search, so a
 * name occurs once and keeps the place and spelling of its first SetValue.
 */
#include "TRemotable.h"

#include <ELQError.h>
#include <LQValue.h>

QStringList TRemotable::PropertyNames() const
{
    QStringList names;
    for (const auto& p : m_values)
        names << p.first;
    return names;
}

qsizetype TRemotable::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (m_values.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TRemotable::HasProperty(const QString& name) const
{
    return indexOf(name) >= 0;
}

QVariant TRemotable::Value(const QString& name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QVariant() : m_values.at(i).second;
}

void TRemotable::SetValue(const QString& name, const QVariant& value)
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        m_values.append({name, value});
    else
        m_values[i].second = value;
}

QString TRemotable::Text(const QString& name) const
{
    const QVariant v = Value(name);
    if (LQValue::IsNull(v) || LQValue::IsEmpty(v))
        return {};
    return v.toString();
}

QVariant TRemotable::ToVariant() const
{
    QVariantList list{m_className};
    // The pair is wrapped in a QVariant so that it is appended as one nested item; a bare list
    // would be spliced in as two.
    for (const auto& p : m_values)
        list.append(QVariant(QVariantList{p.first, p.second}));
    return list;
}

TRemotable TRemotable::FromVariant(const QVariant& value)
{
    const QVariantList list = value.toList();
    // The type is tested as well as the contents, because toList() also converts other types, such
    // as a string list.
    if (value.typeId() != QMetaType::QVariantList || list.isEmpty() ||
        list.first().typeId() != QMetaType::QString)
        throw ELQError(QStringLiteral("Not a remotable object"));
    TRemotable object(list.first().toString());
    for (qsizetype i = 1; i < list.size(); ++i) {
        const QVariantList pair = list.at(i).toList();
        if (pair.size() != 2 || pair.first().typeId() != QMetaType::QString)
            throw ELQError(QStringLiteral("Not a remotable object"));
        // A repeated name overwrites the earlier value: ["Id", 1] then ["ID", 2] leaves one
        // property Id with 2.
        object.SetValue(pair.first().toString(), pair.at(1));
    }
    return object;
}
