#pragma once

#include <QDate>
#include <QString>

namespace kestrel {

// The query fragments that the analysis windows send in "&" parameters. An "&" value goes
// into the statement text unchanged, so each fragment is a fixed text whose only variable
// parts are dates written "yyyy-MM-dd" or one quoted literal (inner quotes doubled); the
// client composes them here and the server recognises them here, character for character.
class AnalyseRawForms
{
public:
    // Contact records of the period (both days included).
    static QString followUpRange(const QDate& from, const QDate& to);
    // Customers whose contact records all lie before the period, all after it, or who have
    // none.
    static QString notContacted(const QDate& from, const QDate& to);
    // Revisits of the period.
    static QString revisitRange(const QDate& from, const QDate& to);
    // Services of the period.
    static QString serviceRange(const QDate& from, const QDate& to);
    // Services a user took part in; the whole list ("1=1") when userName is empty.
    static QString serviceUser(const QString& userName);

    // True when text is one of the forms above, composed by the functions above.
    static bool isComposed(const QString& text);
};

} // namespace kestrel
