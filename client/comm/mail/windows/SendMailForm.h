#pragma once

#include "MailDraftStore.h"
#include "SmtpSession.h"

#include <T_Dialog.h>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The sending dialog: connects and logs in once shown, sends the message once per
// recipient line, shows the counts and offers the failed lines for sending again. The
// window stays live during the loop; "取 消" ends it before the next line.
class TSet_SendMailForm : public TT_DialogForm
{
    Q_OBJECT

public:
    explicit TSet_SendMailForm(QWidget* parent = nullptr);
    ~TSet_SendMailForm() override;

    // The message (without "To"), the sender shown, the envelope sender, the account, the
    // recipient lines and, in single mode, the copy addresses of the first line.
    void Init(const QByteArray& message, const QString& fromText, const QString& envelopeFrom,
              const SmtpAccount& account, const QStringList& lines, const QStringList& copies);

    // Runs the loop (also started by showing the dialog); the result of the last run.
    void SendMail();
    const MassSendResult& result() const { return m_result; }
    // At least one line was accepted by the server.
    bool delivered() const;
    // The (possibly edited) failed lines chosen for sending again with "重 发"; empty else.
    QString resendList() const { return m_resend; }

    // The composer's "发送": the mail is stored in the Outbox, its message built, the
    // dialog run, and the mail moved to the Sent folder when any line was accepted. A file
    // that cannot be read stops it with a message. Returns the failed lines chosen with
    // "重 发" (empty when none); stored tells whether the mail is now in the store.
    static QString SendStoredMail(QWidget* parent, MailDraftStore& store, MailDraft draft,
                                  const QString& plainText, bool mass, const SmtpAccount& account,
                                  const QString& date, bool* stored = nullptr);

    // Shows the failed lines in the list editor; its OK keeps them for sending again.
    void ShowMailFailList(const QString& failures);

public slots:
    // A close during the loop (button, Esc, window frame) ends it before the next line;
    // the dialog closes once the loop has stopped.
    void done(int result) override;

protected:
    void FormShow() override;

private:
    bool proceed(int index, int count);

    QLabel* m_sender;
    QLabel* m_label;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    std::unique_ptr<SmtpSession> m_session;
    MassSendJob m_job;
    MassSendResult m_result;
    QString m_resend;
    bool m_started = false;
    bool m_running = false;
    bool m_cancelled = false;
};
