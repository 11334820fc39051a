#include "CommWindows.h"

#include "DM_Tools.h"
#include "FaxManager.h"
#include "MailManager.h"
#include "MailSend.h"
#include "NodeManager.h"
#include "NoticePopup.h"
#include "SendFax.h"
#include "SendNode.h"
#include "TNodeSet.h"

#include <AreaOpeners.h>
#include <DM_Client.h>
#include <WindowRegistry.h>

#include <QApplication>
#include <QPointer>

namespace {

// The client the dialogs that other areas open work for: the one whose main window
// started last (a change of user starts it anew).
QPointer<TDM_ClientForm>& commClient()
{
    static QPointer<TDM_ClientForm> client;
    return client;
}

} // namespace

void RegisterCommWindows()
{
    WindowRegistry::registerWindow<TMailManagerForm>(14);
    WindowRegistry::registerWindow<TTNodeSetForm>(44);
    WindowRegistry::registerWindow<TNodeManagerForm>(36);
    WindowRegistry::registerWindow<TFaxManagerForm>(37);
    WindowRegistry::registerStartupStep(WindowRegistry::StartupStage::ToolsData,
                                        [](TDM_ClientForm& client) { commClient() = &client; });
    AreaOpeners::sendSms = [](const QString& numbers) {
        if (TDM_ClientForm* client = commClient())
            TSendNodeForm::ShowSendNode(client, numbers);
    };
    AreaOpeners::sendFax = [](const QString& numbers) {
        if (TDM_ClientForm* client = commClient())
            TSendFaxForm::ShowSendFax(client, numbers);
    };
    TDM_ToolsForm::NoticeWindow = [](const QString& text) { NoticePopup::showNotice(text); };
    AreaOpeners::sendMail = [](int mode, const QString& senderEMail, const QString& configOrMailId,
                               const QString& recipients) {
        if (TDM_ClientForm* client = commClient())
            TMailSendForm::ShowMailSend(*client, QApplication::activeWindow(), mode, senderEMail,
                                        configOrMailId, recipients);
    };
}
