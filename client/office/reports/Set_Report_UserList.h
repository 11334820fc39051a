#pragma once

#include <T_Set.h>

class TDM_MyOfficeForm;
class UserChooser;

// Chooses the readers of the current work report ("提交工作报告"); OK replaces its reader
// rows.
class TSet_Report_UserListForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Report_UserListForm(TDM_MyOfficeForm& module, QWidget* parent = nullptr);

    static void Run(TDM_MyOfficeForm& module, QWidget* parent);

    bool Saved = false;
    UserChooser* chooser() const { return m_chooser; }

protected:
    void SaveData() override;

private:
    TDM_MyOfficeForm& m_module;
    UserChooser* m_chooser = nullptr;
};
