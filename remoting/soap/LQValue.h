#pragma once

#include "TLQDataPacket.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// How remote values are held in a QVariant:
//   Empty (unassigned)     QVariant()                    (invalid)
//   Null                   LQValue::Null()               (holds std::nullptr_t)
//   text                   QString  (full Unicode)
//   integers               int, uint, qlonglong, qulonglong (kept apart)
//   double, boolean        double, bool
//   date and time          QDateTime, QDate, QTime
//   binary                 QByteArray
//   data packet / delta    TLQDataPacket
//   arrays                 QVariantList (any mix of the above, nested, with Null slots)
namespace LQValue {

QVariant Null();
bool IsNull(const QVariant& value);
bool IsEmpty(const QVariant& value);
bool IsDataPacket(const QVariant& value);

// Conversions of a received argument or result to a declared type; a value of another kind is
// refused with ELQError naming what (a parameter or the result).
QString ToText(const QVariant& value, const QString& what);
qint32 ToInt32(const QVariant& value, const QString& what);
QDateTime ToDateTime(const QVariant& value, const QString& what);

} // namespace LQValue
