/*
 * Connects the sales area to the rest of the client: window classes are registered under numbers,
 * the goods module under its name, and the AreaOpeners hooks receive lambdas that run the editors.
 * Other areas can thus open these dialogs without knowing their classes. The hooks share one
 * remembered client, which the goods module's factory stores. While there is none, an opener
 * returns without showing a window, and pickGoods answers false.
 */
#include "SalesWindows.h"

#include "AreaModuleRegistry.h"
#include "AreaOpeners.h"
#include "CompetitorManage.h"
#include "CustAnalyse.h"
#include "Cust_ExpensesManger.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "DM_User.h"
#include "ExpenseSheets.h"
#include "GoodsManage.h"
#include "GoodsSalesManger.h"
#include "GoodsStocksManger.h"
#include "Goods_ChangeStorage.h"
#include "MyOfficeQueryMoney.h"
#include "Review.h"
#include "SaleAnalyse.h"
#include "SelectGoods.h"
#include "Set_Cust_Expenses.h"
#include "Set_SaleManger.h"
#include "Set_StockManger.h"
#include "WindowRegistry.h"

#include <QPointer>

namespace {

// The client whose goods module the picker reads: the one that made the module last (a
// change of user makes a new one).
QPointer<TDM_ClientForm>& pickerClient()
{
    // A QPointer becomes null when the client is destroyed, so the null tests in the openers also
    // cover a client that is gone.
    static QPointer<TDM_ClientForm> client;
    return client;
}

// An order editor of the customer windows: the new or current order of orders, for the
// customer customers stands on.
template <typename Editor>
void runOrderEditor(QWidget* parent, kestrel::DataSet& customers, kestrel::DataSet& orders,
                    int actionCode, const QString& table)
{
    TDM_ClientForm* client = pickerClient();
    if (!client)
        return;
    // The editor lives on the stack and exec() returns only when it is closed, so the two data
    // sets need to stay alive just for this call. ActionCode and the set pointers are assigned
    // before exec().
    Editor editor(*client, parent);
    editor.ActionCode = actionCode;
    editor.OrderData = &orders;
    editor.CustomerData = &customers;
    // Action 0 puts 新增 before the table's caption; any other code puts 编辑 there.
    editor.setWindowTitle((actionCode == 0 ? QStringLiteral("新增") : QStringLiteral("编辑")) +
                          editor.store().tableCaption(table, table));
    editor.exec();
}

} // namespace

void RegisterSalesWindows()
{
    AreaModuleRegistry::registerModule(QStringLiteral("DM_GoodsForm"),
                                       [](TDM_ClientForm& client, QObject* parent) {
                                           // Stored when the module is made, not at registration.
                                           // A later client replaces the earlier one for all the
                                           // openers.
                                           pickerClient() = &client;
                                           return new TDM_GoodsForm(client, parent);
                                       });
    WindowRegistry::registerWindow<TCustAnalyseForm>(11);
    WindowRegistry::registerWindow<TSaleAnalyseForm>(12);
    WindowRegistry::registerWindow<TMyOfficeQueryMoneyForm>(10);
    WindowRegistry::registerWindow<TGoodsManageForm>(22);
    WindowRegistry::registerWindow<TGoods_ChangeStorageForm>(23);
    WindowRegistry::registerWindow<TCompetitorManageForm>(3);
    WindowRegistry::registerWindow<TCust_ExpensesMangerForm>(30);
    WindowRegistry::registerWindow<TReviewForm>(9);
    AreaOpeners::expenseSheet = [](QWidget* parent, kestrel::DataSet& sheets, int actionCode,
                                   const QString& custName) {
        TDM_ClientForm* client = pickerClient();
        if (!client)
            return;
        // Declared before the editor, which is built on it, and therefore destroyed after it.
        ExpenseSheets data(*client);
        TSet_Cust_ExpensesForm editor(data, parent);
        editor.ActionCode = actionCode;
        editor.ExpenseData = &sheets;
        editor.CustName = custName;
        editor.exec();
    };
    // The second argument is ignored; the sheet is started from the customer's name alone. Without
    // a sheet set from data.sheets() nothing opens, otherwise the work goes on through the
    // expenseSheet hook with action 0.
    AreaOpeners::newExpenseSheet = [](QWidget* parent, const QString&, const QString& custName) {
        TDM_ClientForm* client = pickerClient();
        if (!client)
            return;
        ExpenseSheets data(*client);
        if (kestrel::DataSet* sheets = data.sheets())
            AreaOpeners::expenseSheet(parent, *sheets, 0, custName);
    };
    WindowRegistry::registerWindow<TGoodsSalesMangerForm>(20);
    WindowRegistry::registerWindow<TGoodsStocksMangerForm>(18);
    AreaOpeners::saleOrderEditor = [](QWidget* parent, kestrel::DataSet& customers,
                                      kestrel::DataSet& orders, int actionCode) {
        runOrderEditor<TSet_SaleMangerform>(parent, customers, orders, actionCode,
                                            QStringLiteral("Sale_Order"));
    };
    AreaOpeners::stockOrderEditor = [](QWidget* parent, kestrel::DataSet& customers,
                                       kestrel::DataSet& orders, int actionCode) {
        runOrderEditor<TSet_StockMangerForm>(parent, customers, orders, actionCode,
                                             QStringLiteral("Stock_Order"));
    };
    // Starts an order from a customer ID alone. It needs the customer module and an open customer
    // list that contains the ID; if one of them is lacking, no window appears.
    AreaOpeners::newSalesOrder = [](QWidget* parent, const QString& custId) {
        TDM_ClientForm* client = pickerClient();
        TDM_UserForm* module = client ? client->module(QStringLiteral("DM_CustManageForm")) : nullptr;
        if (!module)
            return;
        kestrel::DataSet& customers = *module->addDataSet(QStringLiteral("pmx_CustManage"));
        // locate() also moves the list to the customer, which matters because the order editor
        // takes its customer from the current row.
        if (!customers.isActive() || !customers.locate(u"Cust_ID", custId))
            return;
        kestrel::DataSet& orders = *module->addDataSet(QStringLiteral("pmx_Sale_Order"));
        // The query is sent only for a closed set, under the set's own object name and limited to
        // this customer; an open set keeps its rows.
        if (!orders.isActive())
            client->OpenNamedQuery(orders, orders.objectName(), QStringLiteral("Cust_ID"), {custId});
        runOrderEditor<TSet_SaleMangerform>(parent, customers, orders, 0,
                                            QStringLiteral("Sale_Order"));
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
        // Read after exec() has returned, while the picker still exists, so it reflects how the
        // dialog ended.
        return picker.Picked;
    };
}
