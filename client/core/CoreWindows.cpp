#include "CoreWindows.h"

#include "ClientConfig.h"
#include "ClientDialogs.h"
#include "DM_Client.h"
#include "Set_UserUI.h"
#include "UiStyle.h"
#include "WindowRegistry.h"

namespace {

// The style dialog works on the data layer's own style manager, so that the choice shows
// at once everywhere; the choice is kept in UserCtrl.dll for the next start.
QWidget* openUserUI(TDM_ClientForm* client, QWidget* parent)
{
    auto* styles = client->findChild<UiStyleManager*>();
    if (!styles) {
        styles = new UiStyleManager(nullptr, client);
    }
    auto* form = new TSet_UserUIForm(styles, parent);
    QObject::connect(styles, &UiStyleManager::styleChanged, form, [client, form] {
        client->UserSettings.setIntValue(UserInterfaceSettings::loginSection(),
                                         QStringLiteral("UIType"), form->choiceNumber());
        QString error;
        if (!client->UserSettings.save(&error)) {
            ClientDialogs::ErrorDialog(error);
        }
    });
    return form;
}

} // namespace

void RegisterCoreWindows()
{
    WindowRegistry::registerWindow(32, openUserUI);
}
