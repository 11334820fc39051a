/*
 * Stores named fields in the order they were added and finds them by a linear search that ignores
 * case, so of two names differing only in case the first added wins. Reading an unknown field
 * gives an empty result, whereas writing one throws ClientError.
 */
#include "VariantRecord.h"

#include "ClientError.h"

void VariantRecord::addField(const QString& name, const QVariant& value, bool dateField)
{
    m_fields.append({name, value, dateField});
}

const VariantRecord::Field* VariantRecord::find(const QString& name) const
{
    for (const Field& field : m_fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &field;
        }
    }
    return nullptr;
}

QString VariantRecord::findField(const QString& name) const
{
    const Field* field = find(name);
    return field ? field->name : QString();
}

QVariant VariantRecord::fieldValue(const QString& field) const
{
    const Field* found = find(field);
    return found ? found->value : QVariant();
}

bool VariantRecord::isDateField(const QString& field) const
{
    const Field* found = find(field);
    return found && found->dateField;
}

void VariantRecord::setFieldValue(const QString& field, const QVariant& value)
{
    for (Field& entry : m_fields) {
        if (entry.name.compare(field, Qt::CaseInsensitive) == 0) {
            entry.value = value;
            // A write that stores the same value again counts too; one to an unknown field throws
            // uncounted.
            ++m_writes;
            return;
        }
    }
    throw ClientError(QStringLiteral("字段") + field + QStringLiteral("不存在"));
}
