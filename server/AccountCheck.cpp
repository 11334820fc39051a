/*
 * Decides whether a user may log in and whether a rights group holds a given right, both from the
 * database. login matches name and ID, rules out missing and forbidden accounts, fills in the
 * account and leaves the password to AccountPassword::check; message turns the result into text.
 * The group ID that login stores is the one hasRight looks up later. Database errors come back as
 * Failed or false, with the text in error if the caller passed one.
 */
#include "AccountCheck.h"

#include "ServerLog.h"

#include <AccountPassword.h>
#include <SeedKeys.h>
#include <SqlStatement.h>

#include <QSqlError>

namespace kestrel {

AccountCheck::Result AccountCheck::login(QSqlDatabase& db, const QString& userName,
                                         const QString& userId, const QString& password,
                                         AccountInfo* account, QString* error)
{
    SqlStatement query(db);
    query.setForwardOnly(true);
    // The left join keeps a user who has no rights row: the query still returns a row, with column
    // 2 null, and the result is NoAccount rather than NameMismatch.
    query.prepare(
        QStringLiteral("select u.User_Sale_Man_Name, u.User_Department_ID, r.Right_UserRight_ID, "
                       "r.Right_Module_ID, r.Right_UserRight_IsForbid "
                       "from User_Sale_Man u left join Right_UserRight r "
                       "on r.User_Sale_Man_ID = u.User_Sale_Man_ID where u.User_Sale_Man_ID = ?"));
    query.addBindValue(userId);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return Result::Failed;
    }
    // An unknown ID and a wrong name give the same result; the comparison is case-sensitive.
    if (!query.next() || query.value(0).toString() != userName)
        return Result::NameMismatch;
    if (query.isNull(2))
        return Result::NoAccount;
    if (query.value(4).toInt() != 0)
        return Result::Forbidden;
    // account must not be null. It is filled before the password is checked, so its contents count
    // only when the result is Ok.
    account->userId = userId;
    account->userName = userName;
    account->departmentId = query.value(1).toString();
    account->rightGroupId = query.value(3).toString();
    // Ends this result set before the password check uses the same connection.
    query.finish();
    QString checkError;
    const AccountPassword::Check check = AccountPassword::check(db, userId, password, &checkError);
    if (error)
        *error = checkError;
    switch (check) {
    case AccountPassword::Check::Ok:
        return Result::Ok;
    case AccountPassword::Check::Wrong:
        return Result::WrongPassword;
    case AccountPassword::Check::NoAccount:
        return Result::NoAccount;
    case AccountPassword::Check::Forbidden:
        return Result::Forbidden;
    case AccountPassword::Check::NoPassword:
        return Result::NoPassword;
    case AccountPassword::Check::Failed:
        break;
    }
    return Result::Failed;
}

QString AccountCheck::message(Result result)
{
    switch (result) {
    case Result::Ok:
        return {};
    case Result::NameMismatch:
        return QStringLiteral("用户名与用户编号不符，登录被拒绝");
    case Result::NoAccount:
        return QStringLiteral("该用户没有操作员帐户，登录被拒绝");
    case Result::Forbidden:
        return QStringLiteral("该帐户已停用，登录被拒绝");
    case Result::NoPassword:
        return QStringLiteral("该帐户尚未设置密码，请与系统管理员联系");
    case Result::WrongPassword:
        return QStringLiteral("密码错误，登录被拒绝");
    case Result::Failed:
        return QStringLiteral("登录时读取数据库失败");
    }
    return {};
}

QString AccountCheck::administratorId()
{
    static const QString id = SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员"));
    return id;
}

bool AccountCheck::hasSystemRight(QSqlDatabase& db, const QString& groupId,
                                  const QString& rightClass, QString* error)
{
    return hasRight(db, groupId, rightClass, 16, error);
}

bool AccountCheck::hasRight(QSqlDatabase& db, const QString& groupId, const QString& rightClass,
                            int bit, QString* error)
{
    SqlStatement query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("select g.Right_Group_RightType from Right_Group g "
                       "inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID "
                       "where g.Right_Module_ID = ? and lower(c.Right_Class_Name) = lower(?)"));
    query.addBindValue(groupId);
    query.addBindValue(rightClass);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // No matching row means no right; error is left untouched, unlike after a failed query.
    if (!query.next())
        return false;
    const int type = query.value(0).toInt();
    // Every bit asked for must be set: type 24 holds bit 16, type 15 does not. A null column reads
    // as 0 and grants nothing.
    return bit > 0 && type > 0 && (type & bit) == bit;
}

} // namespace kestrel
