/*
 * Edits one product of a competitor. The unit combo and the main-product box are not tied to
 * fields: rowLoaded sets them from the row in ListData, and beforeStore writes them back along
 * with the price. In between, CheckData has CompetitorRules judge the name and the product type
 * and shows any refusal.
 */
#include "Set_Competitor_Product.h"

#include "ClientDialogs.h"
#include "CompetitorData.h"
#include "CompetitorRules.h"
#include "DM_Client.h"
#include "LQComboBox.h"

#include <ComboHelpers.h>
#include <DataSet.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

using kestrel::DataSet;

TSet_Competitor_ProductForm::TSet_Competitor_ProductForm(CompetitorData& data, QWidget* parent)
    : TCompetitorDetailForm(data, 0, parent)
{
    setObjectName(QStringLiteral("Set_Competitor_ProductForm"));
    setWindowTitle(QStringLiteral("设置竞争对手产品"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    Fields
        .add(form, QStringLiteral("Competitor_Product_Name"),
             label(QStringLiteral("Competitor_Product_Name")))
        ->setMinimumWidth(260);
    addLookup(form, QStringLiteral("Product_Type"), QStringLiteral("Product_Type_ID"),
              QStringLiteral("pmx_Product_Type"), QStringLiteral("Product_Type_Name"));
    Fields.add(form, QStringLiteral("Competitor_Product_Quote"),
               label(QStringLiteral("Competitor_Product_Quote")));
    m_unit = new QComboBox(contentPanel());
    // Editable, so that a unit missing from the list can be typed in.
    m_unit->setEditable(true);
    form->addRow(label(QStringLiteral("Competitor_Product_Unit")), m_unit);
    Fields.add(form, QStringLiteral("Competitor_Product_Pred"),
               label(QStringLiteral("Competitor_Product_Pred")), true);
    Fields.add(form, QStringLiteral("Competitor_Product_Inferior"),
               label(QStringLiteral("Competitor_Product_Inferior")), true);
    m_main = new QCheckBox(QStringLiteral("主要竞争产品"), contentPanel());
    form->addRow(QString(), m_main);
}

void TSet_Competitor_ProductForm::rowLoaded()
{
    DataSet* units = m_data.productUnits();
    // Closed and opened again on each load, so the list comes from a new query and not from rows
    // left by an earlier one.
    units->close();
    m_data.client().OpenNamedQuery(*units, QStringLiteral("pmx_Competitor_Product_Unit"));
    m_unit->clear();
    const int column = units->fieldIndex(u"Competitor_Product_Unit");
    for (int row = 0; column >= 0 && row < units->recordCount(); ++row)
        m_unit->addItem(units->textAt(row, column));
    // Must follow the filling of the list, because clear and the first added item both change the
    // combo's text. An editable combo takes any text, so a stored unit that is not in the list is
    // still shown.
    m_unit->setCurrentText(ListData->text(u"Competitor_Product_Unit"));
    // A new product starts as not main. The 0 is put into the row first, so the check box below
    // reads a defined value.
    if (ActionCode == SetFormProtocol::ActionNew)
        ListData->setValue(u"Competitor_Product_IsMain", 0);
    m_main->setChecked(ListData->value(u"Competitor_Product_IsMain").toInt() != 0);
    bindLookups();
}

bool TSet_Competitor_ProductForm::CheckData()
{
    const QString name = Fields.text(QStringLiteral("Competitor_Product_Name"));
    const QString problem = CompetitorRules::checkProduct(
        name, !ListData->text(u"Product_Type_ID").isEmpty(),
        [this](const QString& f) { return fieldCaption(f); },
        [this](const QString& t) { return tableCaption(t); },
        [this](const QString& n) {
            return m_data.sameNamesInCompetitor(0, QStringLiteral("Competitor_Product_Name"), n);
        });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_Competitor_ProductForm::beforeStore()
{
    // Trimmed before the test, so a box holding only blanks counts as empty and gives null, while
    // " 12.5 " gives the number 12.5.
    const QString quote = Fields.text(QStringLiteral("Competitor_Product_Quote")).trimmed();
    // An empty quote is no price at all, not a price of 0.
    if (quote.isEmpty())
        ListData->setNull(u"Competitor_Product_Quote");
    else
        ListData->setValue(u"Competitor_Product_Quote", quote.toDouble());
    const QString unit = m_unit->currentText();
    // An empty box is passed on as an invalid QVariant and not as an empty string.
    ListData->setValue(u"Competitor_Product_Unit", unit.isEmpty() ? QVariant() : QVariant(unit));
    ListData->setValue(u"Competitor_Product_IsMain", m_main->isChecked() ? 1 : 0);
}
