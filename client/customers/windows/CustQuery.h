#pragma once

#include <CustomerRules.h>
#include <T_MDI.h>

#include <QVariantList>

class QAction;
class QMenu;
class QPushButton;
class TConditionPanels;
class TConditionRows;
class TCustomerMenu;
class TCustomerTabMenu;
class TCustomerTabs;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
class GridExportPrompts;
} // namespace kestrel

// "客户信息查询": the customers of every user the rights group may see, found by up to six
// conditions over the customer, its contact persons, contracts and contact records, with the
// customer window's tabs over what hangs off them. A run loads the result and every tab's
// records of all found customers at once; moving through the result only filters them.
class TCustQueryForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TCustQueryForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TCustQueryForm() override;

    // A new query window (an open one closed first) with the name in the first row, run.
    static TCustQueryForm* QueryByCustomerName(const QString& custName);
    // The query windows of the program (one at most, unless a caller made more).
    static QList<TCustQueryForm*> openWindows();
    // The expense sheets reloaded after they changed, and the tabs filtered again; nothing
    // before the first run.
    void RefreshExpenses();

    QString ConditionFields;
    QVariantList ConditionValues;
    QString TextFields;
    QString DateFields;
    QString LookupTables;
    QString DemandFields;
    qint64 QueryTicks = 0;

    kestrel::DataSet& Customers() const;
    kestrel::DataSet* CurrentTabData() const;
    TConditionRows* conditionRows() const { return m_rows; }
    QPushButton* queryButton() const;
    QWidget* secondPanel() const;
    QWidget* thirdPanel() const;
    TLQDBGrid* customerGrid() const { return m_grid; }
    TCustomerTabs* tabs() const { return m_tabs; }
    QMenu* customerMenu() const;
    QMenu* tabMenu() const;
    // The customer menu's entries, by their design name.
    QAction* action(const QString& name) const;

    void BuildConditions();
    // The run of both "查 询" buttons.
    void QueryClick();
    void FilterTabsByCustomer(const kestrel::DataSet& customers);
    // The deletes of the customer menu, without their question.
    void DeleteSelected();
    void DeleteAll();
    // The result grid, or the grid of tab 3, 5 or 6, to a workbook.
    bool ExportResult(kestrel::GridExportPrompts& prompts);
    bool ExportToExcel(TLQDBGrid* tabGrid, kestrel::GridExportPrompts& prompts);

    void ShowStatus() override;
    void UpdateMenuRights() override;
    // The tab menu's captions, visible entries and guards for the active tab.
    void prepareTabMenu();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildLayout();
    void buildCustomerMenu();
    void buildTabMenu();
    void captionMenus();
    void layoutByScreenWidth();
    void run();
    void openQuerySet(kestrel::DataSet& dataSet, const QString& caption);
    void QueryProgress(const QString& what);
    void installScroll();
    void removeScroll();
    template <typename Work>
    void deleteRun(Work work);
    bool deleteCurrent(int number, int total);
    void ApplyHiddenColumns();
    void ClearFilters();
    QStringList selectedIds() const;
    QList<int> selectedRows() const;
    bool listEmpty() const;
    CustomerRules::RightCheck rights() const;
    QString customerCaption() const;
    QString contactCaption() const;
    kestrel::DataSet& Contacts() const;

    TDM_ClientForm* m_client;
    TDM_CustManageForm* m_module;
    kestrel::DataSet* m_customers = nullptr;
    TConditionRows* m_rows = nullptr;
    TConditionPanels* m_panels = nullptr;
    TLQDBGrid* m_grid = nullptr;
    TCustomerTabs* m_tabs = nullptr;
    TCustomerMenu* m_customerMenu = nullptr;
    TCustomerTabMenu* m_tabMenu = nullptr;
    QMetaObject::Connection m_scroll;
};
