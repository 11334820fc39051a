/*
 * Runs the editing cycle for one row of a competitor's list. The first show begins the row in the
 * shared data object and loads the fields, and rowLoaded() then lets a derived dialog bind its
 * controls. Saving writes the fields back, calls beforeStore(), posts and sends the row;
 * cancelling drops it. The caller must set ActionCode and CompetitorID before the dialog is shown.
 */
#include "CompetitorDetailForm.h"

#include "CompetitorData.h"
#include "CompetitorRules.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "LQComboBox.h"

#include <DataSet.h>

#include <QFormLayout>

using kestrel::DataSet;

TCompetitorDetailForm::TCompetitorDetailForm(CompetitorData& data, int tab, QWidget* parent)
    : TT_SetForm(parent), m_data(data), m_tab(tab), m_access(data.tabList(tab))
{
    ListData = data.tabList(tab);
}

QString TCompetitorDetailForm::fieldCaption(const QString& field) const
{
    return m_data.client().fieldCaption(field);
}

QString TCompetitorDetailForm::tableCaption(const QString& table) const
{
    return CustomCaptions::caption(m_data.client().CustomTableName(), table, table);
}

QString TCompetitorDetailForm::label(const QString& field) const
{
    return fieldCaption(field) + QStringLiteral("：");
}

// Creates the box and notes its binding; it lists nothing until bindLookups() runs.
TLQComboBox* TCompetitorDetailForm::addLookup(QFormLayout* form, const QString& table,
                                              const QString& field, const QString& lookupName,
                                              const QString& displayField)
{
    auto* choice = new TLQComboBox(contentPanel());
    choice->setMinimumWidth(180);
    form->addRow(tableCaption(table) + QStringLiteral("："), choice);
    m_lookups.append({choice, field, lookupName, displayField});
    return choice;
}

// Returns null for a field that has no lookup.
TLQComboBox* TCompetitorDetailForm::lookupChoice(const QString& field) const
{
    for (const Lookup& lookup : m_lookups) {
        if (lookup.field == field)
            return lookup.choice;
    }
    return nullptr;
}

void TCompetitorDetailForm::bindLookups()
{
    // The same field name serves as the column in the edited row and as the key in the lookup set.
    for (const Lookup& lookup : m_lookups)
        lookup.choice->BindLookup(ListData, m_data.lookup(lookup.lookupName), lookup.field,
                                  lookup.field, lookup.displayField);
}

void TCompetitorDetailForm::FormShow()
{
    TT_SetForm::FormShow();
    // A repeated show must not begin a second row or overwrite what the user has typed.
    if (m_started)
        return;
    m_started = true;
    const bool isNew = ActionCode == SetFormProtocol::ActionNew;
    m_data.beginRow(m_tab, isNew, CompetitorID);
    const QString table = CompetitorRules::tabTable(m_tab);
    if (m_tab != 0) // the product dialog keeps its own caption
        setWindowTitle((isNew ? QStringLiteral("新增") : QStringLiteral("编辑")) +
                       tableCaption(table));
    Fields.load(*ListData);
    rowLoaded();
}

void TCompetitorDetailForm::SaveData()
{
    TDM_GoodsForm::editAgain(ListData);
    Fields.store(*ListData);
    // Runs after the fields are stored and before the post, so values a derived dialog sets here
    // win and are still saved.
    beforeStore();
    ListData->post();
    m_data.saveEditedRow(m_tab);
    Saved = true;
}

void TCompetitorDetailForm::CancelData()
{
    m_data.cancelRow(m_tab);
}
