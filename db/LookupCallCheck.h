#pragma once

#include <WriteRules.h>

#include <QList>
#include <QString>
#include <QStringList>

// The check over the windows' lookups that the catalogue build runs with the client
// sources: every call of TDM_ClientForm::CheckExists (an existence count) and
// FindSimilarNames (the similar-name report) names only table/column pairs that the
// schema's lookup lines declare for that kind of lookup, so that a window never asks the
// server for what it refuses.
//
// A call's table and columns are read from its arguments when they are string literals,
// the file's own constants (const QString kName = QStringLiteral("...")) or sums of them.
// A call whose names come from elsewhere (a list of tables, a kind of order) carries the
// pairs it may name in a comment on one of the three lines above it:
//   // lookup: Sale_Order.Sale_Order_ID Stock_Order.Stock_Order_ID
// where "*" in a name stands for any text (Base_Cust_*.*_Name): such a pattern must match
// at least one declared pair, and every plain pair must be declared.
class LookupCallCheck
{
public:
    struct Call
    {
        QString where; // file:line, the file relative to the folder
        bool similar = false;
        QStringList pairs; // "Table.Column"
        bool annotated = false;
    };

    // The calls in the .cpp and .h files under folder; a call it can neither read nor
    // find a comment for is reported in faults.
    static QList<Call> calls(const QString& folder, QStringList* faults);
    // The faults of the calls under folder against the rules' lookup lines.
    static QStringList faults(const QList<kestrel::WriteRule>& rules, const QString& folder);
    // Whether a declared lookup of the kind allows the pair (a pattern: some declared pair).
    static bool declared(const QList<kestrel::WriteRule>& rules, const QString& pair, bool similar);
};
