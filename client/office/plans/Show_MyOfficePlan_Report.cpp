/*
 * Presents the notice of one plan as read-only text and records whether the user confirmed it.
 * ShowPlanNotice runs the dialog, FormShow fetches the notice by PlanID on the first show, and the
 * outcome goes back to PlanBook as a confirmation or a cancellation. The plan lists are reloaded
 * afterwards however the dialog ended.
 */
#include "Show_MyOfficePlan_Report.h"

#include "DM_MyOffice.h"
#include "PlanBook.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TShow_MyOfficePlan_ReportForm::TShow_MyOfficePlan_ReportForm(TDM_MyOfficeForm& module,
                                                             const QString& planId, QWidget* parent)
    : TT_SetForm(parent), PlanID(planId), m_module(module)
{
    setObjectName(QStringLiteral("Show_MyOfficePlan_ReportForm"));
    setWindowTitle(QStringLiteral("任务/计划通告"));
    auto* layout = new QVBoxLayout(contentPanel());
    m_heading = new QLabel(contentPanel());
    m_title = new QLabel(contentPanel());
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_content = new QPlainTextEdit(contentPanel());
    m_content->setReadOnly(true);
    layout->addWidget(m_heading);
    layout->addWidget(m_title);
    layout->addWidget(m_content);
    cancelButton()->hide();
    resize(460, 320);
}

void TShow_MyOfficePlan_ReportForm::ShowPlanNotice(TDM_MyOfficeForm& module, const QString& planId)
{
    {
        // The inner block destroys the dialog before the lists reload.
        TShow_MyOfficePlan_ReportForm notice(module, planId);
        notice.ActionCode = SetFormProtocol::ActionNew;
        notice.exec();
    }
    module.plans().ReloadAfterNotice();
}

void TShow_MyOfficePlan_ReportForm::FormShow()
{
    TT_SetForm::FormShow();
    if (m_started)
        return;
    m_started = true;
    PlanNotice notice;
    Found = m_module.plans().LoadNotice(PlanID, &notice);
    m_heading->setText(notice.heading);
    m_title->setText(notice.title);
    m_content->setPlainText(notice.content);
}

void TShow_MyOfficePlan_ReportForm::SaveData()
{
    // Found comes from LoadNotice; if no notice was found, accepting the dialog confirms nothing.
    if (Found)
        m_module.plans().ConfirmNotice();
}

void TShow_MyOfficePlan_ReportForm::CancelData()
{
    m_module.plans().CancelNotice();
}
