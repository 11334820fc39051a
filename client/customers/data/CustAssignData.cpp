/*
 * Reads and writes the data behind the customer hand-over wizard. Working sets are borrowed from
 * the tools module and base-data lookups from the client's base data, so rows and position in them
 * are shared with other users of those modules. Queries are copied out into plain lists for the
 * wizard, and handOver takes such a list back and turns it into owner changes and history rows
 * saved together. A missing tools set raises ClientError, while a refused save is reported through
 * the return value.
 */
#include "CustAssignData.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

TCustAssignData::TCustAssignData(TDM_ClientForm& client) : m_client(client) {}

// A missing tools module and a missing set end in the same exception, so callers can use the
// reference without a check.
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
    // The set's object name doubles as the name of the server query. Each call replaces the rows
    // of the one shared set, so a reference from an earlier call then shows the new result.
    m_client.OpenNamedQuery(customers, customers.objectName(), conditions.fields,
                            conditions.values);
    return customers;
}

QList<CustAssignRules::Customer>
TCustAssignData::customers(const CustAssignRules::Conditions& conditions)
{
    DataSet& found = queryCustomers(conditions);
    QList<CustAssignRules::Customer> list;
    for (int row = 0; row < found.recordCount(); ++row) {
        const kestrel::RecordRef record = found.record(row);
        list << CustAssignRules::Customer{record.text(u"Cust_ID"), record.text(u"Cust_Name"),
                                          record.text(u"User_Sale_Man_ID")};
    }
    return list;
}

QList<TCustAssignData::User> TCustAssignData::users()
{
    // A local set, so listing users leaves no module's set changed. Rows are copied in query order
    // and duplicates are not removed.
    DataSet rights;
    m_client.OpenNamedQuery(rights, QStringLiteral("pmx_QueryRight"));
    QList<User> list;
    for (int row = 0; row < rights.recordCount(); ++row)
        list << User{rights.record(row).text(u"User_Sale_Man_ID"),
                     rights.record(row).text(u"User_Sale_Man_Name")};
    return list;
}

DataSet& TCustAssignData::baseSet(const QString& name)
{
    DataSet* dataSet = m_client.baseData()->addDataSet(name);
    // Opened only once: later calls reuse the loaded rows, so changes made on the server
    // afterwards do not show while the set stays open.
    if (!dataSet->isActive())
        m_client.OpenNamedQuery(*dataSet, name);
    return *dataSet;
}

namespace {

// pmx_Cust_Rate -> Base_Cust_Rate_Name and Base_Cust_Rate_ID
QString lookupField(const QString& dataSetName, const QString& suffix)
{
    // mid(4) drops the four characters "pmx_", so pmx_Cust_Rate with _ID becomes Base_ + Cust_Rate
    // + _ID. A set name without a four-character prefix would give a wrong field name.
    return QStringLiteral("Base_") + dataSetName.mid(4) + suffix;
}

} // namespace

QStringList TCustAssignData::lookupNames(const QString& dataSetName)
{
    const DataSet& lookup = baseSet(dataSetName);
    const int field = lookup.indexOf(lookupField(dataSetName, QStringLiteral("_Name")));
    QStringList names;
    for (int row = 0; row < lookup.recordCount(); ++row)
        names << lookup.textAt(row, field);
    return names;
}

QString TCustAssignData::lookupId(const QString& dataSetName, const QString& name)
{
    const DataSet& lookup = baseSet(dataSetName);
    const int nameField = lookup.indexOf(lookupField(dataSetName, QStringLiteral("_Name")));
    const int idField = lookup.indexOf(lookupField(dataSetName, QStringLiteral("_ID")));
    // The comparison is exact and the first matching row wins, so of two rows with the same name
    // only the first one's key can be returned.
    for (int row = 0; row < lookup.recordCount(); ++row) {
        if (lookup.textAt(row, nameField) == name)
            return lookup.textAt(row, idField);
    }
    return {};
}

// Collects the distinct values of one column from the area rows that pass both filters. An empty
// filter is contained in any text and so lets every row through, which is how countries() gets the
// whole list.
QStringList TCustAssignData::areaValues(const QString& field, const QString& country,
                                        const QString& province)
{
    const DataSet& areas = baseSet(QStringLiteral("pmx_Cust_Area"));
    const int countryField = areas.indexOf(u"Base_Cust_Area_Country");
    const int provinceField = areas.indexOf(u"Base_Cust_Area_Province");
    const int valueField = areas.indexOf(field);
    QStringList values;
    for (int row = 0; row < areas.recordCount(); ++row) {
        if (!areas.textAt(row, countryField).contains(country) ||
            !areas.textAt(row, provinceField).contains(province))
            continue;
        const QString value = areas.textAt(row, valueField);
        // Area rows repeat a country for each of its cities, so values already taken are skipped.
        // The order is that of first appearance.
        if (!value.isEmpty() && !values.contains(value))
            values << value;
    }
    return values;
}

QStringList TCustAssignData::countries()
{
    return areaValues(QStringLiteral("Base_Cust_Area_Country"), {}, {});
}

QStringList TCustAssignData::provinces(const QString& country)
{
    return areaValues(QStringLiteral("Base_Cust_Area_Province"), country, {});
}

QStringList TCustAssignData::cities(const QString& country, const QString& province)
{
    return areaValues(QStringLiteral("Base_Cust_Area_City"), country, province);
}

bool TCustAssignData::handOver(const QList<CustAssignRules::Customer>& chosen, const User& giver,
                               const User& receiver, const QString& reason)
{
    DataSet& owners = toolsSet(QStringLiteral("pmx_ChangeCustToUserUpdate"));
    DataSet& moves = toolsSet(QStringLiteral("pmx_MoveCustomers"));
    m_client.OpenNamedQuery(owners, owners.objectName());
    m_client.OpenNamedQuery(moves, moves.objectName());
    // Rows that came with the queries are dropped, so that the save covers the chosen customers
    // alone. The rows appended next are filled by position, so key, name and owner must match the
    // query's field order.
    owners.clear();
    moves.clear();
    // The chosen rows stand for stored customers, so that the owner change is an update.
    for (const CustAssignRules::Customer& customer : chosen)
        owners.appendRecord({customer.id, customer.name, customer.ownerId});
    // Must stand between the appends and the edits: merged later, the owner changes would be
    // absorbed too and nothing would be left to save.
    owners.mergeChangeLog();

    // Taken once before the loop, so every history row of one hand-over carries the same day; the
    // time of day is dropped.
    const QString moveTime = m_client.ClockTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    for (owners.first(); !owners.eof(); owners.next()) {
        owners.edit();
        owners.setValue(u"User_Sale_Man_ID", receiver.id);
        owners.post();
        moves.append();
        moves.setValue(u"Cust_MoveCustomers_ID", TDM_ClientForm::NewGuid());
        moves.setValue(u"Cust_ID", owners.text(u"Cust_ID"));
        // This is the logged-in user who carries out the hand-over, who may be neither giver nor
        // receiver.
        moves.setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
        moves.setValue(u"Old_Sale_Man_ID", giver.id);
        moves.setValue(u"Old_Sale_Man_Name", giver.name);
        moves.setValue(u"New_Sale_Man_ID", receiver.id);
        moves.setValue(u"New_Sale_Man_Name", receiver.name);
        moves.setValue(u"Cust_MoveCustomers_MoveTime", moveTime);
        moves.setValue(u"Cust_MoveCustomers_Reason", reason);
        moves.post();
    }
    // The three lists run in parallel: table, key field and data set at the same position belong
    // together. Three chosen customers give three new history rows and three owner updates in this
    // one call.
    const bool saved =
        m_client.ApplyUpdates(QStringLiteral("Cust_MoveCustomers,Customers"),
                              QStringLiteral("Cust_MoveCustomers_ID,Cust_ID"), {&moves, &owners});
    if (!saved) {
        // The sets belong to the tools module and live on, so the refused changes are taken back
        // in both.
        moves.cancelUpdates();
        owners.cancelUpdates();
    }
    return saved;
}
