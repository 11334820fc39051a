#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The review queue's rules apart from any window: the approval check of an order with the
// stock it moves, the dialogs' questions and captions, and the pages' filters.
namespace ReviewRules {

// The approval dialogs' action codes.
enum Action
{
    Approve = 2,
    CancelApproval = 3
};

enum class OrderKind
{
    Sale,
    Purchase
};

struct Line
{
    QString productId;
    QString productName;
    double num = 0;
    double price = 0;
};

// The outcome of the check. On a refusal `error` holds the message and `revertLines` says
// whether the unsaved line changes go back; else `storage` holds the new stock of every
// product to write, and `writeStock` whether any is written at all.
struct Approval
{
    QString error;
    bool revertLines = false;
    bool writeStock = true;
    QHash<QString, double> storage;
};

// Approving a sales order takes its quantities out of the stock, a purchase order puts them
// in; cancelling does the reverse. `storage` is the stored stock of the order's products
// (a product deleted meanwhile is absent). Stock may go negative. Cancelling a sales order
// whose product was deleted restores the others and skips only that one.
Approval checkApproval(OrderKind kind, int action, const QList<Line>& lines,
                       const QHash<QString, double>& storage);

// The question before the save, the dialog's caption by action.
QString question(OrderKind kind, int action);
QString caption(OrderKind kind, int action);

// The review queue's pages, in page order.
enum Page
{
    SaleOrders = 0,
    SaleGatherings = 1,
    StockOrders = 2,
    StockGatherings = 3,
    Expenses = 4
};
QString pageCaption(int page);
// The page's list filter: its pending or its approved documents.
QString pageFilter(int page, bool pending);
// Whether a document shows in the page's pending or approved view, by its approval flag
// (and, for expense sheets, its submission: an unsubmitted sheet shows in neither). The same
// as pageFilter, read from the flags whatever type the list loaded them as.
bool inView(int page, bool pending, bool approved, bool submitted);
// The pop-up item: "审核" or "查看" with the page caption.
QString openCaption(int page, bool pending);
// The action a page opens its dialog with.
inline int openAction(bool pending)
{
    return pending ? Approve : CancelApproval;
}

} // namespace ReviewRules
