#pragma once

#include <T_Set.h>

class QPlainTextEdit;
class QPushButton;
class TDM_MyOfficeForm;

// The status report editor on pmx_Plan_WorkPlan_Report: a new report on the current plan
// (action 0) or the current report; the plan's owner reviews it.
class TSet_MyOfficePlan_ReportForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_MyOfficePlan_ReportForm(TDM_MyOfficeForm& module, QWidget* parent = nullptr);

    static void Run(TDM_MyOfficeForm& module, int action, bool viewOnly, QWidget* parent);

    bool ViewOnly = false;
    bool Saved = false;

    void ReviewClicked();

    QPlainTextEdit* contentBox() const { return m_content; }
    QPushButton* reviewButton() const { return m_review; }

protected:
    void FormShow() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_MyOfficeForm& m_module;
    bool m_started = false;
    QPlainTextEdit* m_content = nullptr;
    QPushButton* m_review = nullptr;
};
