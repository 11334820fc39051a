#pragma once

#include <QString>
#include <QVariant>

namespace kestrel {

// The kinds of values a field holds. The numbers are written into data packets and
// must never change.
enum class FieldKind : quint8
{
    Text = 1,     // short text with a declared size
    WideText = 2, // short text that came from a Unicode column
    Memo = 3,     // long text
    Blob = 4,     // bytes
    Boolean = 5,
    Integer = 6,  // 64-bit signed
    Float = 7,    // double
    Currency = 8, // double, money (stored without rounding)
    DateTime = 9, // wall-clock date and time, millisecond precision, no time zone
};

constexpr quint8 kFirstFieldKind = 1;
constexpr quint8 kLastFieldKind = 9;

bool isTextKind(FieldKind kind);     // Text, WideText, Memo
bool isNumericKind(FieldKind kind);  // Integer, Float, Currency
bool isVariableKind(FieldKind kind); // kinds whose values are bytes of varying length
QString fieldKindName(FieldKind kind);

// One column of a data set.
struct DataField
{
    QString name; // compared ignoring case
    FieldKind kind = FieldKind::Text;
    int size = 0;    // declared width of text fields (informational), 0 when unknown
    QString caption; // display caption; empty means the name is shown

    DataField() = default;
    DataField(QString fieldName, FieldKind fieldKind, int fieldSize = 0, QString fieldCaption = {})
        : name(std::move(fieldName)), kind(fieldKind), size(fieldSize),
          caption(std::move(fieldCaption))
    {
    }

    QString displayLabel() const { return caption.isEmpty() ? name : caption; }
    bool operator==(const DataField& other) const = default;
};

// Converts a value to what a field of that kind stores: a null QVariant for NULL, else
// QString (text kinds), QByteArray (Blob), bool, qlonglong, double or QDateTime.
// Text given for a number, date or boolean is parsed; an empty text becomes NULL for
// those kinds. Raises DataError when the value cannot be converted.
QVariant convertForField(const DataField& field, const QVariant& value);

// The text of a stored value as the data set's text access gives it: "" for NULL,
// numbers with up to 15 significant digits, booleans "True"/"False", date-times
// "yyyy-MM-dd HH:mm:ss" ("yyyy-MM-dd" at midnight).
QString valueText(FieldKind kind, const QVariant& value);

} // namespace kestrel
