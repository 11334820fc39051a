#pragma once

#include <QString>

class TDM_ClientForm;
namespace kestrel {
class DataSet;
}

// The base data's user and department lists as the quick-dial and call-transfer dialogs
// read them: opened when closed, and filtered only while a dialog shows them.
namespace TelephonyUsers {

kestrel::DataSet& users(TDM_ClientForm& client);
kestrel::DataSet& departments(TDM_ClientForm& client);

// Every filter of the shared user list removed.
void clearFilter(kestrel::DataSet& users);
// The users of one department; "[全部]" or empty: every user.
void filterDepartment(kestrel::DataSet& users, const QString& department);

} // namespace TelephonyUsers
