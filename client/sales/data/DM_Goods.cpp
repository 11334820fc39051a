/*
 * Loads, edits and saves product types, products and stock adjustments through the client's named
 * queries and update calls. One constructor registers the data sets by name; the other makes views
 * of a shared module's sets under the same module name, so the operations here can run on either.
 * An append call leaves a row pending, the matching save sends the change log, and discard drops
 * what was not stored. A stock change starts in beginAdjustment, goes through saveAdjustment,
 * again after a refusal, and is given up with cancelAdjustment.
 */
#include "DM_Goods.h"

#include "ClientError.h"
#include "DM_Client.h"
#include "SalesLog.h"

#include <DataSet.h>

using kestrel::DataSet;

namespace {
const QString kTypes = QStringLiteral("pmx_Product_Type");
const QString kProducts = QStringLiteral("pmx_Product");
const QString kAdjustments = QStringLiteral("pmx_Product_ChangeStorage");
const QString kUnits = QStringLiteral("pmx_Product_Unit");
const QString kOperators = QStringLiteral("pmx_ChangeStorage_UserName");
const QString kTypeKey = QStringLiteral("Product_Type_ID");
const QString kProductKey = QStringLiteral("Product_ID");
const QString kStorage = QStringLiteral("Product_Storage");
const QString kStockMoved =
    QStringLiteral("该商品的库存量已被其他用户修改，请关闭本窗口后重新调整库存！");
} // namespace

TDM_GoodsForm::TDM_GoodsForm(TDM_ClientForm& client, QObject* parent)
    : TDM_UserForm(QStringLiteral("DM_GoodsForm"), parent), m_client(client)
{
    for (const QString& name :
         {kTypes, kProducts, kAdjustments, kUnits, kOperators, QStringLiteral("pmx_IsReView")})
        addDataSet(name);
}

TDM_GoodsForm::TDM_GoodsForm(TDM_GoodsForm& shared, QObject* parent)
    : TDM_UserForm(shared.objectName(), parent), m_client(shared.m_client)
{
    for (DataSet* set : shared.dataSets())
        set->createView(this);
}

TDM_GoodsForm* TDM_GoodsForm::viewFor(TDM_ClientForm* client, QObject* owner)
{
    auto* shared = client ? client->findAreaModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"))
                          : nullptr;
    return shared ? new TDM_GoodsForm(*shared, owner) : nullptr;
}

DataSet* TDM_GoodsForm::productTypes() const
{
    return dataSet(kTypes);
}
DataSet* TDM_GoodsForm::products() const
{
    return dataSet(kProducts);
}
DataSet* TDM_GoodsForm::adjustments() const
{
    return dataSet(kAdjustments);
}
DataSet* TDM_GoodsForm::units() const
{
    return dataSet(kUnits);
}
DataSet* TDM_GoodsForm::operators() const
{
    return dataSet(kOperators);
}

void TDM_GoodsForm::openIfClosed(DataSet& dataSet)
{
    if (!dataSet.isActive())
        m_client.OpenNamedQuery(dataSet, dataSet.objectName());
}

void TDM_GoodsForm::openUnitsAgain()
{
    // The list is closed first so that the query runs again; openIfClosed would leave an open list
    // as it is.
    units()->close();
    m_client.OpenNamedQuery(*units(), kUnits);
}

QList<TreeRow> TDM_GoodsForm::typeRows() const
{
    QList<TreeRow> rows;
    const DataSet* types = productTypes();
    if (!types->isActive())
        return rows;
    const int key = types->indexOf(kTypeKey);
    const int parent = types->indexOf(u"Product_Type_ParentID");
    const int name = types->indexOf(u"Product_Type_Name");
    for (int row = 0; row < types->recordCount(); ++row)
        rows.append(
            {types->textAt(row, key), types->textAt(row, parent), types->textAt(row, name)});
    return rows;
}

void TDM_GoodsForm::appendType(const QString& parentId)
{
    DataSet* types = productTypes();
    types->append();
    types->setValue(kTypeKey, TDM_ClientForm::NewGuid());
    types->setValue(u"Product_Type_ParentID", parentId);
}

int TDM_GoodsForm::sameTypeNames(const QString& trimmedName)
{
    // The current row's key goes along so that the type being edited does not count as its own
    // duplicate; the type list must therefore stand on that row.
    return m_client.CheckExists(kTypeKey, productTypes()->text(kTypeKey),
                                QStringLiteral("Product_Type"), QStringLiteral("Product_Type_Name"),
                                {trimmedName});
}

void TDM_GoodsForm::saveType()
{
    m_client.SaveUpdates(QStringLiteral("Product_Type"), kTypeKey, {productTypes()});
}

bool TDM_GoodsForm::deleteTypeBranch(const QString& typeId)
{
    return m_client.DeleteTreeBranch(typeId, kTypeKey, *products(), *productTypes(), kProductKey,
                                     kTypeKey, QStringLiteral("Product"),
                                     QStringLiteral("Product_Type"),
                                     QStringLiteral("Product_Type_ParentID"));
}

void TDM_GoodsForm::appendProduct()
{
    // The new product belongs to the type row that is current at this moment, so the type list
    // must stand on the wanted type before the call.
    const QString typeId = productTypes()->text(kTypeKey);
    DataSet* items = products();
    items->append();
    items->setValue(kProductKey, TDM_ClientForm::NewGuid());
    items->setValue(kTypeKey, typeId);
    for (const char* field :
         {"Product_Storage", "Stock_Standard_Price", "Stock_Tiptop_Price", "Sale_Standard_Price",
          "Sale_Lowest_Price", "Product_Tiptop_Storage", "Product_Lowest_Storage"})
        items->setValue(QString::fromLatin1(field), 0.0);
}

int TDM_GoodsForm::sameProductNames(const QString& name)
{
    return m_client.CheckExists(kProductKey, products()->text(kProductKey),
                                QStringLiteral("Product"), QStringLiteral("Product_Name"), {name});
}

void TDM_GoodsForm::saveProduct()
{
    m_client.SaveUpdates(QStringLiteral("Product"), kProductKey, {products()});
}

bool TDM_GoodsForm::deleteCurrentProduct()
{
    DataSet* items = products();
    // The deletion exists only in the local change log until the update call; a refusal takes it
    // back through discard, along with any other pending product change.
    items->deleteRecord();
    if (m_client.ApplyUpdates(QStringLiteral("Product"), kProductKey, {items}))
        return true;
    discard(items);
    return false;
}

void TDM_GoodsForm::discard(DataSet* dataSet)
{
    if (!dataSet || !dataSet->isActive())
        return;
    // cancel drops a row still being edited, cancelUpdates the changes already posted to the log.
    // Both are needed, because a refused save leaves its row posted.
    dataSet->cancel();
    if (dataSet->hasChanges())
        dataSet->cancelUpdates();
}

void TDM_GoodsForm::editAgain(DataSet* dataSet)
{
    // A row still being inserted or edited is left alone, so the first try of a save passes
    // through unchanged.
    if (dataSet->state() == DataSet::State::Browse)
        dataSet->edit();
}

void TDM_GoodsForm::applyRecordFilter(DataSet* dataSet,
                                      std::function<bool(const kestrel::RecordRef&)> filter)
{
    dataSet->disableControls();
    if (!dataSet->filter().isEmpty()) {
        // Filtering goes off before the expression is cleared, so clearing it costs no pass over
        // the rows. The else branch below then sets the new filter and switches filtering on once.
        dataSet->setFiltered(false);
        dataSet->setFilter(QString());
    }
    if (dataSet->isFiltered()) {
        dataSet->setRecordFilter(std::move(filter));
    } else {
        dataSet->setRecordFilter(std::move(filter));
        dataSet->setFiltered(true);
    }
    dataSet->enableControls();
}

void TDM_GoodsForm::beginAdjustment()
{
    // Name, stock and server time are collected before the history row is appended. Its count and
    // resulting stock stay unset until saveAdjustment knows the operation and quantity.
    const DataSet* items = products();
    const QString name = items->text(u"Product_Name");
    const QVariant before = items->value(kStorage);
    const QString when = m_client.GetServerTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    DataSet* history = adjustments();
    history->append();
    history->setValue(u"Product_ChangeStorage_ID", TDM_ClientForm::NewGuid());
    history->setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
    history->setValue(u"Product_Name", name);
    // A product without a stock value starts from 0, which agrees with the comparison in
    // saveAdjustment, where a null stock also converts to 0.
    history->setValue(u"Product_ChangeStorage_Before", before.isNull() ? 0.0 : before.toDouble());
    history->setValue(u"Product_ChangeStorage_Date", when);
}

void TDM_GoodsForm::saveAdjustment(GoodsRules::Operation operation, int quantity)
{
    DataSet* history = adjustments();
    DataSet* items = products();
    editAgain(history);
    // The starting stock comes from the history row, not the product row, because it was recorded
    // when the adjustment began.
    const double before = history->value(u"Product_ChangeStorage_Before").toDouble();
    // A reload while the dialog was open may have moved the list or the stock: the stock
    // written must be the one the user saw plus the change, and still the stored one.
    if (!items->locate(u"Product_Name", history->value(u"Product_Name")) ||
        items->value(kStorage).toDouble() != before)
        throw ClientError(kStockMoved);
    // The count is added with its sign: a stock of 10 and a count of -3 give 7, and the history
    // row then holds 10, -3 and 7.
    const double count = GoodsRules::adjustmentCount(operation, quantity);
    const double after = before + count;
    history->setValue(u"Product_ChangeStorage_Count", count);
    history->setValue(u"Product_ChangeStorage_After", after);
    history->post();
    items->edit();
    items->setValue(kStorage, after);
    items->post();
    // Tables, keys and data sets pair up by position: the history row goes to
    // Product_ChangeStorage, the product row to Product. An empty text means the update was
    // accepted.
    const QString refusal = m_client.ApplyUpdatesQuiet(
        QStringLiteral("Product_ChangeStorage,Product"),
        QStringLiteral("Product_ChangeStorage_ID,Product_ID"), {history, items});
    if (!refusal.isEmpty()) {
        qCInfo(lcSales) << "stock adjustment refused for" << items->text(u"Product_Name");
        // The dialog stays open for another try: the history row stays pending (edited
        // again, not added twice) and the product shows the stock it had, the one the
        // next try starts from.
        discard(items);
        throw ClientError(refusal);
    }
    m_client.RefreshProductsAndNotify();
}

void TDM_GoodsForm::cancelAdjustment()
{
    discard(adjustments());
    // A refused save leaves the stock change in the product's change log; it must not
    // travel with a later save.
    discard(products());
}
