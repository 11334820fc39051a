#pragma once

#include "FieldLineEdits.h"
#include "T_Set.h"

class TDM_ClientForm;

// The department editor of the staff register: edits the current department of
// pmx_User_Department (action code 1) or appends one (0).
class TSet_BaseData_DepartmentForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_BaseData_DepartmentForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    bool Saved = false;
    FieldLineEdits Fields;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_ClientForm* m_client;
    bool m_started = false;
};
