#pragma once

#include "FieldAccess.h"

#include "DataSet.h"

#include <QPointer>

// The current record of a data set as the own controls' binding target: a date edit or
// a combo bound through it reads and writes the data set's fields.
class DataSetFieldAccess : public IFieldAccess
{
public:
    explicit DataSetFieldAccess(kestrel::DataSet* dataSet) : m_dataSet(dataSet) {}

    kestrel::DataSet* dataSet() const { return m_dataSet; }

    QString findField(const QString& name) const override;
    // Null when the data set is closed, gone or has no current record.
    QVariant fieldValue(const QString& field) const override;
    bool isDateField(const QString& field) const override;
    // Starts an edit of the current record when the data set is browsing; the edit stays
    // pending until the window posts it.
    void setFieldValue(const QString& field, const QVariant& value) override;

private:
    QPointer<kestrel::DataSet> m_dataSet;
};
