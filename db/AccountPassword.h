#pragma once

#include <QSqlDatabase>
#include <QString>

// Operator-account passwords in the database (table Right_UserRight), for
// the server's login, the local run mode and kestrel-admin. The password
// never leaves these functions in any form but its hash.
class AccountPassword
{
public:
    enum class Check
    {
        Ok,         // the password matches (a plain stored value was rewritten as a hash)
        Wrong,      // no match
        NoAccount,  // the user has no operator account
        Forbidden,  // the account is disabled
        NoPassword, // no password has been set yet
        Failed      // a database error (error set)
    };

    // Stores the hash of password for the account of userId. False (error set)
    // when the user has no account or the database fails.
    static bool set(QSqlDatabase& db, const QString& userId, const QString& password,
                    QString* error);

    static Check check(QSqlDatabase& db, const QString& userId, const QString& password,
                       QString* error);

    // The User_Sale_Man_ID of the user called name. False (error set) when no
    // user or more than one user has that name.
    static bool userIdByName(QSqlDatabase& db, const QString& name, QString* userId,
                             QString* error);
};
