/*
 * Builds the finders' condition rows and keeps each row's editors, operators and field kind in
 * step with its chosen field. A field change runs FieldChanged, which maps the caption to a field,
 * shows the matching editor, fills lookup values and then rebuilds the operator list.
 * InitConditionRows drives the same path through setRow, and rows() copies the state of the
 * controls into plain ConditionRow values. Captions serve as the link between combo box and field,
 * so the list and the mapping both go through captionOf.
 */
#include "ConditionRows.h"

#include <ClientError.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QWidget>

using namespace CustQueryRules;

TConditionRows::TConditionRows(TDM_ClientForm& client, const QStringList& lookupTables,
                               QObject* parent)
    : QObject(parent), m_client(client), m_lookupTables(lookupTables)
{
    const QStringList items =
        fieldChoiceItems(m_lookupTables, [this](const QString& name) { return captionOf(name); });
    for (int i = 0; i < kRowCount; ++i) {
        Row row;
        // Created without a parent; the layout that later takes the widget becomes responsible for
        // its lifetime through the parent widget.
        row.widget = new QWidget;
        auto* layout = new QHBoxLayout(row.widget);
        layout->setContentsMargins(0, 0, 0, 0);
        row.field = new QComboBox(row.widget);
        row.field->addItems(items);
        row.op = new QComboBox(row.widget);
        row.box = new QComboBox(row.widget);
        row.box->setEditable(true);
        // The lowest date stands for "no date", shown as a blank.
        row.date = new QDateEdit(row.widget);
        row.date->setMinimumDate(QDate(1900, 1, 1));
        row.date->setSpecialValueText(QStringLiteral(" "));
        row.date->setDate(row.date->minimumDate());
        row.date->setCalendarPopup(true);
        row.date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        row.check = new QCheckBox(row.widget);
        row.field->setMinimumWidth(110);
        row.box->setMinimumWidth(140);
        for (QWidget* w : {static_cast<QWidget*>(row.field), static_cast<QWidget*>(row.op),
                           static_cast<QWidget*>(row.box), static_cast<QWidget*>(row.date),
                           static_cast<QWidget*>(row.check)})
            layout->addWidget(w);
        // Connected after addItems, because filling the empty box selects its first entry and
        // would call FieldChanged before the row is in m_rows. Capturing the index rather than the
        // local row keeps the handler valid.
        connect(row.field, &QComboBox::currentTextChanged, this, [this, i] { FieldChanged(i); });
        m_rows << row;
    }
}

QString TConditionRows::captionOf(const QString& name) const
{
    // A caption for the field name wins over one for the table name, and the name itself is the
    // last resort.
    if (const auto caption = CustomCaptions::find(m_client.CustomFieldName(), name))
        return *caption;
    return CustomCaptions::caption(m_client.CustomTableName(), name, name);
}

QList<FieldInfo> TConditionRows::fieldInfo() const
{
    const kestrel::DataSet& info = m_client.ClientDataSet1();
    QList<FieldInfo> rows;
    // A closed set gives an empty list, so captions are then mapped without table details.
    if (!info.isActive() || !info.hasField(u"DB_Info_FieldName"))
        return rows;
    const int table = info.indexOf(u"DB_Info_TableName");
    const int field = info.indexOf(u"DB_Info_FieldName");
    for (int row = 0; row < info.recordCount(); ++row)
        rows << FieldInfo{info.textAt(row, table), info.textAt(row, field)};
    return rows;
}

void TConditionRows::FieldChanged(int index)
{
    Row& row = m_rows[index];
    const auto choice = mapCaptionToField(
        row.field->currentText(), m_lookupTables,
        [this](const QString& name) { return captionOf(name); }, fieldInfo());
    // Without a match the row keeps its former field and kind; a match without a kind changes the
    // field and leaves the kind as it was.
    if (choice) {
        row.fieldName = choice->field;
        if (choice->kind)
            row.kind = *choice->kind;
    }
    row.box->setVisible(row.kind == kText || row.kind == kNumber || row.kind == kLookup);
    row.date->setVisible(row.kind == kDate);
    row.check->setVisible(row.kind == kDemand);
    // Old values go before a lookup fill, which appends to the box.
    row.box->clear();
    row.box->setCurrentIndex(-1);
    row.box->setEditText(QString());
    if (row.kind == kDemand && choice)
        row.check->setText(captionOf(choice->name));
    if (row.kind == kLookup)
        fillLookupValues(row);
    row.op->clear();
    row.op->addItems(operatorsFor(row.kind));
    // The first operator is selected after every change, so a caller wanting another must set it
    // afterwards, as setRow does.
    row.op->setCurrentIndex(0);
}

void TConditionRows::fillLookupValues(Row& row)
{
    const QString name = lookupDataSetName(row.fieldName);
    kestrel::DataSet* lookup = m_client.baseData()->dataSet(name);
    if (!lookup)
        throw ClientError(QStringLiteral("数据集没有找到！"));
    // Opened on first use; later field changes reuse the loaded rows.
    if (!lookup->isActive())
        m_client.OpenNamedQuery(*lookup, name);
    QStringList values;
    if (name == QStringLiteral("pmx_User_Sale_Man")) {
        // The users whose customers the rights group may see.
        kestrel::DataSet rights;
        // This set is local and so is queried again on each call, and the names come from it
        // rather than from lookup.
        m_client.OpenNamedQuery(rights, QStringLiteral("pmx_Right_QueryRight"));
        for (int r = 0; r < rights.recordCount(); ++r) {
            if (rights.record(r).text(u"Right_Module_ID") == m_client.RightModuleID())
                values << rights.record(r).text(u"User_Sale_Man_Name");
        }
    } else {
        // The column is the part after the first point: T.F gives F.
        const int field = lookup->indexOf(row.fieldName.section(QLatin1Char('.'), 1));
        for (int r = 0; r < lookup->recordCount(); ++r)
            values << lookup->textAt(r, field);
    }
    row.box->addItems(values);
    // Adding items to an empty box selects the first one, so the selection is cleared to avoid an
    // unasked-for condition value.
    row.box->setCurrentIndex(-1);
    row.box->setEditText(QString());
}

void TConditionRows::setRow(int index, const QString& name, const QString& op)
{
    Row& row = m_rows[index];
    const QString caption = captionOf(name);
    // Setting the text already shown sends no change signal, so the handler is called directly; in
    // the other case the signal runs it.
    if (row.field->currentText() == caption)
        FieldChanged(index);
    else
        row.field->setCurrentText(caption);
    // Has to follow the field change, which refills the operators and would discard an earlier
    // choice.
    row.op->setCurrentText(op);
    row.box->setCurrentIndex(-1);
    row.box->setEditText(QString());
}

void TConditionRows::InitConditionRows()
{
    const QString trackDate = QStringLiteral("Cust_Keep_TrackDate");
    setRow(0, QStringLiteral("Cust_Name"), QStringLiteral("包含"));
    setRow(1, trackDate, QStringLiteral("大于等于"));
    setRow(2, trackDate, QStringLiteral("小于等于"));
    setRow(3, QStringLiteral("Base_Cust_Rate"), QStringLiteral("等于"));
    setRow(4, trackDate, QStringLiteral("等于"));
    setRow(5, QStringLiteral("Base_Cust_Type"), QStringLiteral("等于"));
}

QList<ConditionRow> TConditionRows::rows() const
{
    QList<ConditionRow> list;
    for (const Row& row : m_rows) {
        ConditionRow state;
        state.caption = row.field->currentText();
        state.kind = row.kind;
        state.field = row.fieldName;
        state.operatorText = row.op->currentText();
        // isHidden tells whether the editor itself was hidden, where isVisible would also be false
        // when the panel around it is hidden.
        state.boxVisible = !row.box->isHidden();
        state.boxText = row.box->currentText();
        state.dateVisible = !row.date->isHidden();
        // The minimum date is the blank state, so state.date then keeps its default value.
        if (row.date->date() != row.date->minimumDate())
            state.date = row.date->date();
        state.checkVisible = !row.check->isHidden();
        state.checked = row.check->isChecked();
        list << state;
    }
    return list;
}
