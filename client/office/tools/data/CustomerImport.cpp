#include "CustomerImport.h"

#include "ClientError.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "ImportSource.h"

#include <DataSet.h>

using kestrel::DataSet;
using Rules = LoadDataRules;

namespace {
const QString kCustomers = QStringLiteral("pmx_LoadDataComtomers");
const QString kContacts = QStringLiteral("pmx_LoadDataCust_Bond_Man");
const QString kNoOwner = QStringLiteral("请选择所属人员！");
} // namespace

CustomerImport::CustomerImport(TDM_ClientForm& client) : m_client(client)
{
    FillTargetCaptions();
}

void CustomerImport::FillTargetCaptions()
{
    const auto field = [this](const QString& name) { return m_client.fieldCaption(name); };
    const auto table = [this](const QString& name) {
        return CustomCaptions::caption(m_client.CustomTableName(), name, name);
    };
    customerTargets = Rules::customerTargets(field, table);
    contactTargets = Rules::contactTargets(field);
}

void CustomerImport::mapColumns(const QStringList& columns)
{
    sourceColumns = columns;
    customerMapping = Rules::initialMapping(customerTargets, columns);
    contactMapping = Rules::initialMapping(contactTargets, columns);
}

DataSet* CustomerImport::customerRows() const
{
    return m_client.module(QStringLiteral("DM_ToolsForm"))->addDataSet(kCustomers);
}

DataSet* CustomerImport::contactRows() const
{
    return m_client.module(QStringLiteral("DM_ToolsForm"))->addDataSet(kContacts);
}

DataSet* CustomerImport::baseList(const QString& name) const
{
    DataSet* list = m_client.baseData()->addDataSet(name);
    m_client.OpenDataSetForUser(*list, false);
    return list;
}

QString CustomerImport::ownerId(const QString& ownerName) const
{
    const DataSet* users = baseList(QStringLiteral("pmx_User_Sale_Man"));
    const int name = users->indexOf(u"User_Sale_Man_Name");
    for (int row = 0; !ownerName.isEmpty() && row < users->recordCount(); ++row) {
        if (users->textAt(row, name) == ownerName)
            return users->textAt(row, users->indexOf(u"User_Sale_Man_ID"));
    }
    return {};
}

QString CustomerImport::sourceValue(const QStringList& row, const QString& column) const
{
    return row.value(sourceColumns.indexOf(column));
}

QString CustomerImport::lookupKey(const Rules::Target& target, const QString& value, bool known)
{
    const DataSet* list = baseList(target.lookupSet);
    const int name = list->indexOf(target.lookupName);
    const int key = list->indexOf(target.lookupKey);
    return Rules::lookupValue(value, known, [&](const QString& text) {
        for (int row = 0; name >= 0 && key >= 0 && row < list->recordCount(); ++row) {
            if (list->textAt(row, name) == text)
                return list->textAt(row, key);
        }
        return QString();
    });
}

CustomerImport::Result CustomerImport::RunImport(ImportSource& source, const QString& table,
                                                 const QString& ownerName,
                                                 const Progress& progress)
{
    m_ownerId = ownerId(ownerName);
    if (m_ownerId.isEmpty())
        throw ClientError(kNoOwner);
    const QList<QStringList> rows = source.rows(table);
    for (DataSet* set : {customerRows(), contactRows()}) {
        set->close();
        m_client.OpenNamedQuery(*set, set->objectName());
    }
    Result result;
    for (int i = 0; i < rows.size(); ++i) {
        const QString custId = ImportCustomerRow(rows[i], result);
        if (!custId.isEmpty()) {
            ++result.imported;
            ImportContactRow(rows[i], custId);
        }
        if (progress)
            progress(int(rows.size()), i + 1);
    }
    return result;
}

QString CustomerImport::ImportCustomerRow(const QStringList& row, Result& result)
{
    const QString nameColumn = customerMapping.value(0).source;
    const QString name = hasColumn(nameColumn) ? sourceValue(row, nameColumn) : QString();
    if (name.isEmpty())
        return {};
    // The duplicate check of the system's mode: 0 by telephone, 1 by name.
    const int mode = m_client.ClientType;
    const QString phoneColumn = customerMapping.value(1).source;
    QString checkField;
    QString checkValue;
    if (mode == 0 && hasColumn(phoneColumn) && !sourceValue(row, phoneColumn).isEmpty()) {
        checkField = QStringLiteral("Cust_Phone");
        checkValue = sourceValue(row, phoneColumn);
    } else if (mode == 1) {
        checkField = QStringLiteral("Cust_Name");
        checkValue = name;
    }
    if (!checkField.isEmpty() &&
        m_client.CheckExists(QStringLiteral("Cust_ID"), QString(), QStringLiteral("Customers"),
                             checkField, {checkValue}) > 0) {
        result.duplicates << name;
        return {};
    }
    DataSet* customers = customerRows();
    customers->append();
    for (const Rules::MappingRow& mapping : customerMapping) {
        const QString column = Rules::customerColumnOf(mapping.target, customerTargets);
        if (mapping.source.isEmpty() || column.isEmpty())
            continue;
        const bool known = hasColumn(mapping.source);
        const QString value = known ? sourceValue(row, mapping.source) : QString();
        const auto target = std::find_if(customerTargets.cbegin(), customerTargets.cend(),
                                         [&](const Rules::Target& t) { return t.column == column; });
        customers->setValue(column, target->isLookup() ? lookupKey(*target, value, known) : value);
    }
    if (customers->text(u"Cust_Name").isEmpty()) {
        customers->cancel();
        return {};
    }
    const QString custId = TDM_ClientForm::NewGuid();
    customers->setValue(u"Cust_ID", custId);
    customers->setValue(u"User_Sale_Man_ID", m_ownerId);
    if (customers->text(u"Cust_RegTime").isEmpty())
        customers->setValue(u"Cust_RegTime",
                            m_client.ClockTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    customers->setValue(u"Cust_Prompt", 0);
    for (int i = 1; i <= 18; ++i)
        customers->setValue(QStringLiteral("Cust_Demand%1").arg(i), 0);
    customers->post();
    const QString error = m_client.ApplyUpdatesQuiet(QStringLiteral("Customers"),
                                                     QStringLiteral("Cust_ID"), {customers});
    if (!error.isEmpty()) {
        // Not stored: listed, and no contact goes with it.
        customers->cancelUpdates();
        result.failed << name;
        return {};
    }
    return custId;
}

void CustomerImport::ImportContactRow(const QStringList& row, const QString& custId)
{
    if (!hasColumn(contactMapping.value(0).source))
        return;
    DataSet* contacts = contactRows();
    contacts->append();
    for (int i = 0; i < contactMapping.size() && i < contactTargets.size(); ++i) {
        const Rules::MappingRow& mapping = contactMapping[i];
        if (mapping.source.isEmpty())
            continue;
        contacts->setValue(contactTargets[i].column,
                           hasColumn(mapping.source) ? sourceValue(row, mapping.source) : QString());
    }
    if (contacts->text(u"Cust_Bond_Man_Name").isEmpty()) {
        contacts->cancel();
        return;
    }
    contacts->setValue(u"Cust_Bond_Man_ID", TDM_ClientForm::NewGuid());
    contacts->setValue(u"Cust_ID", custId);
    contacts->setValue(u"Cust_Bond_Man_IfMain", 1);
    if (contacts->text(u"Cust_Bond_Man_Sex").isEmpty())
        contacts->setValue(u"Cust_Bond_Man_Sex", QStringLiteral("男"));
    contacts->post();
    if (!m_client
             .ApplyUpdatesQuiet(QStringLiteral("Cust_Bond_Man"), QStringLiteral("Cust_Bond_Man_ID"),
                                {contacts})
             .isEmpty())
        contacts->cancelUpdates();
}
