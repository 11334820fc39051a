/*
 * Finds the posting sets of the accounting link and runs their queries. The client's
 * FinanceLinkKind is read on each call, so details(), groups() and open() follow a change of kind.
 * ExpenseRules turns the kind into query names, and moduleSet() turns a name into a set of the
 * customer module.
 */
#include "AccountPostings.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

namespace {

constexpr int kSystemRight = 2;

} // namespace

AccountPostings::AccountPostings(TDM_ClientForm& client, ExpenseRules::LinkUse use)
    : m_client(client), m_use(use)
{
}

int AccountPostings::kind() const
{
    return m_client.FinanceLinkKind;
}

bool AccountPostings::mayView() const
{
    return m_client.UserHasRight(m_client.CurrentUserID, QStringLiteral("rotKisGlvch"),
                                 kSystemRight, 0);
}

DataSet* AccountPostings::moduleSet(const QString& name) const
{
    // An empty query name gives null before the module is even asked for; open() relies on this to
    // do nothing.
    if (name.isEmpty())
        return nullptr;
    TDM_UserForm* module = m_client.module(QStringLiteral("DM_CustManageForm"));
    return module ? module->addDataSet(ExpenseRules::linkSetName(name, m_use)) : nullptr;
}

DataSet* AccountPostings::details() const
{
    return moduleSet(ExpenseRules::linkKind(kind()).detailQuery);
}

DataSet* AccountPostings::groups() const
{
    return moduleSet(ExpenseRules::linkKind(kind()).groupQuery);
}

void AccountPostings::open(const ExpenseRules::Conditions& conditions, const QString& groupField)
{
    DataSet* detail = details();
    DataSet* group = groups();
    if (!detail || !group)
        return;
    const ExpenseRules::LinkKind link = ExpenseRules::linkKind(kind());
    m_client.OpenNamedQuery(*detail, link.detailQuery, conditions.fields, conditions.values);
    m_client.OpenNamedQueryEx(*group, link.groupQuery, conditions.fields, conditions.values,
                              QStringLiteral("&FieldName"), {groupField});
    // Recorded after both queries, so a call that returned early leaves the previous grouping in
    // place.
    m_sentGrouping = groupField;
}
