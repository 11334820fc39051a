/*
 * Edits one work report in a modal dialog: class, date and content. The constructor fills the
 * class box, Run sets the action before exec, and FormShow loads the row through WorkReportBook
 * and copies it into the widgets on the first show. CheckData tests the widgets, SaveData writes
 * them into pmx_Plan_WorkReport and has the book store the row, and CancelData hands the undoing
 * to the book.
 */
#include "Set_Plan_WorkReport.h"

#include "DM_MyOffice.h"
#include "OfficeSave.h"
#include "WorkReportBook.h"
#include "WorkReportRules.h"

#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <LQDateEdit.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
const QString kClassKey = QStringLiteral("Plan_WorkReport_Class_ID");
const QString kTime = QStringLiteral("Plan_WorkReport_Time");
const QString kContent = QStringLiteral("Plan_WorkReport_Content");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

TSet_Plan_WorkReportForm::TSet_Plan_WorkReportForm(TDM_MyOfficeForm& module,
                                                   const QString& className, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_className(className)
{
    setObjectName(QStringLiteral("Set_Plan_WorkReportForm"));
    const TDM_ClientForm& client = module.client();
    auto* layout = new QVBoxLayout(contentPanel());
    auto* row = new QHBoxLayout;
    m_classLabel = new QLabel(client.fieldCaption(kClassKey), contentPanel());
    m_class = new QComboBox(contentPanel());
    m_class->setMinimumWidth(140);
    // Each entry shows the name and carries the id: FormShow selects by name, while CheckData and
    // SaveData read the id.
    for (const auto& [id, name] : module.workReports().Classes())
        m_class->addItem(name, id);
    // A combo box selects its first entry as soon as it is added. Setting -1 undoes this, so no
    // class looks chosen by default.
    m_class->setCurrentIndex(-1);
    m_dateLabel = new QLabel(client.fieldCaption(kTime), contentPanel());
    m_date = new TLQDateEdit(contentPanel());
    row->addWidget(m_classLabel);
    row->addSpacing(LabelGap);
    row->addWidget(m_class);
    row->addSpacing(GroupGap);
    row->addWidget(m_dateLabel);
    row->addSpacing(LabelGap);
    row->addWidget(m_date);
    row->addStretch();
    layout->addLayout(row);
    m_contentLabel = new QLabel(client.fieldCaption(kContent), contentPanel());
    m_content = new QPlainTextEdit(contentPanel());
    layout->addWidget(m_contentLabel);
    layout->addWidget(m_content);
    resize(520, 360);
}

void TSet_Plan_WorkReportForm::Run(TDM_MyOfficeForm& module, int action, const QString& className,
                                   QWidget* parent)
{
    TSet_Plan_WorkReportForm editor(module, className, parent);
    editor.ActionCode = action;
    editor.exec();
}

void TSet_Plan_WorkReportForm::FormShow()
{
    TT_SetForm::FormShow();
    // Loading again on a later show would overwrite what the user has entered.
    if (m_started)
        return;
    m_started = true;
    TDM_ClientForm& client = m_module.client();
    const QString table = CustomCaptions::caption(
        client.CustomTableName(), QStringLiteral("Plan_WorkReport"), QStringLiteral("工作报告"));
    setWindowTitle((ActionCode == SetFormProtocol::ActionEdit ? QStringLiteral("编辑")
                                                              : QStringLiteral("新增")) +
                   table);
    // The row must be loaded before it is read below, as the fields are filled from the current
    // row for new and existing reports alike.
    m_module.workReports().LoadReport(ActionCode);
    const kestrel::DataSet& report = *m_module.pmx_Plan_WorkReport;
    m_date->setDateValue(QDate::fromString(report.text(kTime), kDateFormat));
    m_content->setPlainText(report.text(kContent));
    // findText gives -1 for a name not in the list, which leaves the box without a selection.
    m_class->setCurrentIndex(m_class->findText(m_className));
}

bool TSet_Plan_WorkReportForm::CheckData()
{
    // The label texts go along with the values, so a message can name the fields by the captions
    // the user sees. Any returned text means failure and is shown.
    const QString problem = WorkReportRules::CheckReport(
        {m_class->currentData().toString(), m_date->dateValue(), m_content->toPlainText()},
        {m_classLabel->text(), m_dateLabel->text(), m_contentLabel->text()});
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_Plan_WorkReportForm::SaveData()
{
    kestrel::DataSet& report = *m_module.pmx_Plan_WorkReport;
    // Comes before the first setValue, which needs the row in edit state.
    OfficeSave::editAgain(report);
    report.setValue(kClassKey, m_class->currentData().toString());
    const QDate date = m_date->dateValue();
    // An invalid date is stored as a null value, not as text. A valid one uses the format FormShow
    // parses, so month 3 is written as 03 and read back unchanged.
    report.setValue(kTime, date.isValid() ? QVariant(date.toString(kDateFormat)) : QVariant());
    report.setValue(kContent, m_content->toPlainText());
    Saved = m_module.workReports().SaveReport();
}

void TSet_Plan_WorkReportForm::CancelData()
{
    m_module.workReports().CancelReport();
}
