#include "CommWindows.h"

#include "MailManager.h"
#include "MailSend.h"

#include <AreaOpeners.h>
#include <DM_Client.h>
#include <WindowRegistry.h>

#include <QApplication>
#include <QPointer>

namespace {
// The client the composer works for: the one that started for the current user.
QPointer<TDM_ClientForm>& composerClient()
{
    static QPointer<TDM_ClientForm> client;
    return client;
}
} // namespace

void RegisterCommWindows()
{
    WindowRegistry::registerWindow<TMailManagerForm>(14);
    WindowRegistry::registerStartupStep(WindowRegistry::StartupStage::ToolsData,
                                        [](TDM_ClientForm& client) { composerClient() = &client; });
    AreaOpeners::sendMail = [](int mode, const QString& senderEMail, const QString& configOrMailId,
                               const QString& recipients) {
        if (TDM_ClientForm* client = composerClient())
            TMailSendForm::ShowMailSend(*client, QApplication::activeWindow(), mode, senderEMail,
                                        configOrMailId, recipients);
    };
}
