/*
 * Edits one automatic-SMS rule, directly on the current row of the shared rules data set. The
 * first FormShow appends a row or puts the present one into edit, fills the plain fields from it
 * and binds the lookup boxes to it. Plain fields are written back only in SaveData, while the
 * bound boxes work on the row themselves, so storeFields leaves them out. CheckData checks the
 * entries through NodeSetRules, and CancelData hands the open row to NodeSetData::discard. The
 * caller must set ActionCode, and TypeID for a new rule, before showing the dialog.
 */
#include "Set_NodeSetDetail.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "DataSetFieldAccess.h"
#include "LQComboBox.h"
#include "LQDateEdit.h"
#include "NodeSetData.h"

#include <DataSet.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

using kestrel::DataSet;
using NodeSetRules::RuleField;

namespace {
// Lookup set, its key field, its name field, the rule's field.
struct FilterLookup
{
    const char* dataSet;
    // Also the name of the rule's own column: bindLookups passes it for both sides of the binding.
    const char* key;
    const char* name;
};
// Adding a row here is enough for a further filter, as long as the rules set has the key column:
// buildForm makes a box for each row and bindLookups binds it.
const FilterLookup kFilters[] = {
    {"pmx_Cust_Rate", "Base_Cust_Rate_ID", "Base_Cust_Rate_Name"},
    {"pmx_Cust_Habit", "Base_Cust_Habit_ID", "Base_Cust_Habit_Name"},
    {"pmx_Cust_Type", "Base_Cust_Type_ID", "Base_Cust_Type_Name"},
    {"pmx_Cust_Source", "Base_Cust_Source_ID", "Base_Cust_Source_Name"},
    {"pmx_Cust_Trade", "Base_Cust_Trade_ID", "Base_Cust_Trade_Name"}};
} // namespace

TSet_NodeSetDetailForm::TSet_NodeSetDetailForm(NodeSetData& data, QWidget* parent)
    : TT_SetForm(parent), m_data(data)
{
    setObjectName(QStringLiteral("Set_NodeSetDetailForm"));
    buildForm();
}

void TSet_NodeSetDetailForm::buildForm()
{
    TDM_ClientForm& client = m_data.client();
    auto caption = [&client](const char* field) {
        return client.fieldCaption(QString::fromLatin1(field)) + QStringLiteral("：");
    };
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    m_name = new QLineEdit(this);
    m_name->setMinimumWidth(320);
    form->addRow(caption("NodeSet_Detail_Name"), m_name);
    m_type = new TLQComboBox(this);
    form->addRow(caption("NodeSet_Type_Name"), m_type);
    m_dateType = new QComboBox(this);
    m_dateType->addItems(NodeSetRules::dateTypes());
    form->addRow(caption("NodeSet_Detail_DateType"), m_dateType);
    m_date = new TLQDateEdit(this);
    form->addRow(caption("NodeSet_Detail_Date"), m_date);
    m_dateNum = new QSpinBox(this);
    m_dateNum->setRange(-100000, 100000);
    form->addRow(caption("NodeSet_Detail_DateNum"), m_dateNum);
    m_time = new QLineEdit(this);
    // The mask only shapes the input: 99:99 fits it, and an untouched field reads ":" instead of
    // being empty. Whether the time is valid is left to the rule check.
    m_time->setInputMask(QStringLiteral("90:00;_"));
    form->addRow(caption("NodeSet_Detail_Time"), m_time);
    for (const FilterLookup& lookup : kFilters) {
        TLQComboBox* box = addLookup();
        // Keyed by the lookup set's name, which is how bindLookups finds the box again.
        m_filters.insert(QString::fromLatin1(lookup.dataSet), box);
        form->addRow(caption(lookup.name), box);
    }
    m_placeholders = new QComboBox(this);
    m_placeholders->addItems(NodeSetRules::placeholderEntries());
    form->addRow(QString(), m_placeholders);
    m_context = new QPlainTextEdit(this);
    m_context->setFixedHeight(70);
    form->addRow(caption("NodeSet_Detail_Context"), m_context);
    m_linkage = new QCheckBox(client.fieldCaption(QStringLiteral("NodeSet_Detail_linkage")), this);
    form->addRow(QString(), m_linkage);
    m_object = new TLQComboBox(this);
    form->addRow(caption("NodeSet_Detail_Object"), m_object);
    m_lnContext = new QPlainTextEdit(this);
    m_lnContext->setFixedHeight(50);
    form->addRow(caption("NodeSet_Detail_LnContxt"), m_lnContext);

    // Connected after the lists are filled, because adding the first items already changes the
    // current index.
    connect(m_dateType, &QComboBox::currentIndexChanged, this, [this] { dateTypeChanged(); });
    // Reacts to activated, which only a user's choice emits, so the reset in placeholderChosen
    // does not call the handler again.
    connect(m_placeholders, &QComboBox::activated, this,
            [this](int index) { placeholderChosen(index); });
}

TLQComboBox* TSet_NodeSetDetailForm::addLookup()
{
    auto* box = new TLQComboBox(this);
    box->setMinimumWidth(160);
    return box;
}

void TSet_NodeSetDetailForm::FormShow()
{
    TT_SetForm::FormShow();
    // The row is prepared once. Being shown again would otherwise append a second rule or
    // overwrite what the user has typed.
    if (m_started)
        return;
    m_started = true;
    DataSet* rules = m_data.rules();
    if (ActionCode == SetFormProtocol::ActionNew) {
        // Leaves the trigger kind blank for a new rule, so the user has to choose one rather than
        // inherit the first entry.
        m_dateType->setCurrentIndex(-1);
        m_data.appendRule(TypeID, m_data.client().GetServerTime());
    } else {
        rules->edit();
        // A stored kind that is not in the list gives -1, and the box shows no choice.
        m_dateType->setCurrentIndex(
            NodeSetRules::dateTypes().indexOf(rules->text(u"NodeSet_Detail_DateType")));
    }
    // Comes after the append or edit above, since it reads the row these have made current.
    loadFields();
    bindLookups();
    // Called explicitly because the box emits no signal when its index stays the same, as with a
    // stored kind at index 0.
    dateTypeChanged();
}

void TSet_NodeSetDetailForm::bindLookups()
{
    TDM_ClientForm& client = m_data.client();
    DataSet* rules = m_data.rules();
    m_type->BindLookup(rules, m_data.types(), QStringLiteral("NodeSet_Type_ID"),
                       QStringLiteral("NodeSet_Type_ID"), QStringLiteral("NodeSet_Type_Name"));
    TDM_UserForm* base = client.baseData();
    for (const FilterLookup& lookup : kFilters) {
        // Without base data, or without this set in it, the box simply stays unbound and the rest
        // of the dialog still works.
        DataSet* set = base ? base->dataSet(QString::fromLatin1(lookup.dataSet)) : nullptr;
        // A closed set is opened under its own object name before it is bound.
        if (set && !set->isActive())
            client.OpenNamedQuery(*set, set->objectName());
        if (set)
            m_filters.value(QString::fromLatin1(lookup.dataSet))
                ->BindLookup(rules, set, QString::fromLatin1(lookup.key),
                             QString::fromLatin1(lookup.key), QString::fromLatin1(lookup.name));
    }
    DataSet* users = base ? base->dataSet(QStringLiteral("pmx_User_Sale_Man")) : nullptr;
    // Bound only if the set is already open; it is not opened here as the filter sets are. The
    // name serves as both key and display column, so the rule holds the person's name and not an
    // ID.
    if (users && users->isActive())
        m_object->BindLookup(rules, users, QStringLiteral("NodeSet_Detail_Object"),
                             QStringLiteral("User_Sale_Man_Name"),
                             QStringLiteral("User_Sale_Man_Name"));
}

void TSet_NodeSetDetailForm::loadFields()
{
    const DataSet* rules = m_data.rules();
    m_name->setText(rules->text(u"NodeSet_Detail_Name"));
    m_date->setDateValue(TLQDateEdit::dateFromField(rules->value(u"NodeSet_Detail_Date")));
    // An empty field converts to 0.
    m_dateNum->setValue(rules->value(u"NodeSet_Detail_DateNum").toInt());
    m_time->setText(rules->text(u"NodeSet_Detail_Time"));
    m_context->setPlainText(rules->text(u"NodeSet_Detail_Context"));
    // The flag is stored as text. Only the exact "True" ticks the box, so an empty field or other
    // spelling reads as off; storeFields writes the same two words.
    m_linkage->setChecked(rules->text(u"NodeSet_Detail_linkage") == QStringLiteral("True"));
    m_lnContext->setPlainText(rules->text(u"NodeSet_Detail_LnContxt"));
}

void TSet_NodeSetDetailForm::dateTypeChanged()
{
    // Only the input is switched off. A date already entered stays visible for other kinds and is
    // dropped in storeFields.
    m_date->setEnabled(m_dateType->currentText() == NodeSetRules::fixedDateType());
}

void TSet_NodeSetDetailForm::placeholderChosen(int index)
{
    // Index 0 is the list's title, not a placeholder.
    if (index < 1)
        return;
    // The placeholder goes to the end of the text, wherever the cursor stands.
    m_context->setPlainText(
        NodeSetRules::appendPlaceholder(m_context->toPlainText(), m_placeholders->itemText(index)));
    // Puts the title back, so the box reads as a menu and not as a setting of the rule.
    m_placeholders->setCurrentIndex(0);
}

NodeSetRules::RuleEntry TSet_NodeSetDetailForm::entry() const
{
    const QDate date = m_date->dateValue();
    // The values follow the member order of RuleEntry. All are strings, so a swapped pair would
    // compile unnoticed. The type comes from the row because its box is bound there, and an
    // invalid date becomes an empty string.
    return {m_name->text(),
            m_dateType->currentText(),
            date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
            m_dateNum->text(),
            m_data.rules()->text(u"NodeSet_Type_ID"),
            m_time->text(),
            m_context->toPlainText()};
}

// Maps a failed check to its input. A value added to RuleField needs a case here, or CheckData
// shows the message without moving the focus.
QWidget* TSet_NodeSetDetailForm::fieldWidget(RuleField field) const
{
    switch (field) {
    case RuleField::Name:
        return m_name;
    case RuleField::DateType:
        return m_dateType;
    case RuleField::Date:
        return m_date;
    case RuleField::DateNum:
        return m_dateNum;
    case RuleField::Type:
        return m_type;
    case RuleField::Time:
        return m_time;
    case RuleField::Context:
        return m_context;
    case RuleField::None:
        break;
    }
    return nullptr;
}

bool TSet_NodeSetDetailForm::CheckData()
{
    // The entries are checked as typed; trimming happens only when they are stored.
    const auto problem = NodeSetRules::checkRule(
        entry(), [this](const QString& f) { return m_data.client().fieldCaption(f); });
    if (problem.field == RuleField::None)
        return true;
    ClientDialogs::MessageDialog(problem.message);
    // The focus moves after the message has been closed, so the user lands in the field at fault.
    if (QWidget* widget = fieldWidget(problem.field))
        widget->setFocus();
    return false;
}

void TSet_NodeSetDetailForm::storeFields()
{
    DataSet* rules = m_data.rules();
    // Uses the same entry() as the check, so both see the same values.
    const NodeSetRules::RuleEntry values = entry();
    const bool fixed = values.dateType == NodeSetRules::fixedDateType();
    rules->setValue(u"NodeSet_Detail_Name", values.name.trimmed());
    rules->setValue(u"NodeSet_Detail_DateType", values.dateType);
    // Only a fixed-date rule keeps a date.
    rules->setValue(u"NodeSet_Detail_Date", fixed ? QVariant(values.date) : QVariant());
    // Taken from the spin box as a number, while entry() carries it as text for the check.
    rules->setValue(u"NodeSet_Detail_DateNum", m_dateNum->value());
    rules->setValue(u"NodeSet_Detail_Time", values.time.trimmed());
    rules->setValue(u"NodeSet_Detail_Context", values.context);
    rules->setValue(u"NodeSet_Detail_linkage",
                    m_linkage->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    rules->setValue(u"NodeSet_Detail_LnContxt", m_lnContext->toPlainText());
}

void TSet_NodeSetDetailForm::SaveData()
{
    DataSet* rules = m_data.rules();
    if (rules->state() == DataSet::State::Browse)
        rules->edit(); // a refused save posted the row before
    // Fields are written while the row is in edit or insert state, then posted, and only then does
    // saveRule pass the rule on.
    storeFields();
    rules->post();
    m_data.saveRule();
}

void TSet_NodeSetDetailForm::CancelData()
{
    // FormShow has already appended the row or put it into edit, so leaving without saving has to
    // deal with it.
    NodeSetData::discard(m_data.rules());
}
