#pragma once

#include <T_Set.h>

#include <QStringList>

class QComboBox;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// "共享客户": which other users share one or several customers.
class TSet_Cust_ShareForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_ShareForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    QString CustID;     // one customer
    QStringList CustIDs; // several customers (CustID unused then)
    kestrel::DataSet* AvailableUsers = nullptr;
    kestrel::DataSet* ChosenUsers = nullptr;

    QComboBox* departmentChoice() const { return m_department; }
    TLQDBGrid* availableGrid() const { return m_available; }
    TLQDBGrid* chosenGrid() const { return m_chosen; }

    // ">", ">>", "<", "<<"
    void addSelected();
    void addAll();
    void removeSelected();
    void removeAll();
    // The users chosen, by key.
    QStringList chosenUserIds() const;

    void FormShow() override;
    void SaveData() override;

private:
    void filterDepartment(const QString& name);
    void choose(int availableRow);
    QList<int> selectedRows(const TLQDBGrid* grid) const;

    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    QComboBox* m_department = nullptr;
    TLQDBGrid* m_available = nullptr;
    TLQDBGrid* m_chosen = nullptr;
};
