/*
 * Edits or appends one department directly in the shared data set pmx_User_Department. FormShow
 * opens the row for change at once, while the typed text stays in Fields until SaveData stores it.
 * CheckData and SaveData both work on the current row, so the data set must stay on it while the
 * dialog is open. CancelData drops the open row and then any posted change that was not saved.
 */
#include "Set_BaseData_Department.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "UserRegisterData.h"
#include "UserRules.h"

#include <DataSet.h>

#include <QFormLayout>

using kestrel::DataSet;

namespace {
const QString kDepartments = QStringLiteral("pmx_User_Department");
const QString kKey = QStringLiteral("User_Department_ID");
const QString kName = QStringLiteral("User_Department_Name");
} // namespace

TSet_BaseData_DepartmentForm::TSet_BaseData_DepartmentForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_BaseData_DepartmentForm"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    for (const QString& field :
         {kName, QStringLiteral("User_Department_Office"), QStringLiteral("User_Department_Phone"),
          QStringLiteral("User_Department_Mail"), QStringLiteral("User_Department_Fax")})
        Fields.add(form, field, client->fieldCaption(field) + QStringLiteral("："))
            ->setMinimumWidth(240);
    Fields.add(form, QStringLiteral("User_Department_Memo"),
               client->fieldCaption(QStringLiteral("User_Department_Memo")) + QStringLiteral("："),
               true);
}

void TSet_BaseData_DepartmentForm::FormShow()
{
    TT_SetForm::FormShow();
    // A second show would otherwise append another row or reload the edits over the typed text.
    if (m_started)
        return;
    m_started = true;
    DataSet* departments = m_client->baseData()->addDataSet(kDepartments);
    const QString caption = UserRegisterData::tableCaption(
        *m_client, QStringLiteral("User_Department"), QStringLiteral("部门"));
    if (ActionCode == SetFormProtocol::ActionNew) {
        setWindowTitle(QStringLiteral("新建") + caption);
        departments->append();
        // The new row gets its key at once, so CheckData can pass a key to CheckExists for new and
        // existing departments alike.
        departments->setValue(kKey, TDM_ClientForm::NewGuid());
        Fields.load(DataSet()); // all empty
    } else {
        setWindowTitle(QStringLiteral("编辑") + caption);
        Fields.load(*departments);
        departments->edit();
    }
}

bool TSet_BaseData_DepartmentForm::CheckData()
{
    DataSet* departments = m_client->baseData()->addDataSet(kDepartments);
    const QString name = Fields.text(kName).trimmed();
    int duplicates = 0;
    // A blank name costs no query: duplicates stays 0 and checkDepartment judges the empty name
    // itself. A name typed as " A " is looked up as "A".
    if (!name.isEmpty())
        duplicates = m_client->CheckExists(kKey, departments->text(kKey),
                                           QStringLiteral("User_Department"), kName, {name});
    const QString problem =
        UserRules::checkDepartment(name, m_client->fieldCaption(kName), duplicates);
    if (!problem.isEmpty()) {
        ClientDialogs::MessageDialog(problem);
        Fields.editor(kName)->setFocus();
        return false;
    }
    return true;
}

void TSet_BaseData_DepartmentForm::SaveData()
{
    DataSet* departments = m_client->baseData()->addDataSet(kDepartments);
    if (departments->state() == DataSet::State::Browse)
        departments->edit(); // the row a refused save posted, written again
    Fields.store(*departments);
    // Must follow store, which writes the fields from the edits: the trimmed name, the one
    // CheckData tested, is then what remains in the row.
    departments->setValue(kName, Fields.text(kName).trimmed());
    departments->post();
    m_client->SaveUpdates(QStringLiteral("User_Department"), kKey, {departments});
    Saved = true;
}

void TSet_BaseData_DepartmentForm::CancelData()
{
    DataSet* departments = m_client->baseData()->dataSet(kDepartments);
    if (!departments || !departments->isActive())
        return;
    // cancel ends an edit that was not posted. Changes still there afterwards were posted without
    // reaching the database, and cancelUpdates takes them back.
    departments->cancel();
    if (departments->hasChanges())
        departments->cancelUpdates();
}
