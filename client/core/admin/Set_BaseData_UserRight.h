#pragma once

#include "T_Set.h"

class QCheckBox;
class QComboBox;
class TDM_ClientForm;
class TLQComboBox;

namespace kestrel {
class DataSet;
}

// The operator account editor, opened from the rights window: binds a user to a rights
// group and holds the disabled flag. Edits the current row of pmx_Right_UserRight (action
// code 1) or appends one (0); a new account has no password until one is set with the
// password dialog.
class TSet_BaseData_UserRightForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_BaseData_UserRightForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    bool Saved = false;
    QComboBox* DepartmentCombo = nullptr;
    TLQComboBox* UserCombo = nullptr;
    TLQComboBox* GroupCombo = nullptr;
    QCheckBox* ForbidCheck = nullptr;

    // The department list's change: the user list shows that department's users.
    void DepartmentChanged();

protected:
    void FormShow() override;
    void FormClose() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    kestrel::DataSet* accounts() const;
    kestrel::DataSet* users() const;
    TDM_ClientForm* m_client;
    bool m_started = false;
};
