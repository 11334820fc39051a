#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace kestrel {

// Building the final SQL text of a named query from its catalogue template: the condition
// list fills the "@where" slot, the parameter list fills the "@" (quoted) and "&" (raw)
// placeholders. The server and the client's local path both build their text here, so
// the two produce identical SQL.
//
// Raw fragments (an "in" list, a "#" value, an "&" value) go into the text unchanged: the
// program composes them from its own identifiers and from SQL literals. Every other text
// value becomes a literal with its quotes doubled.

enum class ConditionOperator
{
    Equal = 0,
    BeginsWith = 1,     // "F%"
    EndsWith = 2,       // "%F"
    Contains = 3,       // "%F%"
    LessOrEqual = 4,    // "F<="
    GreaterOrEqual = 5, // "F>="
    NotEqual = 6,       // "F<>"
    Greater = 7,        // "F>"
    Less = 8,           // "F<"
    In = 9,             // "Fin" (lower case)
    Raw = 10            // "F#"
};

// The operator mark of a condition entry; the first matching form wins, in the order
// "#", "%..%", "%..", "..%", "<=", ">=", "<>", ">", "<", "in".
ConditionOperator ParseConditionOperator(const QString& entry);

// The entry without its operator mark.
QString ConditionFieldName(const QString& entry);

// The clause of one condition entry with its value, empty when the value kind gives none.
QString ConditionClause(const QString& entry, const QVariant& value);

// The text that replaces "@where": " where 1=1 " for an empty condition list, " where " +
// the clauses joined with " and " + " ", or " " when entries are present but none gives a
// clause. False with a message when there are fewer values than entries.
bool BuildWhereText(const QString& condFields, const QVariantList& condValues, QString* where,
                    QString* error = nullptr);

// Fills "@where" and the parameter placeholders of template in one pass over the template:
// text that went in (a condition value, a parameter value) is never searched again, so a
// value that happens to contain a placeholder's name stays as it was. Where two names
// start at the same place, the one listed first wins. False with a message (and no text)
// when there are fewer condition or parameter values than entries.
bool BuildNamedQuerySQL(const QString& sqlTemplate, const QString& condFields,
                        const QVariantList& condValues, const QString& paramNames,
                        const QVariantList& paramValues, QString* sql, QString* error = nullptr);

struct NamedQueryRequest;

// The same for a decoded request (the server's SetSQL).
bool BuildNamedQuerySQL(const QString& sqlTemplate, const NamedQueryRequest& request, QString* sql,
                        QString* error = nullptr);

// A named query's statement with its values bound: the text BuildNamedQuerySQL makes,
// except that each text value of a condition (other than the "in" and raw forms, which
// the program composes and the request check admits) and of an "@" parameter is a "?"
// whose value is in binds, in the order of the placeholders. Numbers, nulls and booleans
// are written as text, as BuildNamedQuerySQL writes them.
struct NamedQueryStatement
{
    QString sql;
    QVariantList binds;
};
bool BuildNamedQueryStatement(const QString& sqlTemplate, const NamedQueryRequest& request,
                              NamedQueryStatement* statement, QString* error = nullptr);

// Fills only the parameter placeholders of text, in the same single pass. "@" names: Null
// gives "null", a number its text, a text value its SQL literal, other kinds leave the
// placeholder. "&" names: the value's text unchanged (Null gives the empty text). Other
// names are ignored. No names: text comes back unchanged.
bool SubstituteQueryParams(const QString& text, const QString& paramNames,
                           const QVariantList& paramValues, QString* sql, QString* error = nullptr);

} // namespace kestrel
