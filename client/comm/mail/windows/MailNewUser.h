#pragma once

#include <T_Set.h>

class MailAccountEditors;
class MailAccounts;
class QPushButton;
class QStackedWidget;

// The new-account wizard "新建帐户向导": five pages (welcome, name, sender, servers, done);
// next checks the page it leaves, OK checks them all, whatever page it comes from, and saves
// the account's three rows in one update call. Cancelling on any page leaves no rows.
class TMailNewUserForm : public TT_SetForm
{
    Q_OBJECT

public:
    TMailNewUserForm(MailAccounts& accounts, QWidget* parent = nullptr);

    QString AccountId() const { return m_accountId; }
    int currentPage() const;
    void Next();
    void Back();
    QPushButton* backButton() const { return m_back; }
    QPushButton* nextButton() const { return m_next; }
    MailAccountEditors& editors() const { return *m_editors; }

    // The checks of one page (next runs them for the page it leaves); the message shown.
    bool CheckPage(int page);
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    QWidget* page(const QString& help, const QList<std::pair<QString, QWidget*>>& rows);
    void showPage(int index);
    QString pageMessage(int page) const;

    MailAccounts& m_accounts;
    MailAccountEditors* m_editors;
    QStackedWidget* m_pages;
    QPushButton* m_back;
    QPushButton* m_next;
    QString m_accountId;
};
