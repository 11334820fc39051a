#pragma once

#include <QString>
#include <QVariant>

namespace kestrel {

// How a value of a condition or parameter list is treated in query text and on the wire.
// Both the text builder and the request codec classify values here, so that the client's
// local path and the server treat every value alike.
class QueryValue
{
public:
    enum class Kind
    {
        Null,    // an invalid or null QVariant (a database NULL)
        Number,  // any integer or floating-point type
        Text,    // QString, QChar, QByteArray as UTF-8; dates and times as their text
        Boolean, // bool
        Other    // anything else: lists, maps, non-finite numbers, ...
    };

    static Kind kind(const QVariant& value);

    // Number text: integers exactly, floating-point values in the general format with at
    // most 15 significant digits and "." as decimal point. Only meaningful for Kind::Number.
    static QString numberText(const QVariant& value);

    // Text of a Kind::Text value. Dates are "yyyy-MM-dd", times "HH:mm:ss", date-times
    // "yyyy-MM-dd HH:mm:ss": the forms the database keeps them in.
    static QString text(const QVariant& value);

    // The value as a SQL string literal: enclosed in single quotes, inner quotes doubled.
    static QString sqlLiteral(const QString& text);
    // The inside of that literal (quotes doubled, no enclosing quotes).
    static QString escapeQuotes(const QString& text);

    // True for a name that may be written into SQL as an identifier: ASCII letters, digits
    // and underscores, not starting with a digit (table, key and field names from a peer
    // are checked with this, after trimming, before any statement uses them).
    static bool isPlainIdentifier(const QString& name);
};

} // namespace kestrel
