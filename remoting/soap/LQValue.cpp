/*
 * Tells apart the special values a remote call can carry and converts received values to the type
 * a declaration asks for. The tests look at the type held in the QVariant, and the conversions
 * refuse another kind through mismatch instead of letting QVariant convert it, so the number 5
 * does not pass as the text "5".
 */
#include "LQValue.h"

#include "ELQError.h"

namespace LQValue {

namespace {
ELQError mismatch(const QString& what, const QVariant& value)
{
    return ELQError(
        QStringLiteral("%1 的类型不符: %2")
            .arg(what,
                 QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "Empty")));
}
} // namespace

QVariant Null()
{
    return QVariant::fromValue(nullptr);
}

bool IsNull(const QVariant& value)
{
    // QVariant::isNull would also be true for an invalid variant; comparing the type keeps Null
    // and Empty apart.
    return value.metaType().id() == QMetaType::Nullptr;
}

bool IsEmpty(const QVariant& value)
{
    return !value.isValid();
}

bool IsDataPacket(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<TLQDataPacket>();
}

QString ToText(const QVariant& value, const QString& what)
{
    // Empty counts as an empty text, while Null is refused below.
    if (IsEmpty(value))
        return QString();
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    throw mismatch(what, value);
}

qint32 ToInt32(const QVariant& value, const QString& what)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        // A large qulonglong can wrap here: 18446744073709551615 becomes -1 and would pass the
        // signed range test, so the last condition looks at the unsigned value again.
        const qlonglong wide = value.toLongLong(&ok);
        if (ok && wide >= std::numeric_limits<qint32>::min() &&
            wide <= std::numeric_limits<qint32>::max() &&
            !(value.metaType().id() == QMetaType::ULongLong && value.toULongLong() > 0x7FFFFFFFu))
            return qint32(wide);
        break;
    }
    default:
        break;
    }
    throw mismatch(what, value);
}

QDateTime ToDateTime(const QVariant& value, const QString& what)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (IsEmpty(value) || IsNull(value))
        return QDateTime();
    throw mismatch(what, value);
}

} // namespace LQValue
