// The order editors, payment dialog, order lists and print preview as PNG files, and the
// printed order as PDF and workbook (run under Xvfb); not a test.
#include "DemoShots.h"
#include "RightsFixture.h"
#include "SalesFixture.h"

#include <AreaOpeners.h>
#include <DM_User.h>
#include <DataSet.h>
#include <GoodsSalesManger.h>
#include <GoodsStocksManger.h>
#include <KestrelApplication.h>
#include <OrderDesigner.h>
#include <OrderPreview.h>
#include <Set_SaleManger.h>
#include <Set_Sale_Gathering.h>
#include <Set_StockManger.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using kestrel::DataSet;

namespace {

// Takes a sales order from entry through payment, preview, export and approval to the order list,
// then enters a purchase the same way, saving a picture at each stage. The helper here writes one
// value into the line the editor stands on and posts it at once, so each value is a separate edit.
// The stages build on each other through the same local database and the shared customer and order
// sets: the payment follows the confirmed order, and the approval is written to the table before
// the order is opened again.
void setLine(DataSet& lines, const char* field, const QVariant& value)
{
    lines.edit();
    lines.setValue(QString::fromLatin1(field), value);
    lines.post();
}

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    rightsfixture::LocalClient local;
    if (!local.ok())
        return 1;
    salesfixture::addGoods(local.db());
    salesfixture::exec(
        local.db(), QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                                   "Cust_Prompt, Cust_Address) values ('K1', '华联商厦', '%1', "
                                   "15, '南京路1号')")
                        .arg(local.form->CurrentUserID));
    TDM_ClientForm* client = local.form.get();
    client->LoadFieldCaptions();
    client->LoadTableCaptions();
    TDM_UserForm* cust = client->module("DM_CustManageForm");
    DataSet& customers = *cust->addDataSet("pmx_CustManage");
    client->OpenNamedQuery(customers, "pmx_CustManage");
    DataSet& orders = *cust->addDataSet("pmx_Sale_Order");
    client->OpenNamedQuery(orders, "pmx_Sale_Order", "Cust_ID", {"K1"});
    QString productId = QStringLiteral("P1");
    // Stands in for the goods picker: it moves the source to productId and answers whether the row
    // was found. The string is captured by reference, so assigning P2 further down changes what
    // the next pick returns.
    AreaOpeners::pickGoods = [&productId](QWidget*, DataSet& source, int) {
        return source.locate(u"Product_ID", productId);
    };
    {
        TSet_SaleMangerform editor(*client);
        editor.ActionCode = 0;
        editor.OrderData = &orders;
        editor.CustomerData = &customers;
        editor.setWindowTitle(QStringLiteral("新增销售记录"));
        editor.show();
        editor.N1Click();
        setLine(editor.Lines(), "Product_Price", 10);
        setLine(editor.Lines(), "Sale_Order_Detail_Num", 3);
        setLine(editor.Lines(), "Sale_Order_Detail_Agio", 90);
        setLine(editor.Lines(), "Sale_Order_Detail_fee", 7);
        productId = QStringLiteral("P2");
        editor.N1Click();
        setLine(editor.Lines(), "Sale_Order_Detail_fee", 2);
        editor.responsibleBox()->setCurrentIndex(0);
        demo::save(&editor, out, "order_editor_lines");
        editor.Confirm();
        {
            TSet_Sale_GatheringForm pay(editor.store(), &editor);
            pay.ActionCode = 0;
            // The ID comes from the editor after Confirm, so the payment is tied to the order just
            // entered.
            pay.OrderID = editor.LoadedOrderID;
            // The total is given here and not read from the editor; paying 20 of 27.5 makes it a
            // part payment with 7.5 open.
            pay.OrderTotal = 27.5;
            // Saved before user, mode and amount are filled in, so the picture shows the dialog as
            // it opens.
            demo::save(&pay, out, "order_payment");
            pay.userBox()->setCurrentIndex(0);
            pay.modeBox()->setCurrentIndex(0);
            pay.amountEdit()->setText("20");
            pay.Confirm();
        }
        editor.pages()->setCurrentIndex(1);
        demo::save(&editor, out, "order_editor_payments");
        // One report feeds the preview and both exports, so picture, PDF and workbook come from
        // the same data; it is declared before the preview and so outlives it.
        const OrderReport report = editor.BuildReport();
        TOrderPreviewForm preview(report, &editor);
        demo::save(&preview, out, "order_preview");
        report.exportTo(out.filePath("order.pdf"), nullptr);
        report.exportTo(out.filePath("order.xlsx"), nullptr);
        preview.reject();
        TOrderDesignerForm designer(*client, OrderTemplate::builtIn(), &editor);
        demo::save(&designer, out, "order_designer");
        designer.reject();
        editor.reject();
    }
    // Writes the approval straight to the table, without a where clause, so it marks each order
    // there. The open set doesn't learn of it until it is reopened, and first() then puts it on a
    // row for the editor.
    salesfixture::exec(local.db(), "update Sale_Order set Sale_Order_Checked = 1, "
                                   "Sale_Order_Audit_Man = '王经理'");
    client->ReopenDataSet(orders);
    orders.first();
    {
        TSet_SaleMangerform editor(*client);
        // Code 1 works on the row the set stands on, where code 0 above started a new order.
        editor.ActionCode = 1;
        editor.OrderData = &orders;
        editor.CustomerData = &customers;
        editor.show();
        demo::save(&editor, out, "order_editor_approved");
        editor.reject();
    }
    {
        TGoodsSalesMangerForm window(client);
        window.show();
        demo::save(&window, out, "order_list");
        window.close();
    }
    {
        DataSet& stock = *cust->addDataSet("pmx_Stock_Order");
        client->OpenNamedQuery(stock, "pmx_Stock_Order", "Cust_ID", {"K1"});
        TSet_StockMangerForm editor(*client);
        editor.ActionCode = 0;
        editor.OrderData = &stock;
        editor.CustomerData = &customers;
        editor.setWindowTitle(QStringLiteral("新增采购记录"));
        editor.show();
        // productId is still P2, so a pick through the hook gets that product; 25 times 4 gives a
        // line of 100.
        editor.N1Click();
        setLine(editor.Lines(), "Product_Price", 25);
        setLine(editor.Lines(), "Stock_Order_Detail_Num", 4);
        demo::save(&editor, out, "purchase_editor");
        // Confirmed before the list window is built, so that the list can read the new purchase.
        editor.Confirm();
        TGoodsStocksMangerForm window(client);
        window.show();
        demo::save(&window, out, "purchase_list");
        window.close();
    }
    return 0;
}
