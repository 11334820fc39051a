#pragma once

#include <QString>
#include <QStringList>

namespace kestrel {
class DataSet;
}

// The users of a department, as the windows that choose a department and then one of its
// people list them. Users are rows with User_Sale_Man_Name and User_Department_ID (the
// base data's users, or the ones the user may see); departments rows with
// User_Department_ID and User_Department_Name.
namespace DepartmentStaff {

// The key of the department of that name; empty when none has it.
QString departmentId(const kestrel::DataSet& departments, const QString& name);
// The names of the users of that department in list order; every user's for an empty key,
// none when users is not open.
QStringList userNames(const kestrel::DataSet& users, const QString& departmentId);

} // namespace DepartmentStaff
