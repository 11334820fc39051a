#pragma once

#include "MailDraftStore.h"

#include <T_MDI.h>

#include <QList>
#include <QString>

#include <memory>

class MailAccounts;
class MailEditor;
class MailPages;
class MailPasswordCipher;
class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class TDM_ClientForm;
class TDM_ToolsForm;

// "写邮件": the one composer. It edits an HTML mail on an editable page, holds the header
// fields, the listed attachments, the priority, the sending account and one recipient line
// or a mass list; it stores the mail in the Outbox and sends it through the sending dialog.
// Opened through ShowMailSend only.
class TMailSendForm : public TT_MDIForm
{
    Q_OBJECT

public:
    static constexpr int kAccountEntries = 10;

    TMailSendForm(TDM_ClientForm& client, QWidget* parent = nullptr);
    ~TMailSendForm() override;

    // Mode 0 a new mail of the account configOrMailId, 1 the stored mail configOrMailId
    // reopened, 2 answered, 3 forwarded; recipients a comma list. An open composer is only
    // brought forward, every argument dropped.
    static TMailSendForm* ShowMailSend(TDM_ClientForm& client, QWidget* parent, int mode,
                                       const QString& senderEMail, const QString& configOrMailId,
                                       const QString& recipients);
    // The composer open now, if any.
    static TMailSendForm* current();

    QString MailID;
    bool IsNewMail = true;
    QString MailConfigID;
    QString SenderEMail;
    int Priority = 2;

    void FillSenderMenu(const QString& senderEMail);
    void SetAddresses(bool isNew, const QString& senderEMail, const QString& configOrMailId,
                      const QString& recipients);
    void NewMailBody(const QString& configId);
    void LoadStoredMail(const QString& mailId, int mode);
    // Stores the mail in folder (2 the Outbox, 3 Sent); false (the reason shown) when not.
    bool SaveMail(int folder);
    // "保存": the checks, the store, the stored mail reopened.
    void Save();
    // "发送": the sending dialog over the stored mail.
    void Send();
    // Adds a file from disk to the attachment list.
    void AddAttachment(const QString& path);
    void SetMassMode(bool mass);
    bool massMode() const;
    void ChooseAccount(const QString& address);
    void SetPriority(int priority);
    void InsertTable(const QString& tableHtml);
    void InsertBackgroundSound(const QString& file, const QString& loop);

    MailEditor* editor() const { return m_editor; }
    QLineEdit* toEdit() const { return m_to; }
    QLineEdit* ccEdit() const { return m_cc; }
    QLineEdit* bccEdit() const { return m_bcc; }
    QLineEdit* subjectEdit() const { return m_subject; }
    QLineEdit* fromEdit() const { return m_from; }
    QPlainTextEdit* massList() const { return m_massList; }
    QListWidget* attachmentList() const { return m_attachments; }
    QMenu* accountMenu() const { return m_accountMenu; }
    // The mail as it would be stored now.
    MailDraft draft(int folder);

private:
    void buildToolBars(class QVBoxLayout* layout);
    void buildFormatBar(class QVBoxLayout* layout);
    QWidget* buildHeader();
    QWidget* buildMassPanel();
    void loadPage(const QString& page, const QString& pictureFolder);
    void addListed(const MailDraft::Attachment& attachment);
    void showAttachments();
    void updateCaption();
    void checkAddress();
    void chooseColour(const QString& command);
    void importList();
    void exportList();
    void editList();

    TDM_ClientForm& m_client;
    TDM_ToolsForm* m_tools;
    std::shared_ptr<const MailPasswordCipher> m_cipher;
    std::unique_ptr<MailAccounts> m_accounts;
    MailDraftStore m_store;
    std::unique_ptr<MailPages> m_pages;
    QString m_pictureFolder;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_cc = nullptr;
    QLineEdit* m_bcc = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_reply = nullptr;
    QList<QWidget*> m_hiddenRows;
    MailEditor* m_editor = nullptr;
    QListWidget* m_attachments = nullptr;
    QWidget* m_massPanel = nullptr;
    QPlainTextEdit* m_massList = nullptr;
    QMenu* m_accountMenu = nullptr;
    QList<QAction*> m_accountActions;
    QActionGroup* m_priorityGroup = nullptr;
    QAction* m_single = nullptr;
    QAction* m_mass = nullptr;
    QComboBox* m_paragraph = nullptr;
};
