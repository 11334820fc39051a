/*
 * Finds who a phone number belongs to with at most two queries: first the customers, then, if none
 * matches, the contact persons. The result is cleared at the start and filled from the first row
 * found. The return value tells only whether the statements ran; a number nobody has gives true
 * with kind 0.
 */
#include "CallerLookup.h"

#include <SqlStatement.h>

#include <QSqlError>
#include <QVariant>

namespace kestrel::telephony {

QString CallerLookup::listItemPattern(const QString& number)
{
    QString escaped = number;
    // The backslash must be doubled first; done later, it would also double those added before %
    // and _. "5_1" becomes "%,5\_1,%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QStringLiteral("%,") + escaped + QStringLiteral(",%");
}

bool CallerLookup::find(QSqlDatabase db, const QString& number, CallerInfo* caller, QString* error)
{
    *caller = CallerInfo();
    // An empty number would give the pattern "%,,%", which matches each customer whose phone list
    // is empty.
    if (number.isEmpty())
        return true;

    // Cust_Phone holds the customer's numbers joined with ","; wrapping it in commas makes
    // "equal", "first", "middle" and "last item" one pattern.
    SqlStatement q(db);
    // The list "123,4567" is compared as ",123,4567,": the number 4567 matches, 456 does not.
    q.prepare(QStringLiteral(
        "select c.Cust_ID, c.Cust_IsBlack, u.User_Sale_Man_Name, u.User_Sale_Man_ID "
        "from Customers c left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID "
        "where (',' || c.Cust_Phone || ',') like :pattern escape '\\' or c.Cust_Back = :number"));
    q.bindValue(QStringLiteral(":pattern"), listItemPattern(number));
    q.bindValue(QStringLiteral(":number"), number);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    if (q.next()) {
        // With the left join, a customer without a matching owner still gives a row, and both
        // owner fields stay empty.
        caller->customerId = q.value(0).toString();
        caller->blacklisted = q.value(1).toInt() != 0;
        caller->ownerName = q.value(2).toString();
        caller->ownerId = q.value(3).toString();
        caller->kind = 10;
        return true;
    }

    SqlStatement b(db);
    b.prepare(QStringLiteral(
        "select c.Cust_ID, c.Cust_IsBlack, b.Cust_Bond_Man_ID, u.User_Sale_Man_Name, "
        "u.User_Sale_Man_ID from Cust_Bond_Man b "
        "left join Customers c on c.Cust_ID = b.Cust_ID "
        "left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID "
        "where b.Cust_Bond_Man_Mobile = :mobile or b.Cust_Bond_Man_PhoneHome = :home"));
    b.bindValue(QStringLiteral(":mobile"), number);
    b.bindValue(QStringLiteral(":home"), number);
    if (!b.exec()) {
        *error = b.lastError().text();
        return false;
    }
    if (b.next()) {
        // A contact whose customer row is missing yields an empty customerId and no blacklist
        // flag, yet still kind 11.
        caller->customerId = b.value(0).toString();
        caller->blacklisted = b.value(1).toInt() != 0;
        caller->contactId = b.value(2).toString();
        caller->ownerName = b.value(3).toString();
        caller->ownerId = b.value(4).toString();
        caller->kind = 11;
    }
    return true;
}

} // namespace kestrel::telephony
