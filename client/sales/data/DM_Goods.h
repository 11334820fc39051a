#pragma once

#include "DM_User.h"
#include "GoodsRules.h"

#include <TreeFill.h>

#include <functional>

class TDM_ClientForm;

namespace kestrel {
class RecordRef;
}

// The goods module: the product types, the products with their stock and the stock
// adjustment history, shared by the goods windows, the product picker and the order
// editors, and the loading and saving they do.
class TDM_GoodsForm : public TDM_UserForm
{
    Q_OBJECT

public:
    TDM_GoodsForm(TDM_ClientForm& client, QObject* parent = nullptr);
    // A window's own view of the goods module: the same operations on views of the shared
    // module's data sets, so that the window's filters and current rows are its own.
    TDM_GoodsForm(TDM_GoodsForm& shared, QObject* parent);
    // That view of the client's goods module, owned by owner; null while there is none.
    static TDM_GoodsForm* viewFor(TDM_ClientForm* client, QObject* owner);

    TDM_ClientForm& client() const { return m_client; }

    kestrel::DataSet* productTypes() const; // pmx_Product_Type
    kestrel::DataSet* products() const;     // pmx_Product
    kestrel::DataSet* adjustments() const;  // pmx_Product_ChangeStorage
    kestrel::DataSet* units() const;        // pmx_Product_Unit
    kestrel::DataSet* operators() const;    // pmx_ChangeStorage_UserName

    // Opens the data set with its own named query when it is closed.
    void openIfClosed(kestrel::DataSet& dataSet);
    void openUnitsAgain();

    // The type tree's rows.
    QList<TreeRow> typeRows() const;

    // --- types ------------------------------------------------------------------------
    // Appends a new type under parentId (editing starts).
    void appendType(const QString& parentId);
    // Other types of that name than the current one.
    int sameTypeNames(const QString& trimmedName);
    // The editors' saves raise a refusal (ClientError) and keep the change log, so the
    // dialog stays open and a second try sends the same rows.
    void saveType();
    // Deletes the type, every type below it and all their products in one update call.
    bool deleteTypeBranch(const QString& typeId);

    // --- products ---------------------------------------------------------------------
    // Appends a new product of the current type, stock, prices and limits 0.
    void appendProduct();
    int sameProductNames(const QString& name);
    void saveProduct();
    bool deleteCurrentProduct();
    // Discards every pending change of the data set (a closed dialog).
    static void discard(kestrel::DataSet* dataSet);
    // An editor's row in edit mode again: a save the server refused has posted it, and the
    // next try must change that row, not add a second one.
    static void editAgain(kestrel::DataSet* dataSet);
    // Makes filter the data set's record filter, with no filter expression beside it, and
    // runs it over every row in one pass (a keystroke in a filter box).
    static void applyRecordFilter(kestrel::DataSet* dataSet,
                                  std::function<bool(const kestrel::RecordRef&)> filter);

    // --- stock adjustments ------------------------------------------------------------
    // Appends the history row of an adjustment of the current product: its name, its
    // stock as before, the server's time and the current user.
    void beginAdjustment();
    // Moves the current product's stock by the adjustment and sends the history row and
    // the new stock in one update call; then reloads the goods lists here and at the other
    // online users. A refused update raises ClientError: nothing is stored, the product
    // row keeps the stock it had and the history row stays pending for another try.
    void saveAdjustment(GoodsRules::Operation operation, int quantity);
    // Discards the pending history row and any stock change of the current product.
    void cancelAdjustment();

private:
    TDM_ClientForm& m_client;
};
