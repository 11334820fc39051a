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

} // namespace SmsDataHelpers
