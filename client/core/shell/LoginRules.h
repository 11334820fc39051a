#pragma once

#include <QString>
#include <QStringList>

namespace kestrel {
class DataSet;
}

// How long OK stays unavailable after failed logins in a row: a short wait after each of
// the first few, a long one after every further failure.
struct LoginDelays
{
    int shortMs = 2000;
    int longMs = 6000000;
    int shortFailures = 3;
};

// The rules of the login window on the account data (the fields of pmx_Right_UserRight,
// which carries no password), without the window.
class LoginRules
{
public:
    // The wait after the failureCount-th failure in a row (0 for none).
    static int FailureDelayMs(int failureCount, const LoginDelays& delays = LoginDelays());

    // The row of the first account whose user name is exactly userName (only accounts not
    // disabled when enabledOnly), or -1. The department plays no part.
    static int FindAccount(const kestrel::DataSet& accounts, const QString& userName,
                           bool enabledOnly);
    // The row of the first account of userId, or -1.
    static int FindAccountById(const kestrel::DataSet& accounts, const QString& userId);
    static bool IsForbidden(const kestrel::DataSet& accounts, int row);
    // The user names of the enabled accounts of a department, in the data's order.
    static QStringList UsersOfDepartment(const kestrel::DataSet& accounts,
                                         const QString& departmentId);
    // The row of the department called exactly name, or -1.
    static int FindDepartment(const kestrel::DataSet& departments, const QString& name);

    static QString RecycleAccountName() { return QStringLiteral("回收客户"); }
    static QString FailureText() { return QStringLiteral("用户名或密码不正确，请检查！"); }
    static QString RecycleMissingText();
};
