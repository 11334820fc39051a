/*
 * Edits the phone numbers of one customer and brings in a new one. The customer is the current row
 * of CustomerData, and the combo box holds the working list, which reaches the data set only in
 * SaveData. An opener sets CustomerData and NewNumber before showing the form, because the first
 * FormShow builds the list from both. Picking another customer moves the cursor and builds the
 * list again, which drops edits not yet saved.
 */
#include "Set_CustNewPhone.h"

#include "NewPhoneRules.h"

#include <AreaOpeners.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <OpenerBinding.h>

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {
const QString kKey = QStringLiteral("Cust_ID");
const QString kName = QStringLiteral("Cust_Name");
const QString kPhone = QStringLiteral("Cust_Phone");
} // namespace

TSet_CustNewPhoneForm::TSet_CustNewPhoneForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_CustNewPhoneForm"));
    setWindowTitle(QStringLiteral("添加客户的新号码"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    auto* nameRow = new QHBoxLayout;
    m_name = new QLineEdit(contentPanel());
    m_name->setObjectName(QStringLiteral("Cust_Name"));
    m_name->setEnabled(false);
    m_name->setMinimumWidth(220);
    m_choose = new QToolButton(contentPanel());
    m_choose->setText(QStringLiteral("..."));
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_choose);
    form->addRow(client.fieldCaption(kName), nameRow);
    m_phones = new QComboBox(contentPanel());
    m_phones->setObjectName(QStringLiteral("Cust_Phone"));
    m_phones->setEditable(true);
    // NoInsert stops Qt from adding the typed text itself on Enter; AddTypedPhone adds it instead,
    // so that blanks and duplicates stay out and the list is sorted again.
    m_phones->setInsertPolicy(QComboBox::NoInsert);
    m_phones->setToolTip(QStringLiteral("回车添加一个电话,双击删除选中的电话"));
    // In an editable combo box the double click lands on the inner line edit, so the filter has to
    // sit there and not on the box.
    m_phones->lineEdit()->installEventFilter(this);
    form->addRow(client.fieldCaption(kPhone), m_phones);
    OpenerBinding::bind(m_choose, AreaOpeners::pickCustomer, [this] { ChooseCustomerClick(); });
    connect(m_phones->lineEdit(), &QLineEdit::returnPressed, this,
            &TSet_CustNewPhoneForm::AddTypedPhone);
}

QString TSet_CustNewPhoneForm::customerQueryName()
{
    return QStringLiteral("pmx_CustManage");
}

void TSet_CustNewPhoneForm::FormShow()
{
    TT_SetForm::FormShow();
    // InitData on a later show would throw away the edits made since the first one.
    if (m_started)
        return;
    m_started = true;
    InitData();
}

QStringList TSet_CustNewPhoneForm::phoneItems() const
{
    QStringList items;
    for (int i = 0; i < m_phones->count(); ++i)
        items << m_phones->itemText(i);
    return items;
}

void TSet_CustNewPhoneForm::fillPhones(const QStringList& items)
{
    QStringList shown = items;
    // The lists handed back from phoneItems already contain the blank entry. Taking it out here
    // and adding it last keeps it from piling up or being sorted among the numbers: two numbers
    // give three entries, with the first number current.
    shown.removeAll(NewPhoneRules::BlankEntry());
    NewPhoneRules::SortItems(shown);
    m_phones->clear();
    m_phones->addItems(shown);
    m_phones->setCurrentIndex(shown.isEmpty() ? -1 : 0);
    if (shown.isEmpty())
        m_phones->setEditText(QString());
    m_phones->addItem(NewPhoneRules::BlankEntry());
}

void TSet_CustNewPhoneForm::InitData()
{
    // Without a current row there is nothing to read, so the name is emptied and the list is left
    // with its blank entry.
    if (!CustomerData || !CustomerData->isActive() || CustomerData->isEmpty()) {
        m_name->clear();
        fillPhones({});
        return;
    }
    m_name->setText(CustomerData->text(kName));
    m_name->setToolTip(CustomerData->text(kKey));
    fillPhones(NewPhoneRules::PhoneItems(CustomerData->text(kPhone), NewNumber));
}

void TSet_CustNewPhoneForm::ChooseCustomerClick()
{
    QString custId, custName;
    if (!AreaOpeners::pickCustomer || !AreaOpeners::pickCustomer(this, custId, custName) ||
        !CustomerData)
        return;
    // Moving the cursor is the whole choice: InitData and SaveData both work on whichever row is
    // current.
    if (!CustomerData->locate(kKey, custId)) {
        m_client.ReopenDataSet(*CustomerData);
        if (!CustomerData->locate(kKey, custId))
            return; // not the user's to change: the shown customer stays the saved one
    }
    InitData();
}

void TSet_CustNewPhoneForm::DeletePhone()
{
    const QStringList items = NewPhoneRules::RemoveItem(phoneItems(), m_phones->currentText());
    // Both counts include the blank entry, so they can be compared: two numbers make 3, and 2 are
    // left once one goes. Equal counts mean nothing was removed and the box stays as it is.
    if (items.size() == m_phones->count())
        return;
    fillPhones(items);
}

void TSet_CustNewPhoneForm::AddTypedPhone()
{
    const QString typed = m_phones->currentText();
    QStringList items = phoneItems();
    if (typed.trimmed().isEmpty() || items.contains(typed))
        return;
    items << typed;
    fillPhones(items);
    // Sorting may have put the new number anywhere and fillPhones selects the first one, so the
    // new one is looked up by its text.
    m_phones->setCurrentIndex(m_phones->findText(typed));
}

bool TSet_CustNewPhoneForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_phones->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        DeletePhone();
        // Consuming the event keeps the line edit from also selecting the word under the mouse.
        return true;
    }
    return TT_SetForm::eventFilter(watched, event);
}

void TSet_CustNewPhoneForm::SaveData()
{
    if (!CustomerData || !CustomerData->isActive() || CustomerData->isEmpty())
        return;
    CustomerData->edit();
    // The text in the box goes along with the list, so SavedPhones also sees a number typed
    // without Enter.
    CustomerData->setValue(kPhone,
                           NewPhoneRules::SavedPhones(phoneItems(), m_phones->currentText()));
    CustomerData->post();
    m_client.SaveUpdates(QStringLiteral("Customers"), kKey, {CustomerData});
    Saved = true;
    // The customer window's list shows the new number.
    if (TDM_UserForm* module = m_client.module(QStringLiteral("DM_CustManageForm"))) {
        // That window's list is looked up separately from CustomerData, so it is closed and opened
        // again to read the saved numbers. A null module or list skips this step.
        if (kestrel::DataSet* list = module->dataSet(QStringLiteral("pmx_CustManage"))) {
            list->close();
            m_client.OpenDataSetForUser(*list, true);
        }
    }
}

void TSet_CustNewPhoneForm::CancelData()
{
    if (!CustomerData || !CustomerData->isActive())
        return;
    // An edit still open is dropped first; changes posted but still pending are then taken back by
    // cancelUpdates.
    CustomerData->cancel();
    if (CustomerData->hasChanges())
        CustomerData->cancelUpdates();
}
