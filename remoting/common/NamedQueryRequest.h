#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>

namespace kestrel {

// The request text that opens a named query (and that a data set keeps to reopen itself):
// five fields, each behind its length as six decimal digits - query name, condition
// fields, condition values, parameter names, parameter values - where the two value fields
// hold typed value lists: a six-digit count, then per value "3" (Null), "0" + length +
// number text, "1" + length + text, or "2" + length + "true"/"false".
//
// Every length, on both sides, counts the text as GBK does (GbkText: an ASCII character
// one byte, any other character two), so "客户" travels as "1000004客户" and the 999999
// limit means what it always meant.
struct NamedQueryRequest
{
    QString queryName;
    QString condFields;
    QVariantList condValues;
    QString paramNames;
    QVariantList paramValues;

    bool operator==(const NamedQueryRequest&) const = default;
};

class NamedQueryRequestCodec
{
public:
    static constexpr qsizetype kMaxLength = 999999;

    // Six digits with leading zeros; false and the message "长度太长，无法组合出查询条件！"
    // above 999999 (or below 0).
    static bool EncodeLength6(qsizetype length, QString* out, QString* error = nullptr);

    // A typed value list. Null is an invalid or null QVariant; an empty QString is an empty
    // text. Dates and times travel as their text (QueryValue). A value of another kind
    // (a list, a non-finite number, ...) is refused with a message naming its position, so
    // the count and the entries always agree.
    static bool EncodeValueList(const QVariantList& values, QString* out, QString* error = nullptr);

    // The whole request. No condition entries and no values (likewise for parameters) is
    // sent as an empty list with the value list of one Null ("0000013"), the form peers
    // expect. Otherwise the values go as given, so a count that does not match the entries
    // reaches the text builder, which refuses it. Nothing is produced when any field is too
    // long.
    static bool Encode(const NamedQueryRequest& request, QString* out, QString* error = nullptr);

    // The server's side. Every length and type digit is checked, nothing is read past the
    // end, and trailing text is refused; a malformed request gives false and a message
    // (starting "查询请求格式错误") instead of a partial result. Numbers written as
    // integers decode to qlonglong (exact), others to double; booleans are true only for
    // the exact text "true".
    static bool Decode(const QString& text, NamedQueryRequest* request, QString* error = nullptr);
    static bool DecodeValueList(QStringView text, QVariantList* values, QString* error = nullptr);
};

} // namespace kestrel
