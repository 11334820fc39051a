#include "OfficeWindows.h"

#include "Comunicate.h"
#include "DM_MyOffice.h"
#include "MyOfficePlan_Alarm.h"
#include "MyOfficePlan_Calendar.h"
#include "MyOfficePlan_CalendarAE.h"
#include "ToolsCalc.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_Client.h>
#include <Main.h>
#include <WindowRegistry.h>

#include <QApplication>
#include <QPointer>

namespace {

const QString kModuleName = QStringLiteral("DM_MyOfficeForm");

// The office module of the running data layer, for openers that other areas call
// without one.
QPointer<TDM_MyOfficeForm>& currentModule()
{
    static QPointer<TDM_MyOfficeForm> module;
    return module;
}

// The main window's clock, which follows the server; the local time before it exists.
QDateTime mainWindowClock()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<TMainForm*>(widget); main && main->ServerTime.isValid())
            return main->ServerTime;
    }
    return QDateTime::currentDateTime();
}

} // namespace

void RegisterOfficeWindows()
{
    AreaModuleRegistry::registerModule(
        kModuleName, [](TDM_ClientForm& client, QObject* parent) -> TDM_UserForm* {
            auto* module = new TDM_MyOfficeForm(client, parent);
            module->setClock(mainWindowClock);
            currentModule() = module;
            return module;
        });
    WindowRegistry::registerWindow<TMyOfficePlan_CalendarForm>(4);
    WindowRegistry::registerWindow<TComunicateForm>(8);
    WindowRegistry::registerWindow<TToolsCalcForm>(17);
    TDM_MyOfficeForm::memoEditor = &TMyOfficePlan_CalendarAEForm::Run;
    TDM_MyOfficeForm::alarmWindow = &TMyOfficePlan_AlarmForm::Run;
    AreaOpeners::newCustomerMemo = [](const QString& custId, const QString& custName,
                                      const QDateTime& when) {
        if (TDM_MyOfficeForm* module = currentModule())
            TMyOfficePlan_CalendarAEForm::NewCustomerMemo(*module, custId, custName, when);
    };
    AreaOpeners::editMemo = [](const QString& calendarId) {
        TDM_MyOfficeForm* module = currentModule();
        return module && module->EditMemo(calendarId);
    };
    WindowRegistry::registerStartupStep(
        WindowRegistry::StartupStage::OfficeNotices, [](TDM_ClientForm& client) {
            if (auto* module = client.findAreaModule<TDM_MyOfficeForm>(kModuleName))
                module->LoadStartupNotices();
        });
}
