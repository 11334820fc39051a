/*
 * Lets the user write or read one status report of a plan in a modal dialog, on the current row of
 * pmx_Plan_WorkPlan_Report. Run sets the action and the view flag before exec, because FormShow
 * reads both when it loads the row and fills the text box. Confirming or cancelling then ends the
 * edit through PlanBook, while the review button calls PlanBook at once and does not wait for the
 * dialog to be confirmed.
 */
#include "Set_MyOfficePlan_Report.h"

#include "DM_MyOffice.h"
#include "OfficeSave.h"
#include "PlanBook.h"

#include <DataSet.h>

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kContent = QStringLiteral("Plan_WorkPlan_Report_Content");
const QString kReviewed = QStringLiteral("Plan_WorkPlan_Report_ReViewed");
} // namespace

TSet_MyOfficePlan_ReportForm::TSet_MyOfficePlan_ReportForm(TDM_MyOfficeForm& module,
                                                           QWidget* parent)
    : TT_SetForm(parent), m_module(module)
{
    setObjectName(QStringLiteral("Set_MyOfficePlan_ReportForm"));
    auto* layout = new QVBoxLayout(contentPanel());
    m_content = new QPlainTextEdit(contentPanel());
    layout->addWidget(m_content);
    m_review = new QPushButton(QStringLiteral("审 核"), bottomPanel());
    if (auto* buttons = qobject_cast<QHBoxLayout*>(bottomPanel()->layout()))
        buttons->insertWidget(0, m_review);
    m_review->hide();
    connect(m_review, &QPushButton::clicked, this, &TSet_MyOfficePlan_ReportForm::ReviewClicked);
    resize(420, 260);
}

void TSet_MyOfficePlan_ReportForm::Run(TDM_MyOfficeForm& module, int action, bool viewOnly,
                                       QWidget* parent)
{
    TSet_MyOfficePlan_ReportForm editor(module, parent);
    editor.ActionCode = action;
    editor.ViewOnly = viewOnly;
    editor.exec();
}

void TSet_MyOfficePlan_ReportForm::FormShow()
{
    TT_SetForm::FormShow();
    // A repeated show must not load the report again, or it would replace text already typed.
    if (m_started)
        return;
    m_started = true;
    PlanBook& plans = m_module.plans();
    setWindowTitle(ActionCode == SetFormProtocol::ActionEdit ? QStringLiteral("编辑状态报告")
                                                             : QStringLiteral("新增状态报告"));
    plans.LoadReport(ActionCode);
    const kestrel::DataSet& report = *m_module.pmx_Plan_WorkPlan_Report;
    m_content->setPlainText(report.text(kContent));
    m_content->setEnabled(!ViewOnly);
    if (plans.ReviewShown()) {
        m_review->show();
        const bool reviewed = report.value(kReviewed).toInt() != 0;
        m_review->setText(reviewed ? QStringLiteral("取消审核") : QStringLiteral("审 核"));
        // The tag keeps the review state for ReviewClicked: with 1 the next click takes the review
        // back, with 0 it sets it.
        m_review->setProperty("tag", reviewed ? 1 : 0);
    }
}

void TSet_MyOfficePlan_ReportForm::ReviewClicked()
{
    const bool review = m_review->property("tag").toInt() == 0;
    m_module.plans().SetReportReviewed(review);
    m_review->setText(review ? QStringLiteral("取消审核") : QStringLiteral("审 核"));
    m_review->setProperty("tag", review ? 1 : 0);
}

void TSet_MyOfficePlan_ReportForm::SaveData()
{
    // In view mode the row is left untouched, but SaveReport still runs and decides Saved.
    if (!ViewOnly) {
        OfficeSave::editAgain(*m_module.pmx_Plan_WorkPlan_Report);
        m_module.pmx_Plan_WorkPlan_Report->setValue(kContent, m_content->toPlainText());
    }
    Saved = m_module.plans().SaveReport();
}

void TSet_MyOfficePlan_ReportForm::CancelData()
{
    m_module.plans().CancelReport();
}
