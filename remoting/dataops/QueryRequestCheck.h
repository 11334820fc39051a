#pragma once

#include <NamedQueryRequest.h>

#include <QMap>
#include <QString>
#include <QStringList>

namespace kestrel {

// Checks a named-query request before any text is built from it. The text builder puts
// condition field names, "in" lists, "#" values and "&" values into the SQL as they
// stand, so only the forms that the program itself composes are let through:
//   - a condition field is an identifier or table.identifier, never a secret column;
//     a "#" entry may add one comparison operator after it;
//   - an "in" list is a comma list of single-quoted literals (quotes doubled) or numbers;
//   - a "#" value is a quoted date ('yyyy-MM-dd') or date-time ('yyyy-MM-dd HH:mm[:ss]'),
//     or, under the entries that RawConditionForms names, exactly that entry's sub-select;
//   - a parameter name is "@" or "&" and an identifier;
//   - an "&" value is null, a number, a boolean, a quoted literal, one of the
//     identifiers (plain or table.column) declared for that slot, or one of the slot's
//     declared AnalyseRawForms forms, composed exactly as the client composes it.
// Anything else is refused with a message naming the entry; nothing is run.
class QueryRequestCheck
{
public:
    static bool check(const NamedQueryRequest& request,
                      const QMap<QString, QStringList>& rawIdentifiers, QString* error);
    // rawForms: "&Name" -> the names of the forms (AnalyseRawForms) the slot takes.
    static bool check(const NamedQueryRequest& request,
                      const QMap<QString, QStringList>& rawIdentifiers,
                      const QMap<QString, QStringList>& rawForms, QString* error);

    // The single forms, for callers and tests.
    static bool isInList(const QString& text);
    static bool isQuotedLiteral(const QString& text);
    static bool isNumberText(const QString& text);
    static bool isDateLiteral(const QString& text);
    static bool isConditionField(const QString& entry);
};

} // namespace kestrel
