/*
 * Defines how field values are typed, converted and shown as text. convertForField brings an
 * incoming value to the one type its field kind stores, or throws DataError through refuse;
 * valueText goes the other way and expects a value already stored in that type. The two meet where
 * a date-time is given to a text field, whose text comes from valueText. Nulls are settled first
 * in both, so the branches for each kind deal only with real values.
 */
#include "DataField.h"

#include "DataError.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace kestrel {

bool isTextKind(FieldKind kind)
{
    return kind == FieldKind::Text || kind == FieldKind::WideText || kind == FieldKind::Memo;
}

bool isNumericKind(FieldKind kind)
{
    return kind == FieldKind::Integer || kind == FieldKind::Float || kind == FieldKind::Currency;
}

bool isVariableKind(FieldKind kind)
{
    return isTextKind(kind) || kind == FieldKind::Blob;
}

QString fieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("text");
    case FieldKind::WideText:
        return QStringLiteral("wide text");
    case FieldKind::Memo:
        return QStringLiteral("memo");
    case FieldKind::Blob:
        return QStringLiteral("blob");
    case FieldKind::Boolean:
        return QStringLiteral("boolean");
    case FieldKind::Integer:
        return QStringLiteral("integer");
    case FieldKind::Float:
        return QStringLiteral("float");
    case FieldKind::Currency:
        return QStringLiteral("currency");
    case FieldKind::DateTime:
        return QStringLiteral("date-time");
    }
    // Reached only by a number outside the enum.
    return QStringLiteral("unknown");
}

namespace {

[[noreturn]] void refuse(const DataField& field, const QVariant& value, const char* what)
{
    // The three-argument arg replaces all places in one pass, so a "%1" inside the value is left
    // as it is. what completes the sentence and must be UTF-8.
    throw DataError(QStringLiteral("字段 %1 的值无效：“%2”不是%3")
                        .arg(field.name, value.toString(), QString::fromUtf8(what)));
}

QDateTime parseDateTime(const QString& text)
{
    QString t = text.trimmed();
    // Ten characters are read as a date alone: "2024-03-05" becomes midnight of that day.
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    t.replace(QLatin1Char(' '), QLatin1Char('T'));
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    // Rebuilding from date and time drops a UTC mark or offset without shifting the clock:
    // "2024-03-05T14:30:00Z" stays 14:30.
    return dt.isValid() ? QDateTime(dt.date(), dt.time()) : QDateTime();
}

} // namespace

QVariant convertForField(const DataField& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    const bool isText =
        type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar;
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo:
        if (type == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        // Goes through valueText, so milliseconds are dropped and a midnight value leaves only its
        // date.
        if (type == QMetaType::QDateTime)
            return valueText(FieldKind::DateTime, value);
        if (type == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate);
        // Fifteen digits hide binary rounding: 0.1 + 0.2 is stored as "0.3".
        if (type == QMetaType::Double || type == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case FieldKind::Blob:
        // Text and bytes convert as UTF-8 in both directions, matching the text kinds above.
        if (type == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    case FieldKind::Boolean: {
        if (type == QMetaType::Bool)
            return value.toBool();
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return {};
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                t == QLatin1String("1"))
                return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                t == QLatin1String("0"))
                return false;
            refuse(field, value, "布尔值");
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            refuse(field, value, "布尔值");
        // Unlike text, where only true, false, 1 and 0 pass, a number is true whenever it is not
        // zero, so 2 and -1 are true.
        return d != 0.0;
    }
    case FieldKind::Integer: {
        bool ok = false;
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return {};
            // Only whole-number text passes: "12" is taken, while "12.0" is refused although the
            // double 12.0 is accepted below.
            const qlonglong n = t.toLongLong(&ok);
            if (!ok)
                refuse(field, value, "整数");
            return n;
        }
        if (type == QMetaType::Bool)
            return qlonglong(value.toBool() ? 1 : 0);
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            // The check must come before the cast, since casting a double beyond the 64-bit range
            // is undefined. The limit 9.0e18 lies just under 2^63, about 9.22e18. So 12.0 passes,
            // while 12.5, infinity and NaN are refused.
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18)
                refuse(field, value, "整数");
            return qlonglong(d);
        }
        const qlonglong n = value.toLongLong(&ok);
        if (!ok)
            refuse(field, value, "整数");
        return n;
    }
    case FieldKind::Float:
    case FieldKind::Currency: {
        bool ok = false;
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return {};
            const double d = t.toDouble(&ok);
            if (!ok)
                refuse(field, value, "数字");
            return d;
        }
        if (type == QMetaType::Bool)
            return value.toBool() ? 1.0 : 0.0;
        const double d = value.toDouble(&ok);
        if (!ok)
            refuse(field, value, "数字");
        return d;
    }
    case FieldKind::DateTime: {
        if (type == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            // An invalid date-time object counts as NULL, whereas text that cannot be read as a
            // date is refused.
            if (!dt.isValid())
                return {};
            // Keeps the clock reading and drops the time zone, as parseDateTime does for text.
            return QDateTime(dt.date(), dt.time());
        }
        if (type == QMetaType::QDate) {
            const QDate d = value.toDate();
            return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
        }
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return {};
            const QDateTime dt = parseDateTime(t);
            if (!dt.isValid())
                refuse(field, value, "日期时间");
            return dt;
        }
        // Numbers and booleans are refused here; no number is read as a count of days or seconds.
        refuse(field, value, "日期时间");
    }
    }
    refuse(field, value, "可识别的值");
}

QString valueText(FieldKind kind, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Integer:
        return QString::number(value.toLongLong());
    case FieldKind::Float:
    case FieldKind::Currency:
        return QString::number(value.toDouble(), 'g', 15);
    case FieldKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is written as the date alone, which parseDateTime reads back as the same
        // midnight. Any other time is cut to whole seconds, so milliseconds do not survive a trip
        // through text.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldKind::Blob:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace kestrel
