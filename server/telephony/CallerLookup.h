#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kestrel::telephony {

// Who is calling: a customer (kind 10), a contact person (kind 11) or nobody known (0).
struct CallerInfo
{
    QString customerId;
    QString contactId;
    QString ownerName;
    QString ownerId;
    bool blacklisted = false;
    int kind = 0;
};

// Looks a number up among customers, then contact persons. The number only ever reaches
// the database as a bound value. Returns false (error filled) when a statement fails.
class CallerLookup
{
public:
    static bool find(QSqlDatabase db, const QString& number, CallerInfo* caller, QString* error);

    // The LIKE pattern that finds number as one item of a ","-joined list wrapped in commas,
    // with the LIKE wildcards of the number escaped by "\".
    static QString listItemPattern(const QString& number);
};

} // namespace kestrel::telephony
