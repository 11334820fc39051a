#pragma once

#include "DataSetFieldAccess.h"
#include "FieldLineEdits.h"
#include "T_Set.h"

class TDM_ClientForm;
class TLQDateEdit;

// The personnel record editor: edits the current record of pmx_User_Action (action code
// 1) or appends one for the user the opener names (0).
class TSet_BaseData_UserActionForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_BaseData_UserActionForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QString UserSaleManID; // the user of a new record
    bool Saved = false;
    TLQDateEdit* DateEdit = nullptr;
    FieldLineEdits Fields;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_ClientForm* m_client;
    DataSetFieldAccess m_access{nullptr};
    bool m_started = false;
};
