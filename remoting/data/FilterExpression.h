#pragma once

#include "DataField.h"

#include <QList>
#include <QString>
#include <memory>

namespace kestrel {

class DataStore;

// A record filter written as text, as the windows write them:
//   Cust_ID='a''b'          not Right_UserRight_IsForbid
//   A='1' and (not B)       F <> null      F = null     Amount >= 10.5     1=2
// Operators: = <> != < <= > >=, and, or, not, parentheses. Operands: field names
// (ignoring case; [bracketed] for names with blanks), quoted texts with doubled quotes,
// numbers, true, false, null. A field alone is a condition: a boolean is itself, a
// number is true when not 0 (flags are small integers), NULL is false.
// Comparisons with NULL other than "= null" / "<> null" are false, as in SQL.
// Text compares as text (case-sensitive unless asked otherwise); a text field against
// a number compares as numbers when the text reads as one; a date-time field against a
// text reads the text as "yyyy-MM-dd[ HH:mm:ss]".
class FilterExpression
{
public:
    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // Parses text; raises DataError with the position of a syntax error. Empty text
    // (or blanks only) gives a filter that passes every row.
    static FilterExpression parse(const QString& text);

    // Resolves field names against fields; raises DataError for an unknown field or a
    // text field used as a condition on its own.
    void bind(const QList<DataField>& fields);

    bool isEmpty() const;

    // text as a quoted literal for an expression: 'O''Brien'. Values that come from
    // users or peers go into filters only this way.
    static QString quote(const QString& text);
    QString text() const { return m_text; }

    void setCaseInsensitive(bool on) { m_caseInsensitive = on; }
    bool caseInsensitive() const { return m_caseInsensitive; }

    // Whether the values in slot of store pass; the filter must be bound.
    bool matches(const DataStore& store, int slot) const;

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
    bool m_caseInsensitive = false;
    bool m_bound = false;
};

} // namespace kestrel
