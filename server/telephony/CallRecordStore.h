#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace kestrel::telephony {

// The columns of one new Cust_Tel_Record row that the telephony fills.
struct CallRecordRow
{
    QString recordId;
    QString customerId;
    QString contactId;
    QString ownerId;
    QString type; // 已接电话, 未接电话, 已拔电话
    QString phone;
    QString extension;
    QString situation; // 通话, 忙提示, 空闲时
};

// Writes the call log. Every value is bound; the date is the database server's clock.
class CallRecordStore
{
public:
    // A new record id: a GUID in text form without braces (36 characters).
    static QString newRecordId();
    // Whether calls on this extension are logged at all (not empty, not 17..., not 19...).
    static bool isRecordedExtension(const QString& extension);
    // The owner id written for a call without one.
    static QString ownerIdOrDefault(const QString& ownerId);
    // Milliseconds from start (kept to the second) to now; 0 or less means none.
    static qint64 durationMs(const QDateTime& start, const QDateTime& now);

    static bool insert(QSqlDatabase db, const CallRecordRow& row, QString* error);
    static bool setDuration(QSqlDatabase db, const QString& recordId, const QString& phone,
                            qint64 milliseconds, QString* error);
};

} // namespace kestrel::telephony
