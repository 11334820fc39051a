#pragma once

#include <T_Set.h>

class QLabel;
class QPlainTextEdit;
class TDM_MyOfficeForm;

// The notice of a plan or task addressed to the user; OK marks it read, closing it
// otherwise brings it back at the next start.
class TShow_MyOfficePlan_ReportForm : public TT_SetForm
{
    Q_OBJECT

public:
    TShow_MyOfficePlan_ReportForm(TDM_MyOfficeForm& module, const QString& planId,
                                  QWidget* parent = nullptr);

    // Shows the notice of planId modally, then reloads the plan lists that are idle.
    static void ShowPlanNotice(TDM_MyOfficeForm& module, const QString& planId);

    QString PlanID;
    bool Found = false;

    QLabel* headingLabel() const { return m_heading; }
    QLabel* titleLabel() const { return m_title; }
    QPlainTextEdit* contentBox() const { return m_content; }

protected:
    void FormShow() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_MyOfficeForm& m_module;
    bool m_started = false;
    QLabel* m_heading = nullptr;
    QLabel* m_title = nullptr;
    QPlainTextEdit* m_content = nullptr;
};
