/*
 * Edits the single SMS or fax account that ServiceAccounts holds, with the kind chosen at
 * construction deciding labels, fields and checks. The first show starts the edit and fills the
 * boxes. CheckData() then tests the entries locally before it asks SmsService, and SaveData()
 * writes the fields to the row and hands the password over separately. Cancelling discards the
 * pending edit.
 */
#include "Set_Node_User.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "SmsService.h"

#include <DataSet.h>

#include <QFormLayout>
#include <QLineEdit>

using kestrel::DataSet;

TSet_Node_UserForm::TSet_Node_UserForm(TDM_ClientForm* client, ServiceAccounts::Kind kind,
                                       QWidget* parent)
    : TT_SetForm(parent), m_accounts(*client, kind)
{
    const bool sms = kind == ServiceAccounts::Kind::Sms;
    setObjectName(sms ? QStringLiteral("Set_Node_UserForm") : QStringLiteral("Set_Fax_UserForm"));
    setWindowTitle(sms ? QStringLiteral("设置短信帐户") : QStringLiteral("设置传真帐户"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    m_user = new QLineEdit(this);
    m_user->setMaxLength(100);
    m_user->setMinimumWidth(220);
    form->addRow(sms ? QStringLiteral("用户帐号：") : QStringLiteral("用户名："), m_user);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(sms ? QStringLiteral("用户密码：") : QStringLiteral("密码："), m_password);
    // Created for both kinds, since FormShow() fills it without asking which kind it is; for fax
    // it stays out of the layout and hidden.
    m_code = new QLineEdit(this);
    m_code->setMaxLength(50);
    if (sms)
        form->addRow(QStringLiteral("企业代码："), m_code);
    else
        m_code->hide();
    ActionCode = SetFormProtocol::ActionEdit;
    // The accounts must be open before FormShow() looks for an existing one and starts the edit.
    m_accounts.openIfClosed();
}

// Returns the message of the first rule broken, in the order name, password, duplicate. For SMS
// with user "a" and an empty password, the password message comes back if none is stored; with one
// stored, the check moves on to nameTaken. Fax accounts may go without a password.
QString TSet_Node_UserForm::checkEntries(ServiceAccounts::Kind kind, const QString& user,
                                         const QString& password, bool passwordStored,
                                         bool nameTaken)
{
    const bool sms = kind == ServiceAccounts::Kind::Sms;
    if (user.trimmed().isEmpty())
        return sms ? QStringLiteral("用户帐号不能为空") : QStringLiteral("用户名不能为空");
    // An account that has a password keeps it while the box stays empty.
    if (sms && password.isEmpty() && !passwordStored)
        return QStringLiteral("用户密码不能为空");
    if (nameTaken)
        return QStringLiteral("帐号“") + user.trimmed() +
               QStringLiteral("”已经被其他帐户使用，请使用其他帐号！");
    return {};
}

void TSet_Node_UserForm::FormShow()
{
    TT_SetForm::FormShow();
    if (m_started)
        return;
    m_started = true;
    // A saved SMS account always has its password; a fax one may have none, which the
    // server alone knows, so its box is simply left empty.
    m_passwordStored = m_accounts.hasAccount();
    // Comes after hasAccount(), so m_passwordStored describes the account as it was before this
    // edit began.
    m_accounts.beginEdit();
    const DataSet* set = m_accounts.accounts();
    m_user->setText(set->text(u"Node_User"));
    m_code->setText(set->text(u"Node_Code"));
    m_password->clear();
    if (m_passwordStored)
        m_password->setPlaceholderText(QStringLiteral("不修改请留空"));
}

bool TSet_Node_UserForm::CheckData()
{
    const QString user = m_user->text().trimmed();
    // A blank name is not looked up; checkEntries() refuses it anyway.
    const bool taken = !user.isEmpty() && m_accounts.sameNames(user) > 0;
    const QString problem =
        checkEntries(m_accounts.kind(), user, m_password->text(), m_passwordStored, taken);
    if (!problem.isEmpty()) {
        ClientDialogs::MessageDialog(problem);
        return false;
    }
    // Reached once the local checks pass. SMS is judged by its enterprise code, fax by its user
    // name, and the result decides whether the form may save.
    if (m_accounts.kind() == ServiceAccounts::Kind::Sms)
        return SmsService::CheckSmsEnterpriseCode(m_code->text().trimmed());
    return SmsService::CheckFaxAccount(user);
}

void TSet_Node_UserForm::SaveData()
{
    DataSet* set = m_accounts.accounts();
    // The row can be back in Browse state when saving is tried again, and it must be in edit state
    // before values are set.
    if (set->state() == DataSet::State::Browse)
        set->edit();
    set->setValue(u"Node_User", m_user->text().trimmed());
    // The code box is hidden for fax, so the row's Node_Code is left alone there.
    if (m_accounts.kind() == ServiceAccounts::Kind::Sms)
        set->setValue(u"Node_Code", m_code->text().trimmed());
    // The password goes through untrimmed, as spaces may belong to it; an empty box passes an
    // empty string.
    m_accounts.save(m_password->text());
}

void TSet_Node_UserForm::CancelData()
{
    m_accounts.discard();
}
