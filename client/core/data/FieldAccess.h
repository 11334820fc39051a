#pragma once

#include <QString>
#include <QVariant>

// The current record of something that holds named fields (a data set, a plain record):
// what the own controls need to read and write the field they are bound to.
class IFieldAccess
{
public:
    virtual ~IFieldAccess() = default;

    // The field's own name when a field matches `name` without regard to letter case,
    // else an empty text.
    virtual QString findField(const QString& name) const = 0;
    // A null QVariant stands for a null field.
    virtual QVariant fieldValue(const QString& field) const = 0;
    // True for date and date-time fields, false for text fields.
    virtual bool isDateField(const QString& field) const = 0;
    // Puts the record into edit mode when needed and writes the value (null QVariant:
    // null).
    virtual void setFieldValue(const QString& field, const QVariant& value) = 0;
};
