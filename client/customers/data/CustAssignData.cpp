#include "CustAssignData.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

TCustAssignData::TCustAssignData(TDM_ClientForm& client) : m_client(client) {}

DataSet& TCustAssignData::toolsSet(const QString& name) const
{
    TDM_UserForm* tools = m_client.module(QStringLiteral("DM_ToolsForm"));
    DataSet* dataSet = tools ? tools->dataSet(name) : nullptr;
    if (!dataSet)
        throw ClientError(QStringLiteral("数据集没有找到！"));
    return *dataSet;
}

DataSet& TCustAssignData::queryCustomers(const CustAssignRules::Conditions& conditions)
{
    DataSet& customers = toolsSet(QStringLiteral("pmx_ChangeCustToUser"));
    m_client.OpenNamedQuery(customers, customers.objectName(), conditions.fields,
                            conditions.values);
    return customers;
}

bool TCustAssignData::handOver(const QList<CustAssignRules::Customer>& chosen, const User& giver,
                               const User& receiver, const QString& reason)
{
    DataSet& owners = toolsSet(QStringLiteral("pmx_ChangeCustToUserUpdate"));
    DataSet& moves = toolsSet(QStringLiteral("pmx_MoveCustomers"));
    m_client.OpenNamedQuery(owners, owners.objectName());
    m_client.OpenNamedQuery(moves, moves.objectName());
    owners.clear();
    moves.clear();
    // The chosen rows stand for stored customers, so that the owner change is an update.
    for (const CustAssignRules::Customer& customer : chosen)
        owners.appendRecord({customer.id, customer.name, customer.ownerId});
    owners.mergeChangeLog();

    const QString moveTime = m_client.ClockTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    for (owners.first(); !owners.eof(); owners.next()) {
        owners.edit();
        owners.setValue(u"User_Sale_Man_ID", receiver.id);
        owners.post();
        moves.append();
        moves.setValue(u"Cust_MoveCustomers_ID", TDM_ClientForm::NewGuid());
        moves.setValue(u"Cust_ID", owners.text(u"Cust_ID"));
        moves.setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
        moves.setValue(u"Old_Sale_Man_ID", giver.id);
        moves.setValue(u"Old_Sale_Man_Name", giver.name);
        moves.setValue(u"New_Sale_Man_ID", receiver.id);
        moves.setValue(u"New_Sale_Man_Name", receiver.name);
        moves.setValue(u"Cust_MoveCustomers_MoveTime", moveTime);
        moves.setValue(u"Cust_MoveCustomers_Reason", reason);
        moves.post();
    }
    const bool saved =
        m_client.ApplyUpdates(QStringLiteral("Cust_MoveCustomers,Customers"),
                              QStringLiteral("Cust_MoveCustomers_ID,Cust_ID"), {&moves, &owners});
    if (!saved) {
        moves.cancelUpdates();
        owners.cancelUpdates();
    }
    return saved;
}
