/*
 * Edits one operator account: its department, user, rights group and disabled flag. The choices go
 * into the current row of pmx_Right_UserRight while the form is open, and only the flag waits for
 * SaveData. The department drives the user list: DepartmentChanged filters the users, binds the
 * user combo again and clears a user who no longer fits. FormShow must open the data sets and
 * start the row before it selects anything, since each selection can write to that row.
 */
#include "Set_BaseData_UserRight.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "LQComboBox.h"
#include "UserRules.h"

#include <DataSet.h>
#include <EditorView.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

using kestrel::DataSet;
using kestrel::RecordRef;

namespace {
const QString kAccounts = QStringLiteral("pmx_Right_UserRight");
const QString kKey = QStringLiteral("Right_UserRight_ID");
const QString kUserKey = QStringLiteral("User_Sale_Man_ID");
const QString kDepartmentKey = QStringLiteral("User_Department_ID");
const QString kDepartmentName = QStringLiteral("User_Department_Name");
const QString kForbid = QStringLiteral("Right_UserRight_IsForbid");
} // namespace

TSet_BaseData_UserRightForm::TSet_BaseData_UserRightForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_BaseData_UserRightForm"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    DepartmentCombo = new QComboBox(contentPanel());
    DepartmentCombo->setObjectName(QStringLiteral("DepartmentCombo"));
    DepartmentCombo->setMinimumWidth(200);
    form->addRow(QStringLiteral("部门名称："), DepartmentCombo);
    UserCombo = new TLQComboBox(contentPanel());
    UserCombo->setObjectName(QStringLiteral("UserCombo"));
    form->addRow(QStringLiteral("用户名："), UserCombo);
    GroupCombo = new TLQComboBox(contentPanel());
    GroupCombo->setObjectName(QStringLiteral("GroupCombo"));
    form->addRow(QStringLiteral("权限组："), GroupCombo);
    ForbidCheck = new QCheckBox(QStringLiteral("该帐户已停用"), contentPanel());
    ForbidCheck->setObjectName(QStringLiteral("ForbidCheck"));
    form->addRow(QString(), ForbidCheck);
    connect(DepartmentCombo, &QComboBox::currentTextChanged, this, [this] { DepartmentChanged(); });
}

// Fetched by name on each call. The methods count on getting the same set back, with the row that
// FormShow opened still current.
DataSet* TSet_BaseData_UserRightForm::accounts() const
{
    return m_client->baseData()->addDataSet(kAccounts);
}

// Filters and row moves on the users go through this view, requested for this window. The
// const_cast is there because the accessor is const while the view wants a non-const form.
DataSet* TSet_BaseData_UserRightForm::users() const
{
    return EditorView::windowView(m_client->baseData()->addDataSet(QStringLiteral("pmx_User_Sale_Man")),
                                  const_cast<TSet_BaseData_UserRightForm*>(this));
}

void TSet_BaseData_UserRightForm::FormShow()
{
    TT_SetForm::FormShow();
    if (m_started)
        return;
    // Set first, so that showing the form again neither appends another account nor restarts the
    // edit.
    m_started = true;
    DataSet* rows = accounts();
    for (const QString& name :
         {QStringLiteral("pmx_User_Department"), QStringLiteral("pmx_User_Sale_Man"),
          QStringLiteral("pmx_Right_Module")}) {
        DataSet* set = m_client->baseData()->addDataSet(name);
        // Sets that are already open are used as they are, not queried again.
        if (!set->isActive())
            m_client->OpenNamedQuery(*set, name);
    }
    if (!rows->isActive())
        m_client->OpenNamedQuery(*rows, kAccounts);
    DataSet* departments = m_client->baseData()->dataSet(QStringLiteral("pmx_User_Department"));
    {
        // Clearing and filling a combo changes its current text. Unblocked, that would run
        // DepartmentChanged and write the first department into whatever account row is current.
        const QSignalBlocker block(DepartmentCombo);
        DepartmentCombo->clear();
        const int name = departments->indexOf(kDepartmentName);
        for (int row = 0; row < departments->recordCount(); ++row)
            DepartmentCombo->addItem(departments->textAt(row, name));
        // Leaves nothing selected, so a later setCurrentText changes the text even for the first
        // department and DepartmentChanged runs. With index 0 kept, an account of that department
        // would get no user list.
        DepartmentCombo->setCurrentIndex(-1);
    }
    if (ActionCode == SetFormProtocol::ActionNew) {
        setWindowTitle(QStringLiteral("新增操作员"));
        rows->append();
        rows->setValue(kKey, TDM_ClientForm::NewGuid());
        // A new account starts enabled.
        rows->setValue(kForbid, 0);
    } else {
        setWindowTitle(QStringLiteral("编辑操作员"));
        rows->edit();
    }
    ForbidCheck->setChecked(rows->value(kForbid).toInt() != 0);
    GroupCombo->BindLookup(rows, m_client->baseData()->dataSet(QStringLiteral("pmx_Right_Module")),
                           QStringLiteral("Right_Module_ID"), QStringLiteral("Right_Module_ID"),
                           QStringLiteral("Right_Module_Name"));
    if (ActionCode == SetFormProtocol::ActionNew) {
        // No group is preselected; CheckData treats index -1 as no group chosen.
        GroupCombo->setCurrentIndex(-1);
        return;
    }
    // The row's department, user and group, selected by their names.
    const QString userId = rows->text(kUserKey);
    // Runs DepartmentChanged at once, which can set the row's user key to NULL. That is why userId
    // was read beforehand.
    DepartmentCombo->setCurrentText(rows->text(kDepartmentName));
    const int userRow = users()->findRow({kUserKey}, {userId});
    // When the user is not found, the combo stays as DepartmentChanged left it.
    if (userRow >= 0) {
        users()->setRecNo(userRow);
        UserCombo->setCurrentText(users()->text(u"User_Sale_Man_Name"));
    }
}

// Narrows the user list to the chosen department and copies the department's key and name into the
// account row. It runs on the user's choice and also when FormShow selects the department of an
// existing account.
void TSet_BaseData_UserRightForm::DepartmentChanged()
{
    DataSet* departments = m_client->baseData()->dataSet(QStringLiteral("pmx_User_Department"));
    DataSet* rows = accounts();
    // A text that matches no department, such as the empty one, leaves both the filter and the
    // account row unchanged.
    if (!departments || !rows->isActive() ||
        !departments->locate(kDepartmentName, DepartmentCombo->currentText()))
        return;
    const QString department = departments->text(kDepartmentKey);
    // The key is captured by value because the filter goes on being used after this method has
    // returned.
    users()->setRecordFilter(
        [department](const RecordRef& r) { return r.text(kDepartmentKey) == department; });
    users()->setFiltered(true);
    // After a refused save the row is posted and back in browse state, so it has to be reopened
    // before values are set.
    if (rows->state() == DataSet::State::Browse)
        rows->edit();
    rows->setValue(kDepartmentKey, department);
    rows->setValue(kDepartmentName, DepartmentCombo->currentText());
    // Bound again after filtering, so the list offers the users of the new department.
    UserCombo->BindLookup(rows, users(), kUserKey, kUserKey, QStringLiteral("User_Sale_Man_Name"));
    // Switching from department A to B leaves a user of A without an entry, so the index is -1.
    // The key is cleared, or the account would pair B with a user of A.
    if (UserCombo->currentIndex() < 0)
        rows->setNull(kUserKey);
}

bool TSet_BaseData_UserRightForm::CheckData()
{
    DataSet* rows = accounts();
    const QString userId = rows->text(kUserKey);
    // The combos decide whether something is chosen: with index -1 an empty key is passed, even if
    // the row still holds an old one. The lookup is passed as a function, so the query runs only
    // if checkAccount calls it.
    const QString problem = UserRules::checkAccount(
        DepartmentCombo->currentText(), UserCombo->currentIndex() >= 0 ? userId : QString(),
        GroupCombo->currentIndex() >= 0 ? rows->text(u"Right_Module_ID") : QString(), [&] {
            return m_client->CheckExists(kKey, rows->text(kKey), QStringLiteral("Right_UserRight"),
                                         kUserKey, {userId});
        });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_BaseData_UserRightForm::SaveData()
{
    DataSet* rows = accounts();
    if (rows->state() == DataSet::State::Browse)
        rows->edit(); // the row a refused save posted, written again
    // The check box is not bound to the row, so its state is written here as 1 or 0.
    rows->setValue(kForbid, ForbidCheck->isChecked() ? 1 : 0);
    rows->post();
    m_client->SaveUpdates(QStringLiteral("Right_UserRight"), kKey, {rows});
    Saved = true;
}

void TSet_BaseData_UserRightForm::CancelData()
{
    DataSet* rows = m_client->baseData()->dataSet(kAccounts);
    if (!rows || !rows->isActive())
        return;
    rows->cancel();
    // Also takes back a row that a refused save had already posted, which cancel() alone does not
    // undo.
    if (rows->hasChanges())
        rows->cancelUpdates();
}

void TSet_BaseData_UserRightForm::FormClose()
{
    // Takes the department filter off the users again before the base class closes the form.
    users()->setFiltered(false);
    users()->clearRecordFilter();
    TT_SetForm::FormClose();
}
