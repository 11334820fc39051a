/*
 * Holds the customer module's data sets by name and puts every customer operation of the client
 * through them: deletes, shares, documents, call links, mail and the opening of editors. Most
 * methods take the caller's data set, act on its current row and send the change through the
 * client form, which talks to the server. Deletes either send a row's own change or go by key; the
 * larger ones gather key sets into a batch of deltas and reverse it before sending. The editors
 * and pickers are function slots, and a method whose slot is empty does nothing. Module sets are
 * shared and reopened between calls, so their contents last only until the next use.
 */
#include "DM_CustManage.h"

#include "CustomerEditors.h"
#include "CustomersLog.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>

#include <QPointer>

#include <algorithm>

using kestrel::DataSet;

namespace {

const QString kReviewedText = QStringLiteral("已经审核，不能删除！");

// The customer's own rows and those that name it directly, the customer first (the purge
// sends every table in the opposite order).
const QStringList& customerTables()
{
    // The order carries meaning: childrenFirst reverses the whole batch, so Customers, first here,
    // is sent last. All 16 tables are deleted by Cust_ID, so a table without that column belongs
    // in keySetTables instead.
    static const QStringList tables{
        QStringLiteral("Customers"),          QStringLiteral("Cust_Sale_Man_List"),
        QStringLiteral("Cust_Keep"),          QStringLiteral("Cust_Bond_Man"),
        QStringLiteral("Cust_Stop"),          QStringLiteral("Cust_SaleWren"),
        QStringLiteral("Cust_Document"),      QStringLiteral("Cust_Contract"),
        QStringLiteral("Cust_MoveCustomers"), QStringLiteral("Competitor_CustList"),
        QStringLiteral("Sale_Order"),         QStringLiteral("Sale_Return_Goods"),
        QStringLiteral("Stock_Order"),        QStringLiteral("Stock_Return_Goods"),
        QStringLiteral("Cust_Service"),       QStringLiteral("Cust_ReVisit")};
    return tables;
}

// The tables of deltas in the opposite order. A row whose owner the server finds through
// the row above it (an order's lines through the order) is deleted only while that row is
// still there, so the rows below go first and the customer last.
void childrenFirst(DeleteDeltas& deltas)
{
    // Names, keys and deltas are three parallel lists matched by position, so all three must be
    // turned round together. This counts on one key field and one delta for each table name.
    QStringList tables = deltas.tableNames.split(QLatin1Char(','));
    QStringList keys = deltas.keyFields.split(QLatin1Char(','));
    std::reverse(tables.begin(), tables.end());
    std::reverse(keys.begin(), keys.end());
    // Just the filled slots are reversed. The list may be padded with empty slots at its end, and
    // reversing those too would move the deltas away from their table names.
    std::reverse(deltas.deltas.begin(), deltas.deltas.begin() + tables.size());
    deltas.tableNames = tables.join(QLatin1Char(','));
    deltas.keyFields = keys.join(QLatin1Char(','));
}

// Ties a key set, a query giving the keys of one kind of record, to the tables whose rows hang on
// those keys. keyField is the column the deletes go by, the same for every table of the entry.
struct KeySetTables
{
    QString keySet;
    QStringList tables;
    QString keyField;
};

// What each key set's keys delete below the customer's own rows.
const QList<KeySetTables>& keySetTables()
{
    // Order matters here as well. The goods of the quotes come after the Cust_SaleWren entry that
    // deletes the quotes, so once the batch is reversed the goods go before their quotes. Put an
    // entry for a deeper level after the one for the level above it.
    static const QList<KeySetTables> list{
        {QStringLiteral("pmx_DeleteSale_Order"),
         {QStringLiteral("Sale_Gathering"), QStringLiteral("Sale_Order_Detail"),
          QStringLiteral("Sale_Order_Files")},
         QStringLiteral("Sale_Order_ID")},
        {QStringLiteral("pmx_DeleteSale_Return_Goods"),
         {QStringLiteral("Sale_Return_Goods_Detail")},
         QStringLiteral("Sale_Return_Goods_ID")},
        {QStringLiteral("pmx_DeleteStock_Order"),
         {QStringLiteral("Stock_Gathering"), QStringLiteral("Stock_Order_Detail"),
          QStringLiteral("Stock_Order_Files")},
         QStringLiteral("Stock_Order_ID")},
        {QStringLiteral("pmx_DeleteStock_Return_Goods"),
         {QStringLiteral("Stock_Return_Goods_Detail")},
         QStringLiteral("Stock_Return_Goods_ID")},
        {QStringLiteral("pmx_DeleteCust_SaleWren"),
         {QStringLiteral("Cust_SaleWren_Files"), QStringLiteral("Cust_SaleWren_QuoteMe"),
          QStringLiteral("Cust_SaleWren_QuoteOther")},
         QStringLiteral("Cust_SaleWren_ID")},
        {QStringLiteral("pmx_DeleteQuoteMeGoods"),
         {QStringLiteral("Cust_SaleWren_QuoteMeGoods")},
         QStringLiteral("Cust_SaleWren_QuoteMeGoods_ID")},
        {QStringLiteral("pmx_DeleteQuoteOtherGoods"),
         {QStringLiteral("Cust_SaleWren_QuoteOtherGoods")},
         QStringLiteral("Cust_SaleWren_QuoteOtherGoods_ID")},
        {QStringLiteral("pmx_DeleteCust_Contract"),
         {QStringLiteral("Cust_Contract_Files")},
         QStringLiteral("Cust_Contract_ID")},
        {QStringLiteral("pmx_DeleteCust_Service"),
         {QStringLiteral("Cust_Service_Files")},
         QStringLiteral("Cust_Service_ID")},
    };
    return list;
}

// Names every set the constructor creates. set() throws for a name that is not among the module's
// sets, so a set reached through it has to be listed here first.
QStringList moduleSetNames()
{
    QStringList names{TDM_CustManageForm::customerListName(),
                      QStringLiteral("wkt_CustManageOne"),
                      QStringLiteral("pmx_SelectCustomer"),
                      QStringLiteral("pmx_Cust_Group"),
                      QStringLiteral("pmx_Cust_Sale_Man_List"),
                      QStringLiteral("pmx_Cust_Expenses_Detail"),
                      QStringLiteral("pmx_SelectCountry"),
                      QStringLiteral("pmx_SelectProvince"),
                      QStringLiteral("wkt_Cust_Bond_Man_Manage"),
                      QStringLiteral("wkt_Cust_Bond_Man_ManageCount")};
    names << TDM_CustManageForm::tabSetNames() << TDM_CustManageForm::customerKeySetNames();
    names << TDM_CustManageForm::queryCountName() << TDM_CustManageForm::customerQueryName()
          << TDM_CustManageForm::queryTabSetNames()
          << QStringLiteral("pmx_Cust_Expenses_DetailQuery");
    // The order editors' details, number series, payment modes and the sales list.
    for (const char* order : {"Sale", "Stock"}) {
        // With order "Sale" the patterns give pmx_Sale_Order_Detail, pmx_Sale_Order_Files,
        // pmx_Sale_Gathering, pmx_GetMaxSale_Order_ID and pmx_Sale_Gathering_Mode; "Stock" gives
        // the same five for purchases.
        for (const char* name : {"pmx_%1_Order_Detail", "pmx_%1_Order_Files", "pmx_%1_Gathering",
                                 "pmx_GetMax%1_Order_ID", "pmx_%1_Gathering_Mode"})
            names << QString::fromLatin1(name).arg(QLatin1String(order));
    }
    names << QStringLiteral("pmx_GoodsSales_Order");
    // The accounting package's postings: detail and group per package kind.
    for (const char* link : {"wkt_Kis_Glvch", "wkt_Kis_VoucherEntry", "wkt_GL_Accvouch"})
        names << QLatin1String(link) << QLatin1String(link) + QStringLiteral("Group");
    return names;
}

} // namespace

namespace {

// A guarded pointer: it turns null by itself when the module is destroyed, so current() gives null
// then and not a dangling address.
QPointer<TDM_CustManageForm> g_current;

} // namespace

TDM_CustManageForm::TDM_CustManageForm(TDM_ClientForm& client, QObject* parent)
    : TDM_UserForm(QStringLiteral("DM_CustManageForm"), parent), m_client(client)
{
    // The sets are only created here, not opened. Each is opened by the method that needs it or by
    // the window that shows it.
    for (const QString& name : moduleSetNames())
        addDataSet(name);
    // The module built last becomes the current one, replacing any earlier one.
    g_current = this;
}

TDM_CustManageForm* TDM_CustManageForm::current()
{
    return g_current.data();
}

// For names that must exist: a missing set is a programming error and ends in a ClientError, so
// callers can use the reference without a check.
DataSet& TDM_CustManageForm::set(const QString& name) const
{
    DataSet* found = dataSet(name);
    if (!found)
        throw ClientError(QStringLiteral("无法找到数据集") + name);
    return *found;
}

QStringList TDM_CustManageForm::tabSetNames()
{
    // The position in this list is the tab number. CustomerRules::kContactTab, kRecordTab and
    // kExpenseTab index into it, and queryTabSetNames must keep the same order, so a new tab goes
    // at the same place in both.
    return {QStringLiteral("pmx_Cust_Keep"),     QStringLiteral("pmx_Cust_Bond_Man"),
            QStringLiteral("pmx_Cust_SaleWren"), QStringLiteral("pmx_Sale_Order"),
            QStringLiteral("pmx_Stock_Order"),   QStringLiteral("pmx_Cust_Service"),
            QStringLiteral("pmx_Cust_ReVisit"),  QStringLiteral("pmx_Cust_Expenses"),
            QStringLiteral("pmx_Cust_Stop"),     QStringLiteral("pmx_Cust_Contract"),
            QStringLiteral("pmx_Cust_Document"), QStringLiteral("pmx_Cust_MoveCustomers")};
}

QStringList TDM_CustManageForm::queryTabSetNames()
{
    return {
        QStringLiteral("pmx_cust_keepquery"),     QStringLiteral("pmx_Cust_Bond_ManQuery"),
        QStringLiteral("pmx_Cust_SaleWrenQuery"), QStringLiteral("pmx_Sale_OrderQuery"),
        QStringLiteral("pmx_Stock_OrderQuery"),   QStringLiteral("pmx_Cust_ServiceQuery"),
        QStringLiteral("pmx_Cust_ReVisitQuery"),  QStringLiteral("pmx_Cust_ExpensesQuery"),
        QStringLiteral("pmx_Cust_StopQuery"),     QStringLiteral("pmx_Cust_ContractQuery"),
        QStringLiteral("pmx_Cust_DocumentQuery"), QStringLiteral("pmx_Cust_MoveCustomersQuery")};
}

DataSet& TDM_CustManageForm::contactsFor(const DataSet& customers) const
{
    // The object name of the customer set tells which window it belongs to. Any name other than
    // the query's falls back to the tabs of the customer list, so a set handed in must carry its
    // proper name.
    const bool query = customers.objectName() == customerQueryName();
    return set((query ? queryTabSetNames() : tabSetNames()).at(CustomerRules::kContactTab));
}

DataSet& TDM_CustManageForm::contactRecordsFor(const DataSet& customers) const
{
    const bool query = customers.objectName() == customerQueryName();
    return set((query ? queryTabSetNames() : tabSetNames()).at(CustomerRules::kRecordTab));
}

QStringList TDM_CustManageForm::customerKeySetNames()
{
    QStringList names;
    // Taken from keySetTables, so a key set added there is also created by the constructor and
    // found by the purge.
    for (const KeySetTables& k : keySetTables())
        names << k.keySet;
    return names;
}

// --- deletes ------------------------------------------------------------------------------

void TDM_CustManageForm::dropLocally(DataSet& dataSet)
{
    // For a row the server has already deleted or handed over. Merging the change log takes the
    // delete out of the pending changes; left there, the next save of the set would send it again.
    dataSet.deleteRecord();
    dataSet.mergeChangeLog();
}

// Deletes in the set first and then sends the set's own change to the server. False means either
// that there was no row or that the server refused, and in both cases the set still shows what it
// showed before.
bool TDM_CustManageForm::deleteCurrentRow(DataSet& dataSet, const QString& table,
                                          const QString& key)
{
    if (!dataSet.isActive() || dataSet.isEmpty())
        return false;
    // Taken before the delete, since afterwards the cursor stands on another row and the place
    // could not be found again.
    const DataSet::Bookmark mark = dataSet.bookmark();
    dataSet.deleteRecord();
    if (m_client.ApplyUpdates(table, key, {&dataSet}))
        return true;
    // The server kept the row: it comes back where it was.
    dataSet.cancelUpdates();
    dataSet.gotoBookmark(mark);
    return false;
}

// Works the other way round from deleteCurrentRow: the server deletes first, by the key of the
// current row, and the row leaves the set only on success. A refusal therefore needs no undo.
// tables is one comma-separated string, and the one key serves all of its tables.
bool TDM_CustManageForm::deleteByKeys(DataSet& dataSet, const QString& tables,
                                      const QString& key)
{
    if (!dataSet.isActive() || dataSet.isEmpty())
        return false;
    if (!m_client.DeleteRowsByKey({tables}, {key}, {dataSet.text(key)}))
        return false;
    dropLocally(dataSet);
    return true;
}

// Tells the user itself when the record is approved, so callers just return false without another
// message. It reads the current row, so the set must be open and not empty.
bool TDM_CustManageForm::reviewed(const DataSet& dataSet, const QString& flagField)
{
    // A flag set in the loaded row is enough to refuse. Only a flag of 0 or null leads to the
    // question to the server, which saves a round trip for rows known to be approved.
    if (dataSet.value(flagField).toInt() == 0 && !reviewedOnServer(dataSet, flagField))
        return false;
    ClientDialogs::MessageDialog(kReviewedText);
    return true;
}

bool TDM_CustManageForm::reviewedOnServer(const DataSet& dataSet, const QString& flagField)
{
    // The tab may be older than an approval; orders are asked of the server by their key.
    for (const char* table : {"Sale_Order", "Stock_Order"}) {
        const QString key = QString::fromLatin1(table) + QStringLiteral("_ID");
        // The flag's name picks the table: Sale_Order_Checked starts with Sale_Order, so the
        // server is asked about Sale_Order_ID and Sale_Order_Checked with the row's key and 1.
        // Cust_Expenses_IsReView matches neither table, so for expenses the loaded flag alone
        // decides.
        if (flagField.startsWith(QLatin1String(table)) && dataSet.hasField(key))
            return m_client.IsRecordReviewed(QString::fromLatin1(table),
                                             key + QLatin1Char(',') + flagField,
                                             {dataSet.text(key), 1});
    }
    return false;
}

bool TDM_CustManageForm::DeleteContactRecord(DataSet& contactRecords)
{
    return deleteCurrentRow(contactRecords, QStringLiteral("Cust_Keep"),
                            QStringLiteral("Cust_Keep_ID"));
}

bool TDM_CustManageForm::DeleteContact(DataSet& contacts)
{
    return deleteCurrentRow(contacts, QStringLiteral("Cust_Bond_Man"),
                            QStringLiteral("Cust_Bond_Man_ID"));
}

bool TDM_CustManageForm::DeleteRevisit(DataSet& revisits)
{
    return deleteCurrentRow(revisits, QStringLiteral("Cust_ReVisit"),
                            QStringLiteral("Cust_ReVisit_ID"));
}

bool TDM_CustManageForm::DeleteService(DataSet& services)
{
    return deleteCurrentRow(services, QStringLiteral("Cust_Service"),
                            QStringLiteral("Cust_Service_ID"));
}

bool TDM_CustManageForm::DeleteStop(DataSet& stops)
{
    return deleteCurrentRow(stops, QStringLiteral("Cust_Stop"), QStringLiteral("Cust_Stop_ID"));
}

bool TDM_CustManageForm::DeleteDocument(DataSet& documents)
{
    return deleteCurrentRow(documents, QStringLiteral("Cust_Document"),
                            QStringLiteral("Cust_Document_ID"));
}

bool TDM_CustManageForm::DeleteContract(DataSet& contracts)
{
    // The files are named before their contract, so that the rows below go while the contract is
    // still there.
    return deleteByKeys(contracts, QStringLiteral("Cust_Contract_Files,Cust_Contract"),
                        QStringLiteral("Cust_Contract_ID"));
}

bool TDM_CustManageForm::DeleteExpense(DataSet& expenses)
{
    // The check for an empty set is needed here although deleteByKeys repeats it, because reviewed
    // reads the flag of the current row before that.
    if (!expenses.isActive() || expenses.isEmpty() ||
        reviewed(expenses, QStringLiteral("Cust_Expenses_IsReView")))
        return false;
    return deleteByKeys(expenses, QStringLiteral("Cust_Expenses_Detail,Cust_Expenses"),
                        QStringLiteral("Cust_Expenses_ID"));
}

bool TDM_CustManageForm::DeleteSaleOrder(DataSet& saleOrders)
{
    if (!saleOrders.isActive() || saleOrders.isEmpty() ||
        reviewed(saleOrders, QStringLiteral("Sale_Order_Checked")))
        return false;
    // Payments, lines and files come before the order itself, all four by Sale_Order_ID.
    return deleteByKeys(saleOrders,
                        QStringLiteral("Sale_Gathering,Sale_Order_Detail,Sale_Order_Files,"
                                       "Sale_Order"),
                        QStringLiteral("Sale_Order_ID"));
}

bool TDM_CustManageForm::DeleteStockOrder(DataSet& stockOrders)
{
    if (!stockOrders.isActive() || stockOrders.isEmpty() ||
        reviewed(stockOrders, QStringLiteral("Stock_Order_Checked")))
        return false;
    return deleteByKeys(stockOrders,
                        QStringLiteral("Stock_Gathering,Stock_Order_Detail,Stock_Order_Files,"
                                       "Stock_Order"),
                        QStringLiteral("Stock_Order_ID"));
}

bool TDM_CustManageForm::DeleteOpportunity(DataSet& opportunities)
{
    if (!opportunities.isActive() || opportunities.isEmpty())
        return false;
    // Needs the cascade and not deleteByKeys, because the goods of its quotes lie two levels down
    // and have keys of their own that must be fetched first.
    if (!DeleteOpportunityCascade(opportunities.text(u"Cust_SaleWren_ID")))
        return false;
    dropLocally(opportunities);
    return true;
}

bool TDM_CustManageForm::DeleteQuote(DataSet& quotes, bool competitor)
{
    const QString quote = competitor ? QStringLiteral("Cust_SaleWren_QuoteOther")
                                     : QStringLiteral("Cust_SaleWren_QuoteMe");
    return deleteByKeys(quotes, quote + QLatin1Char(',') + quote + QStringLiteral("Goods"),
                        quote + QStringLiteral("_ID"));
}

// --- the customer -------------------------------------------------------------------------

bool TDM_CustManageForm::purgesCustomers(const QString& userName)
{
    // Compared with the account's name, not its id: only the system administrator and the recycle
    // account delete for good. Renaming either account would turn its deletes into handovers.
    return userName == QStringLiteral("系统管理员") || userName == QStringLiteral("回收客户");
}

// Has two outcomes by user: the two accounts of purgesCustomers remove the customer and its
// records from the server, while anyone else's delete only moves the customer to the recycle
// account. In both cases the row leaves the set on success. With confirm false nobody is asked,
// for callers that have asked already.
bool TDM_CustManageForm::DeleteCustomer(DataSet& customers, bool confirm)
{
    if (!customers.isActive() || customers.isEmpty())
        return false;
    if (confirm &&
        !ClientDialogs::QuestionDialog(QStringLiteral(
            "删除该客户将会把与该客户相关的所有资料都会一起删除！\r确实要删除该客户吗？")))
        return false;
    if (purgesCustomers(m_client.CurrentUserName))
        return purgeCustomer(customers);
    return releaseCustomer(customers);
}

bool TDM_CustManageForm::releaseCustomer(DataSet& customers)
{
    // Checked before anything is touched: without the recycle account there is no new owner to
    // write into the customer.
    if (m_client.RecycleUserID.isEmpty()) {
        ClientDialogs::ErrorDialog(
            QStringLiteral("系统检测到目前'回收客户'帐号不存在或者没有被激活！\r请添加并激活该帐户！"));
        return false;
    }
    DataSet& shares = set(QStringLiteral("pmx_Cust_Sale_Man_List"));
    const QString custId = customers.text(u"Cust_ID");
    // The customer's shares are loaded and all marked deleted, but nothing reaches the server
    // until the ApplyUpdates below, which sends them together with the new owner.
    OpenByKey(shares, QStringLiteral("Cust_ID"), custId);
    ClearDataSet(shares);
    // Both outcomes return to this place, so the revert or the local drop acts on this customer
    // and not on whatever row the cursor reached meanwhile.
    const DataSet::Bookmark mark = customers.bookmark();
    customers.edit();
    customers.setValue(u"User_Sale_Man_ID", m_client.RecycleUserID);
    customers.post();
    // The shares go first: the server lets only the customer's owner remove them, and
    // once handed over the customer is no longer his.
    const bool saved = m_client.ApplyUpdates(QStringLiteral("Cust_Sale_Man_List,Customers"),
                                             QStringLiteral("Cust_Sale_Man_List_ID,Cust_ID"),
                                             {&shares, &customers});
    // Closed on success and failure alike: after a refusal the set would otherwise keep deletes
    // that never happened.
    shares.close();
    if (!saved) {
        customers.gotoBookmark(mark);
        // Gives the customer its former owner back in the list, as the server kept it.
        customers.revertRecord();
        return false;
    }
    qCInfo(lcCustomers) << "customer handed to the recycle account" << custId;
    customers.gotoBookmark(mark);
    dropLocally(customers);
    return true;
}

bool TDM_CustManageForm::purgeCustomer(DataSet& customers)
{
    // Read now because the row is gone from the set by the time nothing but the key is left to
    // log.
    const QString custId = customers.text(u"Cust_ID");
    if (!DeleteCustomerCascade(custId))
        return false;
    qCInfo(lcCustomers) << "customer purged" << custId;
    dropLocally(customers);
    return true;
}

// Works in two passes: first every key set is loaded for the customer and emptied, which leaves a
// delete for each key in its change log, then those logs are added to the batch that deletes the
// customer's own tables. Everything goes to the server in one ApplyDelta call.
bool TDM_CustManageForm::DeleteCustomerCascade(const QString& custId)
{
    for (const KeySetTables& k : keySetTables()) {
        DataSet& keySet = set(k.keySet);
        OpenByKey(keySet, QStringLiteral("Cust_ID"), custId);
        // Emptying the set is how the deletes are made: two orders loaded here become two delete
        // entries, keyed by Sale_Order_ID, that serve payments, lines and files alike.
        ClearDataSet(keySet);
    }
    // The customer's own tables take the first 16 places, and the key sets can add 15 more, so a
    // purge with rows of every kind needs 31 slots.
    DeleteDeltas deltas = DeleteDeltas::BuildDeleteDeltas(
        {customerTables().join(QLatin1Char(','))}, {QStringLiteral("Cust_ID")}, {custId});
    for (const KeySetTables& k : keySetTables())
        AppendKeySetDeltas(set(k.keySet), deltas, k.tables, k.keyField);
    childrenFirst(deltas);
    return m_client.ApplyDelta(deltas.tableNames, deltas.keyFields, deltas.deltas);
}

bool TDM_CustManageForm::DeleteOpportunityCascade(const QString& opportunityId)
{
    // The purge opens the same two key sets by Cust_ID. Here they are narrowed to one opportunity,
    // and the column is given with its table name.
    const QString condition = QStringLiteral("Cust_SaleWren.Cust_SaleWren_ID");
    DataSet& quoteMe = set(QStringLiteral("pmx_DeleteQuoteMeGoods"));
    DataSet& quoteOther = set(QStringLiteral("pmx_DeleteQuoteOtherGoods"));
    OpenByKey(quoteMe, condition, opportunityId);
    OpenByKey(quoteOther, condition, opportunityId);
    ClearDataSet(quoteMe);
    ClearDataSet(quoteOther);
    DeleteDeltas deltas = DeleteDeltas::BuildDeleteDeltas(
        {QStringLiteral("Cust_SaleWren,Cust_SaleWren_Files,Cust_SaleWren_QuoteMe,"
                        "Cust_SaleWren_QuoteOther")},
        {QStringLiteral("Cust_SaleWren_ID")}, {opportunityId});
    AppendKeySetDeltas(quoteMe, deltas, {QStringLiteral("Cust_SaleWren_QuoteMeGoods")},
                       QStringLiteral("Cust_SaleWren_QuoteMeGoods_ID"));
    AppendKeySetDeltas(quoteOther, deltas, {QStringLiteral("Cust_SaleWren_QuoteOtherGoods")},
                       QStringLiteral("Cust_SaleWren_QuoteOtherGoods_ID"));
    // Appended last, the goods now come first: QuoteOtherGoods, QuoteMeGoods, then the quotes and
    // files, and Cust_SaleWren at the end.
    childrenFirst(deltas);
    return m_client.ApplyDelta(deltas.tableNames, deltas.keyFields, deltas.deltas);
}

// --- the customer editor ------------------------------------------------------------------

QString TDM_CustManageForm::NewCustomer(DataSet& customers)
{
    // An open but empty list is fine, since the new customer is appended to it; editing, in
    // contrast, needs a current row. An empty result means that nothing was saved.
    if (CustomerEditors::customer && customers.isActive())
        return CustomerEditors::customer(*this, customers, 0, nullptr, nullptr);
    return {};
}

void TDM_CustManageForm::EditCustomer(DataSet& customers, QWidget* custManageForm,
                                      QWidget* custQueryForm)
{
    if (CustomerEditors::customer && customers.isActive() && !customers.isEmpty())
        CustomerEditors::customer(*this, customers, 1, custManageForm, custQueryForm);
}

void TDM_CustManageForm::EditCustomerFromCall(DataSet& customers, QWidget* custManageForm,
                                              QWidget* custQueryForm)
{
    // Only the key is passed on, so the editor loads the customer for itself and does not work in
    // the caller's set. The list window is preferred as parent, with the query window as the
    // fallback.
    if (CustomerEditors::customerOf && customers.isActive() && !customers.isEmpty())
        CustomerEditors::customerOf(*this, customers.text(u"Cust_ID"),
                                    custManageForm ? custManageForm : custQueryForm, true);
}

void TDM_CustManageForm::EditCustomerOf(const QString& custId, QWidget* parent)
{
    if (CustomerEditors::customerOf && !custId.isEmpty())
        CustomerEditors::customerOf(*this, custId, parent, false);
}

// Fills sets the caller owns and leaves the module's shared ones alone. tabs is indexed like
// tabSetNames; it may be shorter, and a null entry skips that tab. False means that no customer
// was found, and then no tab has been opened.
bool TDM_CustManageForm::LoadCustomerRecords(const QString& custId, DataSet& customer,
                                             const QList<DataSet*>& tabs)
{
    const QString byKey = QStringLiteral("Cust_ID");
    // The name is part of the result: contactsFor and contactRecordsFor go by it to tell the
    // list's customers from the query's.
    customer.setObjectName(customerListName());
    m_client.OpenNamedQuery(customer, customerListName(), byKey, {custId});
    if (!customer.isActive() || customer.isEmpty())
        return false;
    const QStringList names = tabSetNames();
    for (int tab = 0; tab < names.size() && tab < tabs.size(); ++tab) {
        DataSet* into = tabs[tab];
        // The expense tab is passed over even when a set is given for it, so that set stays as the
        // caller left it.
        if (!into || tab == CustomerRules::kExpenseTab)
            continue;
        into->setObjectName(names[tab]);
        m_client.OpenNamedQuery(*into, names[tab], byKey, {custId});
    }
    return true;
}

int TDM_CustManageForm::PhoneDuplicates(const QString& custId, const QString& phones)
{
    return m_client.CheckExists(QStringLiteral("Cust_ID"), custId, QStringLiteral("Customers"),
                                QStringLiteral("Cust_Phone"), {phones});
}

int TDM_CustManageForm::NameDuplicates(const QString& custId, const QString& name)
{
    return m_client.CheckExists(QStringLiteral("Cust_ID"), custId, QStringLiteral("Customers"),
                                QStringLiteral("Cust_Name"), {name});
}

void TDM_CustManageForm::OpenPhoneDuplicate(DataSet& into, const QString& phones)
{
    const QString name = QStringLiteral("wkt_CustManageOne");
    into.setObjectName(name);
    m_client.OpenNamedQueryEx(into, name, QStringLiteral("Cust_Phone"), {phones}, QString(), {});
}

bool TDM_CustManageForm::SaveCustomer(DataSet& customers)
{
    return m_client.ApplyUpdates(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                                 {&customers});
}

// --- pickers and settings ------------------------------------------------------------------

DataSet& TDM_CustManageForm::OpenSelectCustomer()
{
    DataSet& choice = set(QStringLiteral("pmx_SelectCustomer"));
    // Opened once and then reused, so customers added later are missing until the set is closed.
    if (!choice.isActive())
        m_client.OpenNamedQueryWithParams(
            choice, choice.objectName(), QStringLiteral("&User_Sale_Man_ID,&Right_Module_ID"),
            {QStringLiteral("'%1'").arg(QString(m_client.CurrentUserID).replace('\'', "''")),
             QStringLiteral("'%1'").arg(QString(m_client.CurrentRightGroupID).replace('\'', "''"))});
    return choice;
}

DataSet& TDM_CustManageForm::OpenOpportunities()
{
    DataSet& chances = set(QStringLiteral("pmx_Cust_SaleWren"));
    // Queried again on each call, unlike the picker above, so the caller sees the current
    // opportunities but loses its place in the set.
    m_client.OpenDataSetForUser(chances, true);
    return chances;
}

DataSet& TDM_CustManageForm::OpenCustGroup()
{
    DataSet& group = set(QStringLiteral("pmx_Cust_Group"));
    // Holds only the row of the logged-in user and is loaded once; TreeDimension and
    // SaveTreeDimension share it.
    if (!group.isActive())
        m_client.OpenNamedQuery(group, group.objectName(), QStringLiteral("User_Sale_Man_ID"),
                                {m_client.CurrentUserID});
    return group;
}

QString TDM_CustManageForm::TreeDimension()
{
    DataSet& group = OpenCustGroup();
    // Empty when the user has not chosen a dimension yet or the set could not be opened.
    return group.isActive() && !group.isEmpty() ? group.text(u"FieldName") : QString();
}

bool TDM_CustManageForm::SaveTreeDimension(const QString& fieldName)
{
    DataSet& group = OpenCustGroup();
    if (!group.isActive())
        return false;
    // A user's first choice creates the row, and later ones change it, so each user keeps a single
    // row. That is why the save can go by User_Sale_Man_ID.
    if (group.isEmpty()) {
        group.append();
        group.setValue(u"Cust_Group_ID", TDM_ClientForm::NewGuid());
        group.setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    } else {
        group.edit();
    }
    group.setValue(u"FieldName", fieldName);
    if (m_client.ApplyUpdates(QStringLiteral("Cust_Group"), QStringLiteral("User_Sale_Man_ID"),
                              {&group}))
        return true;
    // Without this TreeDimension would go on giving a choice the server never stored.
    group.cancelUpdates();
    return false;
}

// --- services -----------------------------------------------------------------------------

void TDM_CustManageForm::OpenByKey(DataSet& dataSet, const QString& fieldNames,
                                   const QVariant& value)
{
    // The set's object name doubles as the name of the query, so a set that was renamed would load
    // something else.
    m_client.OpenNamedQuery(dataSet, dataSet.objectName(), fieldNames, {value});
}

void TDM_CustManageForm::ClearDataSet(DataSet& dataSet)
{
    if (!dataSet.isActive())
        return;
    dataSet.first();
    // Each delete moves another row under the cursor, so the loop runs until none is left. The
    // rows are only marked in the change log; the server keeps them until a save or a delta sends
    // the deletes.
    while (!dataSet.isEmpty())
        dataSet.deleteRecord();
    dataSet.checkBrowseMode();
}

void TDM_CustManageForm::AppendKeySetDeltas(const DataSet& keySet, DeleteDeltas& deltas,
                                            const QStringList& tables, const QString& keyField)
{
    // A key set without rows adds neither a delta nor a table name. Adding just the name would put
    // names and deltas out of step.
    if (!keySet.isActive() || !keySet.hasChanges())
        return;
    int slot = 0;
    // Finds the first free slot. value() gives an empty optional past the end of the list, so a
    // list of 16 deltas stops the search at slot 16 without an index error.
    while (slot < DeleteDeltas::kSlots - 1 && deltas.deltas.value(slot).has_value())
        ++slot;
    // Checked before anything is written, so the batch is unchanged when this throws. Three tables
    // starting at slot 16 take 16 to 18 and need at least 19 slots.
    if (slot + int(tables.size()) > DeleteDeltas::kSlots)
        throw ClientError(QStringLiteral("一次删除的表太多"));
    // The list is filled up to its full length first, because the loop below assigns by index and
    // may not write past the end.
    while (deltas.deltas.size() < DeleteDeltas::kSlots)
        deltas.deltas.append(std::nullopt);
    // One delta serves all the tables, since it holds deletes by a key column they share. Each
    // table still needs its own slot, name and key field.
    const kestrel::DataDelta delta = keySet.delta();
    for (const QString& table : tables) {
        deltas.deltas[slot++] = delta;
        deltas.tableNames += QLatin1Char(',') + table;
        deltas.keyFields += QLatin1Char(',') + keyField;
    }
}

// True means that a document was written into the current row, which must already be in edit or
// insert state. Opening a document changes nothing and so gives false, as does a picker closed
// without a choice.
bool TDM_CustManageForm::LinkDocument(DataSet& dataSet, bool openOnly)
{
    if (openOnly) {
        if (AreaOpeners::openStoredDocument)
            AreaOpeners::openStoredDocument(dataSet.text(u"Document_ID"),
                                            dataSet.text(u"Document_Name"));
        return false;
    }
    if (!AreaOpeners::pickDocument)
        return false;
    const StoredDocument reply = AreaOpeners::pickDocument();
    if (reply.isEmpty())
        return false;
    reply.writeTo(dataSet);
    return true;
}

bool TDM_CustManageForm::saveDocumentLink(DataSet& customers, DataSet& documents, bool linked)
{
    if (!linked) {
        // Ends the edit or append the caller began. After a mere opening or an abandoned choice
        // the row is as before, and a new row disappears.
        documents.cancel();
        documents.cancelUpdates();
        return false;
    }
    documents.setValue(u"Cust_ID", customers.value(u"Cust_ID"));
    // Only an empty owner is filled in, so editing someone else's document leaves it with its
    // owner.
    if (documents.hasField(u"User_Sale_Man_ID") && documents.isNull(u"User_Sale_Man_ID"))
        documents.setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    return m_client.ApplyUpdates(QStringLiteral("Cust_Document"),
                                 QStringLiteral("Cust_Document_ID"), {&documents});
}

bool TDM_CustManageForm::NewDocument(DataSet& customers, DataSet& documents)
{
    if (!customers.isActive() || customers.isEmpty() || !documents.isActive())
        return false;
    documents.append();
    const bool linked = LinkDocument(documents, false);
    // The key is given only once there is a document; otherwise saveDocumentLink drops the
    // appended row anyway.
    if (linked)
        documents.setValue(u"Cust_Document_ID", TDM_ClientForm::NewGuid());
    return saveDocumentLink(customers, documents, linked);
}

bool TDM_CustManageForm::EditDocument(DataSet& customers, DataSet& documents, bool openOnly)
{
    if (!customers.isActive() || customers.isEmpty() || !documents.isActive() ||
        documents.isEmpty())
        return false;
    documents.edit();
    return saveDocumentLink(customers, documents, LinkDocument(documents, openOnly));
}

DataSet* TDM_CustManageForm::toolsSet(const QString& name) const
{
    // Null when the tools module is not there or has no such set, so callers have to check, unlike
    // with set().
    TDM_UserForm* tools = m_client.module(QStringLiteral("DM_ToolsForm"));
    return tools ? tools->dataSet(name) : nullptr;
}

bool TDM_CustManageForm::LinkCallRecord(DataSet& contactRecords)
{
    if (!AreaOpeners::pickCallRecord || !contactRecords.isActive() || contactRecords.isEmpty())
        return false;
    QString type, phone, childPhone;
    if (!AreaOpeners::pickCallRecord(type, phone, childPhone))
        return false;
    // After the picker returns, the current row of the tools module's call set is taken as the
    // call chosen. The picker itself hands back only the type and the two phone numbers.
    DataSet* call = toolsSet(QStringLiteral("wkt_Cust_Tel_Record"));
    if (!call || !call->isActive() || call->isEmpty())
        return false;
    contactRecords.edit();
    contactRecords.setValue(u"Cust_Tel_Record_Type", type);
    contactRecords.setValue(u"Cust_Tel_Record_Phone", phone);
    contactRecords.setValue(u"Cust_Tel_Record_ChildPhone", childPhone);
    call->edit();
    // The link is kept on both sides: the contact record gets the call's type and numbers, and the
    // call gets the keys of the record and its customer.
    call->setValue(u"Cust_Keep_ID", contactRecords.value(u"Cust_Keep_ID"));
    call->setValue(u"Cust_ID", contactRecords.value(u"Cust_ID"));
    // Both halves of the link in one transaction: a refusal leaves neither written, and
    // neither shown as linked.
    if (m_client.ApplyUpdates(QStringLiteral("Cust_Keep,Cust_Tel_Record"),
                              QStringLiteral("Cust_Keep_ID,Cust_Tel_Record_ID"),
                              {&contactRecords, call}))
        return true;
    contactRecords.cancelUpdates();
    call->cancelUpdates();
    return false;
}

void TDM_CustManageForm::SendMailToRecords(const DataSet& dataSet, int /*kind*/,
                                           const QString& field, const QString& custId)
{
    DataSet* accounts = toolsSet(QStringLiteral("pmx_MailConfig"));
    // The account is checked before the addresses are gathered, so a user without one is told that
    // first, whatever the records hold.
    if (!accounts || !accounts->isActive() || accounts->isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral(
            "没有发现有任何的邮件帐户，邮件现在无法发送。请先新增邮件帐户！"));
        return;
    }
    const QString recipients = CustomerRules::mailRecipients(dataSet, field, custId);
    if (recipients.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("没有找到电子邮件地址！"));
        return;
    }
    if (!AreaOpeners::sendMail)
        return;
    DataSet* senders = toolsSet(QStringLiteral("pmx_Mail_SendConfig"));
    // A missing sender is no obstacle: the mail window then opens with an empty one.
    const QString sender = senders && senders->isActive() && !senders->isEmpty()
                               ? senders->text(u"Mail_SendConfig_EMail")
                               : QString();
    AreaOpeners::sendMail(0, sender, accounts->text(u"Mail_Config_ID"), recipients);
}

void TDM_CustManageForm::NewMemo(const DataSet& customers)
{
    if (!AreaOpeners::newCustomerMemo || !customers.isActive() || customers.isEmpty())
        return;
    // The memo is dated by the server's clock, so a wrong clock on the workstation does not
    // matter.
    AreaOpeners::newCustomerMemo(customers.text(u"Cust_ID"), customers.text(u"Cust_Name"),
                                 m_client.GetServerTime());
}

void TDM_CustManageForm::SaveSubRecords(const QString& tables, const QString& keys,
                                        const QList<DataSet*>& dataSets)
{
    m_client.SaveUpdates(tables, keys, dataSets);
}

DataSet& TDM_CustManageForm::OpenExpenseSheets()
{
    DataSet& expenses = set(QStringLiteral("pmx_Cust_Expenses"));
    // Loaded once, limited to the users whose records the current user may query. While the set is
    // open, later calls return it as it stands.
    if (!expenses.isActive())
        m_client.OpenNamedQuery(expenses, expenses.objectName(),
                                QStringLiteral("Cust_Expenses.User_Sale_Man_IDin"),
                                {m_client.GetQueryRightUserList(m_client.CurrentUserID)});
    return expenses;
}

QString TDM_CustManageForm::NextDocumentNumber(const QString& table)
{
    // For Sale_Order this gives Sale_Order_ID and the set pmx_GetMaxSale_Order_ID, so table must
    // be the bare table name.
    const QString numberField = table + QStringLiteral("_ID");
    DataSet* highest = addDataSet(QStringLiteral("pmx_GetMax") + numberField);
    return m_client.NewDocumentNumber(*highest, numberField, table);
}

void TDM_CustManageForm::ShareCustomer(const QString& custId)
{
    // The two arguments tell the share editor its mode: a key with an empty list means one
    // customer, while an empty key with a list means several.
    if (CustomerEditors::share && !custId.isEmpty())
        CustomerEditors::share(custId, {});
}

void TDM_CustManageForm::ShareCustomers(const QStringList& custIds)
{
    if (CustomerEditors::share && !custIds.isEmpty())
        CustomerEditors::share(QString(), custIds);
}

QStringList TDM_CustManageForm::CustomerSharers(const QString& custId)
{
    DataSet& shares = *addDataSet(QStringLiteral("pmx_Cust_Sale_Man_List"));
    // Reloads the same share set that releaseCustomer and SaveShares use, so the result is copied
    // out into a list of its own.
    OpenByKey(shares, QStringLiteral("Cust_ID"), custId);
    QStringList users;
    const int user = shares.indexOf(u"User_Sale_Man_ID");
    // Reads by row number, so the cursor stays where it is.
    for (int row = 0; row < shares.recordCount(); ++row)
        users << shares.textAt(row, user);
    return users;
}

// Replaces the shares and does not add to them: every customer ends up with exactly userIds, and
// an empty list removes all sharing. Two customers and three users mean two saves of three new
// rows each. The list is taken as it is, so a user named twice gets two rows.
void TDM_CustManageForm::SaveShares(const QStringList& custIds, const QStringList& userIds)
{
    DataSet& shares = *addDataSet(QStringLiteral("pmx_Cust_Sale_Man_List"));
    for (const QString& custId : custIds) {
        OpenByKey(shares, QStringLiteral("Cust_ID"), custId);
        ClearDataSet(shares);
        for (const QString& userId : userIds) {
            shares.append();
            shares.setValue(u"Cust_Sale_Man_List_ID", TDM_ClientForm::NewGuid());
            shares.setValue(u"Cust_ID", custId);
            shares.setValue(u"User_Sale_Man_ID", userId);
            shares.post();
        }
        // Saved inside the loop because the next customer reloads this set. Each customer is thus
        // a save of its own, and those done before a failure stay saved.
        m_client.SaveUpdates(QStringLiteral("Cust_Sale_Man_List"),
                             QStringLiteral("Cust_Sale_Man_List_ID"), {&shares});
    }
}
