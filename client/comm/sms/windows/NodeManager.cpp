/*
 * Sets up the shared log window for SMS and adds actions for the account, its password, its
 * balance and sending. The dialogs are modal and work on the client taken from the window's
 * account data; the balance is asked directly from the SMS service. Only sending is followed by a
 * status refresh, since it is what adds log rows.
 */
#include "NodeManager.h"

#include "ChangeNodePassword.h"
#include "ClientDialogs.h"
#include "DM_Client.h"
#include "SendNode.h"
#include "Set_Node_User.h"
#include "SmsService.h"

#include <QToolBar>

TNodeManagerForm::TNodeManagerForm(TDM_ClientForm* client, QWidget* parent)
    : ServiceLogWindow(client, ServiceAccounts::Kind::Sms, parent)
{
    setObjectName(QStringLiteral("NodeManagerForm"));
    setWindowTitle(QStringLiteral("短信管理"));
    setColumnTitles(QStringLiteral("手机列表"), QStringLiteral("短信内容"),
                    QStringLiteral("短信数量"));
    m_account = toolBar()->addAction(QStringLiteral("设置帐户"), this, [this] { AccountClick(); });
    m_password =
        toolBar()->addAction(QStringLiteral("修改密码"), this, [this] { PasswordClick(); });
    m_balance = toolBar()->addAction(QStringLiteral("查询余额"), this, [this] { BalanceClick(); });
    m_send = toolBar()->addAction(QStringLiteral("发送短信"), this, [this] { SendClick(); });
    // The action is always created and only hidden without the right, so sendAction() stays valid
    // for callers.
    m_send->setVisible(userHolds(QStringLiteral("rotNodeSend")));
}

QString TNodeManagerForm::balanceText(int count)
{
    // A count of 5 gives "您的帐号还剩5条短信！".
    return QStringLiteral("您的帐号还剩") + QString::number(count) + QStringLiteral("条短信！");
}

void TNodeManagerForm::AccountClick()
{
    TSet_Node_UserForm dialog(&accounts().client(), ServiceAccounts::Kind::Sms, this);
    dialog.exec();
}

void TNodeManagerForm::PasswordClick()
{
    TChangeNodePasswordForm dialog(&accounts().client(), this);
    dialog.exec();
}

void TNodeManagerForm::BalanceClick()
{
    // Blocks until the service answers, and the number is shown as it comes.
    const int count = accounts().client().smsService().GetSmsBalance(
        accounts().enterpriseCode(), accounts().accountName(), QString());
    ClientDialogs::MessageDialog(balanceText(count));
}

void TNodeManagerForm::SendClick()
{
    TSendNodeForm::ShowSendNode(&accounts().client(), QString(), this);
    ShowStatus();
}
