#pragma once

#include "FieldAccess.h"

#include <QList>

// A single in-memory record of named fields: the binding target of dialogs that edit
// values which do not live in a data set.
class VariantRecord : public IFieldAccess
{
public:
    void addField(const QString& name, const QVariant& value = QVariant(), bool dateField = false);
    // How many writes the record received (a bound control writes on every change).
    int writeCount() const { return m_writes; }

    QString findField(const QString& name) const override;
    QVariant fieldValue(const QString& field) const override;
    bool isDateField(const QString& field) const override;
    void setFieldValue(const QString& field, const QVariant& value) override;

private:
    struct Field
    {
        QString name;
        QVariant value;
        bool dateField = false;
    };
    const Field* find(const QString& name) const;

    QList<Field> m_fields;
    int m_writes = 0;
};
