/*
 * Changes the password of one account, which LoadAccount must have read and the access rules let
 * through. Run sets ActionCode and UserID before calling LoadAccount, because both are read there.
 * CheckData verifies the old password, except for the Admin action, and then the new pair.
 * SaveData relies on that check: it takes the text of Edit2 without looking at Edit3. It then
 * reopens the account list if that is open.
 */
#include "Set_BaseData_ChangePassWord.h"

#include "ClientDialogs.h"
#include "ClientError.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "UserRegisterData.h"
#include "UserRules.h"

#include <DataSet.h>

#include <QFormLayout>
#include <QLineEdit>

using kestrel::DataSet;

TSet_BaseData_ChangePassWordForm::TSet_BaseData_ChangePassWordForm(TDM_ClientForm* client,
                                                                   QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_BaseData_ChangePassWordForm"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    form->setVerticalSpacing(GroupGap / 2);
    auto makeEdit = [&](const QString& name, const QString& label) {
        auto* edit = new QLineEdit(contentPanel());
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
        edit->setMinimumWidth(180);
        form->addRow(label, edit);
        return edit;
    };
    Edit1 = makeEdit(QStringLiteral("Edit1"), QStringLiteral("原密码："));
    Edit2 = makeEdit(QStringLiteral("Edit2"), QStringLiteral("新密码："));
    Edit3 = makeEdit(QStringLiteral("Edit3"), QStringLiteral("验证密码："));
}

void TSet_BaseData_ChangePassWordForm::Run(TDM_ClientForm& client, const QString& userId,
                                           int action, QWidget* parent)
{
    TSet_BaseData_ChangePassWordForm dialog(&client, parent);
    dialog.ActionCode = action;
    dialog.UserID = userId;
    // LoadAccount has already told the user why, so a refusal ends here without a further message.
    if (!dialog.LoadAccount())
        return;
    try {
        dialog.exec();
    } catch (...) {
        // An exception that leaves exec is shown as a message and does not reach the caller of
        // Run.
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
    }
}

bool TSet_BaseData_ChangePassWordForm::LoadAccount()
{
    // Reset first, so that any early return below leaves the account marked as not loaded and
    // CheckData tries again.
    m_loaded = false;
    DataSet* account = m_client->baseData()->addDataSet(QStringLiteral("pmx_GetPassword"));
    const QString key = QStringLiteral("User_Sale_Man_ID");
    try {
        try {
            // The inner catch takes only a ClientError and tries the second query. Any other
            // exception, or a failure of the second query, goes to the outer catch, which reports
            // it.
            m_client->OpenNamedQuery(*account, QStringLiteral("pmx_GetPassword"), key, {UserID});
        } catch (const ClientError&) {
            // Before login the server lends only the account list, which carries the same
            // columns (never the password itself).
            m_client->OpenNamedQuery(*account, QStringLiteral("pmx_Right_UserRight"), key,
                                     {UserID});
        }
    } catch (...) {
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
        return false;
    }
    if (!account->isActive() || account->isEmpty()) {
        ClientDialogs::ErrorDialog(QStringLiteral("该用户不存在或者已被管理员删除！"));
        return false;
    }
    account->first();
    m_accountName = account->text(u"User_Sale_Man_Name");
    const int hasField = account->fieldIndex(u"Right_UserRight_HasPassword");
    // A missing column gives a negative index and counts as no password; the && then keeps value()
    // from being called with it. A stored 1 gives true, a 0 false.
    m_hasPassword = hasField >= 0 && account->value(hasField).toInt() != 0;
    // Checking the old password logs the connection in as the account's user, so once
    // logged in (Tag 1) only the own account is offered this way.
    const bool otherAccount = m_client->Tag == 1 && UserID != m_client->CurrentUserID;
    // An empty text means access is granted. For example, with Tag 1 and current user A, UserID B
    // makes otherAccount true, while with any other Tag it is false for every UserID.
    const QString refusal = UserRules::passwordAccessRefusal(
        ActionCode, UserID, m_client->CurrentUserID, m_hasPassword, otherAccount);
    if (!refusal.isEmpty()) {
        ClientDialogs::MessageDialog(refusal);
        return false;
    }
    m_loaded = true;
    return true;
}

void TSet_BaseData_ChangePassWordForm::FormShow()
{
    TT_SetForm::FormShow();
    // An administrator is not asked for the old password, so Edit1 is disabled and the cursor
    // starts at the new one.
    const bool askOld = ActionCode != int(UserRules::PasswordAction::Admin);
    Edit1->setEnabled(askOld);
    (askOld ? Edit1 : Edit2)->setFocus();
}

bool TSet_BaseData_ChangePassWordForm::CheckData()
{
    // A dialog shown without Run has not read its account yet, and the check below needs
    // m_accountName from it.
    if (!m_loaded && !LoadAccount())
        return false;
    if (ActionCode != int(UserRules::PasswordAction::Admin)) {
        // The old password is tested before the new pair is looked at. On a failure only Edit1 is
        // cleared, so the new password need not be typed again.
        const QString problem =
            UserRegisterData::VerifyPassword(*m_client, m_accountName, UserID, Edit1->text());
        if (!problem.isEmpty()) {
            ClientDialogs::MessageDialog(problem);
            Edit1->clear();
            Edit1->setFocus();
            return false;
        }
    }
    const UserRules::NewPassword result =
        UserRules::checkNewPassword(ActionCode, Edit2->text(), Edit3->text());
    switch (result) {
    case UserRules::NewPassword::Ok:
        return true;
    case UserRules::NewPassword::EmptyAsk:
        // An empty new password is left to the user here: yes accepts it, no keeps the dialog's
        // input as it is.
        return ClientDialogs::QuestionDialog(UserRules::newPasswordText(result));
    case UserRules::NewPassword::Mismatch:
    case UserRules::NewPassword::EmptyRefused:
        ClientDialogs::MessageDialog(UserRules::newPasswordText(result));
        Edit2->clear();
        Edit3->clear();
        Edit2->setFocus();
        return false;
    }
    // Reached only by a value without a case above; it counts as not accepted.
    return false;
}

void TSet_BaseData_ChangePassWordForm::SaveData()
{
    // The text goes out as typed, untrimmed, the same text checkNewPassword was given. If this
    // throws, Saved stays false and the success message is not shown.
    UserRegisterData::SetPassword(*m_client, UserID, Edit2->text());
    Saved = true;
    // The pointer is tested because the account list may not exist in this session; then there is
    // nothing to refresh.
    DataSet* accounts = m_client->baseData()->dataSet(QStringLiteral("pmx_Right_UserRight"));
    if (accounts && accounts->isActive())
        m_client->ReopenDataSet(*accounts);
    ClientDialogs::MessageDialog(QStringLiteral("密码已成功修改！"));
}

void TSet_BaseData_ChangePassWordForm::CancelData()
{
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    DataSet* account = m_client->baseData()->dataSet(QStringLiteral("pmx_GetPassword"));
    if (account && account->isActive())
        account->cancelUpdates();
}
