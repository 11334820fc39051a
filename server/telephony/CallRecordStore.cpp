/*
 * Writes call records to the Cust_Tel_Record table in two steps: insert adds the row when a call
 * is noted, and setDuration later fills in its length. The helpers supply the record id, the
 * fallback owner, the filter on extensions and the length itself. No state is kept here; the
 * caller holds the record id and the start time between the steps.
 */
#include "CallRecordStore.h"

#include <SqlStatement.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <QVariant>

namespace kestrel::telephony {

QString CallRecordStore::newRecordId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// By prefix, not by value: "801" is logged, while "17", "1705" and "1923" are not.
bool CallRecordStore::isRecordedExtension(const QString& extension)
{
    return !extension.isEmpty() && !extension.startsWith(QLatin1String("17")) &&
           !extension.startsWith(QLatin1String("19"));
}

QString CallRecordStore::ownerIdOrDefault(const QString& ownerId)
{
    return ownerId.isEmpty() ? QStringLiteral("37") : ownerId;
}

// Gives 0 when either time is invalid, and a negative number when now lies before start.
qint64 CallRecordStore::durationMs(const QDateTime& start, const QDateTime& now)
{
    if (!start.isValid() || !now.isValid())
        return 0;
    QDateTime whole = start;
    // Drops the start's milliseconds: from 10:00:00.700 to 10:00:02.200 the result is 2200, not
    // 1500.
    whole.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    return whole.msecsTo(now);
}

bool CallRecordStore::insert(QSqlDatabase db, const CallRecordRow& row, QString* error)
{
    // The date comes from the database server's clock, as "yyyy-MM-dd HH:mm:ss".
    const bool postgres = db.driverName().startsWith(QLatin1String("QPSQL"));
    // This is an SQL expression and not a value, so it is joined into the statement text instead
    // of being bound. Any driver other than QPSQL gets the SQLite form.
    const QString now = postgres
                            ? QStringLiteral("to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')")
                            : QStringLiteral("datetime('now', 'localtime')");
    SqlStatement q(db);
    q.prepare(QStringLiteral("insert into Cust_Tel_Record (Cust_Tel_Record_ID, Cust_Keep_ID, "
                             "Cust_ID, Cust_Bond_Man_ID, User_Sale_Man_ID, Cust_Tel_Record_Type, "
                             "Cust_Tel_Record_Phone, Cust_Tel_Record_Date, Cust_Tel_Record_Readed, "
                             "Cust_Tel_Record_ChildPhone, Cust_Tel_Record_Text1) values (:id, "
                             ":keep, :cust, :contact, :owner, :type, :phone, ") +
              now + QStringLiteral(", 0, :ext, :text1)"));
    q.bindValue(QStringLiteral(":id"), row.recordId);
    q.bindValue(QStringLiteral(":keep"), QString(QLatin1String("")));
    q.bindValue(QStringLiteral(":cust"), row.customerId);
    q.bindValue(QStringLiteral(":contact"), row.contactId);
    q.bindValue(QStringLiteral(":owner"), ownerIdOrDefault(row.ownerId));
    q.bindValue(QStringLiteral(":type"), row.type);
    q.bindValue(QStringLiteral(":phone"), row.phone);
    q.bindValue(QStringLiteral(":ext"), row.extension);
    q.bindValue(QStringLiteral(":text1"), row.situation);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

bool CallRecordStore::setDuration(QSqlDatabase db, const QString& recordId, const QString& phone,
                                  qint64 milliseconds, QString* error)
{
    SqlStatement q(db);
    // Both the id and the phone must match, so the caller has to pass the number exactly as insert
    // stored it.
    q.prepare(QStringLiteral("update Cust_Tel_Record set Cust_Tel_Record_CoTime = :ms "
                             "where Cust_Tel_Record_ID = :id and Cust_Tel_Record_Phone = :phone"));
    q.bindValue(QStringLiteral(":ms"), milliseconds);
    q.bindValue(QStringLiteral(":id"), recordId);
    q.bindValue(QStringLiteral(":phone"), phone);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // An update that matches no row still executes without error, so it is turned into a failure
    // here. Qt's -1 for an unknown count passes as success.
    if (q.numRowsAffected() == 0) {
        *error = QStringLiteral("no call record %1 for %2").arg(recordId, phone);
        return false;
    }
    return true;
}

} // namespace kestrel::telephony
