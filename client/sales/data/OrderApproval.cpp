/*
 * Checks an order's lines against the stored stock, then writes the approval marks and the moved
 * stock together. check reads the stock rows, lets ReviewRules decide and, on a pass, leaves them
 * open with the new quantities posted but not sent; save picks up the same rows through storage.
 * When stock is to be written, check must therefore run first. withdraw stands apart and sends a
 * change the caller has already made to the order row.
 */
#include "OrderApproval.h"

#include "SalesLog.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

namespace {

const QString kProductKey = QStringLiteral("Product_ID");
const QString kStock = QStringLiteral("Product_Storage");

// Closes the stock rows when the save ends, written or refused: the next check reads them
// anew.
class StockRelease
{
public:
    // Only a reference is held: the data set belongs to the office module and stays there, closed,
    // after the save.
    explicit StockRelease(DataSet& stock) : m_stock(stock) {}
    ~StockRelease() { m_stock.close(); }
    StockRelease(const StockRelease&) = delete;
    StockRelease& operator=(const StockRelease&) = delete;

private:
    DataSet& m_stock;
};

} // namespace

OrderApproval::OrderApproval(TDM_ClientForm& client, OrderKind kind)
    : m_client(client), m_kind(std::move(kind))
{
}

DataSet& OrderApproval::storage() const
{
    TDM_UserForm* office = m_client.module(QStringLiteral("DM_MyOfficeForm"));
    if (!office)
        throw ClientError(QStringLiteral("办公数据模块不存在！"));
    return *office->addDataSet(m_kind.purchase ? QStringLiteral("pmx_GetProductStorageEx")
                                               : QStringLiteral("pmx_GetProductStorage"));
}

ReviewRules::Approval OrderApproval::check(int action, DataSet& lines, const QString& orderId)
{
    // A line still in edit mode is settled before the rows are read, so the check sees its values.
    lines.checkBrowseMode();
    QList<ReviewRules::Line> input;
    if (lines.isActive()) {
        const int id = lines.indexOf(kProductKey);
        const int name = lines.indexOf(u"Product_Name");
        const int num = lines.indexOf(m_kind.of("_Detail_Num"));
        const int price = lines.indexOf(u"Product_Price");
        for (int row = 0; row < lines.recordCount(); ++row)
            input.append({lines.textAt(row, id), lines.textAt(row, name),
                          lines.valueAt(row, num).toDouble(),
                          lines.valueAt(row, price).toDouble()});
    }
    DataSet& stock = storage();
    QHash<QString, double> stored;
    // An order without lines opens no stock rows; save then finds the set inactive and writes the
    // order alone.
    if (!input.isEmpty()) {
        m_client.OpenNamedQuery(stock, stock.objectName(), m_kind.key(), {orderId});
        const int id = stock.indexOf(kProductKey);
        const int amount = stock.indexOf(kStock);
        for (int row = 0; row < stock.recordCount(); ++row)
            stored.insert(stock.textAt(row, id), stock.valueAt(row, amount).toDouble());
    }
    const ReviewRules::Approval result = ReviewRules::checkApproval(
        m_kind.purchase ? ReviewRules::OrderKind::Purchase : ReviewRules::OrderKind::Sale, action,
        input, stored);
    // After a refusal no save follows to release the stock rows, so they are closed here.
    if (!result.error.isEmpty()) {
        if (result.revertLines)
            lines.cancelUpdates();
        stock.close();
        return result;
    }
    for (auto moved = result.storage.constBegin(); moved != result.storage.constEnd(); ++moved) {
        // A product without a stock row is skipped, so no row is added for it.
        if (!stock.locate(kProductKey, moved.key()))
            continue;
        stock.edit();
        stock.setValue(kStock, moved.value());
        stock.post();
    }
    return result;
}

void OrderApproval::save(int action, DataSet& orders, const QString& orderId, bool writeStock)
{
    DataSet& stock = storage();
    const StockRelease release(stock);
    // The list may have moved on (a filter hides a changed row): the marks go to this order
    // only.
    if (orders.state() == DataSet::State::Browse || orders.text(m_kind.key()) != orderId) {
        // Any other row's edit is settled before the list moves; if a filter hides the order,
        // locate fails and nothing is marked.
        orders.checkBrowseMode();
        if (!orders.locate(m_kind.key(), orderId))
            throw ClientError(QStringLiteral("记录已被其他用户修改，请刷新后重试"));
        orders.edit();
    }
    const QString& key = orderId;
    // Any action other than Approve takes the clearing branch, which sets approver and date to
    // null rather than to empty text.
    if (action == ReviewRules::Approve) {
        orders.setValue(m_kind.of("_Audit_Man"), m_client.CurrentUserName);
        orders.setValue(m_kind.checked(), 1);
        orders.setValue(m_kind.of("_Audit_Date"),
                        m_client.ClockTime().date().toString(Qt::ISODate));
    } else {
        orders.setNull(m_kind.of("_Audit_Man"));
        orders.setNull(m_kind.of("_Audit_Date"));
        orders.setValue(m_kind.checked(), 0);
    }
    try {
        // Tables, keys and data sets are listed in the same order, the order first and Product
        // second, so that each set reaches its own table.
        if (writeStock && stock.isActive())
            m_client.SaveUpdates(m_kind.order + QStringLiteral(",Product"),
                                 m_kind.key() + QLatin1Char(',') + kProductKey, {&orders, &stock});
        else
            m_client.SaveUpdates(m_kind.order, m_kind.key(), {&orders});
    } catch (...) {
        // Nothing was written: the list shows the order as stored, not as the refused marks.
        orders.cancelUpdates();
        throw;
    }
    // The stock set is still open here, because release closes it only when the method returns;
    // that keeps the logged flag correct.
    qCInfo(lcSales) << (action == ReviewRules::Approve ? "order approved" : "approval cancelled")
                    << m_kind.order << key << "stock written:" << (writeStock && stock.isActive());
}

bool OrderApproval::withdraw(DataSet& orders)
{
    if (!m_client.ApplyUpdates(m_kind.order, m_kind.key(), {&orders}))
        return false;
    // Only sales orders are reloaded and announced, and only once the update has been accepted.
    if (!m_kind.purchase)
        m_client.RefreshSalesOrdersAndNotify();
    return true;
}
