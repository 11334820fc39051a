#pragma once

#include <T_Set.h>

#include <DataSet.h>

class QLabel;
class QPushButton;
class TDM_ClientForm;

// "新客户来电": keeps the number of a caller who is no customer and no contact person, as a
// new customer, a new contact person of the current customer, or one more number of a
// customer. The dialog closes after any of the three has run.
class TSet_NewPhoneForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_NewPhoneForm(TDM_ClientForm& client, QWidget* parent = nullptr);

    QString CallerNumber;

    void AddContactClick();  // "添加联系人"
    void AddCustomerClick(); // "添加新客户"
    void AddNumberClick();   // "添加新号码"

    QLabel* messagePanel() const { return m_message; }
    QPushButton* customerButton() const { return m_customer; }
    QPushButton* numberButton() const { return m_number; }
    // The customers the number may go to, as "添加新号码" opened them.
    kestrel::DataSet& customerData() { return m_customers; }

protected:
    void FormShow() override;

private:
    // The user's customer list (the customer window's), opened when closed; false with the
    // message shown when it has no rows.
    bool hasCustomers(const QString& refusal);

    TDM_ClientForm& m_client;
    kestrel::DataSet m_customers;
    QLabel* m_message = nullptr;
    QPushButton* m_customer = nullptr;
    QPushButton* m_number = nullptr;
};
