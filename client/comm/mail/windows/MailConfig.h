#pragma once

#include <T_Set.h>

class MailAccountEditors;
class MailAccounts;
class QListWidget;
class QStackedWidget;

// The account properties "邮件设置": three pages ("个人信息", "邮件服务器", "其它信息")
// picked from a list; OK checks everything and saves the account's three rows together.
class TMailConfigForm : public TT_SetForm
{
    Q_OBJECT

public:
    TMailConfigForm(MailAccounts& accounts, const QString& accountId, QWidget* parent = nullptr);

    // False after the message when a row of the account cannot be found.
    bool Located() const { return m_located; }
    MailAccountEditors& editors() const { return *m_editors; }
    QListWidget* pageList() const { return m_list; }

    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    MailAccounts& m_accounts;
    QString m_accountId;
    MailAccountEditors* m_editors;
    QListWidget* m_list;
    QStackedWidget* m_pages;
    bool m_located = false;
};
