#pragma once

#include "MailBox.h"
#include "MailStore.h"
#include "ThreadMailReceive.h"

#include <T_MDI.h>

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class MailAccounts;
class MailPages;
class MailPasswordCipher;
class QAction;
class QListWidget;
class QMenu;
class MailBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDM_ClientForm;
class TDM_ToolsForm;
class TMailProgressForm;
class TMailViewForm;

// "邮件管理": the tree of the user's accounts with their four folders, the mails of the
// chosen folder, the preview of the chosen mail with its attachments, and the commands
// to receive, delete, move, empty the Trash, manage accounts and the proxy, and look into
// the server mailbox. Composing waits for the composer: its commands stay disabled while
// no area has registered it.
class TMailManagerForm : public TT_MDIForm
{
    Q_OBJECT

public:
    static constexpr int kReceiveItems = 10;
    static constexpr int kReadAfterMs = 5000;

    TMailManagerForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TMailManagerForm() override;

    // The cipher of the stored passwords (tests put their own).
    static inline std::function<const MailPasswordCipher&()> Cipher;
    // The cipher in use: the test's when one is set, else the installation's.
    static std::shared_ptr<const MailPasswordCipher> CipherFor(TDM_ClientForm& client);
    // Where certificates besides the system's are trusted from (tests).
    static inline QString TrustedCertificates;

    void LoadMailData();
    // The account tree into tree: with counts (this window) or plain folder names.
    void BuildAccountTree(QTreeWidget* tree, bool counted) const;
    void CountFolder(QTreeWidgetItem* node);
    void CountAllFolders();
    void FillReceiveMenu();
    void ShowFolder();
    void DeleteSelectedMails();
    void EmptyTrash();
    void MoveSelectedMails();
    QString SenderAddressOfNode() const;
    void ShowStatus() override;
    void Find() override;

    // Receives the account whose address is the item's caption.
    void ReceiveFrom(const QString& address);
    void ReceiveSelectedAccount();
    ThreadMailReceive* runningReceive() const { return m_receive; }

    void NewAccount();
    void EditAccount();
    void DeleteAccount();
    void ProxySettings();
    void RemoteManage();
    void OpenAttachment();
    void SaveAttachmentAs();
    void DeleteAttachment();
    void OpenViewer(const QString& mailId);
    void MarkSelectedRead(); // the read timer's tick

    QTreeWidget* accountTree() const { return m_tree; }
    QTreeWidget* mailList() const { return m_list; }
    MailBrowser* preview() const { return m_preview; }
    QListWidget* attachmentList() const { return m_attachments; }
    QList<QAction*> receiveItems() const { return m_receiveItems; }
    QTimer& readTimer() { return m_readTimer; }
    MailAccounts& accounts() const { return *m_accounts; }
    MailBox& box() { return m_box; }

    // Dialogs opened from here go through these (tests answer them).
    static inline std::function<int(QDialog* dialog)> RunDialog;

signals:
    void receiveFinished(const MailReceiveResult& result);

protected:
    void FormActivate() override;
    void FormClose() override;

private:
    void buildToolBar(class QVBoxLayout* layout);
    void buildMenus();
    QString selectedAccount() const;
    int selectedFolder() const;
    QStringList selectedMailIds() const;
    void showMail(const QString& mailId);
    void clearPreview();
    void receiveEnded(const MailReceiveResult& result);
    int runDialog(QDialog* dialog);
    QString attachmentNameOf(const QString& attachmentId) const;

    TDM_ClientForm* m_client;
    TDM_ToolsForm* m_tools;
    std::shared_ptr<const MailPasswordCipher> m_cipher;
    std::unique_ptr<MailAccounts> m_accounts;
    MailBox m_box;
    MailStore m_store;
    std::unique_ptr<MailPages> m_pages;
    QTreeWidget* m_tree;
    QTreeWidget* m_list;
    MailBrowser* m_preview;
    QListWidget* m_attachments;
    QToolButton* m_receiveButton = nullptr;
    QMenu* m_receiveMenu = nullptr;
    QList<QAction*> m_receiveItems;
    QList<QAction*> m_composerActions;
    QMenu* m_accountMenu = nullptr;
    QMenu* m_folderMenu = nullptr;
    QAction* m_emptyTrash = nullptr;
    QAction* m_folderSeparator = nullptr;
    QMenu* m_mailMenu = nullptr;
    QMenu* m_attachmentMenu = nullptr;
    QTimer m_readTimer;
    bool m_listFilled = false;
    QPointer<ThreadMailReceive> m_receive;
    QPointer<TMailProgressForm> m_progress;
    QPointer<TMailViewForm> m_viewer;
    bool m_closing = false;
};
