#pragma once

#include <T_MDI.h>

class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QWidget;
class TConditionPanels;
class TConditionRows;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// "联系人管理": the contact persons of every customer the user's rights group may see,
// found by up to six conditions and a birthday range.
class TCustBandManForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TCustBandManForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    TConditionRows* conditionRows() const { return m_rows; }
    QComboBox* periodChoice() const { return m_period; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPushButton* queryButton() const;
    QWidget* secondPanel() const;
    QWidget* thirdPanel() const;
    TLQDBGrid* grid() const { return m_grid; }
    QMenu* gridMenu() const { return m_menu; }
    kestrel::DataSet& Contacts() const;

    // The run of both "查 询" buttons.
    void QueryClick();
    void ShowStatus() override;
    void UpdateMenuRights() override;

protected:
    void FormShow() override;

private:
    void buildPanels();
    void buildMenu();
    void layoutByScreenWidth();
    void PeriodChanged();
    // False when the count check ends the run.
    bool GetData();
    void QueryProgress(const QString& what);

    TDM_ClientForm* m_client;
    TDM_CustManageForm* m_module;
    kestrel::DataSet* m_contacts = nullptr; // the window's view of the contact list
    TConditionRows* m_rows = nullptr;
    QComboBox* m_period = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    TConditionPanels* m_panels = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_editCustomer = nullptr;
    QMenu* m_sms = nullptr;
};
