/*
 * Answers the login window's questions by scanning the account and department rows in order,
 * keeping no state between calls. Each lookup resolves its field by name first and gives its
 * not-found answer, -1 or an empty list, when the data is closed or lacks the field. FindAccount
 * and UsersOfDepartment rely on IsForbidden to leave out disabled accounts, while FailureDelayMs
 * works from the failure count alone.
 */
#include "LoginRules.h"

#include <DataSet.h>

using kestrel::DataSet;

namespace {
const QString kName = QStringLiteral("User_Sale_Man_Name");
const QString kId = QStringLiteral("User_Sale_Man_ID");
const QString kForbid = QStringLiteral("Right_UserRight_IsForbid");
const QString kDepartment = QStringLiteral("User_Department_ID");
} // namespace

int LoginRules::FailureDelayMs(int failureCount, const LoginDelays& delays)
{
    if (failureCount <= 0) {
        return 0;
    }
    // With the default delays, failures 1 to 3 wait 2000 ms each, and from the fourth on the wait
    // is 6000000 ms, which is 100 minutes.
    return failureCount <= delays.shortFailures ? delays.shortMs : delays.longMs;
}

bool LoginRules::IsForbidden(const DataSet& accounts, int row)
{
    const int forbid = accounts.fieldIndex(kForbid);
    // Data without the flag field counts all its accounts as enabled.
    if (forbid < 0) {
        return false;
    }
    const QVariant value = accounts.valueAt(row, forbid);
    // Flags arrive as numbers or as Booleans depending on the database.
    return value.toString() == QLatin1String("true") || value.toInt() != 0;
}

int LoginRules::FindAccount(const DataSet& accounts, const QString& userName, bool enabledOnly)
{
    const int name = accounts.fieldIndex(kName);
    // An empty user name finds nothing, even when a row has an empty name.
    if (!accounts.isActive() || name < 0 || userName.isEmpty()) {
        return -1;
    }
    for (int row = 0; row < accounts.recordCount(); ++row) {
        // A disabled row is passed over and does not end the search, so with enabledOnly a later
        // enabled account of the same name is still found.
        if (accounts.textAt(row, name) == userName &&
            !(enabledOnly && IsForbidden(accounts, row))) {
            return row;
        }
    }
    return -1;
}

int LoginRules::FindAccountById(const DataSet& accounts, const QString& userId)
{
    const int id = accounts.fieldIndex(kId);
    if (!accounts.isActive() || id < 0) {
        return -1;
    }
    for (int row = 0; row < accounts.recordCount(); ++row) {
        if (accounts.textAt(row, id) == userId) {
            return row;
        }
    }
    return -1;
}

QStringList LoginRules::UsersOfDepartment(const DataSet& accounts, const QString& departmentId)
{
    QStringList users;
    const int name = accounts.fieldIndex(kName);
    const int department = accounts.fieldIndex(kDepartment);
    if (!accounts.isActive() || name < 0 || department < 0) {
        return users;
    }
    for (int row = 0; row < accounts.recordCount(); ++row) {
        if (accounts.textAt(row, department) == departmentId && !IsForbidden(accounts, row)) {
            users.append(accounts.textAt(row, name));
        }
    }
    return users;
}

int LoginRules::FindDepartment(const DataSet& departments, const QString& name)
{
    const int field = departments.fieldIndex(u"User_Department_Name");
    if (!departments.isActive() || field < 0 || name.isEmpty()) {
        return -1;
    }
    for (int row = 0; row < departments.recordCount(); ++row) {
        if (departments.textAt(row, field) == name) {
            return row;
        }
    }
    return -1;
}

QString LoginRules::RecycleMissingText()
{
    return QStringLiteral(
        "系统检测到目前'回收客户'帐号不存在或者没有被激活！\r请添加并激活该帐户！");
}
