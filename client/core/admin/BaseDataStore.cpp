/*
 * Stands between the base-data windows and the client's data modules: it finds the data sets,
 * opens and reloads them, checks for duplicates and references, and deletes and saves rows. A data
 * set is asked for by name through view, which fails with a ClientError when the base-data module
 * does not exist. The second half does the same work for the custom settings tabs. Duplicate and
 * reference checks both go through the client's CheckExists.
 */
#include "BaseDataStore.h"

#include "ClientDialogs.h"
#include "ClientError.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_User.h"

#include <DataSet.h>
#include <EditorView.h>

using kestrel::DataSet;

BaseDataStore::BaseDataStore(TDM_ClientForm& client) : m_client(client) {}

TDM_UserForm& BaseDataStore::module() const
{
    TDM_UserForm* base = m_client.baseData();
    if (!base) {
        throw ClientError(QStringLiteral("基础数据模块没有创建"));
    }
    return *base;
}

// Callers ask for the same name again instead of passing the pointer on: deleteCurrent fetches the
// data set itself and once more through isDefaultCurrentRow. Both must get the same data set, or
// the row checked would not be the row deleted.
DataSet* BaseDataStore::view(const QString& name) const
{
    return EditorView::windowView(module().addDataSet(name), &m_views);
}

DataSet* BaseDataStore::dataSet(const BaseDataTable& table) const
{
    return view(table.dataSet);
}

void BaseDataStore::open(const BaseDataTable& table)
{
    m_client.OpenDataSetForUser(*dataSet(table), false);
}

void BaseDataStore::reload(const QList<BaseDataTable>& tables)
{
    for (const BaseDataTable& table : tables) {
        DataSet* ds = dataSet(table);
        // The query is looked up by the data set's object name, so that name must stay the query's
        // name.
        m_client.OpenNamedQuery(*ds, ds->objectName());
    }
}

QString BaseDataStore::tableCaption(const QString& table) const
{
    return CustomCaptions::caption(m_client.CustomTableName(), table, table);
}

QString BaseDataStore::fieldCaption(const QString& field) const
{
    return m_client.fieldCaption(field);
}

// A closed or empty data set has no current row and gives false. For the area table the values go
// in as country, province, city, the three that isDefaultRow compares.
bool BaseDataStore::isDefaultCurrentRow(const BaseDataTable& table) const
{
    const DataSet* ds = dataSet(table);
    if (!ds->isActive() || ds->isEmpty()) {
        return false;
    }
    QStringList values;
    if (table.isArea()) {
        values << ds->text(u"Base_Cust_Area_Country") << ds->text(u"Base_Cust_Area_Province")
               << ds->text(u"Base_Cust_Area_City");
    } else {
        values << ds->text(table.nameField);
    }
    return BaseDataRules::isDefaultRow(table.table, values);
}

// keyValue is the key of the row being edited, which is left out of the count so that a row saved
// under its own name is not its own duplicate.
int BaseDataStore::sameNameCount(const BaseDataTable& table, const QString& keyValue,
                                 const QString& name)
{
    // lookup: *.*ID *.*Name
    return m_client.CheckExists(table.keyField, keyValue, table.table, table.nameField, {name});
}

// The three values must stand in the order of the field list. Only the combination counts as a
// duplicate, so two cities of one province can exist side by side.
int BaseDataStore::sameAreaCount(const QString& keyValue, const QString& country,
                                 const QString& province, const QString& city)
{
    // lookup: Base_Cust_Area.Base_Cust_Area_ID Base_Cust_Area.Base_Cust_Area_Country
    //   Base_Cust_Area.Base_Cust_Area_Province Base_Cust_Area.Base_Cust_Area_City
    return m_client.CheckExists(QStringLiteral("Base_Cust_Area_ID"), keyValue,
                                BaseDataRules::kAreaTable,
                                QStringLiteral("Base_Cust_Area_Country,Base_Cust_Area_Province,"
                                               "Base_Cust_Area_City"),
                                {country, province, city});
}

// Stops at the first table that holds the key. For Base_Cust_Region it looks for
// Base_Cust_Region_ID in Customers, then Competitor, then Competitor_Agent. A rule with no tables
// to search gives an empty result, and the delete goes ahead.
QString BaseDataStore::referringTable(const BaseDataTable& table, const QString& key)
{
    for (const QString& other : BaseDataRules::deleteRule(table.table).searchedTables) {
        // The referring column carries the lookup's key field name; no row is excluded
        // (an empty key value matches no row that refers to anything).
        // lookup: *.*ID
        if (m_client.CheckExists(table.keyField, QString(), other, table.keyField, {key}) > 0) {
            return other;
        }
    }
    return {};
}

BaseDataStore::DeleteOutcome BaseDataStore::deleteCurrent(const BaseDataTable& table,
                                                          const QString& pageCaption)
{
    DataSet* ds = dataSet(table);
    // On a closed or empty data set isDefaultCurrentRow is false, so no refusal appears and the
    // next test returns Empty.
    const QString refusal = BaseDataRules::deleteRefusal(table.table, isDefaultCurrentRow(table));
    if (!refusal.isEmpty()) {
        ClientDialogs::MessageDialog(refusal);
        return DeleteOutcome::DefaultRow;
    }
    if (!ds->isActive() || ds->isEmpty()) {
        return DeleteOutcome::Empty;
    }
    if (!ClientDialogs::QuestionDialog(BaseDataRules::deleteQuestion(pageCaption))) {
        return DeleteOutcome::NotAnswered;
    }
    // The key is read while the row is still current, and the tables are searched only after the
    // user has agreed.
    const QString key = ds->text(table.keyField);
    try {
        if (!referringTable(table, key).isEmpty()) {
            ClientDialogs::MessageDialog(BaseDataRules::inUseText());
            return DeleteOutcome::InUse;
        }
    } catch (...) {
        // Without a sound answer the row might be in use: keep it.
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
        return DeleteOutcome::Failed;
    }
    ds->checkBrowseMode();
    ds->deleteRecord();
    if (!m_client.ApplyUpdates(table.table, table.keyField, {ds})) {
        // The database still holds the row: show it again rather than keep a pending
        // delete that a later save would send unasked.
        ds->cancelUpdates();
        return DeleteOutcome::Failed;
    }
    return DeleteOutcome::Deleted;
}

void BaseDataStore::save(const BaseDataTable& table)
{
    m_client.SaveUpdates(table.table, table.keyField, {dataSet(table)});
}

// --- custom settings ------------------------------------------------------------------

DataSet* BaseDataStore::dataSet(const CustomSettingsTab& tab) const
{
    return view(tab.dataSet);
}

// The prefix tabs are opened from the database on every call. The others are filled from the
// client's raw sets only while closed or empty, so a tab that already has rows keeps them, with
// any unsaved changes.
void BaseDataStore::fillCustomTabs()
{
    for (const CustomSettingsTab& tab : CustomSettings::tabs()) {
        DataSet* ds = dataSet(tab);
        if (tab.source == CustomSettingsTab::Source::Prefixes) {
            m_client.OpenDataSetForUser(*ds, false);
            continue;
        }
        if (ds->isActive() && !ds->isEmpty()) {
            continue;
        }
        const DataSet& raw = tab.source == CustomSettingsTab::Source::Tables
                                 ? m_client.ClientDataSet2()
                                 : m_client.ClientDataSet1();
        CustomSettings::fill(tab, raw, *ds);
    }
}

void BaseDataStore::setCustomInsertAllowed(bool allowed)
{
    for (const CustomSettingsTab& tab : CustomSettings::tabs()) {
        dataSet(tab)->setInsertAllowed(allowed);
    }
}

// On failure the tab's changes are not cancelled here, unlike in deleteCurrent.
bool BaseDataStore::saveCustomTab(const CustomSettingsTab& tab)
{
    return m_client.ApplyUpdates(tab.saveTable, tab.saveKey, {dataSet(tab)});
}

// The defaults are saved at once, so other unsaved changes in the same tab go to the database with
// them.
bool BaseDataStore::restoreCustomDefaults(const CustomSettingsTab& tab)
{
    CustomSettings::restoreDefaults(tab, *dataSet(tab));
    return saveCustomTab(tab);
}

QList<const CustomSettingsTab*> BaseDataStore::changedCustomTabs() const
{
    QList<const CustomSettingsTab*> changed;
    for (const CustomSettingsTab& tab : CustomSettings::tabs()) {
        DataSet* ds = dataSet(tab);
        if (!ds->isActive()) {
            continue;
        }
        // A row still being edited or inserted counts as a change too, even before hasChanges
        // reports one.
        if (ds->state() == DataSet::State::Edit || ds->state() == DataSet::State::Insert ||
            ds->hasChanges()) {
            // The pointer leads into the list of CustomSettings::tabs() and is good only as long
            // as that list.
            changed << &tab;
        }
    }
    return changed;
}

// Tabs that already hold rows are not filled again by this, except the prefix tabs, which are
// opened anew.
void BaseDataStore::reloadCaptions()
{
    m_client.LoadFieldCaptions();
    m_client.LoadTableCaptions();
    fillCustomTabs();
}
