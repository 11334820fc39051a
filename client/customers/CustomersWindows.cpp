/*
 * Connects customer management to the rest of the client by filling tables of functions: windows
 * by navigation tag, editors by customer tab, and the openers other areas call. Most of the
 * editors follow one pattern: a dialog is built on the stack, given pointers to data sets and an
 * action code, and run modally with exec(), so the sets have to stay alive only until it returns.
 * Action code 0 adds a record and 1 edits the current one. Openers that need the data module ask
 * for TDM_CustManageForm::current() when they are called, because the module does not exist yet at
 * registration.
 */
#include "CustomersWindows.h"

#include "CustAssign.h"
#include "CustBandMan.h"
#include "CustManage.h"
#include "CustQuery.h"
#include "CustomerEditors.h"
#include "DM_CustManage.h"
#include "SelectCustomer.h"
#include "SelectCustomerFiled.h"
#include "Set_Cust_Group.h"
#include "Set_Customer.h"
#include "Set_Cust_Bond_Man.h"
#include "Set_Cust_Contract.h"
#include "Set_Cust_Keep.h"
#include "Set_Cust_ReVisit.h"
#include "Set_Cust_SaleWren.h"
#include "Set_Cust_Service.h"
#include "SelectCust_Bond_Man.h"
#include "Set_Cust_Share.h"
#include "Set_Cust_Stop.h"
#include <CustomerRules.h>

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <WindowRegistry.h>

#include <QApplication>

#include <array>

namespace {

// Runs the customer editor on a set the caller already holds and returns the key the editor
// reports as saved. An explicit parent wins; otherwise the customer window owns the dialog, and
// failing that the query window. Both window pointers may be null, as they are for a new customer
// from a call, where only the parent is given.
QString runCustomerEditor(TDM_CustManageForm& module, kestrel::DataSet& customers, int actionCode,
                          QWidget* custManageForm, QWidget* custQueryForm,
                          const QString& callerNumber, QWidget* parent = nullptr)
{
    TSet_CustomerForm editor(module, parent ? parent
                                            : (custManageForm ? custManageForm : custQueryForm));
    editor.CustomerData = &customers;
    editor.ActionCode = actionCode;
    editor.CustManageForm = custManageForm;
    editor.CustQueryForm = custQueryForm;
    editor.CallerNumber = callerNumber;
    editor.exec();
    return editor.SavedCustID;
}

// The customer of that key and its records, loaded for the editor alone: whatever the
// windows show stays as it is.
void runCustomerEditorOf(TDM_CustManageForm& module, const QString& custId, QWidget* parent,
                         bool openedByCall)
{
    // These sets are declared before the editor, so they are destroyed after it and its pointers
    // to them stay valid throughout exec().
    kestrel::DataSet customer;
    // One set fewer than there are tabs, because the last tab's source is the office calendar
    // appended below. The order of the list is the tab order, so a source must sit at its tab's
    // index.
    std::array<kestrel::DataSet, CustomerRules::kTabCount - 1> records;
    QList<kestrel::DataSet*> sources;
    for (kestrel::DataSet& set : records)
        sources << &set;
    // The expense tab reads the module's own sheets; the local set made for that position is left
    // out of the list.
    sources[CustomerRules::kExpenseTab] = &module.OpenExpenseSheets();
    TDM_UserForm* office = module.client().module(QStringLiteral("DM_MyOfficeForm"));
    // The calendar entry is null when the office module or its set is absent, but it is still
    // appended so that the list keeps one entry per tab. LoadCustomerRecords and the editor
    // therefore both receive a list that may end in null.
    sources << (office ? office->dataSet(QStringLiteral("pmx_Plan_Calendar")) : nullptr);
    // Loading comes before the editor is built, so a customer that was deleted or may not be
    // viewed ends in a message and no dialog opens.
    if (!module.LoadCustomerRecords(custId, customer, sources)) {
        ClientDialogs::ShowInfo(QStringLiteral("找不到该客户资料，可能已被删除或无权查看！"));
        return;
    }
    TSet_CustomerForm editor(module, parent);
    editor.CustomerData = &customer;
    // The customer is already stored, so this path only edits; no window pointers are set because
    // no list window takes part.
    editor.ActionCode = 1;
    editor.TabSources = sources;
    editor.OpenedByCall = openedByCall;
    editor.exec();
}

// Finds the customer window among all the widgets of the application, or returns null when none
// exists. Both the object name and the class must match, so another widget that happens to carry
// the name is not returned.
QWidget* openCustomerWindow()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QStringLiteral("CustManageForm") &&
            qobject_cast<TCustManageForm*>(widget))
            return widget;
    }
    return nullptr;
}

void runStopEditor(TDM_CustManageForm& module, kestrel::DataSet& customers,
                   kestrel::DataSet& stops, int actionCode)
{
    TSet_Cust_StopForm editor(module);
    editor.ActionCode = actionCode;
    editor.StopData = &stops;
    // Only the key of the current customer row is passed, not the set, so the caller must have the
    // right customer selected before the call.
    editor.CustID = customers.text(u"Cust_ID");
    editor.exec();
}

// Shared by the contact tab and the two call openers. The tab passes an empty caller number and no
// parent, while a new contact from a call brings the number along.
void runContactEditor(TDM_CustManageForm& module, kestrel::DataSet& customers,
                      kestrel::DataSet& contacts, int actionCode, const QString& callerNumber,
                      QWidget* parent)
{
    TSet_Cust_Bond_ManForm editor(module, parent);
    editor.ActionCode = actionCode;
    editor.ContactData = &contacts;
    editor.CustomerData = &customers;
    editor.CallerNumber = callerNumber;
    editor.exec();
}

void runOpportunityEditor(TDM_CustManageForm& module, kestrel::DataSet& customers,
                          kestrel::DataSet& opportunities, int actionCode)
{
    // The query window brings its own contact persons and records; the customer window its own.
    kestrel::DataSet& records = module.contactRecordsFor(customers);
    TSet_Cust_SaleWrenForm editor(module);
    editor.ActionCode = actionCode;
    editor.OpportunityData = &opportunities;
    editor.CustomerData = &customers;
    editor.KeepData = &records;
    editor.ContactData = &module.contactsFor(customers);
    // The quote sets are fetched by name from the module and not created here, so the editor works
    // on sets that outlive it.
    editor.QuoteMeData = module.addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteMe"));
    editor.QuoteMeGoodsData = module.addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteMeGoods"));
    editor.QuoteOtherData = module.addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteOther"));
    editor.QuoteOtherGoodsData =
        module.addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteOtherGoods"));
    editor.exec();
}

// The sales and purchase tabs open the order editors of the sales area; the order editors
// link documents and start contracts through this module.
void registerOrderHooks()
{
    // The sales and purchase slots are given by number, while the other tabs use CustomerRules
    // constants, so these two must be changed by hand if the tab order changes. The sales area's
    // opener is looked up at each call rather than now, which lets the areas register in any
    // order; without an opener the call does nothing.
    CustomerEditors::tab[3] = [](TDM_CustManageForm&, kestrel::DataSet& customers,
                                 kestrel::DataSet& orders, int actionCode) {
        if (AreaOpeners::saleOrderEditor)
            AreaOpeners::saleOrderEditor(nullptr, customers, orders, actionCode);
    };
    CustomerEditors::tab[4] = [](TDM_CustManageForm&, kestrel::DataSet& customers,
                                 kestrel::DataSet& orders, int actionCode) {
        if (AreaOpeners::stockOrderEditor)
            AreaOpeners::stockOrderEditor(nullptr, customers, orders, actionCode);
    };
    // Returns false both when no customer module exists and when LinkDocument itself reports
    // failure, so a caller cannot tell the two apart.
    AreaOpeners::linkDocument = [](kestrel::DataSet& links, bool openOnly) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        return module && module->LinkDocument(links, openOnly);
    };
    // Starts a contract from outside the customer window. Because it needs a customer to attach
    // the contract to, a closed or empty set ends the call silently.
    AreaOpeners::newContract = [](QWidget* parent, kestrel::DataSet& customers) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        if (!module || !customers.isActive() || customers.isEmpty())
            return;
        kestrel::DataSet& contracts = module->set(QStringLiteral("pmx_Cust_Contract"));
        kestrel::DataSet& contacts = module->set(QStringLiteral("pmx_Cust_Bond_Man"));
        // Here the customer window may never have been open, so both sets are opened before the
        // editor uses them. They are opened on each call, even when already active, which means
        // their earlier rows and position should not be relied on afterwards.
        module->client().OpenDataSetForUser(contracts, true);
        module->client().OpenDataSetForUser(contacts, true);
        TSet_Cust_ContractForm editor(*module, parent);
        editor.ActionCode = 0;
        editor.CustomerData = &customers;
        editor.ContractData = &contracts;
        editor.FilesData = module->addDataSet(QStringLiteral("pmx_Cust_Contract_Files"));
        editor.ContactData = &contacts;
        editor.exec();
    };
}

} // namespace

// Fills the tables in one pass and opens nothing itself. The numbers given to registerWindow are
// navigation tags and must equal the tags of the navigation bar's buttons, since a button is
// enabled and opened through its tag.
void RegisterCustomersWindows()
{
    AreaModuleRegistry::registerModule<TDM_CustManageForm>(QStringLiteral("DM_CustManageForm"));
    WindowRegistry::registerWindow<TCustManageForm>(0);
    WindowRegistry::registerWindow<TCustQueryForm>(1);
    WindowRegistry::registerWindow<TCustAssignForm>(2);
    WindowRegistry::registerWindow<TCustBandManForm>(38);
    // The hook's signature has no caller number, so this wrapper supplies an empty one and passes
    // the saved key back to the caller.
    CustomerEditors::customer = [](TDM_CustManageForm& module, kestrel::DataSet& customers,
                                   int actionCode, QWidget* custManageForm,
                                   QWidget* custQueryForm) {
        return runCustomerEditor(module, customers, actionCode, custManageForm, custQueryForm,
                                 QString());
    };
    CustomerEditors::customerOf = runCustomerEditorOf;
    CustomerEditors::tab[size_t(CustomerRules::kStopTab)] = runStopEditor;
    // Contacts come from contactsFor(customers) rather than from a fixed set, because the query
    // window and the customer window each have their own. Using a fixed set here would offer the
    // contacts of the wrong window's customer.
    CustomerEditors::tab[size_t(CustomerRules::kRecordTab)] =
        [](TDM_CustManageForm& module, kestrel::DataSet& customers, kestrel::DataSet& records,
           int actionCode) {
            TSet_Cust_KeepForm editor(module);
            editor.ActionCode = actionCode;
            editor.CustomerData = &customers;
            editor.KeepData = &records;
            editor.ContactData = &module.contactsFor(customers);
            editor.exec();
        };
    CustomerEditors::tab[size_t(CustomerRules::kContactTab)] =
        [](TDM_CustManageForm& module, kestrel::DataSet& customers, kestrel::DataSet& contacts,
           int actionCode) {
            runContactEditor(module, customers, contacts, actionCode, QString(), nullptr);
        };
    CustomerEditors::tab[size_t(CustomerRules::kRevisitTab)] =
        [](TDM_CustManageForm& module, kestrel::DataSet& customers, kestrel::DataSet& revisits,
           int actionCode) {
            TSet_Cust_ReVisitForm editor(module);
            editor.ActionCode = actionCode;
            editor.RevisitData = &revisits;
            editor.CustomerData = &customers;
            editor.exec();
        };
    // Unlike newContract, this runs from a tab whose contract set is handed in by the caller, so
    // nothing is opened here first.
    CustomerEditors::tab[size_t(CustomerRules::kContractTab)] =
        [](TDM_CustManageForm& module, kestrel::DataSet& customers, kestrel::DataSet& contracts,
           int actionCode) {
            TSet_Cust_ContractForm editor(module);
            editor.ActionCode = actionCode;
            editor.CustomerData = &customers;
            editor.ContractData = &contracts;
            editor.FilesData = module.addDataSet(QStringLiteral("pmx_Cust_Contract_Files"));
            editor.ContactData = &module.contactsFor(customers);
            editor.exec();
        };
    CustomerEditors::tab[size_t(CustomerRules::kOpportunityTab)] = runOpportunityEditor;
    CustomerEditors::tab[size_t(CustomerRules::kServiceTab)] =
        [](TDM_CustManageForm& module, kestrel::DataSet& customers, kestrel::DataSet& services,
           int actionCode) {
            TSet_Cust_ServiceForm editor(module);
            editor.ActionCode = actionCode;
            editor.CustomerData = &customers;
            editor.ServiceData = &services;
            editor.FilesData = module.addDataSet(QStringLiteral("pmx_Cust_Service_Files"));
            editor.ContactData = &module.contactsFor(customers);
            editor.exec();
        };
    // The expense editor is the sales area's: known only once every area registered.
    WindowRegistry::registerStartupStep(WindowRegistry::StartupStage::ToolsData,
                                        [](TDM_ClientForm&) {
        // Runs during the main window's start, when registration is over. If no area supplied an
        // expense editor, the tab's entry is left as it was.
        if (!AreaOpeners::expenseSheet)
            return;
        // The sheet editor gets just the name of the current customer, read at the moment of the
        // call, and not the customer set.
        CustomerEditors::tab[size_t(CustomerRules::kExpenseTab)] =
            [](TDM_CustManageForm&, kestrel::DataSet& customers, kestrel::DataSet& sheets,
               int actionCode) {
                AreaOpeners::expenseSheet(nullptr, sheets, actionCode,
                                          customers.text(u"Cust_Name"));
            };
    });
    // Takes either one customer key or a list of keys. Both are handed to the dialog as they come,
    // and the call ends without a dialog only when both are empty.
    CustomerEditors::share = [](const QString& custId, const QStringList& custIds) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        if (!module || (custId.isEmpty() && custIds.isEmpty()))
            return;
        TSet_Cust_ShareForm editor(*module);
        editor.CustID = custId;
        editor.CustIDs = custIds;
        editor.exec();
    };
    CustomerEditors::chooseColumns = [](QWidget* parent) {
        if (TDM_CustManageForm* module = TDM_CustManageForm::current()) {
            TSelectCustomerField chooser(module->client(), parent);
            chooser.exec();
        }
    };
    CustomerEditors::chooseDimension = [](QWidget* parent) {
        if (TDM_CustManageForm* module = TDM_CustManageForm::current()) {
            TSet_Cust_GroupForm dialog(*module, parent);
            dialog.exec();
        }
    };
    // The && keeps the module from being dereferenced when it is null. The key and name are
    // references that the dialog fills in, so they should be used only when the result is true.
    AreaOpeners::pickCustomer = [](QWidget* parent, QString& custId, QString& custName) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        return module && TSelectCustomerForm::SelectCustomer(*module, parent, custId, custName);
    };
    AreaOpeners::pickOpportunity = [](QWidget* parent, QString& name) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        return module && TSelectCust_SaleWrenForm::SelectOpportunity(*module, parent, name);
    };
    AreaOpeners::pickStaff = [](QWidget* parent, const QString& caption, QString& names) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        return module &&
               TSelectCust_Bond_ManForm::SelectStaff(module->client(), parent, caption, names);
    };
    AreaOpeners::queryCustomerByName = [](const QString& custName) {
        TCustQueryForm::QueryByCustomerName(custName);
    };
    AreaOpeners::newCustomerForCaller = [](QWidget* parent, const QString& callerNumber) {
        if (TDM_CustManageForm* module = TDM_CustManageForm::current()) {
            kestrel::DataSet& customers = module->set(TDM_CustManageForm::customerListName());
            // A list that is already open is left alone, so the rows and the selection that a
            // window shows are not disturbed by an incoming call.
            if (!customers.isActive())
                module->client().OpenDataSetForUser(customers, true);
            // The returned key is dropped, as this opener has no result to give.
            runCustomerEditor(*module, customers, 0, nullptr, nullptr, callerNumber, parent);
        }
    };
    // Edits the caller's record from the one-customer set, not from the list. The customer window
    // is passed along when there is one, and null otherwise.
    AreaOpeners::editCallingCustomer = [](QWidget*) {
        if (TDM_CustManageForm* module = TDM_CustManageForm::current())
            module->EditCustomerFromCall(module->set(QStringLiteral("wkt_CustManageOne")),
                                         openCustomerWindow(), nullptr);
    };
    AreaOpeners::editCallingContact = [](QWidget* parent) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        if (!module)
            return;
        kestrel::DataSet& customers = module->set(QStringLiteral("wkt_CustManageOne"));
        kestrel::DataSet& contacts =
            *module->addDataSet(QStringLiteral("wkt_Cust_Bond_Man_ManageOne"));
        // Both sets must already hold the caller's customer and contact; this opener loads
        // neither. With either one closed or empty there is nothing to edit and no dialog appears.
        if (customers.isActive() && !customers.isEmpty() && contacts.isActive() &&
            !contacts.isEmpty())
            runContactEditor(*module, customers, contacts, 1, QString(), parent);
    };
    // Gives back the key of the saved record, or an empty text when there is no module. Both
    // returns must be QString, since the lambda's return type is deduced from them.
    AreaOpeners::contactRecordEditor = [](QWidget* parent, int actionCode, const QString& trackDate,
                                          const QString& contactName) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        if (!module)
            return QString();
        TSet_Cust_KeepForm editor(*module, parent);
        editor.ActionCode = actionCode;
        // Customer, records and contacts are all the main list's sets here, used in whatever state
        // they are in; none is opened first.
        editor.CustomerData = &module->set(TDM_CustManageForm::customerListName());
        editor.KeepData = &module->set(QStringLiteral("pmx_Cust_Keep"));
        editor.ContactData = &module->set(QStringLiteral("pmx_Cust_Bond_Man"));
        editor.TrackDate = trackDate;
        editor.ContactName = contactName;
        editor.exec();
        return editor.SavedKeepID;
    };
    AreaOpeners::newContactForCaller = [](QWidget* parent, const QString& callerNumber) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        if (!module)
            return;
        kestrel::DataSet& customers = module->set(TDM_CustManageForm::customerListName());
        // A contact needs an existing customer, so the list is not opened here as it is for a new
        // customer: a freshly opened list would put the contact under whichever row came first.
        if (!customers.isActive() || customers.isEmpty())
            return;
        kestrel::DataSet& contacts = module->set(QStringLiteral("pmx_Cust_Bond_Man"));
        if (!contacts.isActive())
            module->client().OpenDataSetForUser(contacts, true);
        runContactEditor(*module, customers, contacts, 0, callerNumber, parent);
    };
    registerOrderHooks();
}
