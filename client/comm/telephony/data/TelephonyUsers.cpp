/*
 * Hands out the base data's user and department sets, opening them on first need, and filters the
 * user set by department. The sets are shared, so a filter set here stays for other readers until
 * clearFilter is called.
 */
#include "TelephonyUsers.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

namespace TelephonyUsers {

namespace {

// The set's own object name serves as the name of its query. An active set is returned as it
// stands, without a reload.
DataSet& baseSet(TDM_ClientForm& client, const QString& name)
{
    DataSet* set = client.baseData()->addDataSet(name);
    if (!set->isActive())
        client.OpenNamedQuery(*set, set->objectName());
    return *set;
}

} // namespace

DataSet& users(TDM_ClientForm& client)
{
    return baseSet(client, QStringLiteral("pmx_User_Sale_Man"));
}

DataSet& departments(TDM_ClientForm& client)
{
    return baseSet(client, QStringLiteral("pmx_User_Department"));
}

// Takes off both kinds of filter, the record filter and the filter text.
void clearFilter(DataSet& users)
{
    users.setFiltered(false);
    users.clearRecordFilter();
    users.setFilter(QString());
}

// Starts from a cleared set, so choosing one department after another replaces the filter instead
// of narrowing it.
void filterDepartment(DataSet& users, const QString& department)
{
    clearFilter(users);
    if (department.isEmpty() || department == QStringLiteral("[全部]"))
        return;
    // A record filter compares the name as it is: a quote in it needs no escaping.
    users.setRecordFilter([department](const kestrel::RecordRef& row) {
        return row.text(u"User_Department_Name") == department;
    });
    users.setFiltered(true);
}

} // namespace TelephonyUsers
