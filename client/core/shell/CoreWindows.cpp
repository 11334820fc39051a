/*
 * Connects the core's windows to the rest of the client: it fills the login, password and
 * account-editor hooks, registers window types under their numbers and adds a start-up step for
 * the tools data. Nothing is opened here; the registered functions and the step receive the client
 * when they are called.
 */
#include "CoreWindows.h"

#include "BaseData.h"
#include "BaseData_Custom.h"
#include "BaseData_Right.h"
#include "BaseData_User.h"
#include "ClientConfig.h"
#include "ClientDialogs.h"
#include "CoreHooks.h"
#include "DM_Client.h"
#include "DM_Tools.h"
#include "Login.h"
#include "Set_BaseData_ChangePassWord.h"
#include "Set_BaseData_SelfInfo.h"
#include "Set_BaseData_UserRight.h"
#include "Set_UserUI.h"
#include "UiStyle.h"
#include "WindowRegistry.h"

namespace {

// The style dialog works on the data layer's own style manager, so that the choice shows
// at once everywhere; the choice is kept in UserCtrl.dll for the next start.
QWidget* openUserUI(TDM_ClientForm* client, QWidget* parent)
{
    // A manager created here becomes a child of the client, so the next call finds it instead of
    // making a second one.
    auto* styles = client->findChild<UiStyleManager*>();
    if (!styles) {
        styles = new UiStyleManager(nullptr, client);
    }
    auto* form = new TSet_UserUIForm(styles, parent);
    // The form is the connection's context, so the handler ends with the form whose choice it
    // reads. Each style change is saved at once; a failed save is reported, while the style stays
    // applied.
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

// The operator-account editor of the user register, as the rights window opens it.
void editAccount(TDM_ClientForm& client, int action, const QString& caption, QWidget* parent)
{
    TSet_BaseData_UserRightForm editor(&client, parent);
    // Set before exec(), which returns only when the dialog has closed; the editor can therefore
    // live on the stack.
    editor.ActionCode = action;
    editor.setWindowTitle(caption);
    editor.exec();
}

} // namespace

void RegisterCoreWindows()
{
    CoreHooks::login = &TLoginForm::Run;
    CoreHooks::changePassword = &TSet_BaseData_ChangePassWordForm::Run;
    TBaseData_RightForm::accountEditor = editAccount;
    WindowRegistry::registerWindow<TBaseDataForm>(24);
    WindowRegistry::registerWindow<TBaseData_CustomForm>(25);
    WindowRegistry::registerWindow<TBaseData_RightForm>(26);
    WindowRegistry::registerWindow<TBaseData_UserForm>(27);
    WindowRegistry::registerWindow<TSet_BaseData_SelfInfoForm>(29);
    // This window is registered by a function instead of a type because its form needs the style
    // manager as well as a parent.
    WindowRegistry::registerWindow(32, openUserUI);
    WindowRegistry::registerStartupStep(
        WindowRegistry::StartupStage::ToolsData, [](TDM_ClientForm& client) {
            // The cast gives null when the module is absent or of another type, and the step then
            // does nothing.
            if (auto* tools =
                    qobject_cast<TDM_ToolsForm*>(client.module(QStringLiteral("DM_ToolsForm"))))
                tools->LoadStartupData();
        });
}
