/*
 * Opens base-data sets on demand: later callers share the one set and its rows without running the
 * query again.
 */
#include "BaseSets.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

kestrel::DataSet* OpenBaseSet(TDM_ClientForm& client, const QString& name)
{
    TDM_UserForm* base = client.baseData();
    if (!base)
        return nullptr;
    kestrel::DataSet* dataSet = base->addDataSet(name);
    if (!dataSet->isActive())
        client.OpenNamedQuery(*dataSet, name);
    return dataSet;
}
