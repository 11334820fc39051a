#pragma once

#include <T_Set.h>

class QComboBox;
class QLineEdit;
class QToolButton;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// "添加客户的新号码": adds NewNumber to the numbers (Cust_Phone) of the current customer of
// CustomerData, another customer chosen with "..." if need be; the numbers stay editable.
class TSet_CustNewPhoneForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_CustNewPhoneForm(TDM_ClientForm& client, QWidget* parent = nullptr);

    // The customers of the user, as the opener opened them: the named query of this name,
    // every customer the user may see.
    static QString customerQueryName();

    QString NewNumber;
    kestrel::DataSet* CustomerData = nullptr;
    bool Saved = false;

    // The name box and number list of the current customer.
    void InitData();
    // "...": the picked customer becomes the current one; one the data set lacks (added
    // since it was opened) is loaded by opening the data set again.
    void ChooseCustomerClick();
    // A double click on the list: the number in the box goes.
    void DeletePhone();
    // Enter in the box: its number joins the list.
    void AddTypedPhone();

    QLineEdit* nameBox() const { return m_name; }
    QComboBox* phoneList() const { return m_phones; }
    QStringList phoneItems() const;

protected:
    void FormShow() override;
    void SaveData() override;
    void CancelData() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillPhones(const QStringList& items);

    TDM_ClientForm& m_client;
    QLineEdit* m_name = nullptr;
    QToolButton* m_choose = nullptr;
    QComboBox* m_phones = nullptr;
    bool m_started = false;
};
