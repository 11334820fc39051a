#include "OfficeWindows.h"

#include "Comunicate.h"
#include "DM_MyOffice.h"
#include "MyOfficePlan.h"
#include "MyOfficePlan_Alarm.h"
#include "MyOfficePlan_Calendar.h"
#include "MyOfficePlan_CalendarAE.h"
#include "MyOfficeReport.h"
#include "Show_MyOfficePlan_Report.h"
#include "DataBaseLoadData.h"
#include "ToolsCalc.h"
#include "ToolsPrintLabel.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_Client.h>
#include <WindowRegistry.h>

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

} // namespace

void RegisterOfficeWindows()
{
    AreaModuleRegistry::registerModule(
        kModuleName, [](TDM_ClientForm& client, QObject* parent) -> TDM_UserForm* {
            auto* module = new TDM_MyOfficeForm(client, parent);
            // Alarms ring by the server's time, as the main window's clock shows it.
            module->setClock([&client] { return client.ClockTime(); });
            currentModule() = module;
            return module;
        });
    WindowRegistry::registerWindow<TMyOfficePlanForm>(5);
    WindowRegistry::registerWindow<TMyOfficeReportForm>(6);
    WindowRegistry::registerWindow<TMyOfficePlan_CalendarForm>(4);
    WindowRegistry::registerWindow<TComunicateForm>(8);
    WindowRegistry::registerWindow<TToolsCalcForm>(17);
    WindowRegistry::registerWindow<TToolsPrintLabelForm>(16);
    WindowRegistry::registerWindow<TDataBaseLoadDataForm>(31);
    TDM_MyOfficeForm::memoEditor = &TMyOfficePlan_CalendarAEForm::Run;
    TDM_MyOfficeForm::alarmWindow = &TMyOfficePlan_AlarmForm::Run;
    TDM_MyOfficeForm::planNotice = &TShow_MyOfficePlan_ReportForm::ShowPlanNotice;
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
