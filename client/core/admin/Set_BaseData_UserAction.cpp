/*
 * Runs the editor for one personnel record, a date and a text kept in the shared pmx_User_Action
 * data set. FormShow appends or edits the row there and fills the editors from it. The date is
 * bound to the row through m_access, while the text is copied in by FormShow and copied back by
 * SaveData. SaveData and CancelData therefore both rely on the row that FormShow opened.
 */
#include "Set_BaseData_UserAction.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "LQDateEdit.h"
#include "UserRegisterData.h"
#include "UserRules.h"

#include <DataSet.h>

#include <QFormLayout>

using kestrel::DataSet;

namespace {
const QString kActions = QStringLiteral("pmx_User_Action");
const QString kKey = QStringLiteral("User_Action_ID");
const QString kDate = QStringLiteral("User_Action_Date");
const QString kContent = QStringLiteral("User_Action_content");
} // namespace

TSet_BaseData_UserActionForm::TSet_BaseData_UserActionForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_BaseData_UserActionForm"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    DateEdit = new TLQDateEdit(contentPanel());
    DateEdit->setObjectName(kDate);
    form->addRow(client->fieldCaption(kDate) + QStringLiteral("："), DateEdit);
    Fields.add(form, kContent, client->fieldCaption(kContent) + QStringLiteral("："), true)
        ->setMinimumWidth(300);
}

void TSet_BaseData_UserActionForm::FormShow()
{
    TT_SetForm::FormShow();
    if (m_started)
        return;
    // Set before the row is touched, so showing the form again cannot append a second record.
    m_started = true;
    DataSet* actions = m_client->baseData()->addDataSet(kActions);
    const QString caption = UserRegisterData::tableCaption(*m_client, QStringLiteral("User_Action"),
                                                           QStringLiteral("人事记录"));
    if (ActionCode == SetFormProtocol::ActionNew) {
        setWindowTitle(QStringLiteral("新建") + caption);
        actions->append();
        actions->setValue(kKey, TDM_ClientForm::NewGuid());
        actions->setValue(u"User_Sale_Man_ID", UserSaleManID);
    } else {
        setWindowTitle(QStringLiteral("编辑") + caption);
        actions->edit();
    }
    Fields.load(*actions);
    // A member rather than a local, so the address given to the date editor stays valid after
    // FormShow returns.
    m_access = DataSetFieldAccess(actions);
    DateEdit->BindField(&m_access, kDate, false);
}

bool TSet_BaseData_UserActionForm::CheckData()
{
    // Only the date is checked, so a record with an empty text is accepted.
    const QString problem =
        UserRules::checkUserAction(!DateEdit->isCleared(), m_client->fieldCaption(kDate));
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    DateEdit->setFocus();
    return false;
}

void TSet_BaseData_UserActionForm::SaveData()
{
    DataSet* actions = m_client->baseData()->addDataSet(kActions);
    if (actions->state() == DataSet::State::Browse)
        actions->edit(); // the row a refused save posted, written again
    Fields.store(*actions);
    actions->post();
    m_client->SaveUpdates(QStringLiteral("User_Action"), kKey, {actions});
    // Reached only when SaveUpdates returns normally; an exception leaves Saved false.
    Saved = true;
}

void TSet_BaseData_UserActionForm::CancelData()
{
    // The editor is detached before the row changes under it.
    DateEdit->unbind();
    DataSet* actions = m_client->baseData()->dataSet(kActions);
    if (!actions || !actions->isActive())
        return;
    actions->cancel();
    // cancel() drops the open edit only. A row already posted by a refused save sits in the change
    // log and needs cancelUpdates().
    if (actions->hasChanges())
        actions->cancelUpdates();
}
