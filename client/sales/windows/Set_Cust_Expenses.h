#pragma once

#include <T_Set.h>

#include <QMap>

#include <functional>

class ExpenseSheets;
class TDM_ClientForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TLQDateEdit;

namespace kestrel {
class DataSet;
}

// "设置费用": one expense sheet, created, edited, submitted or withdrawn; from the review
// queue (action codes 2 and 3) reviewed or its review cancelled. A reviewed sheet opens
// for viewing only.
class TSet_Cust_ExpensesForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_Cust_ExpensesForm(ExpenseSheets& data, QWidget* parent = nullptr);

    kestrel::DataSet* ExpenseData = nullptr;
    QString CustName;
    QString KeyAtOpen;

    QLineEdit* textEdit(const QString& field) const { return m_texts.value(field); }
    QPlainTextEdit* memoEdit(const QString& field) const { return m_memos.value(field); }
    TLQDateEdit* dateEdit() const { return m_date; }
    QComboBox* typeChoice() const { return m_type; }
    QPushButton* submitButton() const { return m_submit; }
    QPushButton* reviewButton() const { return m_review; }
    QPushButton* opportunityButton() const { return m_pickOpportunity; }
    QPushButton* staffButton() const { return m_pickStaff; }

    // The customer chosen with "...".
    void chooseCustomer(const QString& custName);
    // "提 交" / "取消提交": nothing is saved until OK.
    void suiButton3Click();
    // "审 核" / "取消审核": asked, then saved at once and closed.
    void suiButton4Click();

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildFields();
    QLineEdit* addText(class QFormLayout* form, const QString& field);
    QPlainTextEdit* addMemo(class QFormLayout* form, const QString& field);
    // A text box with a "..." button beside it that runs pick (disabled unless offered: no
    // area built the picker).
    QPushButton* addPicked(class QFormLayout* form, const QString& field, const char* buttonName,
                           bool offered, std::function<void()> pick);
    void prepareRecord();
    void showRecord();
    void writeRecord();
    void showFlags();
    void lockReviewed(bool reviewed);
    bool flag(const char* field) const;
    QString tableCaption() const;

    ExpenseSheets& m_data;
    TDM_ClientForm& m_client;
    QMap<QString, QLineEdit*> m_texts;
    QMap<QString, QPlainTextEdit*> m_memos;
    TLQDateEdit* m_date = nullptr;
    QLabel* m_applicant = nullptr;
    QComboBox* m_type = nullptr;
    QPushButton* m_pickCustomer = nullptr;
    QPushButton* m_pickOpportunity = nullptr;
    QPushButton* m_pickStaff = nullptr;
    QPushButton* m_submit = nullptr;
    QPushButton* m_review = nullptr;
};
