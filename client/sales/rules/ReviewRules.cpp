/*
 * Decides whether an order may be approved or its approval cancelled, works out the resulting
 * stock, and supplies the matching texts and list filters. The approval check makes two passes:
 * the first tests the lines, the second adds up the quantities in the result, so a refusal hands
 * back no half-moved stock. No function keeps state between calls, and the new quantities leave
 * only through the returned result.
 */
#include "ReviewRules.h"

namespace ReviewRules {

namespace {

QString quoted(const QString& name)
{
    return QStringLiteral("'") + name + QStringLiteral("'");
}

QString lineError(const Line& line)
{
    // A quantity of 0 is refused, but a price of 0 passes.
    if (line.num <= 0)
        return quoted(line.productName) + QStringLiteral("的数量不能为零或负数！");
    if (line.price < 0)
        return quoted(line.productName) + QStringLiteral("的单价不能为负数！");
    return {};
}

// +1 when the action puts the quantity into the stock, -1 when it takes it out.
double direction(OrderKind kind, int action)
{
    // Approving a purchase and cancelling a sale both give +1, the other two pairs -1. Any action
    // other than Approve counts as a cancellation.
    const bool approve = action == Approve;
    return (kind == OrderKind::Purchase) == approve ? 1.0 : -1.0;
}

} // namespace

Approval checkApproval(OrderKind kind, int action, const QList<Line>& lines,
                       const QHash<QString, double>& storage)
{
    Approval result;
    if (lines.isEmpty()) {
        result.error = QStringLiteral("产品列表不能为空！");
        return result;
    }
    // A bad line ends the check before any stock is looked up, with revertLines still false.
    for (const Line& line : lines) {
        result.error = lineError(line);
        if (!result.error.isEmpty())
            return result;
    }
    const double sign = direction(kind, action);
    bool anyFound = false;
    for (const Line& line : lines) {
        const auto stored = storage.constFind(line.productId);
        if (stored == storage.constEnd()) {
            // Only cancelling a sales order may go on without the product: its stock is gone
            // with it, the others' is still owed back.
            if (kind == OrderKind::Sale && action == CancelApproval)
                continue;
            result.error = quoted(line.productName) + QStringLiteral("在系统中没有被发现！");
            result.revertLines = true;
            // Drops what earlier lines have already moved.
            result.storage.clear();
            return result;
        }
        anyFound = true;
        // A product's first line starts from the stored stock and later ones continue from the
        // running figure: approving a sale with 10 in stock and lines of 3 and 4 gives 7, then 3.
        auto moved = result.storage.find(line.productId);
        if (moved == result.storage.end())
            moved = result.storage.insert(line.productId, *stored);
        *moved += sign * line.num;
    }
    // False only when every line was skipped, which takes a cancelled sale whose products are all
    // gone.
    result.writeStock = anyFound;
    return result;
}

QString question(OrderKind kind, int action)
{
    const QString doc =
        kind == OrderKind::Sale ? QStringLiteral("销售单") : QStringLiteral("采购单");
    return action == Approve ? QStringLiteral("确实要审核该") + doc + QStringLiteral("吗？")
                             : QStringLiteral("确实要取消审核该") + doc + QStringLiteral("吗？");
}

QString caption(OrderKind kind, int action)
{
    const QString doc =
        kind == OrderKind::Sale ? QStringLiteral("销售单") : QStringLiteral("采购单");
    return (action == Approve ? QStringLiteral("审核") : QStringLiteral("查看")) + doc;
}

QString pageCaption(int page)
{
    switch (page) {
    case SaleOrders:
        return QStringLiteral("销售单");
    case SaleGatherings:
        return QStringLiteral("收款单");
    case StockOrders:
        return QStringLiteral("采购单");
    case StockGatherings:
        return QStringLiteral("付款单");
    case Expenses:
        return QStringLiteral("费用单");
    }
    return {};
}

QString pageFilter(int page, bool pending)
{
    if (page == Expenses)
        return pending ? QStringLiteral("Cust_Expenses_IsSubmit and (not Cust_Expenses_IsReView)")
                       : QStringLiteral("Cust_Expenses_IsSubmit and Cust_Expenses_IsReView");
    // Indexed by Page, so the order must follow its values 0 to 3.
    static const QString flags[] = {
        QStringLiteral("Sale_Order_Checked"), QStringLiteral("Sale_Gathering_Checked"),
        QStringLiteral("Stock_Order_Checked"), QStringLiteral("Stock_Gathering_Checked")};
    if (page < SaleOrders || page > StockGatherings)
        return {};
    return pending ? QStringLiteral("not ") + flags[page] : flags[page];
}

bool inView(int page, bool pending, bool approved, bool submitted)
{
    if (page == Expenses && !submitted)
        return false;
    // The pending view takes unapproved documents and the other view approved ones, so the two
    // flags must differ.
    return pending != approved;
}

QString openCaption(int page, bool pending)
{
    return (pending ? QStringLiteral("审核") : QStringLiteral("查看")) + pageCaption(page);
}

} // namespace ReviewRules
