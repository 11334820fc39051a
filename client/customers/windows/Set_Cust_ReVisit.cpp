/*
 * Edits one revisit of a customer on three tab pages. The constructor builds the widgets once;
 * FormShow then takes hold of the datasets, fills the choice lists, puts the record into edit or
 * append state and copies its fields into the widgets. Typed values stay in the widgets until
 * SaveData writes them back and hands the record to the module, while CancelData drops the pending
 * changes. The numbered option and state fields are reached through names built from a zero-based
 * index, which keeps widgets, lookups and fields in step.
 */
#include "Set_Cust_ReVisit.h"

#include "DM_CustManage.h"
#include "LookupChoice.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <LQDateEdit.h>
#include <OpenerBinding.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// The index counts from 0 but the names count from 1: index 0 gives "Cust_ReVisit_Select1" and
// index 11 gives "Cust_ReVisit_Select12".
QString selectionTable(int index)
{
    return QStringLiteral("Cust_ReVisit_Select%1").arg(index + 1);
}

// Index 0 gives "Cust_ReVisit_Select1_Name". The same string serves as the combo's object name,
// the lookup's display column and the record's field, so a change here moves all three.
QString selectionField(int index)
{
    return selectionTable(index) + QStringLiteral("_Name");
}

// Shifted by one like the selections: index 17 gives "Cust_ReVisit_State18".
QString stateField(int index)
{
    return QStringLiteral("Cust_ReVisit_State%1").arg(index + 1);
}

} // namespace

TSet_Cust_ReVisitForm::TSet_Cust_ReVisitForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_Cust_ReVisitForm"));
    setWindowTitle(QStringLiteral("设置回访记录"));
    auto* pages = new QTabWidget(contentPanel());
    const QStringList titles{QStringLiteral("基本信息"), QStringLiteral("回访选项"),
                             QStringLiteral("回访状态")};
    for (const QString& title : titles)
        pages->addTab(new QWidget(pages), title);
    // The page numbers follow the order of the titles above; reordering the titles without these
    // calls would put the widgets under the wrong tab.
    buildBasic(pages->widget(0));
    buildSelections(pages->widget(1));
    buildStates(pages->widget(2));
    auto* layout = new QVBoxLayout(contentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    auto* memo = new QPushButton(QStringLiteral("添加到日程备忘"), bottomPanel());
    // CustomerData is still null while the constructor runs and FormShow may replace it, so the
    // lambda reads the member when it is called. Without a customer it does nothing.
    OpenerBinding::bind(memo, AreaOpeners::newCustomerMemo, [this] {
        if (CustomerData)
            AreaOpeners::newCustomerMemo(CustomerData->text(u"Cust_ID"),
                                         CustomerData->text(u"Cust_Name"), m_client.ClockTime());
    });
    // In front of the base dialog's buttons.
    if (auto* bottom = qobject_cast<QBoxLayout*>(bottomPanel()->layout()))
        bottom->insertWidget(0, memo);
    resize(560, 480);
}

void TSet_Cust_ReVisitForm::buildBasic(QWidget* page)
{
    auto* form = new QFormLayout(page);
    m_person = new QComboBox(page);
    m_person->setObjectName(QStringLiteral("User_Sale_Man_Name"));
    form->addRow(QStringLiteral("经手人"), m_person);
    m_type = new QComboBox(page);
    m_type->setObjectName(QStringLiteral("Cust_ReVisit_Type_Name"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_ReVisit_Type")), m_type);
    m_date = new TLQDateEdit(page);
    m_date->setObjectName(QStringLiteral("Cust_ReVisit_Date"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_ReVisit_Date")), m_date);
    m_content = new QPlainTextEdit(page);
    m_content->setObjectName(QStringLiteral("Cust_ReVisit_Content"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_ReVisit_Content")), m_content);
    m_feedback = new QPlainTextEdit(page);
    m_feedback->setObjectName(QStringLiteral("Cust_ReVisit_FeedBack"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_ReVisit_FeedBack")), m_feedback);
}

// Combos are appended in index order, so m_selections[i] belongs to selectionField(i). FormShow,
// showRecord and writeRecord rely on that match.
void TSet_Cust_ReVisitForm::buildSelections(QWidget* page)
{
    auto* form = new QFormLayout(page);
    for (int i = 0; i < kSelections; ++i) {
        auto* combo = new QComboBox(page);
        combo->setObjectName(selectionField(i));
        form->addRow(CustomCaptions::caption(m_client.CustomTableName(), selectionTable(i),
                                             selectionTable(i)),
                     combo);
        m_selections << combo;
    }
}

void TSet_Cust_ReVisitForm::buildStates(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    for (int i = 0; i < kStates; ++i) {
        auto* box = new QCheckBox(m_client.fieldCaption(stateField(i)), page);
        box->setObjectName(stateField(i));
        // Three boxes to a row: i = 4 lands in row 1, column 1, and the 18 boxes fill six rows.
        grid->addWidget(box, i / 3, i % 3);
        m_states << box;
    }
}

void TSet_Cust_ReVisitForm::FormShow()
{
    TT_SetForm::FormShow();
    // Both pointers are replaced by what held returns, and the rest of the form uses the
    // replacement. The customer is asked for with 1 whatever ActionCode is, since even a new
    // revisit belongs to an existing customer.
    RevisitData =
        EditorView::held(RevisitData, ActionCode, QStringLiteral("Cust_ReVisit_ID"), this);
    CustomerData = EditorView::held(CustomerData, 1, QStringLiteral("Cust_ID"), this);
    using namespace LookupChoice;
    // The lists are filled before showRecord makes its choices in them. The twelve options pass no
    // ID column because writeRecord stores just their text; person and type have an ID as well.
    for (int i = 0; i < kSelections; ++i)
        fill(m_selections[i], lookupSet(m_client, QStringLiteral("pmx_") + selectionTable(i)),
             selectionField(i));
    fill(m_person, lookupSet(m_client, QStringLiteral("pmx_User_Sale_Man")),
         QStringLiteral("User_Sale_Man_Name"), QStringLiteral("User_Sale_Man_ID"));
    fill(m_type, lookupSet(m_client, QStringLiteral("pmx_Cust_ReVisit_Type")),
         QStringLiteral("Cust_ReVisit_Type_Name"), QStringLiteral("Cust_ReVisit_Type_ID"));
    // Without both datasets the dialog shows its lists but no record. prepareRecord and showRecord
    // use the pointers unchecked, so this test has to come before them.
    if (!RevisitData || !CustomerData)
        return;
    prepareRecord();
    showRecord();
}

void TSet_Cust_ReVisitForm::prepareRecord()
{
    const QString table = CustomCaptions::caption(m_client.CustomTableName(),
                                                  QStringLiteral("Cust_ReVisit"),
                                                  QStringLiteral("回访记录"));
    setWindowTitle((ActionCode != 0 ? QStringLiteral("编辑") : QStringLiteral("新增")) + table);
    // A record already being edited or inserted is left as it is, so the defaults below cannot
    // overwrite values it holds.
    if (RevisitData->state() != DataSet::State::Browse)
        return;
    if (ActionCode != 0) {
        RevisitData->edit();
        return;
    }
    RevisitData->append();
    // The key is made here, so the new record can be identified by Cust_ReVisit_ID before it is
    // sent.
    RevisitData->setValue(u"Cust_ReVisit_ID", TDM_ClientForm::NewGuid());
    RevisitData->setValue(u"Cust_ID", CustomerData->text(u"Cust_ID"));
    RevisitData->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    RevisitData->setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
    RevisitData->setValue(u"Cust_ReVisit_Date", m_client.ClockTime().toString(QStringLiteral("yyyy-MM-dd")));
    for (int i = 0; i < kStates; ++i)
        RevisitData->setValue(stateField(i), 0);
}

void TSet_Cust_ReVisitForm::showRecord()
{
    LookupChoice::choose(m_person, RevisitData->text(u"User_Sale_Man_Name"));
    LookupChoice::choose(m_type, RevisitData->text(u"Cust_ReVisit_Type_Name"));
    m_date->setDateValue(TLQDateEdit::dateFromField(RevisitData->value(u"Cust_ReVisit_Date")));
    m_content->setPlainText(RevisitData->text(u"Cust_ReVisit_Content"));
    m_feedback->setPlainText(RevisitData->text(u"Cust_ReVisit_FeedBack"));
    for (int i = 0; i < kSelections; ++i)
        LookupChoice::choose(m_selections[i], RevisitData->text(selectionField(i)));
    // Any number other than 0 counts as checked, and a null converts to 0. A stored 2 therefore
    // shows as checked and is written back as 1.
    for (int i = 0; i < kStates; ++i)
        m_states[i]->setChecked(RevisitData->value(stateField(i)).toInt() != 0);
}

// An empty refusal text means the input passed. The check reads the widgets, not the record, so it
// can run before writeRecord; the lambda supplies the caption for a field key.
bool TSet_Cust_ReVisitForm::CheckData()
{
    const QString refusal = CustomerRules::revisitCheck(
        {m_person->currentText(), m_date->dateText(), m_type->currentText(),
         m_content->toPlainText()},
        [this](const QString& key) { return m_client.fieldCaption(key); });
    if (refusal.isEmpty())
        return true;
    ClientDialogs::MessageDialog(refusal);
    return false;
}

void TSet_Cust_ReVisitForm::writeRecord()
{
    // The record may have gone back to Browse since it was shown, and it must be in edit state
    // before values are set.
    if (RevisitData->state() == DataSet::State::Browse)
        RevisitData->edit();
    // ID and name are stored as a pair. showRecord picks the entry by name, so writing the ID
    // alone would show the old person or type next time.
    RevisitData->setValue(u"User_Sale_Man_ID", LookupChoice::chosenId(m_person));
    RevisitData->setValue(u"User_Sale_Man_Name", m_person->currentText());
    RevisitData->setValue(u"Cust_ReVisit_Type_ID", LookupChoice::chosenId(m_type));
    RevisitData->setValue(u"Cust_ReVisit_Type_Name", m_type->currentText());
    RevisitData->setValue(u"Cust_ReVisit_Date", m_date->dateText());
    RevisitData->setValue(u"Cust_ReVisit_Content", m_content->toPlainText());
    RevisitData->setValue(u"Cust_ReVisit_FeedBack", m_feedback->toPlainText());
    for (int i = 0; i < kSelections; ++i)
        RevisitData->setValue(selectionField(i), m_selections[i]->currentText());
    for (int i = 0; i < kStates; ++i)
        RevisitData->setValue(stateField(i), m_states[i]->isChecked() ? 1 : 0);
}

// The widgets must be written into the record before it is sent. Nothing is caught here, so an
// exception from the save reaches the caller.
void TSet_Cust_ReVisitForm::SaveData()
{
    if (!RevisitData)
        return;
    writeRecord();
    m_module.SaveSubRecords(QStringLiteral("Cust_ReVisit"), QStringLiteral("Cust_ReVisit_ID"),
                            {RevisitData});
}

// The guard covers a dialog that never got a record as well as a dataset that is closed.
void TSet_Cust_ReVisitForm::CancelData()
{
    if (RevisitData && RevisitData->isActive())
        RevisitData->cancelUpdates();
}
