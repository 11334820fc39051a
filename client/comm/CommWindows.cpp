/*
 * Connects the telephony, fax, mail and message windows to the rest of the client, which reaches
 * them by window number or through the AreaOpeners hooks. RegisterCommWindows fills in the window
 * numbers and some hooks at once, and leaves the remaining hooks to a startup step that runs when
 * a client exists. That step also stores the client in commClient(), which the hooks read at each
 * call instead of capturing it. Registration therefore has to come before the ToolsData startup
 * stage.
 */
#include "CommWindows.h"

#include "ACDManage.h"
#include "DM_Tools.h"
#include "FaxManager.h"
#include "MailManager.h"
#include "MailSend.h"
#include "NodeManager.h"
#include "NoticePopup.h"
#include "SelectTelRecord.h"
#include "SendFax.h"
#include "SendNode.h"
#include "Set_CallOtherPhone.h"
#include "Set_DialNumber.h"
#include "Set_DialPhone.h"
#include "Set_FastDail.h"
#include "Set_NewPhone.h"
#include "Set_Tel_Record.h"
#include "TNodeSet.h"
#include "TelRecordAnalyse.h"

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
    // A QPointer turns null when the client is destroyed, so an opener called after that finds no
    // client rather than a dangling pointer.
    static QPointer<TDM_ClientForm> client;
    return client;
}

// The openers go through commClient() so that a dialog opened after a change of user works
// for the new user's client.
void RegisterTelephonyOpeners()
{
    // Without a client the request is dropped silently; the other openers that need one do the
    // same.
    AreaOpeners::dialNumber = [](QWidget* parent, const QString& number) {
        if (TDM_ClientForm* client = commClient())
            TSet_DialPhoneForm::DialPhone(*client, parent, number);
    };
    // Needs no client, so it has no check.
    AreaOpeners::dialPad = [](QWidget* parent) { TSet_DialNumberForm::DialNumber(parent); };
    AreaOpeners::quickDial = [](QWidget* parent) {
        if (TDM_ClientForm* client = commClient())
            TSet_FastDailForm::FastDail(*client, parent);
    };
    AreaOpeners::transferCall = [](QWidget* parent) {
        if (TDM_ClientForm* client = commClient())
            TSet_CallOtherPhoneForm::CallOtherPhone(*client, parent);
    };
    AreaOpeners::newCaller = [](QWidget* parent, const QString& number) {
        if (TDM_ClientForm* client = commClient()) {
            TSet_NewPhoneForm dialog(*client, parent);
            // Set before exec(), which does not return until the dialog is closed.
            dialog.CallerNumber = number;
            dialog.exec();
        }
    };
    AreaOpeners::showCallRecord = [](QWidget* parent) {
        if (TDM_ClientForm* client = commClient()) {
            TSet_Tel_RecordForm view(*client, parent);
            view.ActionCode = 2;
            view.setWindowTitle(QStringLiteral("查看通话记录"));
            view.exec();
        }
    };
    // Returns false when there is no client, and the three output strings then keep the caller's
    // values. The null test must stay first, as the right-hand side dereferences the client.
    AreaOpeners::pickCallRecord = [](QString& type, QString& phone, QString& childPhone) {
        TDM_ClientForm* client = commClient();
        return client != nullptr &&
               TSelectTelRecordForm::SelectTelRecord(*client, nullptr, type, phone, childPhone);
    };
}

} // namespace

void RegisterCommWindows()
{
    WindowRegistry::registerWindow<TMailManagerForm>(14);
    WindowRegistry::registerWindow<TTelRecordAnalyseForm>(40);
    WindowRegistry::registerWindow<TACDManageForm>(42);
    // Registered with a factory instead of the template form because ActionCode has to be set on
    // the new window before it is handed over.
    WindowRegistry::registerWindow(41, [](TDM_ClientForm* client, QWidget* parent) -> QWidget* {
        auto* transfer = new TSet_CallOtherPhoneForm(*client, parent);
        transfer->ActionCode = 0;
        return transfer;
    });
    WindowRegistry::registerWindow<TTNodeSetForm>(44);
    WindowRegistry::registerWindow<TNodeManagerForm>(36);
    WindowRegistry::registerWindow<TFaxManagerForm>(37);
    // This hook and those for fax and mail are set right away, before any client is stored; until
    // the startup step has run they find null and do nothing.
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
        // The hook's signature carries no parent, so the active window is used; Qt returns null
        // when no window of the application is active.
        if (TDM_ClientForm* client = commClient())
            TMailSendForm::ShowMailSend(*client, QApplication::activeWindow(), mode, senderEMail,
                                        configOrMailId, recipients);
    };
    // The dialling, new-caller and call-record dialogs work on the logged-in user's data, so their
    // openers are set once the user's client exists.
    WindowRegistry::registerStartupStep(WindowRegistry::StartupStage::ToolsData,
                                        [](TDM_ClientForm& client) {
                                            // Runs for each client that starts, replacing the
                                            // previous one. Setting the openers again is harmless,
                                            // since they capture nothing and look the client up
                                            // when called.
                                            commClient() = &client;
                                            RegisterTelephonyOpeners();
                                        });
}
