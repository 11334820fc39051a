#pragma once

#include <T_MDI.h>

#include <QStringList>

#include <memory>

class MailAccounts;
class MailBox;
class MailPages;
class QListWidget;
class QPushButton;
class MailBrowser;
class TDM_ClientForm;

// "浏览邮件": steps through the mails of the mail window's list and deletes them (to the
// Trash, for good from there). One viewer at a time.
class TMailViewForm : public TT_MDIForm
{
    Q_OBJECT

public:
    TMailViewForm(TDM_ClientForm& client, MailBox& box, MailAccounts& accounts,
                  QWidget* parent = nullptr);
    ~TMailViewForm() override;

    // The open viewer, or a new one, shown.
    static TMailViewForm* ShowViewer(TDM_ClientForm& client, MailBox& box, MailAccounts& accounts,
                                     QWidget* parent);

    QStringList MailIDs;
    int CurrentIndex = -1;

    void ShowMail(const QString& mailId);
    void ShowCurrent();
    void Previous();
    void Next();
    void Delete();
    QString currentMailId() const;

    MailBrowser* browser() const { return m_browser; }
    QListWidget* attachmentList() const { return m_attachments; }

signals:
    void mailsChanged();

private:
    void composer(int mode);

    TDM_ClientForm& m_client;
    MailBox& m_box;
    MailAccounts& m_accounts;
    std::unique_ptr<MailPages> m_pages;
    MailBrowser* m_browser;
    QListWidget* m_attachments;
    QString m_accountAddress;
    QString m_accountId;
};
