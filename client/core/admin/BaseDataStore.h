#pragma once

#include "BaseDataRules.h"
#include "CustomSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TDM_ClientForm;
class TDM_UserForm;

namespace kestrel {
class DataSet;
}

// The data side of the base-data and custom-settings windows: the lookup tables' and the
// settings tabs' data sets of the base-data module (DM_BaseDataForm), their loading,
// checks and saving through the client's data operations. The windows only map these
// data sets to controls; each store sees them through views of its own.
class BaseDataStore
{
public:
    explicit BaseDataStore(TDM_ClientForm& client);

    TDM_ClientForm& client() const { return m_client; }
    TDM_UserForm& module() const;

    // --- lookup tables -------------------------------------------------------------------
    // This store's view of the module's data set of the table (created closed when missing).
    kestrel::DataSet* dataSet(const BaseDataTable& table) const;
    // Opens the table's data set with its named query when it is closed.
    void open(const BaseDataTable& table);
    // Opens the named queries of the tables again, without conditions.
    void reload(const QList<BaseDataTable>& tables);

    // The custom caption of a table or field; the name itself when it has none.
    QString tableCaption(const QString& table) const;
    QString fieldCaption(const QString& field) const;

    // Whether the data set's current row is the table's default row.
    bool isDefaultCurrentRow(const BaseDataTable& table) const;

    // Rows of the table other than the one keyed keyValue that have this name / area.
    int sameNameCount(const BaseDataTable& table, const QString& keyValue, const QString& name);
    int sameAreaCount(const QString& keyValue, const QString& country, const QString& province,
                      const QString& city);

    // The first table of the delete rule that still holds key in the lookup's key field;
    // empty when none does. Failures raise ClientError.
    QString referringTable(const BaseDataTable& table, const QString& key);

    enum class DeleteOutcome
    {
        Deleted,
        Empty,       // nothing to delete
        DefaultRow,  // refused: the protected default row
        NotAnswered, // the user said no
        InUse,       // refused: another table still refers to the row
        Failed       // the check or the save failed (the message was shown); row kept
    };
    // The delete of the data set's current row with its checks and messages: the default
    // row refused, the question "确实要删除该" + pageCaption + "吗？", the in-use check, then
    // the delete applied at once. A failed delete puts the row back.
    DeleteOutcome deleteCurrent(const BaseDataTable& table, const QString& pageCaption);

    // Applies the table's data set (key: its first field). A refusal is raised
    // (ClientError); the edits stay.
    void save(const BaseDataTable& table);

    // --- custom settings ----------------------------------------------------------------
    kestrel::DataSet* dataSet(const CustomSettingsTab& tab) const;
    // Fills every tab data set that is empty from the loaded caption rows, opens the
    // prefixes when closed.
    void fillCustomTabs();
    // Forbids (or allows again) new rows in every tab data set.
    void setCustomInsertAllowed(bool allowed);
    bool saveCustomTab(const CustomSettingsTab& tab);
    // Sets the tab's current values to the defaults and saves the tab.
    bool restoreCustomDefaults(const CustomSettingsTab& tab);
    // The tabs whose data sets hold unsaved changes, in save order.
    QList<const CustomSettingsTab*> changedCustomTabs() const;
    // Reloads the caption rows and both caption dictionaries, then fills empty tabs.
    void reloadCaptions();

private:
    kestrel::DataSet* view(const QString& name) const;

    TDM_ClientForm& m_client;
    mutable QObject m_views;
};
