#pragma once

#include <QList>
#include <QTabWidget>

class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// The thirteen tabs of what hangs off a customer, each a grid over a data set of the
// customer module (the memos of the office module), all following one current customer
// through client-side filters. The customer window, the query window and the customer
// editor show them.
class TCustomerTabs : public QTabWidget
{
    Q_OBJECT

public:
    TCustomerTabs(TDM_ClientForm& client, TDM_CustManageForm& module, QWidget* parent = nullptr);

    TLQDBGrid* grid(int tab) const { return m_grids.value(tab); }
    // The data set of a tab's grid (tab 7: the window's own expense copy); null when none.
    kestrel::DataSet* tabData(int tab) const;
    // The data set the tab menu acts on: that of the active tab (tab 11 keeps the last).
    kestrel::DataSet* CurrentTabData() const { return m_current; }
    // The window's own copy of the module's expense sheets.
    kestrel::DataSet& expenseCopy() { return *m_expenses; }
    // The tabs' caption, from the custom table captions.
    QString tabCaption(int tab) const;
    // The customers' own custom caption ("客户"), which the windows' menus and status name.
    QString customerCaption() const;
    // The customer grid beside the tabs shows the columns the user has not hidden, none
    // wider than 300 pixels.
    static void applyHiddenColumns(TLQDBGrid* customerGrid, const TDM_ClientForm& client);

    // The sets of tabs 0..11 (default: the customer window's), tab 7 shown through the
    // window's own copy or, without one, directly.
    void setTabSetNames(const QStringList& names, bool copiesExpenses);

    // Binds each grid to its data set (the memos' only when the office module has them).
    void bindDataSets();
    // Every tab's set filtered on the customer (the expense copy by the customer's name).
    void FilterTabsByCustomer(const QString& custId, const QString& custName);
    // Every tab's filter removed; the data sets stay open in their modules.
    void ClearFilters();
    // The expense copy made anew from the module's set; its filter stays.
    void copyExpenses();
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

    TDM_ClientForm& m_client;
    TDM_CustManageForm& m_module;
    QList<TLQDBGrid*> m_grids;
    kestrel::DataSet* m_expenses = nullptr;
    kestrel::DataSet* m_current = nullptr;
    QStringList m_setNames;
    bool m_copiesExpenses = true;
};
