/*
 * Sends one text to the mobile numbers typed into a memo. CheckData prepares the text, asks about
 * long messages, filters the numbers and hands the batches to SmsSending. The number memo doubles
 * as the record of what remains: it is rewritten after filtering and again after a partial send,
 * so pressing the button again continues from there.
 */
#include "SendNode.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "SmsRules.h"
#include "SmsSending.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TSendNodeForm::TSendNodeForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_sms(*client, ServiceAccounts::Kind::Sms)
{
    setObjectName(QStringLiteral("SendNodeForm"));
    setWindowTitle(QStringLiteral("发送短信"));
    ActionCode = SetFormProtocol::ActionNew;
    auto* grid = new QGridLayout(contentPanel());
    grid->addWidget(new QLabel(QStringLiteral("手机列表"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("短信内容"), this), 0, 1);
    m_numbers = new QPlainTextEdit(this);
    m_numbers->setObjectName(QStringLiteral("Memo1"));
    m_numbers->setMinimumSize(140, 240);
    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(QStringLiteral("Memo2"));
    m_content->setToolTip(QStringLiteral("70个字为一条短信。"));
    m_content->setMinimumSize(300, 240);
    grid->addWidget(m_numbers, 1, 0);
    grid->addWidget(m_content, 1, 1);
    grid->setColumnStretch(1, 1);
    okButton()->setText(QStringLiteral("发 送"));
    // Must happen before sending, which goes through this account data.
    m_sms.openIfClosed();
}

void TSendNodeForm::ShowSendNode(TDM_ClientForm* client, const QString& numbers, QWidget* parent)
{
    TSendNodeForm dialog(client, parent);
    dialog.SetNumbers(numbers);
    dialog.exec();
}

void TSendNodeForm::SetNumbers(const QString& numbers)
{
    m_numbers->setPlainText(numbers);
}

QStringList TSendNodeForm::memoLines() const
{
    const QString text = m_numbers->toPlainText();
    // Splitting an empty text would give one empty line, so that case returns no lines. Blank
    // lines inside the text are kept and fall out in the filter.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList TSendNodeForm::SplitBatches() const
{
    // Works on the memo as it stands and does not rewrite it, unlike CheckData.
    return SmsRules::splitBatches(SmsRules::filterMobiles(memoLines()).kept);
}

bool TSendNodeForm::SendBatch(const QString& text, const QString& batch)
{
    return SmsSending(m_sms).SendBatch(text, batch);
}

bool TSendNodeForm::CheckData()
{
    const QString text = SmsRules::messageText(m_content->toPlainText());
    // The length includes the closing CR LF: a single line of 126 characters counts 128 and asks
    // nothing, one of 127 counts 129 and asks about 2 pieces.
    const QString question = SmsRules::lengthQuestion(SmsRules::messageLength(text));
    if (!question.isEmpty() && !ClientDialogs::QuestionDialog(question))
        return false;
    const SmsRules::NumberFilter numbers = SmsRules::filterMobiles(memoLines());
    // Happens before the empty check, so a memo without a single valid number ends up empty.
    if (!numbers.removed.isEmpty())
        m_numbers->setPlainText(numbers.kept.join(QLatin1Char('\n')));
    if (numbers.kept.isEmpty()) {
        ClientDialogs::ErrorDialog(QStringLiteral("没有找到合法的手机号码！"));
        return false;
    }
    const QStringList batches = SmsRules::splitBatches(numbers.kept);
    const SmsSending::Outcome outcome = SmsSending(m_sms).sendAll(batches, text);
    // The outcome counts batches, not numbers. With 250 numbers in batches of 100, 100 and 50 and
    // one batch sent, 150 numbers go back into the memo and the report says 100 sent, 150 left.
    if (outcome.sent < batches.size()) {
        // Sending again must not repeat the batches that went out, whatever stopped it.
        const QStringList unsent = SmsRules::unsentNumbers(batches, outcome.sent);
        m_numbers->setPlainText(unsent.join(QLatin1Char('\n')));
        const QString report =
            SmsRules::partialSendText(int(numbers.kept.size() - unsent.size()), int(unsent.size()));
        // An error text is shown with the report. Without one, the report appears only if at least
        // one number went out; if none did, no message is shown here.
        if (!outcome.error.isEmpty())
            ClientDialogs::ErrorDialog(outcome.error + QLatin1Char('\n') + report);
        else if (unsent.size() < numbers.kept.size())
            ClientDialogs::MessageDialog(report);
        return false;
    }
    ClientDialogs::MessageDialog(QStringLiteral("发送成功！"));
    return true;
}
