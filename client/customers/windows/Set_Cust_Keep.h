/*
 * Declares the dialog that edits one contact record. An opener sets ActionCode, the public
 * datasets and any presets, then runs the dialog, as the opportunity editor does for its
 * follow-ups. FormShow, CheckData, SaveData and CancelData override the base form's steps, and the
 * private helpers split that work up. The datasets are handed in from outside, so the form works
 * on data its opener can also see.
 */
#pragma once

#include <T_Set.h>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDateEdit;

namespace kestrel {
class DataSet;
}

// "设置联系记录": one contact with a customer. Its save moves the customer's contact
// dates and keeps an expense sheet in step with the record's cost, all in one update call.
class TSet_Cust_KeepForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_KeepForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    // Set before the dialog is run. These are plain pointers that start null, so whatever an
    // opener leaves out stays null.
    kestrel::DataSet* CustomerData = nullptr;
    kestrel::DataSet* KeepData = nullptr;
    kestrel::DataSet* ContactData = nullptr;
    // The opportunity editor sets this for a new record: its action code 0 gives true, 1 gives
    // false. Its follow-up list in turn keeps records whose Cust_Keep_IsQuote is not 0.
    bool IsQuote = false;
    QString TrackDate;   // preset of a new record's date ("yyyy-MM-dd")
    QString ContactName; // preset of the contact person
    kestrel::DataSet* ExpenseData = nullptr;
    QString SavedKeepID; // the saved record's key, empty when nothing was saved

    TLQDateEdit* trackDateEdit() const { return m_trackDate; }
    TLQDateEdit* nextDateEdit() const { return m_nextDate; }
    QComboBox* fashionChoice() const { return m_fashion; }
    QComboBox* natureChoice() const { return m_nature; }
    QComboBox* contactChoice() const { return m_contact; }
    QComboBox* typeChoice() const { return m_type; }
    QPlainTextEdit* contentEdit() const { return m_content; }
    QPlainTextEdit* feedbackEdit() const { return m_feedback; }
    QListWidget* contentChecks() const { return m_contentChecks; }
    QLineEdit* timeEdit() const { return m_time; }
    QLineEdit* moneyEdit() const { return m_money; }

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildRecord(QWidget* page);
    void buildBottom();
    void fillChoices();
    void prepareRecord();
    void showRecord();
    void lockSubmittedSheet();
    void applyAgeLock();
    void writeRecord();
    void keepSheetInStep();
    void createSheet();
    int sheetRow() const;
    double money() const;
    QString trackDateText() const;
    void checkToMemo(QListWidgetItem* item, QPlainTextEdit* memo, const QString& field);

    // Held as references, so the module and its client must outlive the dialog.
    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    TLQDateEdit* m_trackDate = nullptr;
    TLQDateEdit* m_nextDate = nullptr;
    QComboBox* m_fashion = nullptr;
    QComboBox* m_nature = nullptr;
    QComboBox* m_contact = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_callType = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QPlainTextEdit* m_feedback = nullptr;
    QListWidget* m_contentChecks = nullptr;
    QListWidget* m_feedbackChecks = nullptr;
    QLineEdit* m_time = nullptr;
    QLineEdit* m_money = nullptr;
    QLineEdit* m_callPhone = nullptr;
    QLineEdit* m_callChild = nullptr;
    QPushButton* m_memoButton = nullptr;
    bool m_newRecord = false;
};
