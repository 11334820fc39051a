#pragma once

#include <T_Set.h>

#include <QStringList>

class QComboBox;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDBGrid;
class TUserDualList;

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

    QComboBox* departmentChoice() const;
    TLQDBGrid* availableGrid() const;
    TLQDBGrid* chosenGrid() const;

    void addSelected();
    void addAll();
    void removeSelected();
    void removeAll();
    // The users chosen, by key.
    QStringList chosenUserIds() const;

    void FormShow() override;
    void SaveData() override;

private:
    TDM_CustManageForm& m_module;
    TUserDualList* m_lists = nullptr;
};
