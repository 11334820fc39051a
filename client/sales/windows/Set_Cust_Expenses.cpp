/*
 * Edits one expense sheet, whose row is held in ExpenseData. FormShow fills the type list, has
 * prepareRecord append or open the row and then shows it in the widgets. Entries stay in the
 * widgets until writeRecord copies them to the row, except for the submit flag, which
 * suiButton3Click sets in the row directly. CheckData and SaveData serve an ordinary save, while
 * the review button goes through ExpenseSheets::review and skips CheckData. m_texts and m_memos
 * map field names to boxes, and loading, storing and locking all loop over them.
 */
#include "Set_Cust_Expenses.h"

#include "ExpenseRules.h"
#include "ExpenseSheets.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <LQDateEdit.h>
#include <OpenerBinding.h>

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using kestrel::DataSet;
using R = ExpenseRules;

namespace {

// Each of these names serves as a data set field, as a key of m_texts, as the object name of the
// box and as the key of its caption.
const QString kNumber = QStringLiteral("Cust_Expenses_ID");
const QString kMoney = QStringLiteral("Cust_Expenses_Sum_Money");
const QString kCustomer = QStringLiteral("Cust_Expenses_Cust_Name");
const QString kOpportunity = QStringLiteral("Cust_Expenses_Cust_SaleWren");
const QString kStaff = QStringLiteral("Cust_Expenses_Detail_User");

} // namespace

TSet_Cust_ExpensesForm::TSet_Cust_ExpensesForm(ExpenseSheets& data, QWidget* parent)
    : TT_SetForm(parent), m_data(data), m_client(data.client())
{
    setObjectName(QStringLiteral("Set_Cust_ExpensesForm"));
    setWindowTitle(QStringLiteral("设置费用"));
    buildFields();
    m_submit = new QPushButton(R::submitCaption(false), bottomPanel());
    m_submit->setObjectName(QStringLiteral("suiButton3"));
    // Enter in a Qt dialog may press an auto-default button; with this off, it does not flip the
    // submit flag by accident.
    m_submit->setAutoDefault(false);
    m_review = new QPushButton(R::reviewCaption(false, false), bottomPanel());
    m_review->setObjectName(QStringLiteral("suiButton4"));
    m_review->setAutoDefault(false);
    // The cast is not checked at run time, so the bottom panel must have a QHBoxLayout. The two
    // buttons go in at positions 1 and 2, behind the item that the base form placed first.
    auto* buttons = static_cast<QHBoxLayout*>(bottomPanel()->layout());
    buttons->insertWidget(1, m_submit);
    buttons->insertWidget(2, m_review);
    connect(m_submit, &QPushButton::clicked, this, &TSet_Cust_ExpensesForm::suiButton3Click);
    connect(m_review, &QPushButton::clicked, this, &TSet_Cust_ExpensesForm::suiButton4Click);
    resize(520, 520);
}

QLineEdit* TSet_Cust_ExpensesForm::addText(QFormLayout* form, const QString& field)
{
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(field);
    // Being in this map is what makes showRecord fill the box, writeRecord store it and
    // lockReviewed disable it. A box left out would be drawn but its text never saved.
    m_texts.insert(field, edit);
    form->addRow(m_client.fieldCaption(field), edit);
    return edit;
}

QPushButton* TSet_Cust_ExpensesForm::addPicked(QFormLayout* form, const QString& field,
                                               const char* buttonName, bool offered,
                                               std::function<void()> pick)
{
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(field);
    m_texts.insert(field, edit);
    auto* button = new QPushButton(QStringLiteral("..."), form->parentWidget());
    button->setObjectName(QString::fromLatin1(buttonName));
    OpenerBinding::bind(button, offered, std::move(pick));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    form->addRow(m_client.fieldCaption(field), row);
    return button;
}

QPlainTextEdit* TSet_Cust_ExpensesForm::addMemo(QFormLayout* form, const QString& field)
{
    auto* edit = new QPlainTextEdit(form->parentWidget());
    edit->setObjectName(field);
    // Tab moves on to the next field and does not put a tab character into the memo.
    edit->setTabChangesFocus(true);
    m_memos.insert(field, edit);
    form->addRow(m_client.fieldCaption(field), edit);
    return edit;
}

void TSet_Cust_ExpensesForm::buildFields()
{
    QWidget* page = contentPanel();
    auto* form = new QFormLayout(page);
    addText(form, kNumber);
    m_date = new TLQDateEdit(page);
    m_date->setObjectName(QStringLiteral("Cust_Expenses_Date"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Expenses_Date")), m_date);
    m_applicant = new QLabel(page);
    m_applicant->setObjectName(QStringLiteral("User_Sale_Man_Name"));
    form->addRow(QStringLiteral("申请人"), m_applicant);
    m_type = new QComboBox(page);
    m_type->setObjectName(QStringLiteral("Cust_Expenses_Type_Name"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Expenses_Type_Name")), m_type);
    addText(form, kMoney)->setValidator(new QDoubleValidator(this));

    // The picker is tested here to decide whether the button is offered, and is called only on a
    // click. When it returns false, the box keeps its text; the two pickers below work the same
    // way.
    m_pickCustomer =
        addPicked(form, kCustomer, "SpeedButton1", bool(AreaOpeners::pickCustomer), [this] {
            QString custId, custName;
            if (AreaOpeners::pickCustomer(this, custId, custName))
                chooseCustomer(custName);
        });
    m_pickOpportunity =
        addPicked(form, kOpportunity, "SpeedButton2", bool(AreaOpeners::pickOpportunity), [this] {
            QString name;
            if (AreaOpeners::pickOpportunity(this, name))
                m_texts.value(kOpportunity)->setText(name);
        });
    m_pickStaff = addPicked(form, kStaff, "SpeedButton3", bool(AreaOpeners::pickStaff), [this] {
        QString names;
        if (AreaOpeners::pickStaff(this, QStringLiteral("选择") + m_client.fieldCaption(kStaff),
                                   names))
            m_texts.value(kStaff)->setText(names);
    });
    addMemo(form, QStringLiteral("Cust_Expenses_Reason"));
    addMemo(form, QStringLiteral("Cust_Expenses_Memo"));
}

QString TSet_Cust_ExpensesForm::tableCaption() const
{
    return CustomCaptions::caption(m_client.CustomTableName(), QStringLiteral("Cust_Expenses"),
                                   QStringLiteral("费用"));
}

bool TSet_Cust_ExpensesForm::flag(const char* field) const
{
    // A null or empty flag converts to 0 and so counts as not set. ExpenseData must not be null
    // here.
    return ExpenseData->value(QString::fromLatin1(field)).toInt() != 0;
}

void TSet_Cust_ExpensesForm::FormShow()
{
    TT_SetForm::FormShow();
    // The sheet's number may be changed by the user: the row is held, not its key.
    ExpenseData = EditorView::held(ExpenseData, ActionCode == R::NewSheet ? 0 : 1, QString(), this);
    // Without a row the boxes stay unfilled; CheckData then refuses and SaveData does nothing.
    if (!ExpenseData)
        return;
    {
        const QSignalBlocker block(m_type);
        m_type->clear();
        if (const DataSet* types = m_data.types(); types && types->isActive()) {
            const int name = types->indexOf(u"Cust_Expenses_Type_Name");
            const int id = types->indexOf(u"Cust_Expenses_Type_ID");
            // Each item shows the type's name and carries its id as data, which writeRecord later
            // stores in Cust_Expenses_Type_ID.
            for (int r = 0; r < types->recordCount(); ++r)
                m_type->addItem(types->textAt(r, name), types->textAt(r, id));
        }
    }
    // Must come before showRecord: for a new sheet it appends the very row that showRecord reads.
    prepareRecord();
    showRecord();
    // Combined with the state that prepareRecord left, so a missing right can switch the button
    // off, but having the right does not switch on a button that was locked.
    m_review->setEnabled(m_review->isEnabled() &&
                         m_client.UserHasRight(m_client.CurrentUserID,
                                               QStringLiteral("rotReViewCust_Expenses"), 1, 0));
    m_review->setVisible(R::reviewButtonVisible(ActionCode));
}

void TSet_Cust_ExpensesForm::prepareRecord()
{
    // A row is appended only while the set is browsing, KeyAtOpen is empty and the number box is
    // empty. If any of these fails, the row already there is used again and no second one is
    // added.
    if (ActionCode == R::NewSheet) {
        // A save refused earlier left its row posted: edit that one again.
        if (ExpenseData->state() == DataSet::State::Browse && KeyAtOpen.isEmpty() &&
            m_texts.value(kNumber)->text().isEmpty())
            m_data.appendSheet(*ExpenseData, CustName);
        setWindowTitle(R::editorTitle(ActionCode, false, tableCaption()));
        return;
    }
    if (ExpenseData->isEmpty())
        return;
    // The row is put into edit state at once, because suiButton3Click ignores clicks while the set
    // is only browsing.
    if (ExpenseData->state() == DataSet::State::Browse)
        ExpenseData->edit();
    // Remembers the stored number, since the user may change the one in the box. CheckData needs
    // the old one to ask numberTaken and storedReviewed about this sheet.
    KeyAtOpen = ExpenseData->text(kNumber);
    const bool reviewed = flag("Cust_Expenses_IsReView");
    setWindowTitle(R::editorTitle(ActionCode, reviewed, tableCaption()));
    lockReviewed(reviewed);
}

void TSet_Cust_ExpensesForm::lockReviewed(bool reviewed)
{
    const bool open = R::editable(reviewed);
    for (QLineEdit* edit : std::as_const(m_texts))
        edit->setEnabled(open);
    for (QPlainTextEdit* edit : std::as_const(m_memos))
        edit->setEnabled(open);
    m_date->setEnabled(open);
    m_type->setEnabled(open);
    // Each picker is tested again, because going by the lock alone would enable a button that has
    // no picker to call.
    m_pickCustomer->setEnabled(open && static_cast<bool>(AreaOpeners::pickCustomer));
    m_pickOpportunity->setEnabled(open && static_cast<bool>(AreaOpeners::pickOpportunity));
    m_pickStaff->setEnabled(open && static_cast<bool>(AreaOpeners::pickStaff));
    m_submit->setEnabled(open);
    // Cancelling a review works on a reviewed sheet, which is otherwise locked, so the button
    // stays enabled for that action.
    m_review->setEnabled(open || ActionCode == R::CancelReview);
    okButton()->setEnabled(open);
}

void TSet_Cust_ExpensesForm::showRecord()
{
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setText(ExpenseData->text(it.key()));
    for (auto it = m_memos.cbegin(); it != m_memos.cend(); ++it)
        it.value()->setPlainText(ExpenseData->text(it.key()));
    const QString date = ExpenseData->text(u"Cust_Expenses_Date");
    // Only a text of exactly 10 characters, the length of yyyy-MM-dd, is parsed. An empty text, or
    // one with a time behind the date, gives an invalid QDate.
    m_date->setDateValue(date.length() == 10 ? QDate::fromString(date, Qt::ISODate) : QDate());
    m_applicant->setText(ExpenseData->text(u"User_Sale_Man_Name"));
    const QString type = ExpenseData->text(u"Cust_Expenses_Type_Name");
    // An empty type selects nothing, and so does a name missing from the list, for which findText
    // returns -1.
    m_type->setCurrentIndex(type.isEmpty() ? -1 : m_type->findText(type));
    showFlags();
}

// Both captions follow the flags in the row, so this has to run again after a flag changes, as
// suiButton3Click does.
void TSet_Cust_ExpensesForm::showFlags()
{
    const bool submitted = flag("Cust_Expenses_IsSubmit");
    m_submit->setText(R::submitCaption(submitted));
    m_review->setText(R::reviewCaption(submitted, flag("Cust_Expenses_IsReView")));
}

void TSet_Cust_ExpensesForm::chooseCustomer(const QString& custName)
{
    m_texts.value(kCustomer)->setText(custName);
}

void TSet_Cust_ExpensesForm::suiButton3Click()
{
    if (!ExpenseData || ExpenseData->state() == DataSet::State::Browse)
        return;
    // Turns 1 into 0 and 0 into 1. writeRecord does not touch this field, so the choice stays in
    // the row until the next save or cancel.
    ExpenseData->setValue(u"Cust_Expenses_IsSubmit", flag("Cust_Expenses_IsSubmit") ? 0 : 1);
    showFlags();
}

void TSet_Cust_ExpensesForm::suiButton4Click()
{
    const QString question = R::reviewQuestion(ActionCode);
    // An empty question means that the action code has no review step, and the click is ignored.
    if (!ExpenseData || question.isEmpty() || !ClientDialogs::QuestionDialog(question))
        return;
    // The review saves whatever else was changed in the dialog, without the checks.
    if (!flag("Cust_Expenses_IsReView"))
        writeRecord();
    // The dialog closes only when review reports success; otherwise it stays open with its
    // contents.
    if (m_data.review(*ExpenseData, ActionCode))
        accept();
}

bool TSet_Cust_ExpensesForm::CheckData()
{
    if (!ExpenseData)
        return false;
    const QString number = m_texts.value(kNumber)->text().trimmed();
    // An empty money box counts as 0 here. The last two functions ask ExpenseSheets about the
    // stored data, and passing them as functions leaves it to checkSheet whether to call them.
    const QString refusal = R::checkSheet(
        {number, m_date->dateText(), m_type->currentText(),
         m_texts.value(kMoney)->text().toDouble()},
        [this](const QString& field) { return m_client.fieldCaption(field); },
        [&] { return m_data.numberTaken(number, KeyAtOpen); },
        [this] { return m_data.storedReviewed(KeyAtOpen); });
    if (refusal.isEmpty())
        return true;
    ClientDialogs::ShowInfo(refusal);
    return false;
}

void TSet_Cust_ExpensesForm::writeRecord()
{
    // Only a browsing set is switched to edit state; a row just appended or already being edited
    // stays as it is.
    if (ExpenseData->state() == DataSet::State::Browse)
        ExpenseData->edit();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString text = it.value()->text().trimmed();
        // Money goes into the row as a number and the other boxes as trimmed text: " 12.5 " is
        // stored as 12.5, and an empty money box as 0.
        if (it.key() == kMoney)
            ExpenseData->setValue(it.key(), text.toDouble());
        else
            ExpenseData->setValue(it.key(), text);
    }
    // Memos are stored just as typed, without the trimming that the text boxes get.
    for (auto it = m_memos.cbegin(); it != m_memos.cend(); ++it)
        ExpenseData->setValue(it.key(), it.value()->toPlainText());
    ExpenseData->setValue(u"Cust_Expenses_Date", m_date->dateText());
    // The id is the item data attached in FormShow. With no type selected, an empty id is written,
    // so an old id does not remain beside an empty name.
    ExpenseData->setValue(u"Cust_Expenses_Type_ID", m_type->currentIndex() < 0
                                                        ? QString()
                                                        : m_type->currentData().toString());
    ExpenseData->setValue(u"Cust_Expenses_Type_Name", m_type->currentText());
}

void TSet_Cust_ExpensesForm::SaveData()
{
    if (!ExpenseData)
        return;
    writeRecord();
    m_data.saveSheet(*ExpenseData);
    // The saved number becomes the key for later checks. A sheet opened as 15 and saved as 16 is
    // from now on looked up as 16; for a new sheet the key stops being empty, so prepareRecord
    // appends no further row.
    KeyAtOpen = ExpenseData->text(kNumber);
}

void TSet_Cust_ExpensesForm::CancelData()
{
    // The row may already hold changes, such as a flipped submit flag or an appended sheet, so
    // they have to be undone in the data set and not just in the widgets.
    if (ExpenseData && ExpenseData->isActive())
        ExpenseData->cancelUpdates();
}
