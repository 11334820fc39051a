#pragma once

#include <CustAssignRules.h>

#include <QString>
#include <QStringList>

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
    // The same as the wizard's list rows.
    QList<CustAssignRules::Customer> customers(const CustAssignRules::Conditions& conditions);

    // The users of the login's rights group, offered as giving and receiving users.
    QList<User> users();

    // The names of a base-data lookup (pmx_Cust_Rate ...; opened when closed) and the key
    // of the row of a name (empty when there is none).
    QStringList lookupNames(const QString& dataSetName);
    QString lookupId(const QString& dataSetName, const QString& name);

    // The area list's countries, the provinces of a country and the cities of both, each
    // name once; empty texts for the boxes' cleared state.
    QStringList countries();
    QStringList provinces(const QString& country);
    QStringList cities(const QString& country, const QString& province);

    // The chosen customers go from giver to receiver: their owners and one history row each
    // (move time from the server clock, the reason) in one server transaction. False, with
    // the error shown and nothing kept, when the save is refused.
    bool handOver(const QList<CustAssignRules::Customer>& chosen, const User& giver,
                  const User& receiver, const QString& reason);

private:
    kestrel::DataSet& toolsSet(const QString& name) const;
    kestrel::DataSet& baseSet(const QString& name);
    QStringList areaValues(const QString& field, const QString& country, const QString& province);

    TDM_ClientForm& m_client;
};
