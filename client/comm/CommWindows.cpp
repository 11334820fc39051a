#include "CommWindows.h"

#include "ACDManage.h"
#include "MailManager.h"
#include "Set_NewPhone.h"

#include <AreaOpeners.h>

#include <WindowRegistry.h>

void RegisterCommWindows()
{
    WindowRegistry::registerWindow<TMailManagerForm>(14);
    WindowRegistry::registerWindow<TACDManageForm>(42);
    // The new-caller dialog works on the logged-in user's data, so its opener is set once
    // the user's client exists.
    WindowRegistry::registerStartupStep(
        WindowRegistry::StartupStage::ToolsData, [](TDM_ClientForm& client) {
            AreaOpeners::newCaller = [&client](QWidget* parent, const QString& number) {
                TSet_NewPhoneForm dialog(client, parent);
                dialog.CallerNumber = number;
                dialog.exec();
            };
        });
}
