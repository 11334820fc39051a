/*
 * Declares the dialog that records the end of a customer relation: a reason, a date and a memo,
 * handled by overriding the show, check, save and cancel steps of TT_SetForm.
 */
#pragma once

#include <T_Set.h>

class QComboBox;
class QPlainTextEdit;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDateEdit;

namespace kestrel {
class DataSet;
}

// "设置终止原因": the end of the cooperation with a customer (one Cust_Stop row).
class TSet_Cust_StopForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_StopForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    // Starts null and is no constructor argument, so the opener has to assign it.
    kestrel::DataSet* StopData = nullptr;
    QString CustID;

    QComboBox* reasonChoice() const { return m_reason; }
    TLQDateEdit* dateEdit() const { return m_date; }
    QPlainTextEdit* memoEdit() const { return m_memo; }

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void writeRecord();

    // Held by reference, so module and client must outlive the form.
    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    QComboBox* m_reason = nullptr;
    TLQDateEdit* m_date = nullptr;
    QPlainTextEdit* m_memo = nullptr;
};
