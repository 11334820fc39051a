#pragma once

#include <T_Set.h>

class TDM_MyOfficeForm;
class UserChooser;

// Chooses the executors of a task, or the users a plan is submitted to, among all users;
// OK stores them as the plan's addressees.
class TMyOfficePlan_AllotTaskForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TMyOfficePlan_AllotTaskForm(TDM_MyOfficeForm& module, QWidget* parent = nullptr);

    static void Run(TDM_MyOfficeForm& module, const QString& caption, QWidget* parent);

    bool Saved = false;
    UserChooser* chooser() const { return m_chooser; }

protected:
    void SaveData() override;

private:
    TDM_MyOfficeForm& m_module;
    UserChooser* m_chooser = nullptr;
};
