#pragma once

#include "ExpenseRules.h"

#include <QString>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The postings of the outside accounting package that one use reads (expenses or
// receivables): the detail and group data sets of the server's package kind, kept in the
// customer module ("DM_CustManageForm") under the use's set names, and the queries that
// fill them.
class AccountPostings
{
public:
    explicit AccountPostings(TDM_ClientForm& client,
                             ExpenseRules::LinkUse use = ExpenseRules::LinkUse::Expenses);

    ExpenseRules::LinkUse use() const { return m_use; }
    // The server's package kind (0: the link is off).
    int kind() const;
    bool linkOn() const { return ExpenseRules::linkOn(kind()); }
    // The user holds the system right of rotKisGlvch.
    bool mayView() const;
    // The kind's sets; null while the link is off or no customer module is there.
    kestrel::DataSet* details() const;
    kestrel::DataSet* groups() const;
    // Opens the detail query with the conditions, then the group query with the same
    // conditions and "&FieldName" = groupField. Nothing while the link is off.
    void open(const ExpenseRules::Conditions& conditions, const QString& groupField);
    // The grouping column the group query was last opened with (empty before).
    QString sentGrouping() const { return m_sentGrouping; }

private:
    kestrel::DataSet* moduleSet(const QString& name) const;

    TDM_ClientForm& m_client;
    ExpenseRules::LinkUse m_use;
    QString m_sentGrouping;
};
