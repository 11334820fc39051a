/*
 * Edits one money record of an order, for sales and purchases alike, with field names taken from
 * the store's OrderKind. On the first show, load picks the record, sums up what the other records
 * need and fills the inputs. Each change of the amount updates the balance. CheckData writes the
 * inputs to the record before checking it, and SaveData hands that record to the store. The record
 * comes from the given Collections list or, without one, from the store's payments, and this
 * choice also decides whether a balance is worked out and how a cancel undoes changes.
 */
#include "Set_Sale_Gathering.h"

#include "ClientDialogs.h"
#include "EditorView.h"
#include "LQDateEdit.h"
#include "OrderRules.h"
#include "OrderStore.h"

#include <ComboFill.h>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using kestrel::DataSet;

namespace {

void fillBox(QComboBox* box, const DataSet& rows, const QString& field)
{
    kestrel::FillComboFromDataSet(&rows, box, field);
}

// Selects the stored text in the list. A text the list no longer has is still shown if the box is
// editable; otherwise nothing is selected.
void showInBox(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
    if (!text.isEmpty() && box->currentIndex() < 0 && box->isEditable())
        box->setEditText(text);
}

// Text of blanks alone becomes null. Other text is kept as typed, with its outer blanks.
QVariant textOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

TSet_Sale_GatheringForm::TSet_Sale_GatheringForm(OrderStore& store, QWidget* parent)
    : TT_SetForm(parent), m_store(store)
{
    setObjectName(QStringLiteral("Set_Sale_GatheringForm"));
    setWindowTitle(QStringLiteral("设置收款记录"));
    const OrderKind& k = m_store.kind();
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    m_amount = new QLineEdit(contentPanel());
    m_amount->setObjectName(QStringLiteral("suiDBEdit1"));
    form->addRow(label(k.pay("_Money")), m_amount);
    m_bill = new QLineEdit(contentPanel());
    form->addRow(label(k.pay("_BillNO")), m_bill);
    m_mode = new QComboBox(contentPanel());
    m_mode->setObjectName(QStringLiteral("suiComboBox1"));
    form->addRow(label(k.pay("_Mode_Name")), m_mode);
    m_date = new TLQDateEdit(contentPanel());
    form->addRow(label(k.pay("_Date")), m_date);
    m_user = new QComboBox(contentPanel());
    m_user->setObjectName(QStringLiteral("suiComboBox2"));
    m_fixedUser = new QLineEdit(contentPanel());
    m_fixedUser->setReadOnly(true);
    // The two kinds swap roles: a purchase fixes the payer and lets the user choose the builder, a
    // sale lets the user choose the collector and fixes the builder. load and storeInputs follow
    // the same split and must change with it.
    if (k.purchase) {
        form->addRow(QStringLiteral("付款人："), m_fixedUser);
        form->addRow(label(k.pay("_Build_Man")), m_user);
    } else {
        form->addRow(QStringLiteral("收款人："), m_user);
        form->addRow(label(k.pay("_Build_Man")), m_fixedUser);
    }
    m_buildDate = new TLQDateEdit(contentPanel());
    form->addRow(label(k.pay("_Build_Date")), m_buildDate);
    m_balance = new QLineEdit(contentPanel());
    m_balance->setReadOnly(true);
    form->addRow(label(k.pay("_Balance")), m_balance);
    m_memo = new QPlainTextEdit(contentPanel());
    m_memo->setFixedHeight(60);
    form->addRow(label(k.pay("_Memo")), m_memo);
    m_auditMan = new QLabel(contentPanel());
    form->addRow(label(k.pay("_Audit_Man")), m_auditMan);
    m_auditDate = new QLabel(contentPanel());
    form->addRow(label(k.pay("_Audit_Date")), m_auditDate);
    connect(m_amount, &QLineEdit::textChanged, this, [this] { suiDBEdit1Change(); });
}

QString TSet_Sale_GatheringForm::label(const QString& field) const
{
    return m_store.fieldCaption(field) + QStringLiteral("：");
}

DataSet& TSet_Sale_GatheringForm::records() const
{
    // The one place that chooses the data set, so that load, check, save and cancel work on the
    // same record.
    return Collections ? *Collections : m_store.payments();
}

double TSet_Sale_GatheringForm::OtherAmounts() const
{
    // No copy was taken for a given list, and a first payment has no others; both count as 0.
    if (!m_others.isActive() || m_others.isEmpty())
        return 0;
    const int column = m_others.indexOf(m_store.kind().pay("_Money"));
    double sum = 0;
    // Adds up the amounts, a null one as 0: other records of 300 and 200 give 500.
    for (int row = 0; row < m_others.recordCount(); ++row)
        sum += m_others.valueAt(row, column).toDouble();
    return sum;
}

void TSet_Sale_GatheringForm::FormShow()
{
    TT_SetForm::FormShow();
    // Loading again would append a second record or overwrite the typed inputs.
    if (m_started)
        return;
    m_started = true;
    load();
}

void TSet_Sale_GatheringForm::load()
{
    const OrderKind& k = m_store.kind();
    // A list of other windows' (the review queue's) is edited through a view of the dialog's own.
    Collections = EditorView::held(Collections, ActionCode == SetFormProtocol::ActionNew ? 0 : 1,
                                   k.payKey(), this);
    DataSet& payments = records();
    // The other records of the order: the edited one counts once, as typed. A list of many
    // orders' records (the review queue's) holds no balance to keep.
    if (!Collections)
        m_others.copyFrom(payments, false);
    // Of payments of 300, 200 and 100, editing the 100 leaves 300 and 200 here. The record is
    // found by key, because the copy need not stand on the same row.
    if (!Collections && ActionCode != SetFormProtocol::ActionNew && !payments.isEmpty() &&
        m_others.locate(k.payKey(), payments.value(k.payKey()))) {
        // m_others is a private copy, so the removal needs no change log; the payment itself stays
        // in the store's data set.
        m_others.setLogChanges(false);
        m_others.deleteRecord();
    }
    fillBox(m_mode, m_store.modes(), k.pay("_Mode_Name"));
    fillBox(m_user, m_store.users(), QStringLiteral("User_Sale_Man_Name"));
    if (ActionCode == SetFormProtocol::ActionNew) {
        // m_others was copied before this append, so the new record is not in it: with two
        // payments so far, the count passed is 2.
        m_store.appendPayment(OrderID, OrderTotal, m_others.recordCount());
    } else {
        payments.edit();
        // An existing record names its order itself, so OrderID is taken from there and not from
        // the caller.
        OrderID = payments.text(k.key());
    }
    // Setting the amount would run suiDBEdit1Change with the other inputs still empty. The block
    // lasts to the end of load, which calls that method itself where a balance is needed.
    const QSignalBlocker block(m_amount);
    m_amount->setText(payments.text(k.pay("_Money")));
    m_bill->setText(payments.text(k.pay("_BillNO")));
    showInBox(m_mode, payments.text(k.pay("_Mode_Name")));
    m_date->setDateValue(TLQDateEdit::dateFromField(payments.value(k.pay("_Date"))));
    m_buildDate->setDateValue(TLQDateEdit::dateFromField(payments.value(k.pay("_Build_Date"))));
    // chooser is the field behind the combo box and fixed the one behind the read-only edit,
    // matching the rows the constructor laid out.
    const QString chooser = k.purchase ? k.pay("_Build_Man") : QStringLiteral("User_Sale_Man_Name");
    const QString fixed = k.purchase ? QStringLiteral("User_Sale_Man_Name") : k.pay("_Build_Man");
    showInBox(m_user, payments.text(chooser));
    m_fixedUser->setText(payments.text(fixed));
    m_memo->setPlainText(payments.text(k.pay("_Memo")));
    m_auditMan->setText(payments.text(k.pay("_Audit_Man")));
    m_auditDate->setText(payments.text(k.pay("_Audit_Date")));
    const QString table = m_store.tableCaption(k.gathering, windowTitle());
    setWindowTitle((ActionCode == SetFormProtocol::ActionNew ? QStringLiteral("新增")
                    : ActionCode == 2                        ? QStringLiteral("审核")
                                                             : QStringLiteral("编辑")) +
                   table);
    // Approval overrides the action: the record can be viewed but not changed, and the title built
    // above is replaced.
    if (payments.value(k.pay("_Checked")).toInt() != 0) {
        lockApproved();
        setWindowTitle(QStringLiteral("查看") + table);
    }
    // A locked record or one from a given list shows its stored balance, since no sum of other
    // payments applies to it.
    if (m_amount->isReadOnly() || Collections)
        m_balance->setText(payments.text(k.pay("_Balance")));
    else
        suiDBEdit1Change();
}

void TSet_Sale_GatheringForm::lockApproved()
{
    // The read-only state of m_amount also serves as a flag: load, storeInputs and
    // suiDBEdit1Change test it to leave the record as stored. Unlocking that edit alone would let
    // them write again.
    for (QLineEdit* edit : {m_amount, m_bill, m_fixedUser, m_balance})
        edit->setReadOnly(true);
    m_memo->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_mode, m_user, m_date, m_buildDate})
        w->setEnabled(false);
    okButton()->setEnabled(false);
}

void TSet_Sale_GatheringForm::suiDBEdit1Change()
{
    // ActionNotSet is what CancelData leaves behind, so an amount change after a cancel no longer
    // reaches the record.
    if (ActionCode == SetFormProtocol::ActionNotSet || m_amount->isReadOnly() || Collections)
        return;
    const double balance = OrderRules::balanceAfter(OrderTotal, OtherAmounts(), m_amount->text());
    m_balance->setText(QString::number(balance));
    DataSet& payments = records();
    // The balance is shown in any case but written just while the row is open for editing;
    // storeInputs writes it again before the check.
    if (payments.isActive() && payments.state() != DataSet::State::Browse)
        payments.setValue(m_store.kind().pay("_Balance"), balance);
}

void TSet_Sale_GatheringForm::storeInputs()
{
    // Read-only inputs (an approved record, the review) keep the record as stored.
    if (m_amount->isReadOnly())
        return;
    const OrderKind& k = m_store.kind();
    DataSet& payments = records();
    // An earlier save may have posted the row before it failed, so a second attempt has to open it
    // again.
    if (payments.state() == DataSet::State::Browse)
        payments.edit();
    const OrderRules::Number amount = OrderRules::numberOf(m_amount->text());
    // Text that yields no number is stored as null, so that the check finds the amount missing and
    // not 0.
    payments.setValue(k.pay("_Money"), amount ? QVariant(*amount) : QVariant());
    payments.setValue(k.pay("_BillNO"), textOrNull(m_bill->text()));
    payments.setValue(k.pay("_Mode_Name"), textOrNull(m_mode->currentText()));
    const QDate date = m_date->dateValue();
    payments.setValue(k.pay("_Date"),
                      date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant());
    const QDate built = m_buildDate->dateValue();
    payments.setValue(k.pay("_Build_Date"),
                      built.isValid() ? QVariant(built.toString(Qt::ISODate)) : QVariant());
    // Just the chosen person is written; the field behind the read-only edit keeps the value it
    // was loaded with.
    payments.setValue(k.purchase ? k.pay("_Build_Man") : QStringLiteral("User_Sale_Man_Name"),
                      textOrNull(m_user->currentText()));
    payments.setValue(k.pay("_Memo"), textOrNull(m_memo->toPlainText()));
    payments.setValue(k.pay("_Balance"),
                      OrderRules::balanceAfter(OrderTotal, OtherAmounts(), m_amount->text()));
}

bool TSet_Sale_GatheringForm::CheckData()
{
    const OrderKind& k = m_store.kind();
    // Must come first, because the check reads the record and not the inputs.
    storeInputs();
    const DataSet& payments = records();
    OrderRules::PaymentCheck c;
    c.purchase = k.purchase;
    c.money = payments.text(k.pay("_Money"));
    c.mode = payments.text(k.pay("_Mode_Name"));
    c.date = payments.text(k.pay("_Date"));
    c.buildMan = payments.text(k.pay("_Build_Man"));
    c.user = payments.text(u"User_Sale_Man_Name");
    c.buildDate = payments.text(k.pay("_Build_Date"));
    c.balance = payments.value(k.pay("_Balance")).toDouble();
    auto caption = [this](const QString& f) { return m_store.fieldCaption(f); };
    QString problem = OrderRules::checkPayment(c, caption);
    if (problem.isEmpty()) {
        // The server is asked once the local rules pass, so a plain input error costs no query.
        // The same rules then run again with the answer, to catch a record approved while this
        // dialog was open.
        c.storedApproved = m_store.isApprovedOnServer(k.gathering, k.payKey(), k.pay("_Checked"),
                                                      payments.text(k.payKey()));
        problem = OrderRules::checkPayment(c, caption);
    }
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_Sale_GatheringForm::SaveData()
{
    // Relies on CheckData having stored the inputs; nothing is copied from them here.
    m_store.savePayment(OrderID, records());
}

void TSet_Sale_GatheringForm::CancelData()
{
    // Set before the record is undone, so that a change of the amount edit cannot write a balance
    // back into it.
    ActionCode = SetFormProtocol::ActionNotSet;
    DataSet& payments = records();
    if (!payments.isActive())
        return;
    // A given list keeps no unsaved record: a refused save goes back to what was read.
    if (Collections)
        payments.cancelUpdates();
    else
        payments.cancel();
}
