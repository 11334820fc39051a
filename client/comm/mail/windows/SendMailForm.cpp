/*
 * Stores a mail in the Outbox, sends it line by line while a modal dialog shows the progress, and
 * moves it to Sent once a line has gone through. SendStoredMail drives this: it builds the
 * message, saves the draft, then runs the dialog, whose FormShow starts SendMail. Sending runs
 * inside the dialog's own event handling, so proceed() pumps events between lines, and m_cancelled
 * and m_running carry a cancel from done() to the send loop.
 */
#include "SendMailForm.h"

#include "MailComposeRules.h"
#include "MailDispatch.h"
#include "MailRules.h"
#include "Set_MailList.h"

#include <ClientDialogs.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TSet_SendMailForm::TSet_SendMailForm(QWidget* parent)
    : TT_DialogForm(parent), m_sender(new QLabel(this)), m_label(new QLabel(this)),
      m_progress(new QProgressBar(this)), m_cancel(new QPushButton(QStringLiteral("取 消"), this))
{
    setObjectName(QStringLiteral("Set_SendMailForm"));
    setWindowTitle(QStringLiteral("正在发送邮件..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sender);
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, &TSet_SendMailForm::reject);
    resize(380, 130);
}

TSet_SendMailForm::~TSet_SendMailForm() = default;

void TSet_SendMailForm::Init(const QByteArray& message, const QString& fromText,
                             const QString& envelopeFrom, const SmtpAccount& account,
                             const QStringList& lines, const QStringList& copies)
{
    m_session = std::make_unique<SmtpSession>(account);
    m_job = {envelopeFrom,
             message,
             lines,
             copies,
             [this](int i, int n) { return proceed(i, n); },
             MailDispatch::defaultDomain()};
    m_sender->setText(QStringLiteral("发送人：") + fromText);
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 turns into a busy
    // indicator.
    m_progress->setMaximum(qMax(1, int(lines.size())));
    m_progress->setValue(0);
}

void TSet_SendMailForm::done(int result)
{
    // While SendMail is on the stack the dialog must not close, since exec() would return and the
    // dialog be destroyed under it. A cancel then only sets the flag, and the timer step in
    // FormShow calls done() again after sending has ended.
    m_cancelled = true;
    if (!m_running)
        TT_DialogForm::done(result);
}

void TSet_SendMailForm::FormShow()
{
    TT_DialogForm::FormShow();
    if (m_started)
        return;
    // Keeps a second show of the same dialog from sending the mail again.
    m_started = true;
    // The zero timer lets FormShow return and the event loop run before the long send begins.
    QTimer::singleShot(0, this, [this] {
        if (!m_cancelled)
            SendMail();
        done(delivered() ? Accepted : Rejected);
    });
}

bool TSet_SendMailForm::proceed(int index, int count)
{
    // A click on Cancel is handled in this call, so the flag has to be read after it. For index 0
    // of 3 the label then names mail 1 of 3 and the bar stands at 0.
    QCoreApplication::processEvents();
    if (m_cancelled)
        return false;
    m_label->setText(QStringLiteral("共%1封邮件，正在发送第%2封......").arg(count).arg(index + 1));
    m_progress->setValue(index);
    return true;
}

void TSet_SendMailForm::SendMail()
{
    if (!m_session)
        return;
    m_running = true;
    m_result = sendToLines(*m_session, m_job);
    m_session->close();
    m_running = false;
    // Without a connection there is nothing to count, so the summary and the failure list are
    // skipped.
    if (m_result.connectFailed) {
        ClientDialogs::MessageDialog(QStringLiteral("连接SMTP服务器失败!"));
        return;
    }
    // A renewal that failed leaves the rest unsent: said first, then counted and listed.
    if (m_result.renewFailed)
        ClientDialogs::MessageDialog(QStringLiteral("连接SMTP服务器失败!"));
    ClientDialogs::MessageDialog(
        MailComposeRules::sendSummary(m_result.tried, int(m_result.failures.size())));
    if (!m_result.failures.isEmpty())
        ShowMailFailList(m_result.failures.join(QLatin1Char('\n')));
}

bool TSet_SendMailForm::delivered() const
{
    // True as soon as one line got through: 3 tried with 2 failures counts as delivered, 3 with 3
    // does not.
    return !m_result.connectFailed && m_result.tried > m_result.failures.size();
}

void TSet_SendMailForm::ShowMailFailList(const QString& failures)
{
    TSet_MailListForm list(QStringLiteral("邮件发送失败列表"), failures, this);
    list.okButton()->setText(QStringLiteral("重 发"));
    list.setWindowFlag(Qt::WindowStaysOnTopHint);
    list.exec();
    // The resend list is taken over only when the window reports it as saved; otherwise m_resend
    // stays unchanged.
    if (list.saved())
        m_resend = list.savedText();
}

QString TSet_SendMailForm::SendStoredMail(QWidget* parent, MailDraftStore& store, MailDraft draft,
                                          const QString& plainText, bool mass,
                                          const SmtpAccount& account, const QString& date,
                                          bool* stored)
{
    // A mail that is not new already has a stored copy, so the early returns below report true for
    // it and false for a new one.
    if (stored)
        *stored = !draft.isNew;
    const MailDispatch dispatch =
        MailDispatch::prepare(draft, plainText, mass, MailDispatch::defaultDomain(), store);
    if (!dispatch.built.ok()) {
        ClientDialogs::WarnDialog(
            QStringLiteral("无法读取文件“%1”，邮件没有发送。").arg(dispatch.built.error));
        return {};
    }
    // Kept in the Outbox until a line has been accepted.
    draft.folder = MailRules::Outbox;
    QString error;
    // Saved before the dialog opens: when the store refuses the mail, nothing is sent.
    if (!store.save(draft, date, &error)) {
        ClientDialogs::ErrorDialog(error);
        return {};
    }
    if (stored)
        *stored = true;
    TSet_SendMailForm dialog(parent);
    dialog.Init(dispatch.built.message, draft.from, dispatch.envelopeFrom, account, dispatch.lines,
                dispatch.copies);
    dialog.exec();
    // A partly delivered mail moves to Sent as well; the lines to try again travel back only in
    // the returned list.
    if (dialog.delivered() && !store.setFolder(draft.mailId, MailRules::Sent, &error))
        ClientDialogs::ErrorDialog(error);
    return dialog.resendList();
}
