/*
 * Edits one development note of a competitor. The constructor lays out a writer combo, a date box
 * and two text boxes, and rowLoaded fills the combo and ties the date box to the row in ListData.
 * CheckData lets CompetitorRules judge the input and shows its answer when that is not empty. The
 * combo is not tied to a field, so beforeStore has to copy the chosen writer into the row.
 */
#include "Set_Competitor_Develop.h"

#include "ClientDialogs.h"
#include "CompetitorData.h"
#include "CompetitorRules.h"
#include "LQDateEdit.h"

#include <ComboHelpers.h>
#include <DataSet.h>

#include <QComboBox>
#include <QFormLayout>

using kestrel::DataSet;

TSet_Competitor_DevelopForm::TSet_Competitor_DevelopForm(CompetitorData& data, QWidget* parent)
    : TCompetitorDetailForm(data, 5, parent)
{
    setObjectName(QStringLiteral("Set_Competitor_DevelopForm"));
    setWindowTitle(QStringLiteral("设置发展情况"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    m_writer = new QComboBox(contentPanel());
    m_writer->setMinimumWidth(160);
    form->addRow(label(QStringLiteral("User_Sale_Man_Name")), m_writer);
    m_date = new TLQDateEdit(contentPanel());
    form->addRow(label(QStringLiteral("Competitor_Develop_Date")), m_date);
    Fields
        .add(form, QStringLiteral("Competitor_Develop_Summarize"),
             label(QStringLiteral("Competitor_Develop_Summarize")), true)
        ->setMinimumWidth(320);
    Fields.add(form, QStringLiteral("Competitor_Develop_Memo"),
               label(QStringLiteral("Competitor_Develop_Memo")), true);
}

void TSet_Competitor_DevelopForm::rowLoaded()
{
    const DataSet* users = m_data.lookup(QStringLiteral("pmx_User_Sale_Man"));
    m_writer->clear();
    // A missing name column gives a negative index; the loop then adds nothing.
    const int column = users->fieldIndex(u"User_Sale_Man_Name");
    for (int row = 0; column >= 0 && row < users->recordCount(); ++row)
        m_writer->addItem(users->textAt(row, column));
    kestrel::SelectComboItem(ListData->text(u"User_Sale_Man_Name"), m_writer);
    m_date->BindField(&m_access, QStringLiteral("Competitor_Develop_Date"), false);
}

bool TSet_Competitor_DevelopForm::CheckData()
{
    // The writer comes from the combo because the row gets it only in beforeStore. The date can be
    // read from the row, since rowLoaded bound m_date to that field.
    const QString problem = CompetitorRules::checkDevelop(
        m_writer->currentText(), ListData->text(u"Competitor_Develop_Date"),
        Fields.text(QStringLiteral("Competitor_Develop_Summarize")),
        [this](const QString& f) { return fieldCaption(f); });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_Competitor_DevelopForm::beforeStore()
{
    ListData->setValue(u"User_Sale_Man_Name", m_writer->currentText());
}
