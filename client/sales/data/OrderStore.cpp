/*
 * Edits, checks, saves and deletes orders of one kind through the client's data sets; m_kind
 * supplies the table and field names, so sales and purchases share the code. The lines, payments
 * and files are views that openDetails() fills for one order. A changed line passes through
 * OrderRules and on into the sums of the order row, while m_busy keeps the rules' own writes from
 * starting them again. save() sends the order row and its three views together and checks nothing
 * itself: the caller asks checkInput() first. List windows get copies of the module's data sets,
 * and payments and files of a stored order can also be sent on their own.
 */
#include "OrderStore.h"

#include "AreaOpeners.h"
#include "ClientDialogs.h"
#include "ClientError.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "SalesLog.h"

#include <DataSet.h>
#include <DeleteDeltas.h>
#include <DepartmentStaff.h>

using kestrel::DataSet;
using OrderRules::LineField;
using OrderRules::Number;

namespace {

const QString kCustomers = QStringLiteral("DM_CustManageForm");

// A missing field and a null both come back as no value, so the rules can tell an unknown number
// from 0.
Number numberAt(const DataSet& dataSet, const QString& field)
{
    if (!dataSet.hasField(field) || dataSet.isNull(field))
        return std::nullopt;
    return dataSet.value(field).toDouble();
}

// The counterpart of numberAt(): no value is written as null, not as 0, and a field the data set
// doesn't have is skipped.
void setNumber(DataSet& dataSet, const QString& field, Number value)
{
    if (!dataSet.hasField(field))
        return;
    if (value)
        dataSet.setValue(field, *value);
    else
        dataSet.setNull(field);
}

void setIfField(DataSet& dataSet, const QString& field, const QVariant& value)
{
    if (dataSet.hasField(field))
        dataSet.setValue(field, value);
}

void ensureEditing(DataSet& dataSet)
{
    // A data set that is already editing or inserting is left as it is, so a row being filled in
    // isn't disturbed.
    if (dataSet.state() == DataSet::State::Browse)
        dataSet.edit();
}

} // namespace

OrderStore::OrderStore(TDM_ClientForm& client, OrderKind kind, QObject* parent)
    : QObject(parent), m_client(client), m_kind(std::move(kind))
{
}

// Returns a reference and throws when the customer module is missing, so callers needn't test for
// it.
DataSet& OrderStore::set(const QString& name) const
{
    TDM_UserForm* module = m_client.module(kCustomers);
    if (!module)
        throw ClientError(QStringLiteral("客户数据模块不存在！"));
    return *module->addDataSet(name);
}

DataSet& OrderStore::view(const QString& name) const
{
    // The reference points into the map, so the view made on the first request is remembered, and
    // later requests get the same one with its pending changes. If making it throws, the entry
    // stays null and the next request tries again.
    DataSet*& made = m_views[name];
    if (!made)
        made = set(name).createView(const_cast<OrderStore*>(this));
    return *made;
}

DataSet& OrderStore::lines() const
{
    return view(m_kind.set(m_kind.detailTable()));
}

DataSet& OrderStore::payments() const
{
    return view(m_kind.set(m_kind.gathering));
}

DataSet& OrderStore::files() const
{
    return view(m_kind.set(m_kind.filesTable()));
}

DataSet& OrderStore::users() const
{
    DataSet* users = m_client.baseData()->addDataSet(QStringLiteral("pmx_User_Sale_Man"));
    // Queried on first use; later calls return the rows already loaded. The data set's object name
    // is also the name of its query.
    if (!users->isActive())
        m_client.OpenNamedQuery(*users, users->objectName());
    return *users;
}

DataSet& OrderStore::modes() const
{
    DataSet& modes = set(m_kind.set(m_kind.pay("_Mode")));
    if (!modes.isActive())
        m_client.OpenNamedQuery(modes, modes.objectName());
    return modes;
}

QString OrderStore::fieldCaption(const QString& field) const
{
    return m_client.fieldCaption(field);
}

QString OrderStore::tableCaption(const QString& table, const QString& fallback) const
{
    return CustomCaptions::caption(m_client.CustomTableName(), table, fallback);
}

// --- the editor ------------------------------------------------------------------------

void OrderStore::appendOrder(DataSet& orders, const DataSet* customers, bool isQuote)
{
    // The number is fetched before a row is appended, so an exception here leaves no half-filled
    // order behind.
    const QString number = m_client.NewDocumentNumber(
        set(QStringLiteral("pmx_GetMax") + m_kind.key()), m_kind.key(), m_kind.order);
    // The customer list may be null, closed or empty; the order then starts without a customer.
    const bool hasCustomer = customers && customers->isActive() && !customers->isEmpty();
    // The new row isn't posted here, so the caller can go on filling it or drop it with cancel().
    orders.append();
    orders.setValue(m_kind.key(), number);
    if (hasCustomer) {
        setIfField(orders, QStringLiteral("Cust_ID"), customers->value(u"Cust_ID"));
        setIfField(orders, QStringLiteral("Cust_Name"), customers->value(u"Cust_Name"));
        if (customers->hasField(u"Cust_Prompt"))
            setIfField(orders, m_kind.of("_Time_Limit"), customers->value(u"Cust_Prompt"));
    }
    // The maker's key: his orders stay his, and deleting the user counts them.
    orders.setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    orders.setValue(m_kind.of("_Date"), m_client.ClockTime().date().toString(Qt::ISODate));
    // A percentage: at 100 a purchase order's total equals the sum of its lines.
    orders.setValue(m_kind.of("_Agio"), 100);
    orders.setValue(m_kind.of("_Sum_Money"), 0.0);
    orders.setValue(m_kind.of("_Refered"), 0);
    orders.setValue(m_kind.checked(), 0);
    if (m_kind.purchase) {
        orders.setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
    } else {
        orders.setValue(u"Sale_Order_MadeMan", m_client.CurrentUserName);
        orders.setValue(u"Sale_Order_IsQuote", isQuote ? 1 : 0);
    }
}

void OrderStore::openDetails(const QString& orderId)
{
    // All three are opened with the same order key, so the lines, payments and files shown belong
    // to one order. The views must be open before most of the methods below do anything.
    for (DataSet* dataSet : {&lines(), &payments(), &files()})
        m_client.OpenNamedQuery(*dataSet, dataSet->objectName(), m_kind.key(), {orderId});
}

OrderRules::Line OrderStore::readLine() const
{
    const DataSet& l = lines();
    OrderRules::Line line;
    line.price = numberAt(l, QStringLiteral("Product_Price"));
    line.agio = numberAt(l, m_kind.of("_Detail_Agio"));
    line.num = numberAt(l, m_kind.of("_Detail_Num"));
    line.money = numberAt(l, m_kind.of("_Detail_Money"));
    line.fee = numberAt(l, m_kind.of("_Detail_fee"));
    line.profit = numberAt(l, m_kind.of("_Detail_profit"));
    line.rate = numberAt(l, m_kind.of("_Detail_rate"));
    return line;
}

// Reads the current line, lets the rules work on that copy and writes the results back. The field
// tells the sales rule which input changed; the purchase rule doesn't need it.
void OrderStore::lineChanged(DataSet& orders, LineField field)
{
    DataSet& l = lines();
    // The rules write fields of the same line; their own changes run nothing again.
    if (m_busy || !l.isActive() || l.isEmpty())
        return;
    m_busy = true;
    try {
        OrderRules::Line line = readLine();
        const bool computed = m_kind.purchase ? OrderRules::applyPurchaseLine(line)
                                              : OrderRules::applySalesLineChange(line, field);
        ensureEditing(l);
        // A purchase line takes whatever amount the rule left, even when nothing was computed. A
        // sales line keeps its stored amount, profit and rate in that case.
        if (m_kind.purchase) {
            setNumber(l, m_kind.of("_Detail_Money"), line.money);
        } else if (computed) {
            setNumber(l, m_kind.of("_Detail_Money"), line.money);
            setNumber(l, m_kind.of("_Detail_profit"), line.profit);
            setNumber(l, m_kind.of("_Detail_rate"), line.rate);
        }
        if (computed)
            recomputeTotals(orders);
    } catch (...) {
        // Cleared before the exception goes on; otherwise one failure would keep the rules
        // switched off for as long as this object lives.
        m_busy = false;
        throw;
    }
    m_busy = false;
}

// Returns the reason when the two dates give an error. An empty text means that the days were
// written or that there was nothing to do.
QString OrderStore::spanChanged(DataSet& orders)
{
    DataSet& l = lines();
    if (m_busy || !l.isActive() || l.isEmpty())
        return {};
    const OrderRules::Span span = OrderRules::timeSpan(l.text(m_kind.of("_Detail_StartDate")),
                                                       l.text(m_kind.of("_Detail_EndDate")));
    // No error and no days means there is no span to store; the line keeps its present value.
    if (!span.error.isEmpty() || !span.days)
        return span.error;
    // Writing the days is a change to the line too, so the flag keeps lineChanged() from answering
    // it.
    m_busy = true;
    ensureEditing(l);
    l.setValue(m_kind.of("_Detail_AllDate"), *span.days);
    m_busy = false;
    ensureEditing(orders);
    // The order's days are summed afresh from all lines, not adjusted by the difference: lines of
    // 3 and 5 days give 8.
    orders.setValue(m_kind.of("_Sum_AllDate"), int(linesSum(m_kind.of("_Detail_AllDate"))));
    return {};
}

// Cells are read by row and column, so the current line stays where it is. Nulls add 0, and a
// closed data set or a missing field gives 0.
double OrderStore::linesSum(const QString& field) const
{
    const DataSet& l = lines();
    if (!l.isActive() || !l.hasField(field))
        return 0;
    const int column = l.indexOf(field);
    double sum = 0;
    for (int row = 0; row < l.recordCount(); ++row)
        sum += l.valueAt(row, column).toDouble();
    return sum;
}

void OrderStore::recomputeTotals(DataSet& orders)
{
    ensureEditing(orders);
    const int agio = orders.value(m_kind.of("_Agio")).toInt();
    const double money = linesSum(m_kind.of("_Detail_Money"));
    if (m_kind.purchase) {
        // With lines of 150 and 50 and a percentage of 90 the total is 90 * 200 / 100 = 180.
        orders.setValue(m_kind.of("_Sum_Money"), agio * money / 100.0);
        return;
    }
    // The present rate is handed in, null if there is none, and the one that comes back is stored
    // even when it is null.
    const OrderRules::Totals t = OrderRules::orderTotals(
        agio, money, linesSum(m_kind.of("_Detail_fee")), numberAt(orders, m_kind.of("_Sum_rate")));
    orders.setValue(m_kind.of("_Sum_Money"), t.sumMoney);
    orders.setValue(m_kind.of("_Sum_fee"), t.sumFee);
    orders.setValue(m_kind.of("_Sum_profit"), t.sumProfit);
    setNumber(orders, m_kind.of("_Sum_rate"), t.sumRate);
}

void OrderStore::setAgio(DataSet& orders, int agio)
{
    ensureEditing(orders);
    orders.setValue(m_kind.of("_Agio"), agio);
    // With the lines closed their sum would read as 0 and overwrite the stored total, so just the
    // percentage changes then.
    if (lines().isActive())
        recomputeTotals(orders);
}

// Adds the product to the open lines with its standard price and a percentage of 100. Returns
// false and changes nothing when the order already has a line for the product.
bool OrderStore::appendLine(const kestrel::RecordRef& product, const QString& orderId)
{
    DataSet& l = lines();
    const QVariant productId = product.value(u"Product_ID");
    if (l.findRow({QStringLiteral("Product_ID")}, {productId}) >= 0)
        return false;
    l.append();
    // The key is made here, so the line has one before the server has seen it.
    l.setValue(m_kind.detailKey(), TDM_ClientForm::NewGuid());
    l.setValue(m_kind.key(), orderId);
    l.setValue(u"Product_ID", productId);
    l.setValue(u"Product_Name", product.value(u"Product_Name"));
    l.setValue(u"Product_Unit", product.value(u"Product_Unit"));
    l.setValue(m_kind.of("_Detail_Cess"), 0);
    // Purchases start from the purchase price and sales from the sale price. The price and the
    // percentage must stand before the quantity is set, since the amount is worked out from them.
    l.setValue(u"Product_Price",
               product.value(m_kind.purchase ? u"Stock_Standard_Price" : u"Sale_Standard_Price"));
    l.setValue(m_kind.of("_Detail_Agio"), 100);
    if (!m_kind.purchase) {
        l.setValue(u"Sale_Order_Detail_Number", QString());
        l.setValue(u"Sale_Order_Detail_rate", 0);
    }
    // The quantity last: its rule computes the amount and the totals at once.
    l.setValue(m_kind.of("_Detail_Num"), m_kind.purchase ? 0 : 1);
    l.post();
    return true;
}

void OrderStore::deleteLine(DataSet& orders)
{
    DataSet& l = lines();
    if (!l.isActive() || l.isEmpty())
        return;
    l.deleteRecord();
    ensureEditing(orders);
    // Without lines lineChanged() would return at once, so the sums are set to zero here directly.
    if (l.isEmpty()) {
        orders.setValue(m_kind.of("_Sum_Money"), 0.0);
        if (!m_kind.purchase) {
            for (const char* f : {"_Sum_profit", "_Sum_rate", "_Sum_fee"})
                orders.setValue(m_kind.of(f), 0.0);
        }
        return;
    }
    if (m_kind.purchase)
        lineChanged(orders, LineField::Num);
    else
        recomputeTotals(orders);
}

// Collects the facts about the order and leaves the verdict to the caller. What can be told from
// the open data sets comes first, and the server is asked last.
OrderRules::OrderCheck OrderStore::checkInput(const DataSet& orders, const QString& loadedId,
                                              const QString& responsible)
{
    OrderRules::OrderCheck c;
    c.purchase = m_kind.purchase;
    const DataSet& l = lines();
    c.lineCount = l.isActive() ? l.recordCount() : 0;
    const int money = c.lineCount > 0 ? l.indexOf(m_kind.of("_Detail_Money")) : -1;
    // One line without an amount is enough to clear the flag.
    for (int row = 0; row < c.lineCount; ++row)
        c.everyLineComputed = c.everyLineComputed && !l.isNullAt(row, money);
    c.paymentsSum = 0;
    const DataSet& p = payments();
    if (p.isActive()) {
        const int amount = p.indexOf(m_kind.pay("_Money"));
        for (int row = 0; row < p.recordCount(); ++row)
            c.paymentsSum += p.valueAt(row, amount).toDouble();
    }
    c.orderTotal = orders.value(m_kind.of("_Sum_Money")).toDouble();
    c.responsible = responsible;
    // With no lines, a line without an amount, or payments above the total, say 120 against 100,
    // the questions to the server are spared and their answers stay at their defaults.
    if (!c.lineCount || !c.everyLineComputed || c.paymentsSum > c.orderTotal)
        return c;
    const QString number = orders.text(m_kind.key());
    // lookup: Sale_Order.Sale_Order_ID Stock_Order.Stock_Order_ID
    c.numberTaken =
        m_client.CheckExists(m_kind.key(), loadedId, m_kind.order, m_kind.key(), {number}) > 0;
    // The stored order is asked about, not the number in the edit: a renamed order must
    // not overwrite one that was approved meanwhile.
    c.storedApproved = !loadedId.isEmpty() && isApprovedOnServer(loadedId);
    return c;
}

// Writes the order's number into the rows of one view. The current row moves along, so afterwards
// it is the last row that was changed.
void OrderStore::restamp(DataSet& dataSet, const QString& orderId)
{
    if (!dataSet.isActive())
        return;
    dataSet.checkBrowseMode();
    const int key = dataSet.indexOf(m_kind.key());
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        // Rows that already carry the number aren't touched, so they don't become changes to be
        // saved.
        if (dataSet.textAt(row, key) == orderId)
            continue;
        dataSet.setRecNo(row);
        dataSet.edit();
        dataSet.setValue(key, orderId);
        dataSet.post();
    }
}

void OrderStore::save(DataSet& orders, const QString& loadedId)
{
    const QString number = orders.text(m_kind.key());
    // True for a new order, whose loaded number is empty, and for a renamed one. If "A1" was
    // renamed to "A2", its lines, payments and files still point to "A1" and must be moved before
    // they are sent.
    if (number != loadedId) {
        for (DataSet* dataSet : {&lines(), &payments(), &files()})
            restamp(*dataSet, number);
    }
    // The data sets must stand in the same order as the names in saveTables() and saveKeys():
    // order, lines, payments, files.
    m_client.SaveUpdates(m_kind.saveTables(), m_kind.saveKeys(),
                         {&orders, &lines(), &payments(), &files()});
    qCInfo(lcSales) << "order saved" << m_kind.order << number;
}

// Drops the pending changes of the order row and its details together, so neither is left with
// edits that belong to the other.
void OrderStore::cancel(DataSet& orders)
{
    for (DataSet* dataSet : {&orders, &lines(), &payments(), &files()}) {
        if (dataSet->isActive())
            dataSet->cancelUpdates();
    }
}

bool OrderStore::isStored(const QString& orderId)
{
    // lookup: Sale_Order.Sale_Order_ID Stock_Order.Stock_Order_ID
    return m_client.CheckExists(m_kind.key(), QString(), m_kind.order, m_kind.key(), {orderId}) > 0;
}

bool OrderStore::isApprovedOnServer(const QString& orderId)
{
    return isApprovedOnServer(m_kind.order, m_kind.key(), m_kind.checked(), orderId);
}

bool OrderStore::isApprovedOnServer(const QString& table, const QString& keyField,
                                    const QString& flagField, const QString& key)
{
    // The flag goes as the number 1: a boolean would not compare with smallint everywhere.
    return m_client.IsRecordReviewed(table, keyField + QLatin1Char(',') + flagField, {key, 1});
}

// --- payments --------------------------------------------------------------------------

void OrderStore::appendPayment(const QString& orderId, double orderTotal, int otherPayments)
{
    // The new payment isn't posted here; the user can still change it before savePayment() is
    // called.
    DataSet& p = payments();
    const QString today = m_client.ClockTime().date().toString(Qt::ISODate);
    p.append();
    p.setValue(m_kind.payKey(), TDM_ClientForm::NewGuid());
    p.setValue(m_kind.key(), orderId);
    // Purchases: the payer is the user and the maker is chosen; sales the other way round.
    if (m_kind.purchase)
        p.setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
    else
        p.setValue(m_kind.pay("_Build_Man"), m_client.CurrentUserName);
    p.setValue(m_kind.pay("_Date"), today);
    p.setValue(m_kind.pay("_Build_Date"), today);
    p.setValue(m_kind.pay("_Checked"), 0);
    // The suggested amount depends on the order's total and on the number of other payments handed
    // in.
    p.setValue(m_kind.pay("_Money"), OrderRules::newRecordAmount(orderTotal, otherPayments));
}

void OrderStore::savePayment(const QString& orderId)
{
    savePayment(orderId, payments());
}

void OrderStore::savePayment(const QString& orderId, DataSet& p)
{
    p.checkBrowseMode();
    // A payment of an order not stored yet stays in the data set and is sent by save() together
    // with the order.
    if (isStored(orderId))
        m_client.SaveUpdates(m_kind.gathering, m_kind.payKey(), {&p});
}

bool OrderStore::deletePayment(bool orderApproved)
{
    DataSet& p = payments();
    if (!p.isActive() || p.isEmpty())
        return false;
    p.deleteRecord();
    // For an order not approved the deletion waits among the pending changes for save(). For an
    // approved one it is sent right away.
    if (!orderApproved)
        return true;
    if (!m_client.ApplyUpdates(m_kind.gathering, m_kind.payKey(), {&p}))
        return false;
    // Reached after the server has accepted the deletion, so the others are told of something that
    // has really happened.
    if (m_kind.purchase)
        m_client.RefreshStockGatheringsAndNotify();
    else
        m_client.RefreshSaleGatheringsAndNotify();
    return true;
}

// --- files -----------------------------------------------------------------------------

bool OrderStore::addFile(const QString& orderId)
{
    DataSet& f = files();
    // The hook that links a document may be unset. It is tested before a row is appended, so
    // nothing has to be undone.
    if (!f.isActive() || !AreaOpeners::linkDocument)
        return false;
    f.append();
    if (!AreaOpeners::linkDocument(f, false)) {
        // No document was linked, so the row appended for it is withdrawn.
        f.cancel();
        return false;
    }
    // The keys are filled in once a document is linked, and before the post, so the row never
    // stands posted without them.
    f.setValue(m_kind.filesKey(), TDM_ClientForm::NewGuid());
    f.setValue(m_kind.key(), orderId);
    f.post();
    saveFilesIfStored(orderId);
    return true;
}

bool OrderStore::changeFile(const QString& orderId)
{
    DataSet& f = files();
    if (!f.isActive() || f.isEmpty() || !AreaOpeners::linkDocument)
        return false;
    // The file keeps its own key, so this updates the same record instead of adding one.
    f.edit();
    if (!AreaOpeners::linkDocument(f, false)) {
        f.cancel();
        return false;
    }
    f.setValue(m_kind.key(), orderId);
    f.post();
    saveFilesIfStored(orderId);
    return true;
}

bool OrderStore::deleteFile(const QString& orderId)
{
    DataSet& f = files();
    if (!f.isActive() || f.isEmpty())
        return false;
    f.deleteRecord();
    saveFilesIfStored(orderId);
    return true;
}

void OrderStore::openFile()
{
    DataSet& f = files();
    // Unlike in changeFile(), the row isn't put into edit first, and the hook gets true instead of
    // false.
    if (f.isActive() && !f.isEmpty() && AreaOpeners::linkDocument)
        AreaOpeners::linkDocument(f, true);
}

// Returns false both when the order isn't stored yet and when the server refuses the changes; in
// either case they stay pending in the view.
bool OrderStore::saveFilesIfStored(const QString& orderId)
{
    // The files of an order not stored yet go with the order's save.
    if (!isStored(orderId))
        return false;
    DataSet& f = files();
    if (!m_client.ApplyUpdates(m_kind.filesTable(), m_kind.filesKey(), {&f}))
        return false;
    if (f.isActive())
        m_client.ReopenDataSet(f);
    // Sent after the update went through, with the data set's name, to the users online.
    m_client.SendUserMessage(QStringLiteral("77"), m_client.CurrentUserID, f.objectName(),
                             m_client.OnlineUserList);
    return true;
}

// --- the list windows ------------------------------------------------------------------

OrderStore::Deleted OrderStore::deleteOrder(DataSet& list)
{
    if (!list.isActive() || list.isEmpty())
        return Deleted::Failed;
    const QString id = list.text(m_kind.key());
    // Asked of the server too: the list may be older than an approval.
    const bool approved = list.value(m_kind.checked()).toInt() != 0 || isApprovedOnServer(id);
    if (approved)
        return Deleted::Approved;
    // Children first (the server finds their owner through the order), then the order
    // row with its approval flag as read, which the server matches: an order approved
    // since finds no row and the whole delete rolls back.
    DeleteDeltas deltas = DeleteDeltas::BuildDeleteDeltas({m_kind.gathering + QLatin1Char(',') +
                                                           m_kind.detailTable() + QLatin1Char(',') +
                                                           m_kind.filesTable()},
                                                          {m_kind.key()}, {id});
    // A data set of one row, made just to produce the deletion of the order itself.
    DataSet head;
    head.setFields(
        {list.field(list.indexOf(m_kind.key())), list.field(list.indexOf(m_kind.checked()))});
    head.open();
    // The row is added with the log off so that it counts as one that already existed. Logged, the
    // insertion and the deletion would cancel out and leave nothing to send. With the log on
    // again, the deletion records the key and the flag as they were read.
    head.setLogChanges(false);
    head.appendRecord({id, list.value(m_kind.checked())});
    head.setLogChanges(true);
    head.first();
    head.deleteRecord();
    // Places 0 to 2 belong to the three child tables. The order takes place 3, and its table and
    // key are added at the end of their lists to match.
    deltas.deltas[3] = head.delta();
    deltas.tableNames += QLatin1Char(',') + m_kind.order;
    deltas.keyFields += QLatin1Char(',') + m_kind.key();
    if (!m_client.ApplyDelta(deltas.tableNames, deltas.keyFields, deltas.deltas))
        return Deleted::Failed;
    const bool logged = list.logChanges();
    // The server has already deleted the order, so the row leaves the list without being logged;
    // otherwise it would be sent as a deletion once more. The list's own setting is put back
    // afterwards.
    list.setLogChanges(false);
    list.deleteRecord();
    list.setLogChanges(logged);
    qCInfo(lcSales) << "order deleted" << m_kind.order << id;
    return Deleted::Yes;
}

void OrderStore::ReloadList(DataSet& list, bool reopen)
{
    DataSet& orders = set(m_kind.set(m_kind.order));
    // An open data set is queried again on request, a closed one is opened with the current user's
    // orders, and an open one without a request is copied as it stands.
    if (reopen && orders.isActive())
        m_client.ReopenDataSet(orders);
    else if (!orders.isActive())
        m_client.OpenNamedQuery(orders, orders.objectName(), QStringLiteral("User_Sale_Man_ID"),
                                {m_client.CurrentUserID});
    list.copyFrom(orders, false);
    list.setFlagField(m_kind.of("_Refered"));
    list.setFlagField(m_kind.checked());
}

void OrderStore::OpenSalesList(DataSet& list, const OrderRules::Conditions& conditions)
{
    DataSet& orders = set(QStringLiteral("pmx_GoodsSales_Order"));
    // Runs on every call, since the conditions may differ from the last ones. The two parameter
    // names pair up with the two values by position.
    m_client.OpenNamedQueryEx(orders, orders.objectName(), conditions.fields, conditions.values,
                              QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID"),
                              {m_client.CurrentUserID, m_client.RightModuleID()});
    list.copyFrom(orders, false);
    list.setFlagField(m_kind.of("_Refered"));
    list.setFlagField(m_kind.checked());
}

DataSet& OrderStore::lookup(const QString& module, const QString& name, bool rightsGroup)
{
    TDM_UserForm* owner = m_client.module(module);
    if (!owner)
        throw ClientError(QStringLiteral("无法找到数据集") + name);
    DataSet* dataSet = owner->addDataSet(name);
    // A data set that is already open is returned as it is; the module's rights parameter counts
    // just for the call that opens it.
    if (!dataSet->isActive()) {
        if (rightsGroup)
            m_client.OpenNamedQueryWithParams(*dataSet, name, QStringLiteral("@Right_Module_ID"),
                                              {m_client.RightModuleID()});
        else
            m_client.OpenNamedQuery(*dataSet, name);
    }
    return *dataSet;
}

// Fills the list with the names of the visible users, narrowed to a department when one is given.
// The list pointer must not be null.
bool OrderStore::departmentUsers(const QString& department, QStringList* names)
{
    DataSet& visible =
        lookup(QStringLiteral("DM_AnalyseForm"), QStringLiteral("pmx_User_QueryRight"), true);
    QString departmentId;
    if (!department.isEmpty()) {
        departmentId = DepartmentStaff::departmentId(
            lookup(QStringLiteral("DM_BaseDataForm"), QStringLiteral("pmx_User_Department")),
            department);
        // An unknown department is reported as false and the list stays untouched. An empty
        // department name isn't an error: it goes on with an empty key.
        if (departmentId.isEmpty())
            return false;
    }
    *names = DepartmentStaff::userNames(visible, departmentId);
    return true;
}
