/*
 * Asks for the old password and twice for the new one, then has the SMS service change it. The
 * constructor builds the masked fields and opens the account data that CheckData reads the
 * enterprise code and account name from.
 */
#include "ChangeNodePassword.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "SmsService.h"

#include <QFormLayout>
#include <QLineEdit>

TChangeNodePasswordForm::TChangeNodePasswordForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_sms(*client, ServiceAccounts::Kind::Sms)
{
    setObjectName(QStringLiteral("ChangeNodePasswordForm"));
    setWindowTitle(QStringLiteral("修改密码"));
    ActionCode = SetFormProtocol::ActionEdit;
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    for (auto [edit, label] : {std::pair{&m_old, "旧密码："}, std::pair{&m_new, "新密码："},
                               std::pair{&m_confirm, "确认密码："}}) {
        *edit = new QLineEdit(this);
        (*edit)->setEchoMode(QLineEdit::Password);
        (*edit)->setMinimumWidth(200);
        form->addRow(QString::fromUtf8(label), *edit);
    }
    m_sms.openIfClosed();
}

bool TChangeNodePasswordForm::CheckData()
{
    // Only the two new entries are compared here; the old password goes to the service unchecked.
    if (m_new->text() != m_confirm->text()) {
        ClientDialogs::MessageDialog(QStringLiteral("两次输入密码不相同,请重新输入"));
        return false;
    }
    // The answer is kept in Changed only, as the return value merely closes the dialog.
    Changed = m_sms.client().smsService().ChangeSmsPassword(
        m_sms.enterpriseCode(), m_sms.accountName(), m_old->text(), m_new->text());
    return true;
}
