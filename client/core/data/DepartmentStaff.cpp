/*
 * Looks up a department's key by its name, then lists the users who carry that key, reading both
 * from data sets the caller has opened.
 */
#include "DepartmentStaff.h"

#include <DataSet.h>

using kestrel::DataSet;

QString DepartmentStaff::departmentId(const DataSet& departments, const QString& name)
{
    if (!departments.isActive() || name.isEmpty())
        return QString();
    const int row = departments.findRow({QStringLiteral("User_Department_Name")}, {name});
    // A negative row means no department has that name; textAt is reached only with a row that was
    // found.
    return row < 0 ? QString()
                   : departments.textAt(row, departments.indexOf(u"User_Department_ID"));
}

QStringList DepartmentStaff::userNames(const DataSet& users, const QString& departmentId)
{
    QStringList names;
    if (!users.isActive())
        return names;
    const int name = users.indexOf(u"User_Sale_Man_Name");
    const int department = users.indexOf(u"User_Department_ID");
    names.reserve(users.recordCount());
    for (int row = 0; row < users.recordCount(); ++row) {
        // An empty key lets every row through, so no department chosen lists all users.
        if (departmentId.isEmpty() || users.textAt(row, department) == departmentId)
            names << users.textAt(row, name);
    }
    return names;
}
