#pragma once

#include "ServiceLogWindow.h"

class QAction;

// "短信管理": the SMS log, the SMS account, its password and balance, and sending.
class TNodeManagerForm : public ServiceLogWindow
{
    Q_OBJECT

public:
    explicit TNodeManagerForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QAction* accountAction() const { return m_account; }
    QAction* passwordAction() const { return m_password; }
    QAction* balanceAction() const { return m_balance; }
    QAction* sendAction() const { return m_send; }

    void AccountClick();  // "设置帐户"
    void PasswordClick(); // "修改密码"
    void BalanceClick();  // "查询余额"
    void SendClick();     // "发送短信"

    static QString balanceText(int count);

private:
    QAction* m_account;
    QAction* m_password;
    QAction* m_balance;
    QAction* m_send;
};
