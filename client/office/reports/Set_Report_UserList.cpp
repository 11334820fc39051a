/*
 * Lets the user choose who may read the current work report. The chooser is loaded in the
 * constructor with the users, the present readers and the departments, and confirming the dialog
 * passes the selection to WorkReportBook.
 */
#include "Set_Report_UserList.h"

#include "DM_MyOffice.h"
#include "PlanBook.h"
#include "UserChooser.h"
#include "WorkReportBook.h"

#include <QVBoxLayout>

TSet_Report_UserListForm::TSet_Report_UserListForm(TDM_MyOfficeForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module)
{
    setObjectName(QStringLiteral("Set_Report_UserListForm"));
    setWindowTitle(QStringLiteral("提交工作报告"));
    auto* layout = new QVBoxLayout(contentPanel());
    m_chooser = new UserChooser(contentPanel());
    layout->addWidget(m_chooser);
    // The writer stays among the users to choose from; no department is chosen at first.
    WorkReportBook& reports = module.workReports();
    m_chooser->load(reports.AllUsers(), reports.CurrentReaders(), module.plans().Departments(),
                    false);
    resize(480, 400);
}

void TSet_Report_UserListForm::Run(TDM_MyOfficeForm& module, QWidget* parent)
{
    TSet_Report_UserListForm dialog(module, parent);
    dialog.ActionCode = SetFormProtocol::ActionNew;
    dialog.exec();
}

void TSet_Report_UserListForm::SaveData()
{
    // The whole selection is handed over, including readers who were already chosen at the start.
    Saved = m_module.workReports().SaveReaders(m_chooser->chosenUsers());
}
