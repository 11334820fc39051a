#pragma once

#include <QList>
#include <QTabWidget>

class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// The thirteen tabs of what hangs off a customer, each a grid over a view of its own of a
// data set of the customer module (the memos: of the office module), all following one
// current customer through their own filters. The customer window, the query window and
// the customer editor show them; the shared data sets are never filtered or moved.
class TCustomerTabs : public QTabWidget
{
    Q_OBJECT

public:
    TCustomerTabs(TDM_ClientForm& client, TDM_CustManageForm& module, QWidget* parent = nullptr);

    TLQDBGrid* grid(int tab) const { return m_grids.value(tab); }
    // The view a tab's grid shows; null when the tab has no data set.
    kestrel::DataSet* tabData(int tab) const;
    // The data set the tab menu acts on: that of the active tab (tab 11 keeps the last).
    kestrel::DataSet* CurrentTabData() const { return m_current; }
    // The tabs' caption, from the custom table captions.
    QString tabCaption(int tab) const;
    // The customers' own custom caption ("客户"), which the windows' menus and status name.
    QString customerCaption() const;
    // The customer grid beside the tabs shows the columns the user has not hidden, none
    // wider than 300 pixels.
    static void applyHiddenColumns(TLQDBGrid* customerGrid, const TDM_ClientForm& client);

    // The module's sets of tabs 0..11 (default: the customer window's; tab 7 the expense
    // sheets), with the office module's memos on tab 12.
    void setTabSetNames(const QStringList& names);
    // Any data sets of tabs 0..12 (null: the tab stays empty), e.g. one customer's records
    // loaded for an editor.
    void setTabSources(const QList<kestrel::DataSet*>& sources);
    // The views of other tabs shown here as they are (an editor opened from a window whose
    // tabs already follow the edited customer).
    void showViewsOf(const TCustomerTabs& other);

    // Makes each tab's view of its data set (once) and binds the grids.
    void bindDataSets();
    // Every tab's view filtered on the customer (the expense sheets by the customer's name).
    void FilterTabsByCustomer(const QString& custId, const QString& custName);
    // Every tab's filter removed.
    void ClearFilters();
    // Titles that differ from the custom captions, and the sort each grid starts with.
    void applyTitlesAndSorts();
    // Each tab shown exactly when the user holds the list right of its class.
    void applyTabRights(const std::function<bool(const QString&, int, int)>& has);

    // The office module's memo set, when that area is part of the build.
    kestrel::DataSet* memoData() const;

signals:
    void tabGridDoubleClicked(int tab);

private:
    void buildTab(int tab);
    void tabChanged(int index);
    kestrel::DataSet* sourceOf(int tab) const;

    TDM_ClientForm& m_client;
    TDM_CustManageForm& m_module;
    QList<TLQDBGrid*> m_grids;
    QList<kestrel::DataSet*> m_views;   // by tab; owned here unless shown from other tabs
    QList<kestrel::DataSet*> m_sources; // by tab, when not the module's sets of m_setNames
    kestrel::DataSet* m_current = nullptr;
    QStringList m_setNames;
    const TCustomerTabs* m_shownFrom = nullptr;
};
