/*
 * Shows one mail at a time out of MailIDs, with CurrentIndex as the position and -1 for none.
 * ShowMail, Previous, Next and Delete only change the position or the list and then call
 * ShowCurrent, which reloads the page, the attachment names and the account of that mail.
 * composer() later reads the account left there when it opens a new mail, an answer or a forward.
 * MailIDs has to be filled before ShowMail, which looks the id up in it.
 */
#include "MailView.h"

#include "MailAccounts.h"
#include "MailBox.h"
#include "MailBrowser.h"
#include "MailPages.h"

#include <AreaOpeners.h>
#include <OpenerBinding.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Becomes null by itself when the viewer is deleted on close, so the next ShowViewer builds a new
// one instead of using a dangling pointer.
QPointer<TMailViewForm> g_viewer;
}

TMailViewForm::TMailViewForm(TDM_ClientForm& client, MailBox& box, MailAccounts& accounts,
                             QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_box(box), m_accounts(accounts),
      m_pages(std::make_unique<MailPages>(client)), m_browser(new MailBrowser(this)),
      m_attachments(new QListWidget(this))
{
    setObjectName(QStringLiteral("MailViewForm"));
    setWindowTitle(QStringLiteral("浏览邮件"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_attachments->setMaximumWidth(180);
    m_attachments->hide();
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, this);
        buttons->addWidget(b);
        return b;
    };
    OpenerBinding::bind(button(QStringLiteral("新邮件")), AreaOpeners::sendMail,
                        [this] { composer(0); });
    OpenerBinding::bind(button(QStringLiteral("回复")), AreaOpeners::sendMail,
                        [this] { composer(2); });
    OpenerBinding::bind(button(QStringLiteral("转发")), AreaOpeners::sendMail,
                        [this] { composer(3); });
    connect(button(QStringLiteral("前一封")), &QPushButton::clicked, this,
            &TMailViewForm::Previous);
    connect(button(QStringLiteral("后一封")), &QPushButton::clicked, this, &TMailViewForm::Next);
    connect(button(QStringLiteral("删除")), &QPushButton::clicked, this, &TMailViewForm::Delete);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_browser, 1);
    body->addWidget(m_attachments);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);
    resize(760, 560);
}

// Defined here because the unique_ptr member needs the full MailPages type to delete it, and the
// header only declares that class.
TMailViewForm::~TMailViewForm() = default;

TMailViewForm* TMailViewForm::ShowViewer(TDM_ClientForm& client, MailBox& box,
                                         MailAccounts& accounts, QWidget* parent)
{
    // An open viewer is returned as it is: the box, accounts and parent of this call are not used.
    if (g_viewer) {
        TT_MDIForm::BringToFront(g_viewer);
        return g_viewer;
    }
    g_viewer = new TMailViewForm(client, box, accounts, parent);
    TT_MDIForm::ShowInMainWindow(g_viewer);
    return g_viewer;
}

QString TMailViewForm::currentMailId() const
{
    return CurrentIndex >= 0 && CurrentIndex < MailIDs.size() ? MailIDs.at(CurrentIndex)
                                                              : QString();
}

void TMailViewForm::ShowMail(const QString& mailId)
{
    // An id that is not in the list gives -1, and ShowCurrent then leaves the view empty.
    CurrentIndex = int(MailIDs.indexOf(mailId));
    ShowCurrent();
}

void TMailViewForm::ShowCurrent()
{
    // Cleared before the lookup, so a mail without a page does not leave the previous mail's text
    // and attachments on view.
    m_browser->clear();
    m_attachments->clear();
    const QString mailId = currentMailId();
    const QString page = mailId.isEmpty() ? QString() : m_pages->pageOf(mailId);
    if (!page.isEmpty()) {
        m_browser->showPage(page);
        for (const MailBox::Attachment& a : m_box.attachments(mailId))
            m_attachments->addItem(a.name);
    }
    m_attachments->setVisible(m_attachments->count() > 0);
    // Done even without a page. When no row is found the account id becomes empty, so composer()
    // cannot pass on the account of the mail shown before.
    const std::optional<MailBox::Row> row = m_box.row(mailId);
    m_accountId = row ? row->accountId : QString();
    m_accountAddress = m_accounts.addressOf(m_accountId);
}

void TMailViewForm::Previous()
{
    if (CurrentIndex > 0) {
        --CurrentIndex;
        ShowCurrent();
    }
}

void TMailViewForm::Next()
{
    // With three mails, index 2 is the last: 2 < 2 fails and nothing moves. The first test keeps
    // -1 from stepping to 0.
    if (CurrentIndex >= 0 && CurrentIndex < MailIDs.size() - 1) {
        ++CurrentIndex;
        ShowCurrent();
    }
}

void TMailViewForm::Delete()
{
    const QString mailId = currentMailId();
    if (mailId.isEmpty() || !m_box.row(mailId))
        return;
    if (!m_box.remove({mailId}))
        return;
    // The id leaves the list only after the box has removed the mail. The view then returns to the
    // first mail, not the neighbour: deleting index 1 of three shows index 0 of two.
    MailIDs.removeAll(mailId);
    CurrentIndex = MailIDs.isEmpty() ? -1 : 0;
    ShowCurrent();
    // Emitted last, when the list and the view already match the box.
    emit mailsChanged();
}

void TMailViewForm::composer(int mode)
{
    if (!AreaOpeners::sendMail)
        return;
    if (mode == 0) {
        // The third argument depends on the mode: the account id for a new mail, the mail id for
        // an answer or a forward.
        AreaOpeners::sendMail(0, m_accountAddress, m_accountId, QString());
        return;
    }
    const QString mailId = currentMailId();
    if (!mailId.isEmpty())
        AreaOpeners::sendMail(mode, m_accountAddress, mailId, QString());
}
