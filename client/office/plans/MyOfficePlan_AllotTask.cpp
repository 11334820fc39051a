/*
 * Lets the user pick the addressees of the current plan in a UserChooser, which opens with the
 * present executors loaded, and hands the choice to PlanBook when SaveData runs.
 */
#include "MyOfficePlan_AllotTask.h"

#include "DM_MyOffice.h"
#include "PlanBook.h"
#include "UserChooser.h"

#include <QVBoxLayout>

TMyOfficePlan_AllotTaskForm::TMyOfficePlan_AllotTaskForm(TDM_MyOfficeForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module)
{
    setObjectName(QStringLiteral("MyOfficePlan_AllotTaskForm"));
    auto* layout = new QVBoxLayout(contentPanel());
    m_chooser = new UserChooser(contentPanel());
    layout->addWidget(m_chooser);
    PlanBook& plans = module.plans();
    m_chooser->load(plans.UsersToChooseFrom(), plans.CurrentExecutors(), plans.Departments(), true);
    resize(480, 400);
}

void TMyOfficePlan_AllotTaskForm::Run(TDM_MyOfficeForm& module, const QString& caption,
                                      QWidget* parent)
{
    TMyOfficePlan_AllotTaskForm dialog(module, parent);
    dialog.ActionCode = SetFormProtocol::ActionNew;
    dialog.setWindowTitle(caption);
    dialog.exec();
}

void TMyOfficePlan_AllotTaskForm::SaveData()
{
    m_chooser->SourceUserDataSet.setFiltered(false);
    // Saved keeps the outcome of storing. The reports are filtered right here, so AllotClick only
    // has to refresh the menus.
    Saved = m_module.plans().SaveAllotment(m_chooser->chosenUsers());
    m_module.plans().FilterReports();
}
