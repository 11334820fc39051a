#pragma once

#include <T_Set.h>

class QListWidget;
class TDM_ClientForm;

// "设置显示字段": which of the customer grids' 31 columns are shown on this machine (kept in
// UserCtrl.dll, key "隐藏字段" of "客户管理", as the indexes of the hidden ones).
class TSelectCustomerField : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSelectCustomerField(TDM_ClientForm& client, QWidget* parent = nullptr);

    QListWidget* fieldList() const { return m_list; }

    bool CheckData() override;
    void SaveData() override;

private:
    TDM_ClientForm& m_client;
    QListWidget* m_list = nullptr;
};
