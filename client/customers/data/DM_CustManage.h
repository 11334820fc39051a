#pragma once

#include "DM_User.h"

#include <DeleteDeltas.h>

#include <QString>
#include <QStringList>

class QWidget;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The data module of customer management: the customer lists and everything that hangs off
// a customer, and the one place where the customer windows delete those records. Each data
// set carries the name of the named query that fills it.
class TDM_CustManageForm : public TDM_UserForm
{
    Q_OBJECT

public:
    TDM_CustManageForm(TDM_ClientForm& client, QObject* parent = nullptr);

    TDM_ClientForm& client() const { return m_client; }

    // The data set of that name (created with the module); never null for the names below.
    kestrel::DataSet& set(const QString& name) const;

    // The customer list and the sets of the customer window's tabs 0..11 (tab 7 the expense
    // sheets; tab 12, the memos, belongs to the office module), in tab order.
    static QString customerListName() { return QStringLiteral("pmx_CustManage"); }
    static QStringList tabSetNames();
    // The query window's match count, result and tab sets (tab 7 its expense sheets; the
    // sheets' lines follow the tabs).
    static QString queryCountName() { return QStringLiteral("pmx_CustQueryCount"); }
    static QString customerQueryName() { return QStringLiteral("pmx_CustomersQuery"); }
    static QStringList queryTabSetNames();
    // The contact persons and contact records loaded beside a customer list: the query
    // window's for its result, else the customer window's.
    kestrel::DataSet& contactsFor(const kestrel::DataSet& customers) const;
    kestrel::DataSet& contactRecordsFor(const kestrel::DataSet& customers) const;
    // The cascade key sets of a customer, in the order the purge reads them.
    static QStringList customerKeySetNames();

    // --- deletes (the caller has asked the user where it wishes) ---------------------------
    // Each removes the current row on the server and, only when the server took it, from
    // the data set; a refused delete leaves the row where it was. True when deleted.
    bool DeleteContactRecord(kestrel::DataSet& contactRecords);
    bool DeleteContact(kestrel::DataSet& contacts);
    bool DeleteRevisit(kestrel::DataSet& revisits);
    bool DeleteService(kestrel::DataSet& services);
    bool DeleteStop(kestrel::DataSet& stops);
    bool DeleteDocument(kestrel::DataSet& documents);
    bool DeleteContract(kestrel::DataSet& contracts);
    bool DeleteExpense(kestrel::DataSet& expenses);
    bool DeleteSaleOrder(kestrel::DataSet& saleOrders);
    bool DeleteStockOrder(kestrel::DataSet& stockOrders);
    bool DeleteOpportunity(kestrel::DataSet& opportunities);
    // The current quote with its lines (competitor: a competitor's quote).
    bool DeleteQuote(kestrel::DataSet& quotes, bool competitor);

    // An ordinary user's delete hands the customer to the recycle account and drops its
    // share rows; the administrator's and the recycle account's delete purge it with every
    // record below it in one update call. confirm: ask first. True when the customer left
    // the list.
    bool DeleteCustomer(kestrel::DataSet& customers, bool confirm);
    // Whether a user of that name purges rather than hands over.
    static bool purgesCustomers(const QString& userName);

    // Every record of the customer, in one update call (one transaction on the server).
    bool DeleteCustomerCascade(const QString& custId);
    // The quotes, quote lines and files of one opportunity, in one update call.
    bool DeleteOpportunityCascade(const QString& opportunityId);

    // --- the customer editor ---------------------------------------------------------------
    // NewCustomer appends to customers (through the editor's own view) and gives the new
    // customer's key, empty when none was saved; EditCustomer edits its current row (nothing
    // when empty). custManageForm: the customer window whose tabs the editor shows, or null;
    // custQueryForm: the query window whose sets fill the editor's own tabs, or null.
    QString NewCustomer(kestrel::DataSet& customers);
    void EditCustomer(kestrel::DataSet& customers, QWidget* custManageForm,
                      QWidget* custQueryForm = nullptr);
    // The editor on the caller of an incoming call (customers' current row), with the
    // caller's records loaded for it alone and a tab menu of its own; the windows' tabs
    // stay on their own customers.
    void EditCustomerFromCall(kestrel::DataSet& customers, QWidget* custManageForm,
                              QWidget* custQueryForm);
    // The editor on the customer of that key, loaded with its records for the editor alone.
    void EditCustomerOf(const QString& custId, QWidget* parent);
    // The customer of that key into customer, and its records into the sets of the
    // customer window's tabs 0..11 given (null entries and tab 7, whose sheets go by name,
    // are left alone), each through the named query of the customer window's set. False when
    // the user may not see that customer.
    bool LoadCustomerRecords(const QString& custId, kestrel::DataSet& customer,
                             const QList<kestrel::DataSet*>& tabs);
    // Other customers (custId excluded) whose whole Cust_Phone equals phones, or whose name
    // equals name as typed; the duplicate count spans every user's customers.
    int PhoneDuplicates(const QString& custId, const QString& phones);
    int NameDuplicates(const QString& custId, const QString& name);
    // The customers whose Cust_Phone equals phones, read into a data set of the caller's
    // (through the named query wkt_CustManageOne).
    void OpenPhoneDuplicate(kestrel::DataSet& into, const QString& phones);
    // Sends the customer's pending change; false (the change kept) when refused.
    bool SaveCustomer(kestrel::DataSet& customers);

    // --- pickers and settings ------------------------------------------------------------
    // The picker's customers, loaded once while the program runs.
    kestrel::DataSet& OpenSelectCustomer();
    // The user's own opportunities.
    kestrel::DataSet& OpenOpportunities();
    // The user's classification dimension: the FieldName of his Cust_Group row ("" when he
    // has none), and its change (a row is added the first time).
    kestrel::DataSet& OpenCustGroup();
    QString TreeDimension();
    bool SaveTreeDimension(const QString& fieldName);
    // The module of the running client, for the dialogs other areas open without one.
    static TDM_CustManageForm* current();

    // --- the sub-record editors ----------------------------------------------------------
    // Sends the sets' pending changes in one update call (tables and keys comma lists in the
    // sets' order); a refusal is raised and the changes stay, so the editor can try again.
    void SaveSubRecords(const QString& tables, const QString& keys,
                        const QList<kestrel::DataSet*>& dataSets);
    // The share editor for one customer (its sharers pre-chosen) or for several (starting
    // empty); nothing while no share editor is built.
    void ShareCustomer(const QString& custId);
    void ShareCustomers(const QStringList& custIds);
    // The users sharing a customer.
    QStringList CustomerSharers(const QString& custId);
    // Each listed customer's share rows replaced by one per user, customer by customer in
    // list order; a refusal is raised (the customers before it keep their new rows).
    void SaveShares(const QStringList& custIds, const QStringList& userIds);
    // The expense sheets the user may see (opened by the users his query rights name when
    // closed).
    kestrel::DataSet& OpenExpenseSheets();
    // The next number of a document series ("Cust_Expenses", "Cust_Contract") from the
    // highest one stored.
    QString NextDocumentNumber(const QString& table);

    // --- services ---------------------------------------------------------------------
    // Opens dataSet through the named query of its own name with one condition.
    void OpenByKey(kestrel::DataSet& dataSet, const QString& fieldNames, const QVariant& value);
    // Deletes every row; the deletions stay in the change log.
    static void ClearDataSet(kestrel::DataSet& dataSet);
    // Puts the key set's pending deletions into count slots from the first free one, each
    // slot for one of tables (deleted by keyField). Nothing when the key set found no row.
    static void AppendKeySetDeltas(const kestrel::DataSet& keySet, DeleteDeltas& deltas,
                                   const QStringList& tables, const QString& keyField);

    // The document picker's reply written into the current row (in insert or edit state);
    // openOnly: the row's stored document is opened instead and nothing changes. True when
    // a document was picked.
    bool LinkDocument(kestrel::DataSet& dataSet, bool openOnly);
    // A new link of the customer to a picked document, saved; nothing when none is picked.
    bool NewDocument(kestrel::DataSet& customers, kestrel::DataSet& documents);
    // The current link replaced by a picked document (openOnly: the document only opened).
    bool EditDocument(kestrel::DataSet& customers, kestrel::DataSet& documents, bool openOnly);
    // The chosen call record linked to the current contact record, both saved.
    bool LinkCallRecord(kestrel::DataSet& contactRecords);
    // The mail composer for the non-empty addresses in field of custId's rows (all rows
    // when custId is empty); kind is accepted and ignored.
    void SendMailToRecords(const kestrel::DataSet& dataSet, int kind, const QString& field,
                           const QString& custId);
    // A new memo for the current customer, at the server's time.
    void NewMemo(const kestrel::DataSet& customers);

private:
    bool deleteCurrentRow(kestrel::DataSet& dataSet, const QString& table, const QString& key);
    bool deleteByKeys(kestrel::DataSet& dataSet, const QString& tables, const QString& key);
    bool reviewed(const kestrel::DataSet& dataSet, const QString& flagField);
    bool reviewedOnServer(const kestrel::DataSet& dataSet, const QString& flagField);
    static void dropLocally(kestrel::DataSet& dataSet);
    bool releaseCustomer(kestrel::DataSet& customers);
    bool purgeCustomer(kestrel::DataSet& customers);
    bool saveDocumentLink(kestrel::DataSet& customers, kestrel::DataSet& documents, bool linked);
    kestrel::DataSet* toolsSet(const QString& name) const;

    TDM_ClientForm& m_client;
};
