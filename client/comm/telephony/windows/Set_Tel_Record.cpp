/*
 * Shows one phone call and lets its memo be edited. FormShow gets m_calls from EditorView
 * according to ActionCode and fills the boxes from it; SaveData writes the memo back and
 * CancelData undoes what is pending. ActionCode and CallData must be set before the form is shown.
 */
#include "Set_Tel_Record.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <EditorView.h>

#include <QFormLayout>

namespace {
const QString kKey = QStringLiteral("Cust_Tel_Record_ID");
const QString kMemo = QStringLiteral("Cust_Tel_Record_Memo");

QStringList shownFields()
{
    return {QStringLiteral("Cust_Name"),
            QStringLiteral("Cust_Bond_Man_Name"),
            QStringLiteral("User_Sale_Man_Name"),
            QStringLiteral("Cust_Tel_Record_Date"),
            QStringLiteral("Cust_Tel_Record_Type"),
            QStringLiteral("Cust_Tel_Record_Phone"),
            QStringLiteral("Cust_Tel_Record_ChildPhone")};
}
} // namespace

TSet_Tel_RecordForm::TSet_Tel_RecordForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_Tel_RecordForm"));
    setWindowTitle(QStringLiteral("通话记录"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    for (const QString& field : shownFields())
        Fields.add(form, field, client.fieldCaption(field))->setEnabled(false);
    Fields.add(form, kMemo, client.fieldCaption(kMemo), true)->setMinimumSize(300, 90);
}

kestrel::DataSet& TSet_Tel_RecordForm::callRecords(TDM_ClientForm& client)
{
    // The DM_ToolsForm module has to exist by now: the result is a reference, so its absence
    // cannot be reported as null.
    return *client.module(QStringLiteral("DM_ToolsForm"))
                ->addDataSet(QStringLiteral("wkt_Cust_Tel_Record"));
}

void TSet_Tel_RecordForm::FormShow()
{
    TT_SetForm::FormShow();
    // With action 0, a second pass would append another call.
    if (m_started)
        return;
    m_started = true;
    m_calls = EditorView::forAction(CallData ? *CallData : callRecords(m_client), ActionCode,
                                    kKey, this);
    if (ActionCode == 0) {
        m_calls->append();
        // The new row gets its key here, before loading and saving, because SaveUpdates works by
        // this key.
        m_calls->setValue(kKey, TDM_ClientForm::NewGuid());
    }
    Fields.load(*m_calls);
    // This state also carries the mode to SaveData, which writes the memo only while its box is
    // enabled.
    Fields.editor(kMemo)->setEnabled(ActionCode == 0 || ActionCode == 1);
}

void TSet_Tel_RecordForm::SaveData()
{
    // Only the memo is the user's; the other boxes show joined names the table lacks.
    if (!m_calls)
        return;
    if (Fields.editor(kMemo)->isEnabled() && m_calls->isActive() && !m_calls->isEmpty()) {
        const QString memo = Fields.text(kMemo);
        m_calls->edit();
        // An emptied memo is stored as null, not as an empty text.
        m_calls->setValue(kMemo, memo.isEmpty() ? QVariant() : QVariant(memo));
        m_calls->post();
    }
    m_client.SaveUpdates(QStringLiteral("Cust_Tel_Record"), kKey, {m_calls});
    Saved = true;
}

void TSet_Tel_RecordForm::CancelData()
{
    if (!m_calls || !m_calls->isActive())
        return;
    // Ends an open append or edit first; posted changes still pending are then taken back.
    m_calls->cancel();
    if (m_calls->hasChanges())
        m_calls->cancelUpdates();
}
