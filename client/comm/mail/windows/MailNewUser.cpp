/*
 * Leads the user through the fields of a new mail account on stacked pages and saves them together
 * at the end. The constructor appends the account to MailAccounts, loads the editors from it and
 * shows page 0. Next leaves a page once its checks pass, while Back goes without checking. One
 * MailAccountEditors object supplies the fields of the pages, so entries survive page changes and
 * SaveData can store them in one go. CancelData gives up what the constructor appended.
 */
#include "MailNewUser.h"

#include "MailAccountEditors.h"
#include "MailAccounts.h"

#include <ClientDialogs.h>
#include <ClientError.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Zero-based: 0 welcome, 1 name, 2 sender, 3 servers, 4 done. It must follow the number of pages
// the constructor adds.
constexpr int kLastPage = 4;
}

TMailNewUserForm::TMailNewUserForm(MailAccounts& accounts, QWidget* parent)
    : TT_SetForm(parent), m_accounts(accounts), m_editors(new MailAccountEditors(contentPanel())),
      m_pages(new QStackedWidget(contentPanel())),
      m_back(new QPushButton(QStringLiteral("上一步"), contentPanel())),
      m_next(new QPushButton(QStringLiteral("下一步"), contentPanel()))
{
    setObjectName(QStringLiteral("MailNewUserForm"));
    setWindowTitle(QStringLiteral("新建帐户向导"));
    ActionCode = 0;
    m_pages->addWidget(page(QStringLiteral("欢迎使用新建帐户向导。\n向导将帮助您建立一个邮件帐户，"
                                           "请按“下一步”继续。"),
                            {}));
    m_pages->addWidget(page(QStringLiteral("请输入帐户的名称，例如：“工作邮箱”。"),
                            {{QStringLiteral("用户名："), m_editors->name}}));
    m_pages->addWidget(page(QStringLiteral("发件人姓名显示在您发出邮件的“发件人”中；"
                                           "邮件地址例如：someone@example.com。"),
                            {{QStringLiteral("发送者姓名："), m_editors->senderName},
                             {QStringLiteral("邮件地址："), m_editors->email}}));
    m_pages->addWidget(page(QStringLiteral("请输入邮件服务器，例如：pop3.example.com、"
                                           "smtp.example.com。"),
                            {{QStringLiteral("POP3服务器："), m_editors->pop3Host},
                             {QStringLiteral("POP3帐号名："), m_editors->pop3Account},
                             {QStringLiteral("密码："), m_editors->password},
                             {QStringLiteral("SMTP服务器："), m_editors->smtpHost}}));
    QWidget* last = page(QStringLiteral("帐号建立完成"), {});
    last->layout()->addWidget(m_editors->smtpLogin);
    last->layout()->addWidget(m_editors->keepCopy);
    m_pages->addWidget(last);
    // These editors have no page in the wizard; outside a layout they would show loose over the
    // panel if they were not hidden.
    m_editors->memo->hide();
    m_editors->pop3Port->hide();
    m_editors->smtpPort->hide();

    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, &TMailNewUserForm::Back);
    connect(m_next, &QPushButton::clicked, this, &TMailNewUserForm::Next);

    // The account must exist before load, which fills the editors from it. Its id is kept for the
    // check of the name.
    m_accountId = m_accounts.appendNew();
    m_editors->load(m_accounts);
    showPage(0);
    resize(460, 320);
}

QWidget* TMailNewUserForm::page(const QString& help,
                                const QList<std::pair<QString, QWidget*>>& rows)
{
    auto* widget = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(widget);
    auto* text = new QLabel(help, widget);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    for (const auto& [label, field] : rows)
        form->addRow(label, field);
    // Adding the form to the page's layout makes the fields children of the page, so they show and
    // hide with it.
    layout->addLayout(form);
    layout->addStretch();
    return widget;
}

int TMailNewUserForm::currentPage() const
{
    return m_pages->currentIndex();
}

// Keeps page and buttons in step, so page changes go through here: page 0 has no Back, and page 4
// swaps Next for the bottom panel with OK.
void TMailNewUserForm::showPage(int index)
{
    m_pages->setCurrentIndex(index);
    m_back->setVisible(index > 0);
    m_next->setVisible(index < kLastPage);
    bottomPanel()->setVisible(index == kLastPage);
}

void TMailNewUserForm::Next()
{
    const int current = currentPage();
    if (current >= kLastPage || !CheckPage(current))
        return;
    showPage(current + 1);
}

void TMailNewUserForm::Back()
{
    if (currentPage() > 0)
        showPage(currentPage() - 1);
}

QString TMailNewUserForm::pageMessage(int page) const
{
    // The first and last pages have no checks. For 1 to 3 the page number itself is cast to a
    // Scope, so pages and Scope values must keep the same order.
    if (page <= 0 || page >= kLastPage)
        return QString();
    return MailAccountRules::check(
        m_editors->values(), MailAccountRules::Scope(page),
        [this](const QString& name) { return m_accounts.nameTaken(m_accountId, name); });
}

bool TMailNewUserForm::CheckPage(int page)
{
    const QString message = pageMessage(page);
    if (message.isEmpty())
        return true;
    ClientDialogs::MessageDialog(message);
    return false;
}

bool TMailNewUserForm::CheckData()
{
    // OK stores the whole account from whatever page it comes: every page is checked, and
    // the first that fails is shown with its message.
    for (int page = 1; page < kLastPage; ++page) {
        const QString message = pageMessage(page);
        if (!message.isEmpty()) {
            // The page is turned first, so the fields at fault are in view behind the message. A
            // failure on page 2 met from page 4 also brings Next back.
            showPage(page);
            ClientDialogs::MessageDialog(message);
            return false;
        }
    }
    return true;
}

void TMailNewUserForm::SaveData()
{
    // The editors must reach the rows before save runs. A failed save is thrown, so the caller
    // does not take the account for stored.
    m_editors->store(m_accounts);
    QString error;
    if (!m_accounts.save(m_editors->email->text().trimmed(),
                         m_editors->pop3Account->text().trimmed(), m_editors->password->text(),
                         &error))
        throw ClientError(error);
}

void TMailNewUserForm::CancelData()
{
    m_accounts.cancel();
}
