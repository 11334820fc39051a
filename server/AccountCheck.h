#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kestrel {

// Who a logged-in connection works for, read from the database at login.
struct AccountInfo
{
    QString userId;
    QString userName;
    QString rightGroupId;
    QString departmentId;
};

// The server's own checks of logins and rights, on the connection's database.
class AccountCheck
{
public:
    enum class Result
    {
        Ok,
        NameMismatch, // the user id does not belong to that name (or does not exist)
        NoAccount,    // the user has no operator account
        Forbidden,    // the account is disabled
        NoPassword,   // no password has been set for the account
        WrongPassword,
        Failed // a database error
    };

    // Checks that userId names the user called userName, that the user has an enabled
    // operator account and that password matches its stored salted hash (AccountPassword of
    // the database library, which also rewrites a password still stored in the clear).
    static Result login(QSqlDatabase& db, const QString& userName, const QString& userId,
                        const QString& password, AccountInfo* account, QString* error);
    // The message shown to the user for a refused login.
    static QString message(Result result);

    // The built-in administrator's user key (the same in every installation). Who is the
    // administrator goes by this key, never by a name: names are not unique and users
    // may be renamed.
    static QString administratorId();

    // True when rights group groupId holds the right of kind bit (Right_Group_RightType:
    // insert 1, edit 2, delete 4, review 8, system 16, list 32) of rightClass (letter case
    // of the class name ignored).
    static bool hasRight(QSqlDatabase& db, const QString& groupId, const QString& rightClass,
                         int bit, QString* error = nullptr);
    // hasRight of the system right (bit 16).
    static bool hasSystemRight(QSqlDatabase& db, const QString& groupId, const QString& rightClass,
                               QString* error = nullptr);
};

} // namespace kestrel
