/*
 * Sends the office area's changes through the client's update calls and settles what a refusal
 * leaves in the data sets. Two of the saves roll back the sets they were given; saveForEditor
 * leaves them as they are.
 */
#include "OfficeSave.h"

#include <ClientError.h>
#include "DM_Client.h"

#include <DataSet.h>

namespace OfficeSave {

bool applyOrRevert(TDM_ClientForm& client, const QString& tables, const QString& keys,
                   const QList<kestrel::DataSet*>& dataSets)
{
    if (client.ApplyUpdates(tables, keys, dataSets))
        return true;
    // cancel() drops a row still in edit; cancelUpdates() then drops the changes already posted to
    // the log.
    for (kestrel::DataSet* dataSet : dataSets) {
        dataSet->cancel();
        dataSet->cancelUpdates();
    }
    return false;
}

bool saveForEditor(TDM_ClientForm& client, const QString& tables, const QString& keys,
                   const QList<kestrel::DataSet*>& dataSets)
{
    client.SaveUpdates(tables, keys, dataSets);
    // Reached only when SaveUpdates did not throw, so false is never returned.
    return true;
}

bool saveOrRevert(TDM_ClientForm& client, const QString& tables, const QString& keys,
                  const QList<kestrel::DataSet*>& dataSets)
{
    const QString error = client.ApplyUpdatesQuiet(tables, keys, dataSets);
    if (error.isEmpty())
        return true;
    for (kestrel::DataSet* dataSet : dataSets) {
        dataSet->cancel();
        dataSet->cancelUpdates();
    }
    throw ClientError(error);
}

void editAgain(kestrel::DataSet& dataSet)
{
    if (dataSet.state() == kestrel::DataSet::State::Browse)
        dataSet.edit();
}

} // namespace OfficeSave
