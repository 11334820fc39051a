/*
 * Edits one branch of a competitor with text boxes built through Fields and two choices built
 * through addLookup. CheckData hands the entered values to CompetitorRules::checkOrgan, together
 * with functions for captions and for finding equal names. An empty answer accepts the input, and
 * any other text is shown to the user and refuses it.
 */
#include "Set_Competitor_Organ.h"

#include "ClientDialogs.h"
#include "CompetitorData.h"
#include "CompetitorRules.h"

#include <DataSet.h>

#include <QFormLayout>

TSet_Competitor_OrganForm::TSet_Competitor_OrganForm(CompetitorData& data, QWidget* parent)
    : TCompetitorDetailForm(data, 1, parent)
{
    setObjectName(QStringLiteral("Set_Competitor_OrganForm"));
    setWindowTitle(QStringLiteral("设置机构信息"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    Fields
        .add(form, QStringLiteral("Competitor_Organ_Name"),
             label(QStringLiteral("Competitor_Organ_Name")))
        ->setMinimumWidth(260);
    addLookup(form, QStringLiteral("Competitor_Kind"), QStringLiteral("Competitor_Kind_ID"),
              QStringLiteral("pmx_Competitor_Kind"), QStringLiteral("Competitor_Kind_Name"));
    // These rows stand between the two lookups in the order of this list, so moving a name here
    // moves its row in the dialog.
    for (const char* field :
         {"Competitor_Organ_Phone", "Competitor_Organ_Fax", "Competitor_Organ_EMail",
          "Competitor_Organ_Man", "Competitor_Organ_PostCode"})
        Fields.add(form, QString::fromLatin1(field), label(QString::fromLatin1(field)));
    addLookup(form, QStringLiteral("Competitor_Force"), QStringLiteral("Competitor_Force_ID"),
              QStringLiteral("pmx_Competitor_Force"), QStringLiteral("Competitor_Force_Name"));
    Fields.add(form, QStringLiteral("Competitor_Organ_Address"),
               label(QStringLiteral("Competitor_Organ_Address")));
    Fields.add(form, QStringLiteral("Competitor_Organ_Memo"),
               label(QStringLiteral("Competitor_Organ_Memo")), true);
}

bool TSet_Competitor_OrganForm::CheckData()
{
    // The two lookups count as chosen when their id in the row is not empty. The e-mail address is
    // trimmed first, so blanks around it play no part in the check.
    const QString problem = CompetitorRules::checkOrgan(
        Fields.text(QStringLiteral("Competitor_Organ_Name")),
        !ListData->text(u"Competitor_Kind_ID").isEmpty(),
        !ListData->text(u"Competitor_Force_ID").isEmpty(),
        Fields.text(QStringLiteral("Competitor_Organ_EMail")).trimmed(),
        [this](const QString& f) { return fieldCaption(f); },
        [this](const QString& t) { return tableCaption(t); },
        [this](const QString& n) {
            // The constructor passes the same 1 to the base form, as the product form uses 0 in
            // both places; change them together.
            return m_data.sameNamesInCompetitor(1, QStringLiteral("Competitor_Organ_Name"), n);
        });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}
