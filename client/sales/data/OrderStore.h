#pragma once

#include "OrderKind.h"
#include "OrderRules.h"

#include <QHash>
#include <QObject>
#include <QString>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
class RecordRef;
} // namespace kestrel

// Loading, calculating and saving of one kind of order for its editor, payment dialog and
// list window. The lines, payments and files are the customer module's data sets of the
// order kind (pmx_Sale_Order_Detail, pmx_Sale_Gathering, pmx_Sale_Order_Files), each seen
// through a view of this store's own; the order rows belong to the opener (a list window's
// own copy or the customer window's set).
class OrderStore : public QObject
{
    Q_OBJECT

public:
    OrderStore(TDM_ClientForm& client, OrderKind kind, QObject* parent = nullptr);

    TDM_ClientForm& client() const { return m_client; }
    const OrderKind& kind() const { return m_kind; }

    // A data set of the customer module; raises when the module has none.
    kestrel::DataSet& set(const QString& name) const;
    // This store's views of the order's lines, payments and files.
    kestrel::DataSet& lines() const;
    kestrel::DataSet& payments() const;
    kestrel::DataSet& files() const;
    // The users of the base data (pmx_User_Sale_Man, opened when closed) and the payment
    // modes of the order kind.
    kestrel::DataSet& users() const;
    kestrel::DataSet& modes() const;
    QString fieldCaption(const QString& field) const;
    QString tableCaption(const QString& table, const QString& fallback) const;

    // --- the editor ------------------------------------------------------------------
    // A new order appended to orders, numbered from the order kind's series, its customer
    // the current row of customers (when given), otherwise the defaults of a new order.
    void appendOrder(kestrel::DataSet& orders, const kestrel::DataSet* customers, bool isQuote);
    // Lines, payments and files of the order number.
    void openDetails(const QString& orderId);

    // The line rules: the field of the current line that changed. Recomputes the line and
    // the order's totals in orders (which is in edit mode).
    void lineChanged(kestrel::DataSet& orders, OrderRules::LineField field);
    // A line's start or end date changed: its span and the order's summed span; the error
    // text for the information dialog when a date is not one.
    QString spanChanged(kestrel::DataSet& orders);
    // The totals from every line and the order's discount.
    void recomputeTotals(kestrel::DataSet& orders);
    // The order discount (already within 0..100) and the totals that follow.
    void setAgio(kestrel::DataSet& orders, int agio);
    double linesSum(const QString& field) const;
    // A line for the chosen product; nothing when the order has one already. True when
    // added.
    bool appendLine(const kestrel::RecordRef& product, const QString& orderId);
    void deleteLine(kestrel::DataSet& orders);

    // The check of the order before saving; loadedId the stored number (empty when new).
    OrderRules::OrderCheck checkInput(const kestrel::DataSet& orders, const QString& loadedId,
                                      const QString& responsible);
    // The order with lines, payments and files in one update call; every detail row gets
    // the order's number first when it differs from loadedId. A refusal is raised.
    void save(kestrel::DataSet& orders, const QString& loadedId);
    // Reverts every unsaved change of the order and its details.
    void cancel(kestrel::DataSet& orders);

    bool isStored(const QString& orderId);
    bool isApprovedOnServer(const QString& orderId);
    bool isApprovedOnServer(const QString& table, const QString& keyField, const QString& flagField,
                            const QString& key);

    // --- payments --------------------------------------------------------------------
    // A new payment of the order appended to payments: the whole total while the order has
    // no other, else 0.
    void appendPayment(const QString& orderId, double orderTotal, int otherPayments);
    // Writes the payment at once when the order is stored (raises on refusal), otherwise
    // only posts it to go with the order.
    void savePayment(const QString& orderId);
    void savePayment(const QString& orderId, kestrel::DataSet& records);
    // Deletes the current payment; an approved order's deletion is written at once.
    bool deletePayment(bool orderApproved);

    // --- files -----------------------------------------------------------------------
    // A chosen document linked to the order (add), the current link replaced (change), or
    // the current link removed; written at once for a stored order. True when changed.
    bool addFile(const QString& orderId);
    bool changeFile(const QString& orderId);
    bool deleteFile(const QString& orderId);
    void openFile();

    // --- the list windows ------------------------------------------------------------
    // The orders of the user's customers (pmx_Sale_Order / pmx_Stock_Order), opened for
    // the current user when closed (reopen: loaded anew), copied into list.
    void ReloadList(kestrel::DataSet& list, bool reopen);
    // The sales list window's query with its conditions (no conditions: everything the
    // user may see), copied into list.
    void OpenSalesList(kestrel::DataSet& list, const OrderRules::Conditions& conditions);
    // A lookup of a module (opened without conditions when closed); rightsGroup: with the
    // user's rights group as @Right_Module_ID.
    kestrel::DataSet& lookup(const QString& module, const QString& name, bool rightsGroup = false);
    // The names of pmx_User_QueryRight of the department (all when empty); false when the
    // department is not in pmx_User_Department.
    bool departmentUsers(const QString& department, QStringList* names);
    // Deletes the current order of list with its lines, payments and files in one update
    // call, unless it is approved (as listed or as stored); the row leaves list when
    // deleted. A failed update has shown its error.
    enum class Deleted
    {
        Yes,
        Approved,
        Failed
    };
    Deleted deleteOrder(kestrel::DataSet& list);

private:
    bool saveFilesIfStored(const QString& orderId);
    void restamp(kestrel::DataSet& dataSet, const QString& orderId);
    OrderRules::Line readLine() const;
    kestrel::DataSet& view(const QString& name) const;

    TDM_ClientForm& m_client;
    OrderKind m_kind;
    bool m_busy = false;
    mutable QHash<QString, kestrel::DataSet*> m_views; // children, by data set name
};
