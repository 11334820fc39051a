/*
 * Hooks the office area into the rest of the client by filling registries and function pointers;
 * no window is opened at registration. The registered factory creates the data module when called
 * and remembers it in currentModule(). The openers given to AreaOpeners read that pointer at each
 * call, so they work with whichever module was created last and do nothing, or return an empty
 * result, when there is none.
 */
#include "OfficeWindows.h"

#include "Comunicate.h"
#include "DM_MyOffice.h"
#include "Document.h"
#include "MyOfficePlan.h"
#include "MyOfficePlan_Alarm.h"
#include "MyOfficePlan_Calendar.h"
#include "MyOfficePlan_CalendarAE.h"
#include "MyOfficeReport.h"
#include "Sel_Document.h"
#include "Show_MyOfficePlan_Report.h"
#include "ToolsAccounce.h"
#include "ToolsAccounceMsg.h"
#include "DataBaseLoadData.h"
#include "ToolsCalc.h"
#include "ToolsPrintLabel.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_Client.h>
#include <DM_Tools.h>
#include <WindowRegistry.h>

#include <QApplication>
#include <QPointer>

namespace {

// Registration and the start-up step's lookup share this name; if they differed, the step would
// not find the module and would load no notices.
const QString kModuleName = QStringLiteral("DM_MyOfficeForm");

// The office module of the running data layer, for openers that other areas call
// without one.
QPointer<TDM_MyOfficeForm>& currentModule()
{
    // QPointer turns null by itself when the module is destroyed, so the openers can test it
    // instead of calling into a deleted object.
    static QPointer<TDM_MyOfficeForm> module;
    return module;
}

QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

} // namespace

void RegisterOfficeWindows()
{
    AreaModuleRegistry::registerModule(
        kModuleName, [](TDM_ClientForm& client, QObject* parent) -> TDM_UserForm* {
            auto* module = new TDM_MyOfficeForm(client, parent);
            // Alarms ring by the server's time, as the main window's clock shows it.
            module->setClock([&client] { return client.ClockTime(); });
            // Creating another module replaces this pointer, so the openers move over to the
            // newest one.
            currentModule() = module;
            // A pushed announcement shows at once (the core has reloaded its sets).
            QObject::connect(&client, &TDM_ClientForm::announcementArrived, module,
                             [&client](const QString& afficheId) {
                                 // The hook is read when an announcement arrives, not when
                                 // connecting, and an unset one is skipped. With module as context
                                 // the connection ends when the module is destroyed.
                                 if (TDM_ToolsForm::ShowAffiche)
                                     TDM_ToolsForm::ShowAffiche(client, afficheId);
                             });
            return module;
        });
    WindowRegistry::registerWindow<TMyOfficePlanForm>(5);
    WindowRegistry::registerWindow<TMyOfficeReportForm>(6);
    WindowRegistry::registerWindow<TMyOfficePlan_CalendarForm>(4);
    WindowRegistry::registerWindow<TComunicateForm>(8);
    WindowRegistry::registerWindow<TDocumentForm>(7);
    WindowRegistry::registerWindow<TToolsCalcForm>(17);
    WindowRegistry::registerWindow<TToolsAccounceForm>(15);
    WindowRegistry::registerWindow<TToolsPrintLabelForm>(16);
    WindowRegistry::registerWindow<TDataBaseLoadDataForm>(31);
    TDM_MyOfficeForm::memoEditor = &TMyOfficePlan_CalendarAEForm::Run;
    TDM_MyOfficeForm::alarmWindow = &TMyOfficePlan_AlarmForm::Run;
    TDM_MyOfficeForm::planNotice = &TShow_MyOfficePlan_ReportForm::ShowPlanNotice;
    TDM_ToolsForm::ShowAffiche = &TToolsAccounceMsgForm::ShowAffiche;
    AreaOpeners::newCustomerMemo = [](const QString& custId, const QString& custName,
                                      const QDateTime& when) {
        if (TDM_MyOfficeForm* module = currentModule())
            TMyOfficePlan_CalendarAEForm::NewCustomerMemo(*module, custId, custName, when);
    };
    AreaOpeners::editMemo = [](const QString& calendarId) {
        TDM_MyOfficeForm* module = currentModule();
        // Without a module the answer is false, the same as a false from EditMemo(), so the caller
        // can't tell the two apart.
        return module && module->EditMemo(calendarId);
    };
    AreaOpeners::pickDocument = []() -> StoredDocument {
        TDM_MyOfficeForm* module = currentModule();
        return module ? TSel_DocumentForm::PickDocument(&module->client(), activeWindow())
                      : StoredDocument{};
    };
    AreaOpeners::openStoredDocument = [](const QString& documentId, const QString& documentName) {
        if (TDM_MyOfficeForm* module = currentModule())
            TSel_DocumentForm::OpenStoredDocument(&module->client(), documentId, documentName);
    };
    AreaOpeners::deleteMemo = [](const QString& calendarId) {
        TDM_MyOfficeForm* module = currentModule();
        return module && module->DeleteMemo(calendarId);
    };
    WindowRegistry::registerStartupStep(
        WindowRegistry::StartupStage::OfficeNotices, [](TDM_ClientForm& client) {
            // When the lookup gives no module, the step ends quietly without notices.
            if (auto* module = client.findAreaModule<TDM_MyOfficeForm>(kModuleName))
                module->LoadStartupNotices();
        });
}
