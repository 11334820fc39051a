/*
 * Edits one existing mail account on three pages chosen from a list. The constructor locates the
 * account's rows and loads them into the shared edit fields; on OK the check comes first, then the
 * fields are stored and saved, and cancelling drops the pending edits. The caller has to ask
 * whether the account was located before running the dialog.
 */
#include "MailConfig.h"

#include "MailAccountEditors.h"
#include "MailAccounts.h"

#include <ClientDialogs.h>
#include <ClientError.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Builds one page of the dialog. A field with an empty label takes the full width of its row, as
// the check boxes with their own text do; adding a field to the form also moves it from the
// content panel to the page.
QWidget* formPage(QWidget* parent, const QList<std::pair<QString, QWidget*>>& rows)
{
    auto* page = new QWidget(parent);
    auto* form = new QFormLayout(page);
    for (const auto& [label, field] : rows) {
        if (label.isEmpty())
            form->addRow(field);
        else
            form->addRow(label, field);
    }
    return page;
}
} // namespace

TMailConfigForm::TMailConfigForm(MailAccounts& accounts, const QString& accountId, QWidget* parent)
    : TT_SetForm(parent), m_accounts(accounts), m_accountId(accountId),
      m_editors(new MailAccountEditors(contentPanel())), m_list(new QListWidget(contentPanel())),
      m_pages(new QStackedWidget(contentPanel()))
{
    setObjectName(QStringLiteral("MailConfigForm"));
    setWindowTitle(QStringLiteral("邮件设置"));
    ActionCode = 1;
    m_list->addItems(
        {QStringLiteral("个人信息"), QStringLiteral("邮件服务器"), QStringLiteral("其它信息")});
    m_list->setFixedWidth(110);
    m_pages->addWidget(formPage(m_pages, {{QStringLiteral("用户名："), m_editors->name},
                                          {QStringLiteral("模板："), m_editors->memo},
                                          {QStringLiteral("发送者姓名："), m_editors->senderName},
                                          {QStringLiteral("邮件地址："), m_editors->email}}));
    m_pages->addWidget(formPage(m_pages, {{QStringLiteral("SMTP服务器："), m_editors->smtpHost},
                                          {QStringLiteral("SMTP端口："), m_editors->smtpPort},
                                          {QStringLiteral("POP服务器："), m_editors->pop3Host},
                                          {QStringLiteral("POP端口："), m_editors->pop3Port},
                                          {QStringLiteral("POP帐号："), m_editors->pop3Account},
                                          {QStringLiteral("POP密码："), m_editors->password}}));
    m_pages->addWidget(
        formPage(m_pages, {{QString(), m_editors->smtpLogin}, {QString(), m_editors->keepCopy}}));
    auto* layout = new QHBoxLayout(contentPanel());
    layout->addWidget(m_list);
    layout->addWidget(m_pages, 1);
    // The row number in the list is used as the page index, so the names and the pages must be
    // added in the same order: row 1 shows the server page.
    connect(m_list, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
    m_list->setCurrentRow(0);
    resize(520, 340);

    // An empty result means that all rows were found; otherwise it becomes the start of the
    // message. The fields then stay empty and m_located stays false.
    const QString missing = m_accounts.locate(accountId);
    if (!missing.isEmpty()) {
        m_accounts.cancel();
        ClientDialogs::MessageDialog(missing + QStringLiteral("无法定位！"));
        return;
    }
    m_located = true;
    m_editors->load(m_accounts);
}

bool TMailConfigForm::CheckData()
{
    // The account's own id goes along with the name to the test for a name in use.
    const QString message = MailAccountRules::check(
        m_editors->values(), MailAccountRules::Scope::AccountDialog,
        [this](const QString& name) { return m_accounts.nameTaken(m_accountId, name); });
    if (message.isEmpty())
        return true;
    ClientDialogs::MessageDialog(message);
    return false;
}

void TMailConfigForm::SaveData()
{
    // Storing comes first because save works on the rows. The e-mail address, POP3 account and
    // password are passed separately, as store does not write them. A failed save leaves as an
    // exception with its text.
    m_editors->store(m_accounts);
    QString error;
    if (!m_accounts.save(m_editors->email->text().trimmed(),
                         m_editors->pop3Account->text().trimmed(), m_editors->password->text(),
                         &error))
        throw ClientError(error);
}

void TMailConfigForm::CancelData()
{
    m_accounts.cancel();
}
