/*
 * Stores, checks and replaces operator passwords over a connection the caller supplies. A check
 * reads the account's row once, settles the cases that need no password, and only then compares.
 * When a stored value matched but is not yet a hash, it is rewritten through the same function
 * that sets a new password. Failures are explained through the error pointer, which is written
 * without a null test.
 */
#include "AccountPassword.h"

#include "DatabaseErrorText.h"
#include "PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>

bool AccountPassword::set(QSqlDatabase& db, const QString& userId, const QString& password,
                          QString* error)
{
    const QString hash = PasswordHash::make(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("the password could not be hashed");
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update Right_UserRight set Right_UserRight_PassWord = ? "
                                 "where User_Sale_Man_ID = ?"));
    query.addBindValue(hash);
    query.addBindValue(userId);
    if (!query.exec()) {
        *error = DatabaseErrorText::of(query.lastError());
        return false;
    }
    // An update that matches no row still succeeds in SQL, so only the row count reveals that the
    // user has no account.
    if (query.numRowsAffected() != 1) {
        *error = QStringLiteral("the user has no operator account");
        return false;
    }
    return true;
}

AccountPassword::Check AccountPassword::check(QSqlDatabase& db, const QString& userId,
                                              const QString& password, QString* error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select Right_UserRight_PassWord, Right_UserRight_IsForbid "
                                 "from Right_UserRight where User_Sale_Man_ID = ?"));
    query.addBindValue(userId);
    if (!query.exec()) {
        *error = DatabaseErrorText::of(query.lastError());
        return Check::Failed;
    }
    if (!query.next())
        return Check::NoAccount;
    const QString stored = query.value(0).toString();
    const bool forbidden = query.value(1).toInt() != 0;
    // Ends the select before set() may run an update on the same connection; both values are
    // copied out first.
    query.finish();
    // Tested before the password, so a disabled account gives the same answer whatever was typed.
    if (forbidden)
        return Check::Forbidden;
    if (stored.isEmpty())
        return Check::NoPassword;
    if (!PasswordHash::verify(password, stored))
        return Check::Wrong;
    // If the rewrite fails, the result is Failed although the password matched, with the error
    // from set().
    if (!PasswordHash::isHash(stored) && !set(db, userId, password, error))
        return Check::Failed;
    return Check::Ok;
}

bool AccountPassword::userIdByName(QSqlDatabase& db, const QString& name, QString* userId,
                                   QString* error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select User_Sale_Man_ID from User_Sale_Man "
                                 "where User_Sale_Man_Name = ?"));
    query.addBindValue(name);
    if (!query.exec()) {
        *error = DatabaseErrorText::of(query.lastError());
        return false;
    }
    // Names need not be unique, so every match is collected and a shared name is refused instead
    // of picking one user.
    QStringList ids;
    while (query.next())
        ids.append(query.value(0).toString());
    if (ids.isEmpty()) {
        *error = QStringLiteral("there is no user named \"%1\"").arg(name);
        return false;
    }
    if (ids.size() > 1) {
        *error = QStringLiteral("%1 users are named \"%2\"; name the user by its ID instead")
                     .arg(ids.size())
                     .arg(name);
        return false;
    }
    *userId = ids.first();
    return true;
}
