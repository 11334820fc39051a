/*
 * Edits one product row of the goods module through text inputs and two lookup boxes. FormShow
 * puts the row into insert or edit state and fills the inputs from it. CheckData judges the typed
 * text, and SaveData then writes it to the row, posts it and has the module save it; CancelData
 * discards the row instead. The row is the current one of the module's shared products data set,
 * so that data set must stay on it while the dialog is open.
 */
#include "Set_Goods.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "GoodsRules.h"
#include "LQComboBox.h"

#include <DataSet.h>

#include <QFormLayout>
#include <QLabel>

using kestrel::DataSet;

// The constructor builds inputs from this list and SaveData converts the same fields to numbers,
// so a name added here gets both. CheckData copies its fields one by one and needs a line of its
// own for it.
QStringList TSet_GoodsForm::numberFields()
{
    return {QStringLiteral("Stock_Tiptop_Price"),     QStringLiteral("Stock_Standard_Price"),
            QStringLiteral("Sale_Lowest_Price"),      QStringLiteral("Sale_Standard_Price"),
            QStringLiteral("Product_Lowest_Storage"), QStringLiteral("Product_Tiptop_Storage")};
}

TSet_GoodsForm::TSet_GoodsForm(TDM_GoodsForm* goods, QWidget* parent)
    : TT_SetForm(parent), m_goods(goods)
{
    setObjectName(QStringLiteral("Set_GoodsForm"));
    setWindowTitle(QStringLiteral("设置商品信息"));
    TDM_ClientForm& client = goods->client();
    auto label = [&client](const QString& field) {
        return client.fieldCaption(field) + QStringLiteral("：");
    };
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    Fields.add(form, QStringLiteral("Product_Name"), label(QStringLiteral("Product_Name")))
        ->setMinimumWidth(260);
    m_type = new TLQComboBox(contentPanel());
    m_type->setObjectName(QStringLiteral("LQComboBox1"));
    form->addRow(label(QStringLiteral("Product_Type_Name")), m_type);
    m_unit = new TLQComboBox(contentPanel());
    m_unit->setObjectName(QStringLiteral("LQComboBox2"));
    // Editable, so that a unit missing from the list can be typed; LQComboBox2ChangeEx then adds
    // it.
    m_unit->setEditable(true);
    form->addRow(label(QStringLiteral("Product_Unit")), m_unit);
    for (const char* field : {"Product_BatchID", "Product_BarCode"})
        Fields.add(form, QString::fromLatin1(field), label(QString::fromLatin1(field)));
    for (const QString& field : numberFields())
        Fields.add(form, field, label(field));
    Fields.add(form, QStringLiteral("Product_Memo"), label(QStringLiteral("Product_Memo")), true);
    connect(m_unit, &TLQComboBox::OnChangeEx, this, [this] { LQComboBox2ChangeEx(); });
}

void TSet_GoodsForm::FormShow()
{
    TT_SetForm::FormShow();
    // A second show must not append another product or load the row over what the user has typed.
    if (m_started)
        return;
    m_started = true;
    m_goods->openUnitsAgain();
    m_goods->openIfClosed(*m_goods->productTypes());
    DataSet* items = m_goods->products();
    // The row is opened before the load below, so that a new product shows the appended row and
    // not the one that was current before.
    if (ActionCode == SetFormProtocol::ActionNew)
        m_goods->appendProduct();
    else
        items->edit();
    Fields.load(*items);
    m_type->BindLookup(items, m_goods->productTypes(), QStringLiteral("Product_Type_ID"),
                       QStringLiteral("Product_Type_ID"), QStringLiteral("Product_Type_Name"));
    m_unit->BindLookup(items, m_goods->units(), QStringLiteral("Product_Unit"),
                       QStringLiteral("Product_Unit"), QStringLiteral("Product_Unit"));
}

void TSet_GoodsForm::LQComboBox2ChangeEx()
{
    const QString text = m_unit->currentText();
    DataSet* units = m_goods->units();
    // An empty box, a closed unit list or an exact match adds nothing, so a new unit entered twice
    // gives one row.
    if (text.isEmpty() || !units->isActive() ||
        TLQComboBox::LocateValue(QStringLiteral("Product_Unit"), text, units, TLQComboBox::Exact))
        return;
    // Offered at once; the list comes from the server again the next time.
    const bool logged = units->logChanges();
    // With logging off the new row does not count as a change to the unit list. The former setting
    // goes back at once, because the module shares this data set.
    units->setLogChanges(false);
    units->appendRecord({text});
    units->setLogChanges(logged);
    // The rebind makes the box take in the new row. Blocked signals keep it from calling this
    // method again through OnChangeEx, and the typed text is set last, whatever the rebind
    // selected.
    const QSignalBlocker block(m_unit);
    m_unit->BindLookup(m_goods->products(), units, QStringLiteral("Product_Unit"),
                       QStringLiteral("Product_Unit"), QStringLiteral("Product_Unit"));
    m_unit->setCurrentText(text);
}

bool TSet_GoodsForm::CheckData()
{
    GoodsRules::ProductInput input;
    input.name = Fields.text(QStringLiteral("Product_Name"));
    input.typeText = m_type->currentText();
    input.stockTiptopPrice = Fields.text(QStringLiteral("Stock_Tiptop_Price"));
    input.stockStandardPrice = Fields.text(QStringLiteral("Stock_Standard_Price"));
    input.saleLowestPrice = Fields.text(QStringLiteral("Sale_Lowest_Price"));
    input.saleStandardPrice = Fields.text(QStringLiteral("Sale_Standard_Price"));
    input.lowestStorage = Fields.text(QStringLiteral("Product_Lowest_Storage"));
    input.tiptopStorage = Fields.text(QStringLiteral("Product_Tiptop_Storage"));
    // The raw texts go in, so nothing is written to the row while the input is still refused. An
    // empty result means the input passed.
    const QString problem = GoodsRules::checkProduct(
        input, [this](const QString& f) { return m_goods->client().fieldCaption(f); },
        [this](const QString& name) { return m_goods->sameProductNames(name); });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_GoodsForm::SaveData()
{
    DataSet* items = m_goods->products();
    TDM_GoodsForm::editAgain(items);
    Fields.store(*items);
    // Runs after Fields.store, so these doubles are what the row keeps: " 12.5 " becomes 12.5 and
    // an empty box becomes 0.
    for (const QString& field : numberFields())
        items->setValue(field, Fields.text(field).trimmed().toDouble());
    items->setValue(u"Product_Unit", m_unit->currentText());
    items->post();
    m_goods->saveProduct();
    // Set last, so it stays false if the post or the module's save throws.
    Saved = true;
}

void TSet_GoodsForm::CancelData()
{
    TDM_GoodsForm::discard(m_goods->products());
}
