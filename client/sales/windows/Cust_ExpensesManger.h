#pragma once

#include "T_MDI.h"

#include <memory>

class ExpenseSheets;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class TAccountPostingsPage;
class TDM_ClientForm;
class TLQDBGrid;
class TSumGridView;

// "费用管理": the expense sheets the user may see, filtered by period, salesperson, type
// and customer, with the total of their amounts under the list.
class TCust_ExpensesMangerForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TCust_ExpensesMangerForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TCust_ExpensesMangerForm() override;

    ExpenseSheets& data() const { return *m_data; }
    TLQDBGrid* sheetGrid() const { return m_grid; }
    QMenu* sheetMenu() const { return m_menu; }
    QComboBox* periodChoice() const { return m_period; }
    QComboBox* departmentChoice() const { return m_department; }
    QComboBox* saleManChoice() const { return m_saleMan; }
    QComboBox* typeChoice() const { return m_type; }
    QLineEdit* customerBox() const { return m_customer; }
    QDateTimeEdit* fromDate() const { return m_from; }
    QDateTimeEdit* toDate() const { return m_to; }
    QLabel* totalLabel() const { return m_total; }
    // Page 0 the sheets, page 1 the accounting package's postings.
    QTabWidget* pages() const { return m_pages; }
    TAccountPostingsPage* accountingPage() const { return m_accounting; }
    // The sheets in the groups the user forms from the list's title menu, each with the
    // total of its amounts; shown in the list's place while grouped.
    TSumGridView* groupView() const { return m_groupView; }
    void groupSheets(int column); // a list column; -1 ends the grouping
    bool accountingPageVisible() const;

    void ShowStatus() override;
    void RefreshData() override;
    void UpdateMenuRights() override;

    void suiComboBox1Change(); // period
    void suiComboBox2Change(); // department: its salespeople
    void suiButton1Click();    // "查 询": the sheet filter
    void N1Click();            // new sheet
    void N2Click();            // edit or view the current sheet
    void N3Click();            // delete the current sheet

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* buildFilterBar();
    void LoadData();
    void fillChoices();
    void openEditor(int actionCode);
    void showTotal();
    void popupMenu(const QPoint& at);
    QString tableCaption() const;

    TDM_ClientForm* m_client;
    std::unique_ptr<ExpenseSheets> m_data;
    QComboBox* m_period = nullptr;
    QDateTimeEdit* m_from = nullptr;
    QDateTimeEdit* m_to = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_saleMan = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_customer = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QLabel* m_total = nullptr;
    QMenu* m_menu = nullptr;
    QTabWidget* m_pages = nullptr;
    TAccountPostingsPage* m_accounting = nullptr;
    TSumGridView* m_groupView = nullptr;
    QAction* m_new = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
};
