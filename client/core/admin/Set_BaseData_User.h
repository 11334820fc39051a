#pragma once

#include "DataSetFieldAccess.h"
#include "FieldLineEdits.h"
#include "T_Set.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TDM_ClientForm;
class TLQComboBox;
class TLQDateEdit;

// The user editor of the staff register: edits the current user of pmx_User_Sale_Man
// (action code 1) or appends one (0), who then also joins the query rights of the general
// managers.
class TSet_BaseData_UserForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_BaseData_UserForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    bool Saved = false;
    QString DefaultDepartmentID; // preselected for a new user (the register's tree node)
    QString UserID;              // the edited or new user's key

    FieldLineEdits Fields;
    QComboBox* SexCombo = nullptr;
    TLQComboBox* DepartmentCombo = nullptr;
    TLQComboBox* FuncCombo = nullptr;
    TLQDateEdit* BirthdayEdit = nullptr;
    TLQDateEdit* InDateEdit = nullptr;
    TLQDateEdit* OutDateEdit = nullptr;
    QCheckBox* ManagerCheck = nullptr;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    kestrel::DataSet* users() const;
    TDM_ClientForm* m_client;
    DataSetFieldAccess m_access{nullptr};
    QList<QWidget*> m_telephonyRows;
    bool m_started = false;
};
