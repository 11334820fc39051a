#include "CustomersWindows.h"

#include "CustAssign.h"
#include "CustBandMan.h"
#include "CustManage.h"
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
#include "Set_Cust_Share.h"
#include "Set_Cust_Stop.h"
#include <CustomerRules.h>

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <WindowRegistry.h>

namespace {

void runCustomerEditor(TDM_CustManageForm& module, kestrel::DataSet& customers, int actionCode,
                       QWidget* window, const QString& callerNumber)
{
    TSet_CustomerForm editor(module, window);
    editor.CustomerData = &customers;
    editor.ActionCode = actionCode;
    editor.CustManageForm = window;
    editor.CallerNumber = callerNumber;
    editor.exec();
}

void runStopEditor(TDM_CustManageForm& module, kestrel::DataSet& customers,
                   kestrel::DataSet& stops, int actionCode)
{
    TSet_Cust_StopForm editor(module);
    editor.ActionCode = actionCode;
    editor.StopData = &stops;
    editor.CustID = customers.text(u"Cust_ID");
    editor.exec();
}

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

} // namespace

void RegisterCustomersWindows()
{
    AreaModuleRegistry::registerModule<TDM_CustManageForm>(QStringLiteral("DM_CustManageForm"));
    WindowRegistry::registerWindow<TCustManageForm>(0);
    WindowRegistry::registerWindow<TCustAssignForm>(2);
    WindowRegistry::registerWindow<TCustBandManForm>(38);
    CustomerEditors::customer = [](TDM_CustManageForm& module, kestrel::DataSet& customers,
                                   int actionCode, QWidget* window) {
        runCustomerEditor(module, customers, actionCode, window, QString());
    };
    CustomerEditors::tab[size_t(CustomerRules::kStopTab)] = runStopEditor;
    CustomerEditors::tab[size_t(CustomerRules::kRecordTab)] =
        [](TDM_CustManageForm& module, kestrel::DataSet& customers, kestrel::DataSet& records,
           int actionCode) {
            TSet_Cust_KeepForm editor(module);
            editor.ActionCode = actionCode;
            editor.CustomerData = &customers;
            editor.KeepData = &records;
            editor.ContactData = &module.set(QStringLiteral("pmx_Cust_Bond_Man"));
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
    CustomerEditors::tab[size_t(CustomerRules::kContractTab)] =
        [](TDM_CustManageForm& module, kestrel::DataSet& customers, kestrel::DataSet& contracts,
           int actionCode) {
            TSet_Cust_ContractForm editor(module);
            editor.ActionCode = actionCode;
            editor.CustomerData = &customers;
            editor.ContractData = &contracts;
            editor.FilesData = module.addDataSet(QStringLiteral("pmx_Cust_Contract_Files"));
            editor.ContactData = &module.set(QStringLiteral("pmx_Cust_Bond_Man"));
            editor.exec();
        };
    // The expense editor is the sales area's: known only once every area registered.
    WindowRegistry::registerStartupStep(WindowRegistry::StartupStage::ToolsData,
                                        [](TDM_ClientForm&) {
        if (!AreaOpeners::expenseSheet)
            return;
        CustomerEditors::tab[size_t(CustomerRules::kExpenseTab)] =
            [](TDM_CustManageForm&, kestrel::DataSet& customers, kestrel::DataSet& sheets,
               int actionCode) {
                AreaOpeners::expenseSheet(nullptr, sheets, actionCode,
                                          customers.text(u"Cust_Name"));
            };
    });
    CustomerEditors::share = [](const QStringList& custIds) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        if (!module || custIds.isEmpty())
            return;
        TSet_Cust_ShareForm editor(*module);
        if (custIds.size() == 1)
            editor.CustID = custIds.first();
        else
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
    AreaOpeners::pickCustomer = [](QWidget* parent, QString& custId, QString& custName) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        return module && TSelectCustomerForm::SelectCustomer(*module, parent, custId, custName);
    };
    AreaOpeners::newCustomerForCaller = [](QWidget* parent, const QString& callerNumber) {
        if (TDM_CustManageForm* module = TDM_CustManageForm::current()) {
            kestrel::DataSet& customers = module->set(TDM_CustManageForm::customerListName());
            if (!customers.isActive())
                module->client().OpenDataSetForUser(customers, true);
            runCustomerEditor(*module, customers, 0, parent, callerNumber);
        }
    };
    AreaOpeners::newContactForCaller = [](QWidget* parent, const QString& callerNumber) {
        TDM_CustManageForm* module = TDM_CustManageForm::current();
        if (!module)
            return;
        kestrel::DataSet& customers = module->set(TDM_CustManageForm::customerListName());
        if (!customers.isActive() || customers.isEmpty())
            return;
        kestrel::DataSet& contacts = module->set(QStringLiteral("pmx_Cust_Bond_Man"));
        if (!contacts.isActive())
            module->client().OpenDataSetForUser(contacts, true);
        runContactEditor(*module, customers, contacts, 0, callerNumber, parent);
    };
}
