/*
 * Declares a modal editor that works on the current row of a dataset in the module, so the caller
 * passes no report, only the action and a class name. The module is held by reference and must
 * outlive the dialog.
 */
#pragma once

#include <T_Set.h>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class TDM_MyOfficeForm;
class TLQDateEdit;

// The work-report editor on pmx_Plan_WorkReport: a new report of the user (action 0) with
// a class preselected, or the current one.
class TSet_Plan_WorkReportForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_Plan_WorkReportForm(TDM_MyOfficeForm& module, const QString& className,
                             QWidget* parent = nullptr);

    static void Run(TDM_MyOfficeForm& module, int action, const QString& className,
                    QWidget* parent);

    // Holds the result of SaveReport and stays false after a cancel.
    bool Saved = false;

    QComboBox* classBox() const { return m_class; }
    TLQDateEdit* dateEdit() const { return m_date; }
    QPlainTextEdit* contentBox() const { return m_content; }
    QLabel* classLabel() const { return m_classLabel; }

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_MyOfficeForm& m_module;
    // Matched against the names in the class box on the first show; an unknown name selects
    // nothing.
    QString m_className;
    bool m_started = false;
    QLabel* m_classLabel = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_contentLabel = nullptr;
    QComboBox* m_class = nullptr;
    TLQDateEdit* m_date = nullptr;
    QPlainTextEdit* m_content = nullptr;
};
