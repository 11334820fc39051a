#pragma once

#include <T_Set.h>

class QListWidget;
class TDM_CustManageForm;

// "客户分类设置": the lookup table by which the user's customers are grouped in the
// customer window's tree.
class TSet_Cust_GroupForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_GroupForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    QListWidget* choices() const { return m_list; }

    void SaveData() override;

private:
    TDM_CustManageForm& m_module;
    QListWidget* m_list = nullptr;
};
