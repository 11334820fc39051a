/*
 * Sorts a QVariant into a kind and renders it as text for SQL or the wire. The answer of kind()
 * decides whether numberText() or text() applies; those two do not check the kind themselves and
 * fall back to a plain conversion. sqlLiteral() builds on escapeQuotes(), while names, which
 * cannot be written as literals, go through isPlainIdentifier().
 */
#include "QueryValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace kestrel {

QueryValue::Kind QueryValue::kind(const QVariant& value)
{
    // A null variant can still carry a type id, so it has to be caught before the switch.
    if (!value.isValid() || value.isNull())
        return Kind::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Number;
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN and infinity would print as words such as "nan" or "inf", so they are not numbers
        // here.
        return std::isfinite(value.toDouble()) ? Kind::Number : Kind::Other;
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

QString QueryValue::numberText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3", not "0.30000000000000004".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Above 9223372036854775807 the signed conversion below would turn the value negative.
        return QString::number(value.toULongLong());
    default:
        return QString::number(value.toLongLong());
    }
}

QString QueryValue::text(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QString QueryValue::escapeQuotes(const QString& text)
{
    QString escaped = text;
    // O'Brien becomes O''Brien. Backslashes stay as they are, which relies on
    // standard_conforming_strings being on.
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

QString QueryValue::sqlLiteral(const QString& text)
{
    return QLatin1Char('\'') + escapeQuotes(text) + QLatin1Char('\'');
}

bool QueryValue::isPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // "a1" passes and "1a" fails at its first character; a dot, blank or non-ASCII letter
        // fails anywhere.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace kestrel
