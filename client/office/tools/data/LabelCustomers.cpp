/*
 * Supplies label printing with its selection lists, the customers that match the chosen conditions
 * and the sender's company details. openLists has to run first: names, countries, areaRows, locate
 * and companyTexts read the sets it opens and give empty results while a set is closed.
 * QueryCustomers turns the chosen names into keys through locate and fills the customer set, which
 * labelRows then copies into label rows. provinces runs its own query for each country.
 */
#include "LabelCustomers.h"

#include "DM_Client.h"
#include "DM_User.h"

#include <DataSet.h>
#include <QueryValue.h>

using kestrel::DataSet;

namespace {
// The first three each name a data set and also the query that fills it. kCountry is a field name
// and at the same time the condition name in the province query.
const QString kCustomers = QStringLiteral("pmx_PrintCustomer");
const QString kCountries = QStringLiteral("pmx_SelectCountry");
const QString kProvinces = QStringLiteral("pmx_SelectProvince");
const QString kCountry = QStringLiteral("Base_Cust_Area_Country");
} // namespace

LabelCustomers::LabelCustomers(TDM_ClientForm& client) : m_client(client) {}

// Gives null when there is no base data, so callers test the pointer before using it. Unlike
// openLists, it does not open the set.
DataSet* LabelCustomers::baseList(const QString& name) const
{
    TDM_UserForm* base = m_client.baseData();
    return base ? base->addDataSet(name) : nullptr;
}

TDM_UserForm* LabelCustomers::customerModule() const
{
    // The country lists belong to the customers' module; without that area the base data
    // holds them.
    TDM_UserForm* module = m_client.module(QStringLiteral("DM_CustManageForm"));
    return module ? module : m_client.baseData();
}

void LabelCustomers::openLists()
{
    for (const char* name : {"pmx_Cust_Rate", "pmx_Cust_Habit", "pmx_Cust_Type", "pmx_Cust_Source",
                             "pmx_Cust_Trade", "pmx_Cust_Region", "pmx_User_Sale_Man",
                             "pmx_Cust_Area", "pmx_Company_Info"}) {
        if (DataSet* list = baseList(QString::fromLatin1(name)))
            m_client.OpenDataSetForUser(*list, false);
    }
    DataSet* countries = customerModule()->addDataSet(kCountries);
    // The country list is queried once and then kept while it stays open.
    if (!countries->isActive())
        m_client.OpenNamedQuery(*countries, kCountries);
}

// A missing or closed set and an unknown field all leave column at -1. The loop tests column
// first, so it never touches a null list, and the result is empty.
QStringList LabelCustomers::names(const QString& dataSet, const QString& field) const
{
    QStringList out;
    const DataSet* list = baseList(dataSet);
    const int column = list && list->isActive() ? list->indexOf(field) : -1;
    for (int row = 0; column >= 0 && row < list->recordCount(); ++row)
        out << list->textAt(row, column);
    return out;
}

// Looks the set up without adding it, so the result is empty while the country set is absent or
// closed.
QStringList LabelCustomers::countries() const
{
    QStringList out;
    const DataSet* list = customerModule()->dataSet(kCountries);
    const int column = list && list->isActive() ? list->indexOf(kCountry) : -1;
    for (int row = 0; column >= 0 && row < list->recordCount(); ++row)
        out << list->textAt(row, column);
    return out;
}

// The set holds the provinces of one country at a time, so it is closed and queried again on each
// call.
QStringList LabelCustomers::provinces(const QString& country)
{
    DataSet* list = customerModule()->addDataSet(kProvinces);
    list->close();
    m_client.OpenNamedQuery(*list, kProvinces, kCountry, {country});
    QStringList out;
    const int column = list->isActive() ? list->indexOf(u"Base_Cust_Area_Province") : -1;
    for (int row = 0; column >= 0 && row < list->recordCount(); ++row)
        out << list->textAt(row, column);
    return out;
}

// Copies the area list record by record, keeping its order and any repeated countries or
// provinces. The three values must stay in the order in which AreaRow declares its fields.
QList<LabelCustomers::AreaRow> LabelCustomers::areaRows() const
{
    QList<AreaRow> rows;
    const DataSet* areas = baseList(QStringLiteral("pmx_Cust_Area"));
    if (!areas || !areas->isActive())
        return rows;
    const int country = areas->indexOf(kCountry);
    const int province = areas->indexOf(u"Base_Cust_Area_Province");
    const int city = areas->indexOf(u"Base_Cust_Area_City");
    for (int row = 0; row < areas->recordCount(); ++row)
        rows.append({areas->textAt(row, country), areas->textAt(row, province),
                     areas->textAt(row, city)});
    return rows;
}

// Returns the key of the first record whose name equals the text. An empty result can mean no
// match, a closed list or a missing field; the caller cannot tell these apart.
QString LabelCustomers::locate(const QString& dataSet, const QString& nameField,
                               const QString& keyField, const QString& text) const
{
    const DataSet* list = baseList(dataSet);
    if (!list || !list->isActive())
        return {};
    const int name = list->indexOf(nameField);
    const int key = list->indexOf(keyField);
    if (name < 0 || key < 0)
        return {};
    for (int row = 0; row < list->recordCount(); ++row) {
        if (list->textAt(row, name) == text)
            return list->textAt(row, key);
    }
    return {};
}

// The conditions carry names as text, and the rules call back into locate for the keys. The lists
// must therefore be open before the query is built, or locate answers with empty keys.
void LabelCustomers::QueryCustomers(const PrintLabelRules::Conditions& conditions)
{
    const PrintLabelRules::Query query = PrintLabelRules::QueryCustomers(
        conditions, [this](const QString& dataSet, const QString& nameField,
                           const QString& keyField, const QString& text) {
            return locate(dataSet, nameField, keyField, text);
        });
    DataSet* list = customers();
    list->close();
    const auto quoted = [](const QString& key) {
        return QVariant(kestrel::QueryValue::sqlLiteral(key));
    };
    // Names and values pair up by position: &User_Sale_Man_ID receives the current user's id and
    // &Right_Module_ID the current right group's, both already turned into SQL literals.
    m_client.OpenNamedQueryEx(*list, kCustomers, query.condFields, query.values,
                              QStringLiteral("&User_Sale_Man_ID,&Right_Module_ID"),
                              {quoted(m_client.CurrentUserID),
                               quoted(m_client.CurrentRightGroupID)});
}

DataSet* LabelCustomers::customers() const
{
    return m_client.module(QStringLiteral("DM_ToolsForm"))->addDataSet(kCustomers);
}

// Reads what the last QueryCustomers left in the set, and gives an empty list while the set is
// closed. Field positions are looked up once, before the loop, because they are the same for all
// records.
QList<LabelRow> LabelCustomers::labelRows() const
{
    QList<LabelRow> rows;
    const DataSet* list = customers();
    if (!list->isActive())
        return rows;
    const int postCode = list->indexOf(u"Cust_PostCode");
    const int address = list->indexOf(u"Cust_Address");
    const int name = list->indexOf(u"Cust_Name");
    const int contact = list->indexOf(u"Cust_Bond_Man_Name");
    rows.reserve(list->recordCount());
    for (int row = 0; row < list->recordCount(); ++row)
        rows.append({list->textAt(row, postCode), list->textAt(row, address),
                     list->textAt(row, name), list->textAt(row, contact)});
    return rows;
}

// Returns three texts in the order name, address, post code, taken from the first company record.
// With no record or a closed list they are three empty strings, so callers can index the result
// without checking its size.
QStringList LabelCustomers::companyTexts() const
{
    const DataSet* company = baseList(QStringLiteral("pmx_Company_Info"));
    if (!company || !company->isActive() || company->isEmpty())
        return {QString(), QString(), QString()};
    return {company->textAt(0, company->indexOf(u"Company_Info_Name")),
            company->textAt(0, company->indexOf(u"Company_Info_Address")),
            company->textAt(0, company->indexOf(u"Company_Info_PostCode"))};
}
