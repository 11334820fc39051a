#pragma once

#include <CustomerRules.h>
#include <T_MDI.h>

#include <QPointer>

class QAction;
class QMenu;
class QTreeWidget;
class TCustomerMenu;
class TCustomerTabMenu;
class TCustomerTabs;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// "客户信息": the list of the user's own and shared customers, grouped by his
// classification dimension in a tree, with thirteen tabs of what hangs off the current
// customer. The data sets live in the customer module and stay loaded for as long as the
// program runs; the window filters and moves through views of its own.
class TCustManageForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TCustManageForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TCustManageForm() override;

    kestrel::DataSet& Customers() const { return *m_customers; }
    TLQDBGrid* customerGrid() const { return m_grid; }
    TCustomerTabs* tabs() const { return m_tabs; }
    QTreeWidget* tree() const { return m_tree; }
    QMenu* customerMenu() const;
    QMenu* tabMenu() const;
    kestrel::DataSet* CurrentTabData() const;

    QString TreeTable;
    QString TreeIdField;
    QString TreeNameField;
    kestrel::DataSet* TreeData = nullptr;

    // Re-filters every tab on the current row of customers.
    void FilterTabsByCustomer(const kestrel::DataSet& customers);
    void RefreshExpenses();
    virtual void LoadDataSets();
    void BuildTree();
    void TreeClick();
    void ApplyHiddenColumns();
    void ClearFilters();

    void ShowStatus() override;
    void RefreshData() override;
    void UpdateMenuRights() override;

    // The tab menu's captions, visible entries and guards for the active tab, as it pops up.
    void prepareTabMenu();
    // The customer menu's entries, by their design name.
    QAction* action(const QString& name) const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildLayout();
    void buildCustomerMenu();
    void captionMenus();
    void LoadTreeDimension();
    void customerMoved();
    CustomerRules::RightCheck rights() const;
    bool listEmpty() const;
    QString customerCaption() const;
    QString contactCaption() const;

    TDM_ClientForm* m_client;
    TDM_CustManageForm* m_module;
    kestrel::DataSet* m_customers = nullptr;
    QTreeWidget* m_tree = nullptr;
    TLQDBGrid* m_grid = nullptr;
    TCustomerTabs* m_tabs = nullptr;
    TCustomerMenu* m_customerMenu = nullptr;
    TCustomerTabMenu* m_tabMenu = nullptr;
    QMenu* m_treeMenu = nullptr;
    QMetaObject::Connection m_scroll;
};
