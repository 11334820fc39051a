#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace kestrel {

// The query fragments that the analysis windows send in "&" parameters. An "&" value goes
// into the statement text unchanged, so each fragment is a fixed text whose only variable
// parts are dates written "yyyy-MM-dd" or one quoted literal (inner quotes doubled); the
// client composes them here and the server recognises them here, character for character.
//
// Each form has a name, the name of its function below; a named query lists the forms an
// "&" slot takes with the mark "-- raw-form: &Slot = name, name" (db/README.md), and the
// server lets a value through only when it is one of those forms.
//
// The label texts (the trend forms) come in two dialects chosen by the database kind:
// dbKind 0 is an SQLite file, any other kind a PostgreSQL server. Both dialects give the
// same labels: "2024年，第09周" (weeks begin on Sunday, week 1 holds 1 January),
// "2024年，第03月份", "2024年，第1季度", "2024年", and "2024-03" for the channel month.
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
    // Order lines of one product, appended to a where clause; empty when product is empty.
    static QString productName(const QString& product);

    // Labels of the order date (Sale_Order.Sale_Order_Date) by week and by month.
    static QString salesWeek(int dbKind);
    static QString salesMonth(int dbKind);
    // Labels of the contract's start date (Cust_Contract_InureDate).
    static QString contractWeek(int dbKind);
    static QString contractMonth(int dbKind);
    static QString contractQuarter(int dbKind);
    static QString contractYear(int dbKind);
    // Year and month ("yyyy-MM") of a channel's registration date.
    static QString channelMonth(int dbKind);

    // The names of the forms above, as the raw-form mark writes them.
    static QStringList formNames();
    static bool isFormName(const QString& name);
    // True when text is the form named form, composed by its function above.
    static bool isComposed(const QString& form, const QString& text);
    // True when text is any of the forms.
    static bool isComposed(const QString& text);
    // The form filled with fixed sample values (the year 2024, the literal "样例"), for
    // checks that open every named query.
    static QString sample(const QString& form, int dbKind);
};

} // namespace kestrel
