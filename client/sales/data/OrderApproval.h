#pragma once

#include "OrderKind.h"
#include "ReviewRules.h"

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The approval of one order and its cancellation: the check against the stored stock, and
// the one update call that writes the order's approval marks together with the stock the
// approval moves. The stock rows are the office module's pmx_GetProductStorage (sales) or
// pmx_GetProductStorageEx (purchases); the server writes them only while the stored stock
// is what was read, and the order only while its stored flag is, so a second reviewer or a
// stale list writes nothing.
class OrderApproval
{
public:
    OrderApproval(TDM_ClientForm& client, OrderKind kind);

    kestrel::DataSet& storage() const;
    // Reads the stock of the order's products and checks lines (the order's lines as they
    // stand). On a pass the stock rows hold the moved quantities; on a refusal that asks
    // for it the unsaved line changes are reverted.
    ReviewRules::Approval check(int action, kestrel::DataSet& lines, const QString& orderId);
    // Sets (approve) or clears (cancel) orderId's approval marks, the current
    // user as approver and the server's date, and writes them with the moved stock when
    // writeStock, in one call. A refusal is raised; the stock rows are let go either way.
    void save(int action, kestrel::DataSet& orders, const QString& orderId, bool writeStock);
    // Writes the current order's withdrawn submission at once (the sales list is reloaded
    // everywhere); false when refused, after the error dialog.
    bool withdraw(kestrel::DataSet& orders);

private:
    TDM_ClientForm& m_client;
    OrderKind m_kind;
};
