/*
 * Lets a control read and write the current record of a data set through the IFieldAccess
 * interface. The data set is held by a guarded pointer, so each method tests for null first: reads
 * then give an empty answer, a write throws.
 */
#include "DataSetFieldAccess.h"

#include "ClientError.h"

#include "DataError.h"
#include "DataSet.h"

using kestrel::DataSet;

QString DataSetFieldAccess::findField(const QString& name) const
{
    if (!m_dataSet) {
        return {};
    }
    const int index = m_dataSet->fieldIndex(name);
    // Returns the data set's own spelling of the name, not the caller's.
    return index >= 0 ? m_dataSet->field(index).name : QString();
}

QVariant DataSetFieldAccess::fieldValue(const QString& field) const
{
    if (!m_dataSet || !m_dataSet->isActive() || !m_dataSet->hasField(field)) {
        return {};
    }
    return m_dataSet->value(field);
}

bool DataSetFieldAccess::isDateField(const QString& field) const
{
    if (!m_dataSet) {
        return false;
    }
    const int index = m_dataSet->fieldIndex(field);
    return index >= 0 && m_dataSet->field(index).kind == kestrel::FieldKind::DateTime;
}

void DataSetFieldAccess::setFieldValue(const QString& field, const QVariant& value)
{
    if (!m_dataSet) {
        throw ClientError(QStringLiteral("数据集尚未打开！"));
    }
    try {
        // Only a browsing set needs edit(); a record already being edited or inserted keeps its
        // pending changes.
        if (m_dataSet->state() == DataSet::State::Browse) {
            m_dataSet->edit();
        }
        m_dataSet->setValue(field, value);
    } catch (const kestrel::DataError& e) {
        throw ClientError(e.message());
    }
}
