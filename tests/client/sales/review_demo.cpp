// The review queue's pages and the approval dialogs as PNG files (run under Xvfb); not a
// test.
#include "DemoShots.h"
#include "ReviewFixture.h"
#include "RightsFixture.h"

#include <DataSet.h>
#include <KestrelApplication.h>
#include <OrderStore.h>
#include <Review.h>
#include <ReviewQueue.h>
#include <ReviewRules.h>
#include <Set_ReviewSale_Gathering.h>
#include <Set_ReviewSale_Order.h>
#include <Set_ReviewStock_Order.h>

#include <QRadioButton>
#include <QTabWidget>

// Photographs the pages of the review window and the dialogs that approve a sales order, a
// collection and a purchase or cancel an approval. One sales order is really approved on the way,
// and the later pictures of the approved list and of the cancel dialog depend on it. The dialogs
// get their row sets from one shared queue, while each review window is built afresh.
int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    rightsfixture::LocalClient local;
    if (!local.ok())
        return 1;
    TDM_ClientForm* client = local.form.get();
    if (!reviewfixture::addOrders(local.db(), client->RightModuleID(), client->CurrentUserID))
        return 1;
    // Has no where clause, so each sales order gets the memo; it runs before the windows read the
    // orders.
    reviewfixture::exec(local.db(), "update Sale_Order set Sale_Order_Memo = '月底前发货'");
    client->LoadFieldCaptions();
    client->LoadTableCaptions();
    {
        TReviewForm window(client);
        window.resize(900, 420);
        window.show();
        demo::save(&window, out, "review_sales_pending");
        window.pages()->setCurrentIndex(ReviewRules::SaleGatherings);
        demo::save(&window, out, "review_collections_pending");
        window.pages()->setCurrentIndex(ReviewRules::StockOrders);
        demo::save(&window, out, "review_purchases_pending");
        window.close();
    }
    ReviewQueue queue(*client);
    {
        TSet_ReviewSale_OrderForm dialog(*client);
        dialog.ActionCode = ReviewRules::Approve;
        dialog.OrderData = queue.list(ReviewRules::SaleOrders);
        dialog.show();
        demo::save(&dialog, out, "review_sale_order_approve");
        // The one dialog here that is confirmed: without it the approved list and the cancel
        // dialog below would lack this order.
        dialog.Confirm();
    }
    {
        // The dialog is built on this store, so the store is declared first and destroyed last.
        OrderStore store(*client, OrderKind::sales());
        TSet_ReviewSale_GatheringForm dialog(store);
        dialog.ActionCode = ReviewRules::Approve;
        dialog.Collections = queue.list(ReviewRules::SaleGatherings);
        dialog.show();
        demo::save(&dialog, out, "review_collection_approve");
        dialog.reject();
    }
    {
        // A new window, built after the approval, reads the order's new state.
        TReviewForm window(client);
        window.resize(900, 420);
        window.show();
        window.approvedButton(ReviewRules::SaleOrders)->click();
        demo::save(&window, out, "review_sales_approved");
        window.close();
    }
    {
        // An approval can be cancelled only on an approved order, so the sales list leaves the
        // pending ones before the dialog takes its set.
        queue.setPending(ReviewRules::SaleOrders, false);
        TSet_ReviewSale_OrderForm dialog(*client);
        dialog.ActionCode = ReviewRules::CancelApproval;
        dialog.OrderData = queue.list(ReviewRules::SaleOrders);
        dialog.show();
        demo::save(&dialog, out, "review_sale_order_cancel");
        dialog.reject();
    }
    {
        TSet_ReviewStock_OrderForm dialog(*client);
        dialog.ActionCode = ReviewRules::Approve;
        dialog.OrderData = queue.list(ReviewRules::StockOrders);
        dialog.show();
        demo::save(&dialog, out, "review_stock_order_approve");
        dialog.reject();
    }
    return 0;
}
