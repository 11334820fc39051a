/*
 * Edits one contact person of a customer, new or existing. FormShow() fills the drop-downs, puts
 * the record into an edit state and copies it to the controls; OK checks the name and then writes
 * the controls back and sends the row, while cancelling drops the pending changes. Text and date
 * controls are kept in maps by field name, which is what ties them to the record. ContactData and
 * CustomerData must be set before the form is shown, or it stays without a record.
 */
#include "Set_Cust_Bond_Man.h"

#include "DM_CustManage.h"
#include "LookupChoice.h"
#include "SelectCustomer.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <LQDateEdit.h>
#include <OpenerBinding.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// The plain text fields that follow the birthday on the first page, in display order. A field
// added here is also loaded and saved, since addText() registers it.
const QStringList& basicTexts()
{
    static const QStringList fields{"Cust_Bond_Man_Department", "Cust_Bond_Man_Func",
                                    "Cust_Bond_Man_PhoneWork",  "Cust_Bond_Man_Mobile",
                                    "Cust_Bond_Man_PhoneHome",  "Cust_Bond_Man_Mail",
                                    "Cust_Bond_Man_MSN",        "Cust_Bond_Man_Address"};
    return fields;
}

// Decides which text fields get a dial button beside them.
const QStringList& phoneFields()
{
    static const QStringList fields{"Cust_Bond_Man_PhoneWork", "Cust_Bond_Man_Mobile",
                                    "Cust_Bond_Man_PhoneHome"};
    return fields;
}

// True for a non-empty run of digits: "0101234" passes, while "010-1234" and "+86" do not because
// of their signs.
bool isNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

TSet_Cust_Bond_ManForm::TSet_Cust_Bond_ManForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_Cust_Bond_ManForm"));
    setWindowTitle(QStringLiteral("设置联系人信息"));
    LabelGap = 8;
    GroupGap = 35;
    auto* pages = new QTabWidget(contentPanel());
    auto* basic = new QWidget(pages);
    auto* details = new QWidget(pages);
    pages->addTab(basic, QStringLiteral("基本信息"));
    pages->addTab(details, QStringLiteral("详细信息"));
    buildBasic(basic);
    buildDetails(details);
    auto* layout = new QVBoxLayout(contentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    m_main = new QCheckBox(m_client.fieldCaption(QStringLiteral("Cust_Bond_Man_IfMain")),
                           bottomPanel());
    m_main->setObjectName(QStringLiteral("Cust_Bond_Man_IfMain"));
    // In the button row, in front of the buttons, so that it takes the room its caption needs.
    if (auto* row = qobject_cast<QBoxLayout*>(bottomPanel()->layout()))
        row->insertWidget(0, m_main);
    resize(520, 560);
}

QLineEdit* TSet_Cust_Bond_ManForm::addText(QFormLayout* form, const QString& field)
{
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(field);
    // showRecord() and writeRecord() walk this map and use the key as the field name, so
    // registering the control is all it takes to load and save it.
    m_texts.insert(field, edit);
    if (!phoneFields().contains(field)) {
        form->addRow(m_client.fieldCaption(field), edit);
        return edit;
    }
    auto* dialButton = new QPushButton(QStringLiteral("拔号"), form->parentWidget());
    dialButton->setToolTip(QStringLiteral("拔打客户电话"));
    OpenerBinding::bind(dialButton, AreaOpeners::dialNumber, [this, field] { dial(field); });
    // The dial buttons belong to systems with a telephone switch.
    dialButton->setVisible(m_client.TelephonyOn);
    // The button goes beside the edit in one form row, so both share the field's caption.
    m_dialButtons << dialButton;
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(dialButton);
    form->addRow(m_client.fieldCaption(field), row);
    return edit;
}

TLQDateEdit* TSet_Cust_Bond_ManForm::addDate(QFormLayout* form, const QString& field)
{
    auto* edit = new TLQDateEdit(form->parentWidget());
    edit->setObjectName(field);
    // Same scheme as m_texts, but kept apart because dates are read and cleared through other
    // calls.
    m_dates.insert(field, edit);
    form->addRow(m_client.fieldCaption(field), edit);
    return edit;
}

void TSet_Cust_Bond_ManForm::buildBasic(QWidget* page)
{
    auto* form = new QFormLayout(page);
    addText(form, QStringLiteral("Cust_Bond_Man_Name"));
    m_sex = new QComboBox(page);
    m_sex->setObjectName(QStringLiteral("Cust_Bond_Man_Sex"));
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Bond_Man_Sex")), m_sex);
    addDate(form, QStringLiteral("Cust_Bond_Man_Birthday"));
    for (const QString& field : basicTexts())
        addText(form, field);
    m_customerName = new QLineEdit(page);
    m_customerName->setObjectName(QStringLiteral("CustName"));
    // The name is display only. The customer changes through the button beside it, which also sets
    // the Cust_ID that the record stores.
    m_customerName->setReadOnly(true);
    m_move = new QPushButton(QStringLiteral("..."), page);
    connect(m_move, &QPushButton::clicked, this, [this] {
        QString custId, custName;
        // A cancelled picker gives false, and the contact stays with its customer.
        if (TSelectCustomerForm::SelectCustomer(m_module, this, custId, custName))
            moveToCustomer(custId, custName);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_customerName, 1);
    row->addWidget(m_move);
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Name")), row);
}

void TSet_Cust_Bond_ManForm::buildDetails(QWidget* page)
{
    auto* form = new QFormLayout(page);
    addText(form, QStringLiteral("Cust_Bond_Man_TextCustom1"));
    addText(form, QStringLiteral("Cust_Bond_Man_TextCustom2"));
    m_select1 = new QComboBox(page);
    // The control is named after the key field, though showRecord() selects by the name field; the
    // key travels as item data.
    m_select1->setObjectName(QStringLiteral("Cust_Bond_Man_SelectCustom1ID"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Bond_Man_SelectCustom1ID")), m_select1);
    m_select2 = new QComboBox(page);
    m_select2->setObjectName(QStringLiteral("Cust_Bond_Man_SelectCustom2ID"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Bond_Man_SelectCustom2ID")), m_select2);
    addDate(form, QStringLiteral("Cust_Bond_Man_DateCustom1"));
    addDate(form, QStringLiteral("Cust_Bond_Man_DateCustom2"));
    m_memo = new QPlainTextEdit(page);
    m_memo->setObjectName(QStringLiteral("Cust_Bond_Man_Memo"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Bond_Man_Memo")), m_memo);
}

void TSet_Cust_Bond_ManForm::FormShow()
{
    TT_SetForm::FormShow();
    // The set is replaced by what EditorView::held() returns, so all later steps work on that
    // result; it may be null, which is tested below.
    ContactData =
        EditorView::held(ContactData, ActionCode, QStringLiteral("Cust_Bond_Man_ID"), this);
    // Passes 1 instead of ActionCode, because the customer already exists even when the contact is
    // new.
    CustomerData = EditorView::held(CustomerData, 1, QStringLiteral("Cust_ID"), this);
    // Both drop-downs have to be filled before showRecord(), which can select only names that are
    // already in them.
    LookupChoice::fill(m_select1,
                       LookupChoice::lookupSet(m_client, QStringLiteral("pmx_Cust_Bond_Man_SelectCustom1")),
                       QStringLiteral("Cust_Bond_Man_SelectCustom1Name"),
                       QStringLiteral("Cust_Bond_Man_SelectCustom1ID"));
    LookupChoice::fill(m_select2,
                       LookupChoice::lookupSet(m_client, QStringLiteral("pmx_Cust_Bond_Man_SelectCustom2")),
                       QStringLiteral("Cust_Bond_Man_SelectCustom2Name"),
                       QStringLiteral("Cust_Bond_Man_SelectCustom2ID"));
    // With either set missing the form still opens, but empty; CheckData() then refuses OK if it
    // is the contact that is missing.
    if (!ContactData || !CustomerData)
        return;
    prepareRecord();
    showRecord();
    m_texts.value(QStringLiteral("Cust_Bond_Man_Name"))->setFocus();
}

void TSet_Cust_Bond_ManForm::prepareRecord()
{
    // Without a custom caption the default is used, so a new contact is titled "新增联系人信息" and an
    // existing one "编辑联系人信息".
    const QString table = CustomCaptions::caption(m_client.CustomTableName(),
                                                  QStringLiteral("Cust_Bond_Man"),
                                                  QStringLiteral("联系人信息"));
    setWindowTitle((ActionCode != 0 ? QStringLiteral("编辑") : QStringLiteral("新增")) + table);
    m_customerName->setText(CustomerData->text(u"Cust_Name"));
    // A refused save left the row pending: it is taken up again as it is.
    if (ContactData->state() != DataSet::State::Browse)
        return;
    // ActionCode 0 means a new contact; any other value edits the current row.
    if (ActionCode != 0) {
        ContactData->edit();
        return;
    }
    ContactData->append();
    // The key is made here on the client, so the duplicate check and the save already have one to
    // work with.
    ContactData->setValue(u"Cust_Bond_Man_ID", TDM_ClientForm::NewGuid());
    ContactData->setValue(u"Cust_ID", CustomerData->text(u"Cust_ID"));
    ContactData->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    ContactData->setValue(u"Cust_Bond_Man_Sex", QStringLiteral("男"));
    ContactData->setValue(u"Cust_Bond_Man_IfMain", 0);
    // The number goes into both the mobile and the work field, as nothing here tells which kind it
    // is; the user can correct either.
    ContactData->setValue(u"Cust_Bond_Man_Mobile", CallerNumber);
    ContactData->setValue(u"Cust_Bond_Man_PhoneWork", CallerNumber);
}

void TSet_Cust_Bond_ManForm::showRecord()
{
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setText(ContactData->text(it.key()));
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it)
        it.value()->setDateText(ContactData->text(it.key()));
    // A stored value other than the two items is not found, and the box then shows no choice.
    m_sex->setCurrentIndex(m_sex->findText(ContactData->text(u"Cust_Bond_Man_Sex")));
    // Selected by the name held in the record, not by key; a name no longer in the lookup leaves
    // the box without a choice.
    LookupChoice::choose(m_select1, ContactData->text(u"Cust_Bond_Man_SelectCustom1Name"));
    LookupChoice::choose(m_select2, ContactData->text(u"Cust_Bond_Man_SelectCustom2Name"));
    m_memo->setPlainText(ContactData->text(u"Cust_Bond_Man_Memo"));
    // Compared as a number, so an empty field counts as not the main contact.
    m_main->setChecked(ContactData->value(u"Cust_Bond_Man_IfMain").toInt() != 0);
}

void TSet_Cust_Bond_ManForm::moveToCustomer(const QString& custId, const QString& custName)
{
    if (!ContactData)
        return;
    // A value can be set only in an edit state, so a row that is merely being browsed is opened
    // first.
    if (ContactData->state() == DataSet::State::Browse)
        ContactData->edit();
    m_customerName->setText(custName);
    m_customerName->setToolTip(custId);
    // Written to the record at once and not left to writeRecord(), so that the duplicate check in
    // CheckData() already looks under the new customer. Cancelling the form undoes it with the
    // other changes.
    ContactData->setValue(u"Cust_ID", custId);
}

void TSet_Cust_Bond_ManForm::writeRecord()
{
    // The row may have gone back to browsing since the form was shown, and the values below need
    // it in an edit state.
    if (ContactData->state() == DataSet::State::Browse)
        ContactData->edit();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        ContactData->setValue(it.key(), it.value()->text());
    // A cleared date is stored as null, not as an empty text.
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it)
        ContactData->setValue(it.key(), it.value()->isCleared() ? QVariant()
                                                                : QVariant(it.value()->dateText()));
    // Has to follow the date loop: it reads back the birthday just written there and replaces it
    // with the form that is to be saved.
    ContactData->setValue(u"Cust_Bond_Man_Birthday",
                          CustomerRules::birthdayToSave(ContactData->text(u"Cust_Bond_Man_Birthday")));
    ContactData->setValue(u"Cust_Bond_Man_Sex", m_sex->currentText());
    // Key and name are written together, so the row shows the new name without being loaded again.
    // With no choice both become empty.
    ContactData->setValue(u"Cust_Bond_Man_SelectCustom1ID", LookupChoice::chosenId(m_select1));
    ContactData->setValue(u"Cust_Bond_Man_SelectCustom1Name", m_select1->currentText());
    ContactData->setValue(u"Cust_Bond_Man_SelectCustom2ID", LookupChoice::chosenId(m_select2));
    ContactData->setValue(u"Cust_Bond_Man_SelectCustom2Name", m_select2->currentText());
    ContactData->setValue(u"Cust_Bond_Man_Memo", m_memo->toPlainText());
    ContactData->setValue(u"Cust_Bond_Man_IfMain", m_main->isChecked() ? 1 : 0);
}

bool TSet_Cust_Bond_ManForm::CheckData()
{
    if (!ContactData)
        return false;
    // Taken from the control, because the record keeps the old name until SaveData() writes it.
    const QString name = m_texts.value(QStringLiteral("Cust_Bond_Man_Name"))->text();
    const QString refusal = CustomerRules::contactPersonCheck(
        name,
        [&] {
            // Customer and name are tested as a pair, so the same name under a different customer
            // is another pair. The query is passed as a function, which leaves it to the rule
            // whether to run it.
            return m_client.CheckExists(QStringLiteral("Cust_Bond_Man_ID"),
                                        ContactData->text(u"Cust_Bond_Man_ID"),
                                        QStringLiteral("Cust_Bond_Man"),
                                        QStringLiteral("Cust_ID,Cust_Bond_Man_Name"),
                                        {ContactData->text(u"Cust_ID"), name});
        },
        [this](const QString& key) { return m_client.fieldCaption(key); });
    if (refusal.isEmpty())
        return true;
    // The rule returns the message itself; an empty text means that the contact may be saved.
    ClientDialogs::MessageDialog(refusal);
    return false;
}

void TSet_Cust_Bond_ManForm::SaveData()
{
    if (!ContactData)
        return;
    // The controls go into the row first, since SaveSubRecords() is given only the data set. If
    // the save is refused and the row stays pending, prepareRecord() picks it up as it is.
    writeRecord();
    m_module.SaveSubRecords(QStringLiteral("Cust_Bond_Man"), QStringLiteral("Cust_Bond_Man_ID"),
                            {ContactData});
}

void TSet_Cust_Bond_ManForm::CancelData()
{
    // Discards the appended row or the edits, including a customer change made by
    // moveToCustomer().
    if (ContactData && ContactData->isActive())
        ContactData->cancelUpdates();
}

void TSet_Cust_Bond_ManForm::dial(const QString& field)
{
    // Dials what the box shows, so a number can be tried before it is saved. Spaces around it are
    // dropped: " 5551 " is dialled as "5551", but "55 51" is refused below because of the inner
    // space.
    const QString number = m_texts.value(field)->text().trimmed();
    const QString caption = m_client.fieldCaption(field);
    // Tested before isNumber(), which is also false for an empty text, so that a blank box asks
    // for input instead of complaining about digits.
    if (number.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请输入") + caption);
        return;
    }
    if (!isNumber(number)) {
        ClientDialogs::MessageDialog(caption + QStringLiteral("只能为数字"));
        return;
    }
    // The opener may be unset, and calling an empty one would throw.
    if (AreaOpeners::dialNumber)
        AreaOpeners::dialNumber(this, number);
}
