/*
 * Edits the record of why and when work with a customer was stopped. FormShow takes or appends the
 * row in StopData and copies it to the three widgets, CheckData tests the widgets, and SaveData
 * writes them back and saves the single row. The caller sets CustID before showing the dialog for
 * a new record, as the row gets it when appended.
 */
#include "Set_Cust_Stop.h"

#include "DM_CustManage.h"
#include "LookupChoice.h"

#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <LQDateEdit.h>

#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>

using kestrel::DataSet;

TSet_Cust_StopForm::TSet_Cust_StopForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_Cust_StopForm"));
    setWindowTitle(QStringLiteral("设置终止原因"));
    auto* form = new QFormLayout(contentPanel());
    m_reason = new QComboBox(contentPanel());
    m_reason->setObjectName(QStringLiteral("Cust_StopReason_Name"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_StopReason_Name")), m_reason);
    m_date = new TLQDateEdit(contentPanel());
    m_date->setObjectName(QStringLiteral("Cust_Stop_DateTime"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Stop_DateTime")), m_date);
    m_memo = new QPlainTextEdit(contentPanel());
    m_memo->setObjectName(QStringLiteral("Cust_Stop_Memo"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Stop_Memo")), m_memo);
    resize(420, 300);
}

// The order matters: reasons are filled before one is chosen, and a new row gets its defaults
// before the widgets read them. Without a data set only the reasons are filled, and the title set
// by the constructor stays.
void TSet_Cust_StopForm::FormShow()
{
    TT_SetForm::FormShow();
    StopData = EditorView::held(StopData, ActionCode, QStringLiteral("Cust_Stop_ID"), this);
    LookupChoice::fill(m_reason,
                       LookupChoice::lookupSet(m_client, QStringLiteral("pmx_Cust_StopReason")),
                       QStringLiteral("Cust_StopReason_Name"), QStringLiteral("Cust_StopReason_ID"));
    if (!StopData)
        return;
    const QString table =
        CustomCaptions::caption(m_client.CustomTableName(), QStringLiteral("Cust_Stop"),
                                QStringLiteral("终止合作"));
    // A refused save left the row in edit or insert state: it is taken up again.
    if (StopData->state() == DataSet::State::Browse) {
        if (ActionCode != 0) {
            StopData->edit();
        } else {
            StopData->append();
            // The key is made on the client, and the row is tied to its customer here only;
            // writeRecord doesn't touch either field.
            StopData->setValue(u"Cust_Stop_ID", TDM_ClientForm::NewGuid());
            StopData->setValue(u"Cust_ID", CustID);
            StopData->setValue(u"Cust_Stop_DateTime",
                               m_client.ClockTime().toString(QStringLiteral("yyyy-MM-dd")));
            // The user is stored just once, when the row is added, so a later edit by someone else
            // leaves the first user in place.
            StopData->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
            StopData->setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
        }
    }
    setWindowTitle((ActionCode != 0 ? QStringLiteral("编辑") : QStringLiteral("新增")) + table);
    LookupChoice::choose(m_reason, StopData->text(u"Cust_StopReason_Name"));
    // The field's value is turned into a date before it reaches the edit, while writeRecord stores
    // the edit's text.
    m_date->setDateValue(TLQDateEdit::dateFromField(StopData->value(u"Cust_Stop_DateTime")));
    m_memo->setPlainText(StopData->text(u"Cust_Stop_Memo"));
}

// The rule sees the widgets' text, not the record, which is still unchanged at this point. An
// empty refusal lets the dialog go on; any other is shown and keeps it open.
bool TSet_Cust_StopForm::CheckData()
{
    const QString refusal =
        CustomerRules::stopCheck(m_reason->currentText(), m_date->dateText(),
                                 [this](const QString& key) { return m_client.fieldCaption(key); });
    if (refusal.isEmpty())
        return true;
    ClientDialogs::MessageDialog(refusal);
    return false;
}

void TSet_Cust_StopForm::writeRecord()
{
    // After a refused save the row is posted but still pending: it is edited again.
    if (StopData->state() == DataSet::State::Browse)
        StopData->edit();
    // Key and name of the reason are written together so they can't drift apart; FormShow finds
    // the choice again by the name.
    StopData->setValue(u"Cust_StopReason_ID", LookupChoice::chosenId(m_reason));
    StopData->setValue(u"Cust_StopReason_Name", m_reason->currentText());
    StopData->setValue(u"Cust_Stop_DateTime", m_date->dateText());
    StopData->setValue(u"Cust_Stop_Memo", m_memo->toPlainText());
}

// Without a data set nothing is saved. Otherwise the widgets must be written to the row first,
// since the module is given only the set.
void TSet_Cust_StopForm::SaveData()
{
    if (!StopData)
        return;
    writeRecord();
    m_module.SaveSubRecords(QStringLiteral("Cust_Stop"), QStringLiteral("Cust_Stop_ID"), {StopData});
}

// Drops the pending row or its changes; a set that is missing or was never opened has nothing to
// give up.
void TSet_Cust_StopForm::CancelData()
{
    if (StopData && StopData->isActive())
        StopData->cancelUpdates();
}
