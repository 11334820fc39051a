#pragma once

#include <DataSet.h>

#include <QString>

// Small steps the SMS, fax and rules data classes share.
namespace SmsDataHelpers {

// Drops a pending edit and every unapplied change of the data set (a closed dialog).
inline void discard(kestrel::DataSet* dataSet)
{
    if (!dataSet || !dataSet->isActive())
        return;
    dataSet->cancel();
    if (dataSet->hasChanges())
        dataSet->cancelUpdates();
}

// A key for a "&" query parameter: in single quotes, a quote inside doubled.
inline QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

} // namespace SmsDataHelpers
