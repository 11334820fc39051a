/*
 * Lays out the editor for one market activity of a competitor and checks its input. The
 * constructor creates the editors, rowLoaded binds the lookup and the two date boxes to the row,
 * and CheckData hands the title, the content and the choice to CompetitorRules. Storing the row is
 * left to the base class.
 */
#include "Set_Competitor_Activity.h"

#include "ClientDialogs.h"
#include "CompetitorData.h"
#include "CompetitorRules.h"
#include "LQDateEdit.h"

#include <DataSet.h>

#include <QFormLayout>

TSet_Competitor_ActivityForm::TSet_Competitor_ActivityForm(CompetitorData& data, QWidget* parent)
    : TCompetitorDetailForm(data, 3, parent)
{
    setObjectName(QStringLiteral("Set_Competitor_ActivityForm"));
    setWindowTitle(QStringLiteral("设置市场活动"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    Fields
        .add(form, QStringLiteral("Competitor_Activity_Title"),
             label(QStringLiteral("Competitor_Activity_Title")))
        ->setMinimumWidth(300);
    // Here Competitor_Force is a single choice kept as an ID, unlike the seven numbered flags of
    // the competitor editor.
    addLookup(form, QStringLiteral("Competitor_Force"), QStringLiteral("Competitor_Force_ID"),
              QStringLiteral("pmx_Competitor_Force"), QStringLiteral("Competitor_Force_Name"));
    m_begin = new TLQDateEdit(contentPanel());
    form->addRow(label(QStringLiteral("Competitor_Activity_BeginTime")), m_begin);
    m_end = new TLQDateEdit(contentPanel());
    form->addRow(label(QStringLiteral("Competitor_Activity_EndTime")), m_end);
    for (const char* field :
         {"Competitor_Activity_Content", "Competitor_Activity_Effect", "Competitor_Activity_Memo"})
        Fields.add(form, QString::fromLatin1(field), label(QString::fromLatin1(field)), true);
}

void TSet_Competitor_ActivityForm::rowLoaded()
{
    // Binding waits for this call, since the editors need the loaded row.
    bindLookups();
    m_begin->BindField(&m_access, QStringLiteral("Competitor_Activity_BeginTime"), true);
    m_end->BindField(&m_access, QStringLiteral("Competitor_Activity_EndTime"), true);
}

bool TSet_Competitor_ActivityForm::CheckData()
{
    // Title and content come from the boxes, while the choice is read as an ID from the row, where
    // empty means not chosen.
    const QString problem = CompetitorRules::checkActivity(
        Fields.text(QStringLiteral("Competitor_Activity_Title")),
        !ListData->text(u"Competitor_Force_ID").isEmpty(),
        Fields.text(QStringLiteral("Competitor_Activity_Content")),
        [this](const QString& f) { return fieldCaption(f); },
        [this](const QString& t) { return tableCaption(t); });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}
