#pragma once

#include <CustAssignRules.h>

#include <QString>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The hand-over's data path: the giving user's customers and the one update that gives the
// chosen ones a new owner and records each change in the hand-over history. Its data sets
// are the tools module's.
class TCustAssignData
{
public:
    struct User
    {
        QString id;
        QString name;
    };

    explicit TCustAssignData(TDM_ClientForm& client);

    // pmx_ChangeCustToUser reopened with the wizard's conditions.
    kestrel::DataSet& queryCustomers(const CustAssignRules::Conditions& conditions);

    // The chosen customers go from giver to receiver: their owners and one history row each
    // (move time from the server clock, the reason) in one server transaction. False, with
    // the error shown and nothing kept, when the save is refused.
    bool handOver(const QList<CustAssignRules::Customer>& chosen, const User& giver,
                  const User& receiver, const QString& reason);

private:
    kestrel::DataSet& toolsSet(const QString& name) const;

    TDM_ClientForm& m_client;
};
