/*
 * Edits one contact record of a customer, together with the customer's last and next contact times
 * and an expense sheet for its cost. FormShow binds the data sets, fills the choices, opens the
 * rows for editing and then applies the locks. CheckData validates the controls; SaveData writes
 * them to the rows, creates or updates the sheet and saves the three tables in one call. Record
 * and sheet are linked by the Cust_Expenses_ID on the record. CancelData drops the pending changes
 * of all three sets.
 */
#include "Set_Cust_Keep.h"

#include "DM_CustManage.h"
#include "LookupChoice.h"

#include <AreaOpeners.h>
#include <CallRecordings.h>
#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <GridHelpers.h>
#include <KestrelApplication.h>
#include <LQDateEdit.h>
#include <OpenerBinding.h>

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

// A record's date and time as one text, as the customer's last contact keeps it.
QString dateTime(const QString& date, const QString& time)
{
    // A time of 14:30:00 is joined to the date by one space; with an empty time the date stands
    // alone, without a trailing space.
    return time.isEmpty() ? date : date + QLatin1Char(' ') + time;
}

} // namespace

TSet_Cust_KeepForm::TSet_Cust_KeepForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_Cust_KeepForm"));
    setWindowTitle(QStringLiteral("设置联系记录"));
    buildRecord(contentPanel());
    buildBottom();
    resize(640, 560);
}

void TSet_Cust_KeepForm::buildRecord(QWidget* page)
{
    const auto caption = [this](const char* field) {
        return m_client.fieldCaption(QLatin1String(field));
    };
    // Two rows are labelled with the caption of a lookup table instead of a field. CheckData looks
    // them up the same way, so a refusal uses the label seen on the form.
    const auto tableCaption = [this](const char* table) {
        return CustomCaptions::caption(m_client.CustomTableName(), QLatin1String(table),
                                       QLatin1String(table));
    };
    auto* form = new QFormLayout(page);
    m_trackDate = new TLQDateEdit(page);
    m_trackDate->setObjectName(QStringLiteral("Cust_Keep_TrackDate"));
    m_time = new QLineEdit(page);
    m_time->setObjectName(QStringLiteral("Cust_Keep_TrackTime"));
    auto* when = new QHBoxLayout;
    when->addWidget(m_trackDate, 1);
    when->addWidget(new QLabel(caption("Cust_Keep_TrackTime"), page));
    when->addWidget(m_time, 1);
    form->addRow(caption("Cust_Keep_TrackDate"), when);
    m_fashion = new QComboBox(page);
    m_fashion->setObjectName(QStringLiteral("Cust_Fashion_Name"));
    form->addRow(tableCaption("Cust_Fashion"), m_fashion);
    m_nature = new QComboBox(page);
    m_nature->setObjectName(QStringLiteral("Cust_FashNature_Name"));
    form->addRow(tableCaption("Cust_FashNature"), m_nature);
    m_contact = new QComboBox(page);
    m_contact->setObjectName(QStringLiteral("Cust_Bond_Man_Name"));
    form->addRow(QStringLiteral("对方联系人"), m_contact);

    m_content = new QPlainTextEdit(page);
    m_content->setObjectName(QStringLiteral("Cust_Keep_Content"));
    m_contentChecks = LookupChoice::checkList(page);
    auto* content = new QHBoxLayout;
    content->addWidget(m_content, 1);
    content->addWidget(m_contentChecks);
    form->addRow(caption("Cust_Keep_Content"), content);
    m_feedback = new QPlainTextEdit(page);
    m_feedback->setObjectName(QStringLiteral("Cust_Keep_Feedback"));
    m_feedbackChecks = LookupChoice::checkList(page);
    auto* feedback = new QHBoxLayout;
    feedback->addWidget(m_feedback, 1);
    feedback->addWidget(m_feedbackChecks);
    form->addRow(caption("Cust_Keep_Feedback"), feedback);
    // Each check list feeds the memo beside it. The change goes through the data row in
    // checkToMemo, and the memo is then reloaded from there.
    connect(m_contentChecks, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        checkToMemo(item, m_content, QStringLiteral("Cust_Keep_Content"));
    });
    connect(m_feedbackChecks, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        checkToMemo(item, m_feedback, QStringLiteral("Cust_Keep_Feedback"));
    });

    m_type = new QComboBox(page);
    m_type->setObjectName(QStringLiteral("Cust_Keep_Type_Name"));
    m_money = new QLineEdit(page);
    m_money->setObjectName(QStringLiteral("Cust_Keep_Money"));
    m_money->setValidator(new QDoubleValidator(m_money));
    auto* cost = new QHBoxLayout;
    cost->addWidget(m_type, 1);
    cost->addWidget(new QLabel(caption("Cust_Keep_Money"), page));
    cost->addWidget(m_money, 1);
    form->addRow(caption("Cust_Keep_Type_ID"), cost);

    m_callType = new QComboBox(page);
    m_callType->setObjectName(QStringLiteral("Cust_Tel_Record_Type"));
    // These texts are stored as they stand and matched again in showRecord. If one is reworded,
    // records holding the old text no longer match and show the first entry.
    m_callType->addItems({QStringLiteral("未确定"), QStringLiteral("已拔电话"),
                          QStringLiteral("未接电话"), QStringLiteral("已接电话")});
    m_callPhone = new QLineEdit(page);
    m_callPhone->setObjectName(QStringLiteral("Cust_Tel_Record_Phone"));
    m_callChild = new QLineEdit(page);
    m_callChild->setObjectName(QStringLiteral("Cust_Tel_Record_ChildPhone"));
    auto* call = new QWidget(page);
    auto* callRow = new QHBoxLayout(call);
    callRow->setContentsMargins(0, 0, 0, 0);
    callRow->addWidget(m_callType);
    callRow->addWidget(m_callPhone, 1);
    callRow->addWidget(m_callChild);
    auto* transfer = new QPushButton(QStringLiteral("呼叫转移"), call);
    OpenerBinding::bind(transfer, AreaOpeners::transferCall,
                        [this] { AreaOpeners::transferCall(this); });
    callRow->addWidget(transfer);
    auto* playback = new QPushButton(QStringLiteral("播放录音"), call);
    playback->setObjectName(QStringLiteral("PlayRecording"));
    // Set once while the form is being built; a recording connection made later does not enable
    // the button here.
    playback->setEnabled(m_client.RecordingConnected);
    connect(playback, &QPushButton::clicked, this, [this] {
        // Tested at the click, because KeepData is bound only after the button exists, and
        // playback needs a current record to take the id from.
        if (KeepData && KeepData->isActive() && !KeepData->isEmpty())
            KestrelApplication::guard([this] {
                CallRecordings::PlayContactRecording(m_client, KeepData->text(u"Cust_Keep_ID"));
            });
    });
    callRow->addWidget(playback);
    // The call fields belong to systems with a telephone switch.
    auto* callLabel = new QLabel(caption("Cust_Tel_Record_Type"), page);
    form->addRow(callLabel, call);
    // Hiding affects the view only. The boxes are still filled and written back, so editing a
    // record without telephony does not blank its phone numbers.
    call->setVisible(m_client.TelephonyOn);
    callLabel->setVisible(m_client.TelephonyOn);
}

void TSet_Cust_KeepForm::buildBottom()
{
    // In front of the base dialog's buttons.
    auto* row = qobject_cast<QBoxLayout*>(bottomPanel()->layout());
    m_nextDate = new TLQDateEdit(bottomPanel());
    m_nextDate->setObjectName(QStringLiteral("Cust_NextTime"));
    m_memoButton = new QPushButton(QStringLiteral("添加到日程备忘"), bottomPanel());
    // The cast gives null if the bottom panel has no box layout. The controls are created either
    // way, because showRecord and writeRecord use the date box without testing it.
    if (row) {
        row->insertWidget(0, new QLabel(m_client.fieldCaption(QStringLiteral("Cust_NextTime")),
                                        bottomPanel()));
        row->insertWidget(1, m_nextDate);
        row->insertWidget(2, m_memoButton);
    }
    OpenerBinding::bind(m_memoButton, AreaOpeners::newCustomerMemo, [this] {
        if (!CustomerData)
            return;
        // A cleared date stands for the present moment. Otherwise the chosen day is combined with
        // the current time of day: at 09:15, choosing next Monday gives Monday 09:15.
        const QDateTime when = m_nextDate->isCleared()
                                   ? m_client.ClockTime()
                                   : QDateTime(m_nextDate->dateValue(), m_client.ClockTime().time());
        AreaOpeners::newCustomerMemo(CustomerData->text(u"Cust_ID"),
                                     CustomerData->text(u"Cust_Name"), when);
    });
}

void TSet_Cust_KeepForm::FormShow()
{
    TT_SetForm::FormShow();
    KeepData = EditorView::held(KeepData, ActionCode, QStringLiteral("Cust_Keep_ID"), this);
    CustomerData = EditorView::held(CustomerData, 1, QStringLiteral("Cust_ID"), this);
    if (!CustomerData || !KeepData)
        return;
    // Fixed here for the rest of the editing: the preparation, the age lock, the last contact time
    // and the sheet decision all go by this flag.
    m_newRecord = ActionCode == 0;
    const QString table = CustomCaptions::caption(m_client.CustomTableName(),
                                                  QStringLiteral("Cust_Keep"),
                                                  QStringLiteral("联系记录"));
    setWindowTitle((m_newRecord ? QStringLiteral("新增") : QStringLiteral("编辑")) + table);
    // The order is needed. prepareRecord looks for its default entries in the filled boxes and
    // opens the expense sheets, showRecord selects from those boxes, and the two locks read the
    // prepared row and sheets.
    fillChoices();
    prepareRecord();
    showRecord();
    lockSubmittedSheet();
    applyAgeLock();
}

void TSet_Cust_KeepForm::fillChoices()
{
    using namespace LookupChoice;
    fill(m_type, lookupSet(m_client, QStringLiteral("pmx_Cust_Expenses_Type")),
         QStringLiteral("Cust_Expenses_Type_Name"), QStringLiteral("Cust_Expenses_Type_ID"));
    fill(m_fashion, lookupSet(m_client, QStringLiteral("pmx_Cust_Fashion")),
         QStringLiteral("Cust_Fashion_Name"), QStringLiteral("Cust_Fashion_ID"));
    fill(m_nature, lookupSet(m_client, QStringLiteral("pmx_Cust_FashNature")),
         QStringLiteral("Cust_FashNature_Name"), QStringLiteral("Cust_FashNature_ID"));
    fillCheckList(m_contentChecks, lookupSet(m_client, QStringLiteral("pmx_Cust_Keep_Select1")),
                  QStringLiteral("Cust_Keep_Select1_Name"));
    fillCheckList(m_feedbackChecks, lookupSet(m_client, QStringLiteral("pmx_Cust_Keep_Select2")),
                  QStringLiteral("Cust_Keep_Select2_Name"));
    fillContacts(m_contact, ContactData, CustomerData->text(u"Cust_ID"));
}

void TSet_Cust_KeepForm::prepareRecord()
{
    // Done before the early return below, since sheetRow and SaveData need the sheets even when
    // the record is already being edited.
    ExpenseData = &m_module.OpenExpenseSheets();
    // The customer row is opened as well, because each save writes its next contact time.
    if (CustomerData->state() == DataSet::State::Browse)
        CustomerData->edit();
    // A record already being inserted or edited keeps its values: neither the defaults nor the
    // current user are written over them.
    if (KeepData->state() != DataSet::State::Browse)
        return;
    const QDateTime now = m_client.ClockTime();
    if (!m_newRecord) {
        KeepData->edit();
    } else {
        KeepData->append();
        KeepData->setValue(u"Cust_Keep_ID", TDM_ClientForm::NewGuid());
        KeepData->setValue(u"Cust_ID", CustomerData->text(u"Cust_ID"));
        // A date given by the caller may carry a time after it, so only its first ten characters
        // are taken, the length of yyyy-MM-dd. Without one, the day comes from the client's clock.
        KeepData->setValue(u"Cust_Keep_TrackDate",
                           TrackDate.isEmpty() ? now.toString(QStringLiteral("yyyy-MM-dd"))
                                               : TrackDate.left(10));
        KeepData->setValue(u"Cust_Keep_TrackTime", now.toString(QStringLiteral("HH:mm:ss")));
        KeepData->setValue(u"Cust_Keep_IsQuote", IsQuote ? 1 : 0);
        // The default is set only if the list offers it, so that a new row does not name an entry
        // the box lacks. Only the name is set here; the id follows in writeRecord from the chosen
        // entry.
        if (m_fashion->findText(QStringLiteral("电话联系")) >= 0)
            KeepData->setValue(u"Cust_Fashion_Name", QStringLiteral("电话联系"));
        if (m_nature->findText(QStringLiteral("我方联系")) >= 0)
            KeepData->setValue(u"Cust_FashNature_Name", QStringLiteral("我方联系"));
    }
    // Whoever last entered or edited the record is named with it.
    KeepData->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    KeepData->setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
}

void TSet_Cust_KeepForm::showRecord()
{
    m_trackDate->setDateText(KeepData->text(u"Cust_Keep_TrackDate"));
    m_time->setText(KeepData->text(u"Cust_Keep_TrackTime"));
    LookupChoice::choose(m_fashion, KeepData->text(u"Cust_Fashion_Name"));
    LookupChoice::choose(m_nature, KeepData->text(u"Cust_FashNature_Name"));
    LookupChoice::choose(m_type, KeepData->text(u"Cust_Keep_Type_Name"));
    // A contact name preset on the form takes precedence over the one stored in the record.
    const QString contact = ContactName.isEmpty() ? KeepData->text(u"Cust_Bond_Man_Name") : ContactName;
    // A name missing from the list, such as a contact since removed, is added so that it can still
    // be shown and saved. The added entry is plain text with no data attached.
    if (!contact.isEmpty() && m_contact->findText(contact) < 0)
        m_contact->addItem(contact);
    LookupChoice::choose(m_contact, contact);
    m_content->setPlainText(KeepData->text(u"Cust_Keep_Content"));
    m_feedback->setPlainText(KeepData->text(u"Cust_Keep_Feedback"));
    // Null appears as an empty box and not as an amount, the reverse of what writeRecord does with
    // an empty box.
    m_money->setText(KeepData->isNull(u"Cust_Keep_Money") ? QString()
                                                          : KeepData->text(u"Cust_Keep_Money"));
    // findText gives -1 for an empty or unknown type, which becomes index 0, the undetermined
    // entry.
    const int callType = m_callType->findText(KeepData->text(u"Cust_Tel_Record_Type"));
    m_callType->setCurrentIndex(callType < 0 ? 0 : callType);
    m_callPhone->setText(KeepData->text(u"Cust_Tel_Record_Phone"));
    m_callChild->setText(KeepData->text(u"Cust_Tel_Record_ChildPhone"));
    // Belongs to the customer row, so even an old record shows the customer's present next contact
    // time.
    m_nextDate->setDateText(CustomerData->text(u"Cust_NextTime"));
}

// Finds the row of the sheet linked to this record. It is -1 when the record has no sheet id or
// the sheets are not open, and callers take a negative row as having no sheet.
int TSet_Cust_KeepForm::sheetRow() const
{
    const QString id = KeepData->text(u"Cust_Expenses_ID");
    if (id.isEmpty() || !ExpenseData || !ExpenseData->isActive())
        return -1;
    return ExpenseData->findRow({QStringLiteral("Cust_Expenses_ID")}, {id});
}

// Type and amount are both copied to the sheet by keepSheetInStep, so they are closed once the
// sheet is marked as submitted. The row is tested first, which keeps -1 from reaching valueAt.
void TSet_Cust_KeepForm::lockSubmittedSheet()
{
    const int row = sheetRow();
    const bool submitted =
        row >= 0 && ExpenseData->valueAt(row, ExpenseData->indexOf(u"Cust_Expenses_IsSubmit")).toInt() != 0;
    // Set in both directions, so showing the form again for a record without a submitted sheet
    // opens the inputs.
    m_type->setEnabled(!submitted);
    m_money->setReadOnly(submitted);
}

// Leaves a new record alone. For an existing one the rule weighs the record's time against the
// clock and is also told whether the user holds the delete right.
void TSet_Cust_KeepForm::applyAgeLock()
{
    if (m_newRecord)
        return;
    const bool mayDelete =
        m_client.UserHasRight(m_client.CurrentUserID, QStringLiteral("rotCust_Keep"), R::kOperation,
                              R::kDelete);
    // Judged from the stored date and time, once on showing, so typing a later date does not
    // enable the button. The fields stay readable while OK is disabled.
    okButton()->setEnabled(R::contactRecordEditable(
        dateTime(KeepData->text(u"Cust_Keep_TrackDate"), KeepData->text(u"Cust_Keep_TrackTime")),
        m_client.ClockTime(), mayDelete));
}

void TSet_Cust_KeepForm::checkToMemo(QListWidgetItem* item, QPlainTextEdit* memo,
                                     const QString& field)
{
    // Without an open record there is no field to change, so the tick has no effect on the memo.
    if (!KeepData || !KeepData->isActive())
        return;
    // The memo goes to the row first, because the helper works on the field and the memo is then
    // reloaded from it. Without this step, text typed since the last write would be lost on a
    // tick.
    KeepData->setValue(field, memo->toPlainText());
    GridHelpers::CheckListToField(item, KeepData, field);
    memo->setPlainText(KeepData->text(field));
}

double TSet_Cust_KeepForm::money() const
{
    return m_money->text().trimmed().toDouble();
}

QString TSet_Cust_KeepForm::trackDateText() const
{
    return m_trackDate->dateText();
}

// Takes the values from the controls, as the row is written only in SaveData. The amount is passed
// as text, which lets the rule tell an empty box from 0.
bool TSet_Cust_KeepForm::CheckData()
{
    if (!KeepData || !CustomerData)
        return false;
    const QString refusal = R::contactRecordCheck(
        {trackDateText(), m_fashion->currentText(), m_nature->currentText(),
         m_content->toPlainText(), m_money->text(), m_type->currentText(), m_time->text()},
        [this](const QString& key) {
            // The rule names its captions by key, and these two keys are tables, not fields.
            if (key == QLatin1String("Cust_Fashion") || key == QLatin1String("Cust_FashNature"))
                return CustomCaptions::caption(m_client.CustomTableName(), key, key);
            // The expense type is stored by key; its caption goes with the key.
            if (key == QLatin1String("Cust_Keep_Type_Name"))
                return m_client.fieldCaption(QStringLiteral("Cust_Keep_Type_ID"));
            return m_client.fieldCaption(key);
        });
    if (refusal.isEmpty())
        return true;
    ClientDialogs::MessageDialog(refusal);
    return false;
}

void TSet_Cust_KeepForm::writeRecord()
{
    if (KeepData->state() == DataSet::State::Browse)
        KeepData->edit();
    KeepData->setValue(u"Cust_Keep_TrackDate", trackDateText());
    KeepData->setValue(u"Cust_Keep_TrackTime", m_time->text().trimmed());
    // Id and name come from the same box, here and for the other choices, so the two columns
    // describe one entry.
    KeepData->setValue(u"Cust_Fashion_ID", LookupChoice::chosenId(m_fashion));
    KeepData->setValue(u"Cust_Fashion_Name", m_fashion->currentText());
    KeepData->setValue(u"Cust_FashNature_ID", LookupChoice::chosenId(m_nature));
    KeepData->setValue(u"Cust_FashNature_Name", m_nature->currentText());
    KeepData->setValue(u"Cust_Bond_Man_ID", LookupChoice::chosenId(m_contact));
    KeepData->setValue(u"Cust_Bond_Man_Name", m_contact->currentText());
    KeepData->setValue(u"Cust_Keep_Content", m_content->toPlainText());
    KeepData->setValue(u"Cust_Keep_Feedback", m_feedback->toPlainText());
    KeepData->setValue(u"Cust_Keep_Type_ID", LookupChoice::chosenId(m_type));
    KeepData->setValue(u"Cust_Keep_Type_Name", m_type->currentText());
    // An empty box is stored as null, while a typed 0 stays 0.
    KeepData->setValue(u"Cust_Keep_Money",
                       m_money->text().trimmed().isEmpty() ? QVariant() : QVariant(money()));
    KeepData->setValue(u"Cust_Tel_Record_Type", m_callType->currentText());
    KeepData->setValue(u"Cust_Tel_Record_Phone", m_callPhone->text());
    KeepData->setValue(u"Cust_Tel_Record_ChildPhone", m_callChild->text());

    if (CustomerData->state() == DataSet::State::Browse)
        CustomerData->edit();
    // Only a new record can move the customer's last contact time; correcting an old one leaves it
    // alone. The rule is given the stored value and this record's date and time, and its result is
    // stored.
    if (m_newRecord)
        CustomerData->setValue(u"Cust_LastTime",
                               R::Cust_LastTime(true, CustomerData->text(u"Cust_LastTime"),
                                                dateTime(trackDateText(), m_time->text().trimmed())));
    // Written for new and edited records alike. A cleared box stores null and so removes the
    // customer's next contact time.
    CustomerData->setValue(u"Cust_NextTime",
                           m_nextDate->isCleared() ? QVariant() : QVariant(m_nextDate->dateText()));
}

// Appends the sheet and leaves it unposted: keepSheetInStep adds type, date, amount and reason,
// then posts it. The number is requested before the append, so an exception there leaves no
// partial sheet.
void TSet_Cust_KeepForm::createSheet()
{
    const QString number = m_module.NextDocumentNumber(QStringLiteral("Cust_Expenses"));
    ExpenseData->append();
    ExpenseData->setValue(u"Cust_Expenses_ID", number);
    ExpenseData->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    ExpenseData->setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
    ExpenseData->setValue(u"Cust_Expenses_IsSubmit", 0);
    ExpenseData->setValue(u"Cust_Expenses_IsReView", 0);
    ExpenseData->setValue(u"Cust_Expenses_Cust_Name", CustomerData->text(u"Cust_Name"));
    // This link is what sheetRow searches by. With it, a later edit finds the sheet, as does a
    // second attempt after a refused save.
    KeepData->setValue(u"Cust_Expenses_ID", number);
}

// Runs after writeRecord, which has left KeepData in edit, so createSheet can set the sheet id on
// it. The rule decides from four things: whether the record is new, whether a sheet was found, the
// amount and the type.
void TSet_Cust_KeepForm::keepSheetInStep()
{
    const int row = sheetRow();
    switch (R::expenseSheetAction(m_newRecord, row >= 0, money(), m_type->currentText())) {
    case R::ExpenseSheet::None:
        return;
    case R::ExpenseSheet::Create:
        createSheet();
        break;
    case R::ExpenseSheet::Update:
        // Makes the linked sheet the current row for the edit and the values below. After a
        // create, the appended row is current already.
        ExpenseData->locate(u"Cust_Expenses_ID", KeepData->text(u"Cust_Expenses_ID"));
        ExpenseData->edit();
        break;
    }
    // Index -1 means no type is chosen; the sheet then keeps the type it has.
    if (m_type->currentIndex() >= 0) {
        ExpenseData->setValue(u"Cust_Expenses_Type_ID", LookupChoice::chosenId(m_type));
        ExpenseData->setValue(u"Cust_Expenses_Type_Name", m_type->currentText());
    }
    ExpenseData->setValue(u"Cust_Expenses_Date", trackDateText());
    ExpenseData->setValue(u"Cust_Expenses_Sum_Money", money());
    ExpenseData->setValue(u"Cust_Expenses_Reason", m_content->toPlainText());
    // The posted sheet is still a pending change: SaveData sends it along with the record, and
    // CancelData can drop it.
    ExpenseData->post();
}

void TSet_Cust_KeepForm::SaveData()
{
    // ExpenseData is opened in prepareRecord, so a save before the form has been prepared does
    // nothing.
    if (!KeepData || !CustomerData || !ExpenseData)
        return;
    // Both steps must precede the save: the first fills the record and the customer's times, the
    // second may add the sheet and its id to that record.
    writeRecord();
    keepSheetInStep();
    // The sheet, the customer's dates and the record in one call: either all or nothing.
    m_module.SaveSubRecords(QStringLiteral("Cust_Expenses,Customers,Cust_Keep"),
                            QStringLiteral("Cust_Expenses_ID,Cust_ID,Cust_Keep_ID"),
                            {ExpenseData, CustomerData, KeepData});
    // Reached only when the save did not throw, so a failed save leaves the earlier value.
    SavedKeepID = KeepData->text(u"Cust_Keep_ID");
}

// Covers the customer too, because prepareRecord puts that row into edit as soon as the form is
// shown.
void TSet_Cust_KeepForm::CancelData()
{
    if (KeepData && KeepData->isActive())
        KeepData->cancelUpdates();
    if (CustomerData && CustomerData->isActive())
        CustomerData->cancelUpdates();
    // A sheet made for a refused save goes with the record it was made for.
    if (ExpenseData && ExpenseData->isActive())
        ExpenseData->cancelUpdates();
}
