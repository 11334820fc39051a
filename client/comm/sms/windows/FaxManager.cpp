/*
 * Fills the shared log window with the fax titles and three toolbar actions. Sending and account
 * setup run as modal dialogs on the window's own account data, while the provider's pages open
 * outside the window through a replaceable hook.
 */
#include "FaxManager.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "FaxRules.h"
#include "FaxSending.h"
#include "SendFax.h"
#include "Set_Node_User.h"

#include <QDesktopServices>
#include <QToolBar>

TFaxManagerForm::TFaxManagerForm(TDM_ClientForm* client, QWidget* parent)
    : ServiceLogWindow(client, ServiceAccounts::Kind::Fax, parent)
{
    setObjectName(QStringLiteral("FaxManagerForm"));
    setWindowTitle(QStringLiteral("传真管理"));
    setColumnTitles(QStringLiteral("传真列表"), QStringLiteral("传真内容"),
                    QStringLiteral("传真数量"));
    m_new = toolBar()->addAction(QStringLiteral("新建"), this, [this] { NewClick(); });
    m_account = toolBar()->addAction(QStringLiteral("设置帐号"), this, [this] { AccountClick(); });
    m_pages = toolBar()->addAction(QStringLiteral("帐号管理"), this, [this] { PagesClick(); });
    // Without the send right the button is hidden, but NewClick itself does not check the right.
    m_new->setVisible(userHolds(QStringLiteral("rotFaxSend")));
}

void TFaxManagerForm::NewClick()
{
    TSendFaxForm::ShowSendFax(&accounts().client(), QString(), this);
    // The dialog is modal, so a fax logged in it is already counted when the record count and sum
    // are redrawn.
    ShowStatus();
}

void TFaxManagerForm::AccountClick()
{
    TSet_Fax_UserForm dialog(&accounts().client(), this);
    dialog.exec();
}

void TFaxManagerForm::PagesClick()
{
    const QStringList pages = FaxRules::providerPages(
        accounts().accountName(), FaxSending::providerTable(accounts().client()));
    // An account name that yields no page in the provider table ends in a message.
    if (pages.isEmpty()) {
        ClientDialogs::MessageDialog(FaxRules::unknownProviderText());
        return;
    }
    for (const QString& page : pages) {
        const QUrl url = QUrl::fromUserInput(page);
        if (OpenPage)
            OpenPage(url);
        else
            QDesktopServices::openUrl(url);
    }
}
