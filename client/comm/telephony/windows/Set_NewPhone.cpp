/*
 * Sends the number of an unknown caller down one of three paths. A new contact or a new customer
 * goes through an AreaOpeners hook, while an additional number is edited in TSet_CustNewPhoneForm
 * over the query held in m_customers. The contact and number paths need an existing customer,
 * which hasCustomers checks first. An action that has run ends the dialog with reject, so that
 * result does not mean the number was dropped; a refused action leaves the dialog open.
 */
#include "Set_NewPhone.h"

#include "NewPhoneRules.h"
#include "Set_CustNewPhone.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <OpenerBinding.h>

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCustomerList = QStringLiteral("pmx_CustManage");
} // namespace

TSet_NewPhoneForm::TSet_NewPhoneForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_NewPhoneForm"));
    setWindowTitle(QStringLiteral("新客户来电"));
    ActionCode = 0;
    m_message = new QLabel(contentPanel());
    m_message->setObjectName(QStringLiteral("Panel1"));
    m_message->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(m_message);

    okButton()->setText(QStringLiteral("添加联系人"));
    // Removes the clicked connections from this button to the form, so that the button does not
    // also run the base's handling. It has to come before the bind below, whose own connection
    // could otherwise be cut too.
    disconnect(okButton(), &QPushButton::clicked, this, nullptr);
    OpenerBinding::bind(okButton(), AreaOpeners::newContactForCaller,
                        [this] { AddContactClick(); });
    m_customer = new QPushButton(QStringLiteral("添加新客户"), bottomPanel());
    m_customer->setAutoDefault(false);
    OpenerBinding::bind(m_customer, AreaOpeners::newCustomerForCaller,
                        [this] { AddCustomerClick(); });
    m_number = new QPushButton(QStringLiteral("添加新号码"), bottomPanel());
    m_number->setAutoDefault(false);
    connect(m_number, &QPushButton::clicked, this, &TSet_NewPhoneForm::AddNumberClick);
    // The three actions stand before "取 消".
    if (auto* buttons = qobject_cast<QBoxLayout*>(bottomPanel()->layout())) {
        // Both buttons go in at the same index, so the one inserted last stands first. With cancel
        // at 1, the order becomes OK, customer, number, cancel.
        const int at = buttons->indexOf(cancelButton());
        buttons->insertWidget(at, m_number);
        buttons->insertWidget(at, m_customer);
    }
}

void TSet_NewPhoneForm::FormShow()
{
    TT_SetForm::FormShow();
    // CallerNumber is set after construction, so the text has to wait until the dialog is shown.
    m_message->setText(NewPhoneRules::NoticeText(CallerNumber));
}

bool TSet_NewPhoneForm::hasCustomers(const QString& refusal)
{
    TDM_UserForm* module = m_client.module(QStringLiteral("DM_CustManageForm"));
    kestrel::DataSet* customers = module ? module->addDataSet(kCustomerList) : nullptr;
    if (customers && !customers->isActive())
        m_client.OpenDataSetForUser(*customers, true);
    // Tested again after the attempt to open, so a list that stayed closed is refused just like an
    // empty one or a missing module.
    if (customers && customers->isActive() && !customers->isEmpty())
        return true;
    ClientDialogs::ShowInfo(refusal);
    return false;
}

void TSet_NewPhoneForm::AddContactClick()
{
    // The hook is tested first, so without it the customer list is neither opened nor complained
    // about.
    if (!AreaOpeners::newContactForCaller ||
        !hasCustomers(NewPhoneRules::NoCustomerForContactText()))
        return;
    AreaOpeners::newContactForCaller(this, CallerNumber);
    reject();
}

void TSet_NewPhoneForm::AddCustomerClick()
{
    if (!AreaOpeners::newCustomerForCaller)
        return;
    AreaOpeners::newCustomerForCaller(this, CallerNumber);
    reject();
}

void TSet_NewPhoneForm::AddNumberClick()
{
    if (!hasCustomers(NewPhoneRules::NoCustomerForNumberText()))
        return;
    // This is a separate data set from the list hasCustomers looked at, so the editor can move its
    // cursor without moving that list's.
    if (!m_customers.isActive())
        m_client.OpenNamedQuery(m_customers, TSet_CustNewPhoneForm::customerQueryName());
    TSet_CustNewPhoneForm editor(m_client, this);
    editor.ActionCode = 0;
    editor.CustomerData = &m_customers;
    editor.NewNumber = CallerNumber;
    editor.exec();
    reject();
}
