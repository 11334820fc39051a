/*
 * Declares an editing dialog on the TT_SetForm base that overrides its show, check, save and
 * cancel steps. The data sets and the caller number are public members, open to be set from
 * outside. Inputs are kept in two maps keyed by field name, one for text and one for dates, beside
 * separate pointers for the combo boxes, the memo and the buttons. The module and client are held
 * by reference, so both must outlive the form.
 */
#pragma once

#include <T_Set.h>

#include <QMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDateEdit;

namespace kestrel {
class DataSet;
}

// "设置联系人信息": one contact person of a customer, whose name is unique within that
// customer.
class TSet_Cust_Bond_ManForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_Bond_ManForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    kestrel::DataSet* ContactData = nullptr;
    kestrel::DataSet* CustomerData = nullptr;
    QString CallerNumber;

    // A field that was never added gives null: QMap::value returns a default pointer for a missing
    // key and inserts nothing.
    QLineEdit* textEdit(const QString& field) const { return m_texts.value(field); }
    TLQDateEdit* dateEdit(const QString& field) const { return m_dates.value(field); }
    QComboBox* sexChoice() const { return m_sex; }
    QLineEdit* customerNameBox() const { return m_customerName; }
    QPushButton* moveButton() const { return m_move; }

    // The record's customer changed to another one (the "..." choice).
    void moveToCustomer(const QString& custId, const QString& custName);

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildBasic(QWidget* page);
    void buildDetails(QWidget* page);
    QLineEdit* addText(class QFormLayout* form, const QString& field);
    TLQDateEdit* addDate(class QFormLayout* form, const QString& field);
    void prepareRecord();
    void showRecord();
    void writeRecord();
    void dial(const QString& field);

    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    QMap<QString, QLineEdit*> m_texts;
    QMap<QString, TLQDateEdit*> m_dates;
    QComboBox* m_sex = nullptr;
    QComboBox* m_select1 = nullptr;
    QComboBox* m_select2 = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLineEdit* m_customerName = nullptr;
    QPushButton* m_move = nullptr;
    QCheckBox* m_main = nullptr;
    QList<QPushButton*> m_dialButtons;
};
