#include "CommWindows.h"

#include "ACDManage.h"
#include "MailManager.h"
#include "SelectTelRecord.h"
#include "Set_NewPhone.h"
#include "Set_Tel_Record.h"

#include <AreaOpeners.h>

#include <WindowRegistry.h>

void RegisterCommWindows()
{
    WindowRegistry::registerWindow<TMailManagerForm>(14);
    WindowRegistry::registerWindow<TACDManageForm>(42);
    // The new-caller dialog, the call-record view and the call picker work on the logged-in
    // user's data, so their openers are set once the user's client exists.
    WindowRegistry::registerStartupStep(
        WindowRegistry::StartupStage::ToolsData, [](TDM_ClientForm& client) {
            AreaOpeners::newCaller = [&client](QWidget* parent, const QString& number) {
                TSet_NewPhoneForm dialog(client, parent);
                dialog.CallerNumber = number;
                dialog.exec();
            };
            AreaOpeners::showCallRecord = [&client](QWidget* parent) {
                TSet_Tel_RecordForm view(client, parent);
                view.ActionCode = 2;
                view.setWindowTitle(QStringLiteral("查看通话记录"));
                view.exec();
            };
            AreaOpeners::pickCallRecord = [&client](QString& type, QString& phone,
                                                    QString& childPhone) {
                return TSelectTelRecordForm::SelectTelRecord(client, nullptr, type, phone,
                                                             childPhone);
            };
        });
}
