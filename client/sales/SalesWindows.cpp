#include "SalesWindows.h"

#include "AreaModuleRegistry.h"
#include "AreaOpeners.h"
#include "CompetitorManage.h"
#include "Cust_ExpensesManger.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "ExpenseSheets.h"
#include "GoodsManage.h"
#include "Goods_ChangeStorage.h"
#include "SelectGoods.h"
#include "Set_Cust_Expenses.h"
#include "WindowRegistry.h"

#include <QPointer>

namespace {

// The client whose goods module the picker reads: the one that made the module last (a
// change of user makes a new one).
QPointer<TDM_ClientForm>& pickerClient()
{
    static QPointer<TDM_ClientForm> client;
    return client;
}

} // namespace

void RegisterSalesWindows()
{
    AreaModuleRegistry::registerModule(QStringLiteral("DM_GoodsForm"),
                                       [](TDM_ClientForm& client, QObject* parent) {
                                           pickerClient() = &client;
                                           return new TDM_GoodsForm(client, parent);
                                       });
    WindowRegistry::registerWindow<TGoodsManageForm>(22);
    WindowRegistry::registerWindow<TGoods_ChangeStorageForm>(23);
    WindowRegistry::registerWindow<TCompetitorManageForm>(3);
    WindowRegistry::registerWindow<TCust_ExpensesMangerForm>(30);
    AreaOpeners::expenseSheet = [](QWidget* parent, kestrel::DataSet& sheets, int actionCode,
                                   const QString& custName) {
        TDM_ClientForm* client = pickerClient();
        if (!client)
            return;
        ExpenseSheets data(*client);
        TSet_Cust_ExpensesForm editor(data, parent);
        editor.ActionCode = actionCode;
        editor.ExpenseData = &sheets;
        editor.CustName = custName;
        editor.exec();
    };
    AreaOpeners::newExpenseSheet = [](QWidget* parent, const QString&, const QString& custName) {
        TDM_ClientForm* client = pickerClient();
        if (!client)
            return;
        ExpenseSheets data(*client);
        if (kestrel::DataSet* sheets = data.sheets())
            AreaOpeners::expenseSheet(parent, *sheets, 0, custName);
    };
    AreaOpeners::pickGoods = [](QWidget* parent, kestrel::DataSet& source, int itemKind) {
        TDM_ClientForm* client = pickerClient();
        if (!client)
            return false;
        TSelectGoodsForm picker(client, parent);
        picker.SourceData = &source;
        picker.ItemKind = itemKind;
        picker.ActionCode = 0;
        picker.exec();
        return picker.Picked;
    };
}
