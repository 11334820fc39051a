#pragma once

#include <QHash>
#include <QObject>

#include <QString>
#include <QStringList>
#include <QVariant>

class TDM_ClientForm;
class TDM_UserForm;

namespace kestrel {
class DataSet;
class RecordRef;
} // namespace kestrel

// The loading and saving of the competitor windows. The competitor lists live in the
// customer module ("DM_CustManageForm", whichever class that area registers), the lookup
// lists in the base-data module; both are found by name, so this area links neither. The
// competitors, their six lists, the share rows and the agents' brands are seen through
// views of this holder's own, which it filters and moves through without touching anyone
// else's.
class CompetitorData
{
public:
    explicit CompetitorData(TDM_ClientForm& client);

    TDM_ClientForm& client() const { return m_client; }
    kestrel::DataSet* competitors() const;         // pmx_Competitor
    kestrel::DataSet* tabList(int tab) const;      // the six lists, in tab order
    kestrel::DataSet* shareList() const;           // pmx_Competitor_Sale_Man_List
    kestrel::DataSet* agentBrands() const;         // pmx_Competitor_Agent_Product
    kestrel::DataSet* productUnits() const;        // pmx_Competitor_Product_Unit
    kestrel::DataSet* lookup(const QString& name); // a base-data list, opened when closed
    // A list of the customer module: opened when closed, or opened anew with the condition.
    kestrel::DataSet* customerList(const QString& name, const QString& condField = QString(),
                                   const QVariant& condValue = QVariant());
    QString currentCompetitorId() const;

    // The competitors the user sees and the six lists, each opened when closed.
    void LoadData();
    void RefreshData();
    // Each list shows only the current competitor's rows.
    void FilterChildLists();
    void clearFilters();

    // --- the competitor ---------------------------------------------------------------
    // A new competitor, shared with every user: its row and one share row per user.
    void appendCompetitor();
    void editCompetitor();
    int sameCompetitorNames(const QString& name);
    // The editors' saves raise a refusal (ClientError) and keep the change logs, so the
    // dialog stays open and a second try sends the same rows.
    void saveCompetitor(bool isNew);
    void cancelCompetitor();
    // Deletes the current competitor with every row of the nine tables that carry its key,
    // in one update call; its agents' brands stay.
    bool deleteCurrentCompetitor();

    // --- sharing ----------------------------------------------------------------------
    // The users the competitor is shared with, as stored.
    QStringList sharedUserIds(const QString& competitorId);
    // Replaces the stored share rows by one row per user, in one update call.
    void saveShares(const QString& competitorId, const QStringList& userIds);
    // Discards what a refused save left pending.
    void cancelShares();

    // --- the lists hanging off a competitor -------------------------------------------
    // A new row of the tab's list for the competitor (a new key, its Competitor_ID), or
    // the current one in edit mode.
    void beginRow(int tab, bool isNew, const QString& competitorId);
    // Other rows of the competitor with that name in the tab's table.
    int sameNamesInCompetitor(int tab, const QString& nameField, const QString& name);
    // Saves the tab's list; false, after the error dialog, when refused.
    bool saveRow(int tab);
    // The editors' form: a refusal raises ClientError.
    void saveEditedRow(int tab);
    void cancelRow(int tab);
    bool deleteCurrentRow(int tab);

    // The agent's brands, loaded anew.
    void openAgentBrands(const QString& agentId);
    // A brand row copied from a competitor product; false (nothing added) when the agent
    // has that product already.
    bool addAgentBrand(const QString& agentId, const kestrel::RecordRef& product);
    // The agent and its brand changes in one update call.
    void saveAgent();
    void cancelAgent();

private:
    TDM_UserForm* customers() const;
    kestrel::DataSet* view(const QString& name) const;

    TDM_ClientForm& m_client;
    mutable QObject m_viewOwner;
    mutable QHash<QString, kestrel::DataSet*> m_views; // by data set name
};
