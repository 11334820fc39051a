#pragma once

#include <T_Set.h>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TDM_MyOfficeForm;
class TLQDateEdit;

// The plan editor on the current row of pmx_Plan_WorkPlan: a new plan or task (action 0),
// or the current one to edit, approve, or, for an executor, to report the percent done.
class TSet_MyOfficePlanForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_MyOfficePlanForm(TDM_MyOfficeForm& module, QWidget* parent = nullptr);

    // Creates the editor with action and caption, runs it modally and frees it.
    static void Run(TDM_MyOfficeForm& module, int action, const QString& caption, QWidget* parent);

    bool Ready = false;
    bool Saved = false;
    bool ViewMode = false;

    void UpdatePlanState();
    void PlanFormClicked();
    void TaskFormClicked();
    void NotifyClicked();
    void ReviewClicked();

    QLineEdit* titleEdit() const { return m_title; }
    TLQDateEdit* beginEdit() const { return m_begin; }
    TLQDateEdit* endEdit() const { return m_end; }
    QComboBox* stateBox() const { return m_state; }
    QComboBox* classBox() const { return m_class; }
    QSpinBox* progressSpin() const { return m_progress; }
    QPlainTextEdit* contentEdit() const { return m_content; }
    QRadioButton* planRadio() const { return m_planForm; }
    QRadioButton* taskRadio() const { return m_taskForm; }
    QCheckBox* notifyCheck() const { return m_notify; }
    QPushButton* reviewButton() const { return m_review; }

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildLayout();
    void loadFields();
    void storeFields();
    bool isTask() const;

    TDM_MyOfficeForm& m_module;
    bool m_started = false;
    QLineEdit* m_title = nullptr;
    TLQDateEdit* m_begin = nullptr;
    TLQDateEdit* m_end = nullptr;
    QComboBox* m_state = nullptr;
    QComboBox* m_class = nullptr;
    QSpinBox* m_progress = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QRadioButton* m_planForm = nullptr;
    QRadioButton* m_taskForm = nullptr;
    QCheckBox* m_notify = nullptr;
    QPushButton* m_review = nullptr;
    QPushButton* m_memo = nullptr;
};
