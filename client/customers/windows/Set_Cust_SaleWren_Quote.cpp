/*
 * Edits one quote of a sales opportunity together with its product lines, for either the user's
 * own side or a competitor. The competitor flag chooses the table and field names, so one set of
 * methods serves both kinds. FormShow opens or appends the quote record, loads the lines by the
 * quote's key and hooks the lines' fields, so that a typed price, discount or quantity
 * recalculates the line's money. The quote's own fields stay in the editors until SaveData copies
 * them into QuoteData and hands both data sets to the module in one call, while CancelData drops
 * the pending changes of both.
 */
#include "Set_Cust_SaleWren_Quote.h"

#include "DM_CustManage.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <EditorView.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <OpenerBinding.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

// Only price, discount and quantity are typed into; the rest of a line comes from its
// product and its calculation.
class LineCellDelegate : public QStyledItemDelegate
{
public:
    LineCellDelegate(TLQDBGrid* grid, QStringList editable)
        : QStyledItemDelegate(grid), m_grid(grid), m_editable(std::move(editable))
    {
    }

    // Returning no editor is what makes a cell read-only. The model's column is first mapped to
    // the grid's own column, because the editable list holds field names, which are compared
    // without regard to case.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const int column = m_grid->columnOfModelColumn(index.column());
        if (column < 0 || !m_editable.contains(m_grid->columnField(column), Qt::CaseInsensitive))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    TLQDBGrid* m_grid;
    QStringList m_editable;
};

} // namespace

// m_competitor is set in the initialiser list because the body already calls quoteTable(), which
// reads it for object names and captions.
TSet_Cust_SaleWren_QuoteForm::TSet_Cust_SaleWren_QuoteForm(TDM_CustManageForm& module,
                                                           bool competitor, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client()), m_competitor(competitor)
{
    auto* layout = new QVBoxLayout(contentPanel());
    auto* form = new QFormLayout;
    m_name = new QLineEdit(contentPanel());
    m_name->setObjectName(quoteTable() + QStringLiteral("_Name"));
    form->addRow(QStringLiteral("标题"), m_name);
    m_date = new TLQDateEdit(contentPanel());
    m_date->setObjectName(quoteTable() + QStringLiteral("_Date"));
    form->addRow(m_client.fieldCaption(quoteTable() + QStringLiteral("_Date")), m_date);
    layout->addLayout(form);
    // Called between the two form layouts so that the grid and its buttons sit between the date
    // and the memo. The panel must already have its QVBoxLayout, since buildLines casts
    // page->layout() to that type and uses the result without a check.
    buildLines(contentPanel());
    m_memo = new QPlainTextEdit(contentPanel());
    m_memo->setObjectName(quoteTable() + QStringLiteral("_Memo"));
    m_memo->setMaximumHeight(80);
    auto* memo = new QFormLayout;
    memo->addRow(m_client.fieldCaption(quoteTable() + QStringLiteral("_Memo")), m_memo);
    layout->addLayout(memo);
    resize(640, 480);
}

// Root of nearly all names used here. For a competitor it gives Cust_SaleWren_QuoteOther, from
// which follow the lines table Cust_SaleWren_QuoteOtherGoods and the line key
// Cust_SaleWren_QuoteOtherGoods_ID.
QString TSet_Cust_SaleWren_QuoteForm::quoteTable() const
{
    return m_competitor ? QStringLiteral("Cust_SaleWren_QuoteOther")
                        : QStringLiteral("Cust_SaleWren_QuoteMe");
}

QString TSet_Cust_SaleWren_QuoteForm::linesTable() const { return quoteTable() + QStringLiteral("Goods"); }
QString TSet_Cust_SaleWren_QuoteForm::quoteKey() const { return quoteTable() + QStringLiteral("_ID"); }
QString TSet_Cust_SaleWren_QuoteForm::lineKey() const { return linesTable() + QStringLiteral("_ID"); }

QString TSet_Cust_SaleWren_QuoteForm::productKeyField() const
{
    return m_competitor ? QStringLiteral("Competitor_Product_ID") : QStringLiteral("Product_ID");
}

QString TSet_Cust_SaleWren_QuoteForm::productNameField() const
{
    return m_competitor ? QStringLiteral("Competitor_Product_Name") : QStringLiteral("Product_Name");
}

QString TSet_Cust_SaleWren_QuoteForm::productUnitField() const
{
    return m_competitor ? QStringLiteral("Competitor_Product_Unit") : QStringLiteral("Product_Unit");
}

// This is the field inside a quote line. For own products the picked record holds its price under
// another name, which addLine maps.
QString TSet_Cust_SaleWren_QuoteForm::priceField() const
{
    return m_competitor ? QStringLiteral("Competitor_Product_Quote") : QStringLiteral("Product_Price");
}

// Discount, quantity and money belong to a line but carry the quote table's prefix, not that of
// the lines table: Cust_SaleWren_QuoteMe_Agio, for example.
QString TSet_Cust_SaleWren_QuoteForm::discountField() const { return quoteTable() + QStringLiteral("_Agio"); }
QString TSet_Cust_SaleWren_QuoteForm::quantityField() const { return quoteTable() + QStringLiteral("_Num"); }
QString TSet_Cust_SaleWren_QuoteForm::moneyField() const { return quoteTable() + QStringLiteral("_Money"); }

void TSet_Cust_SaleWren_QuoteForm::buildLines(QWidget* page)
{
    m_lines = new TLQDBGrid(page);
    m_lines->setObjectName(QStringLiteral("Lines"));
    m_lines->setColumns({{productNameField(), QStringLiteral("产品名称"), 160},
                         {productUnitField(), QStringLiteral("计量单位"), 70},
                         {priceField(), QStringLiteral("产品价格"), 80},
                         {discountField(), QStringLiteral("折扣"), 60},
                         {quantityField(), QStringLiteral("数量"), 60},
                         {moneyField(), QStringLiteral("金额"), 90}});
    // Cells, not whole rows: the lines are typed into.
    m_lines->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_lines->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    // The grid does not take ownership of a delegate; this one is freed with the grid because its
    // constructor passes the grid as parent.
    m_lines->setItemDelegate(
        new LineCellDelegate(m_lines, {priceField(), discountField(), quantityField()}));
    m_addLine = new QPushButton(QStringLiteral("添加商品"), page);
    OpenerBinding::bind(m_addLine, AreaOpeners::pickGoods, [this] { pickLine(); });
    auto* remove = new QPushButton(QStringLiteral("删除商品"), page);
    connect(remove, &QPushButton::clicked, this, &TSet_Cust_SaleWren_QuoteForm::deleteLine);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addLine);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(m_lines, 1);
    layout->addLayout(buttons);
}

void TSet_Cust_SaleWren_QuoteForm::FormShow()
{
    TT_SetForm::FormShow();
    QuoteData = EditorView::held(QuoteData, ActionCode, quoteKey(), this);
    LinesData = EditorView::shown(LinesData, this);
    if (!OpportunityData || !QuoteData || !LinesData)
        return;
    m_calc.LineCalcArmed = true;
    // Must come before the editors are filled and the lines opened: a new quote gets its date and
    // its key here, and both are read below.
    prepareRecord();
    m_name->setText(QuoteData->text(quoteTable() + QStringLiteral("_Name")));
    // Keeps only the date part, so "2024-03-05 10:20:00" becomes "2024-03-05". Text shorter than
    // ten characters, including an empty value, shows as no date.
    const QString date = QuoteData->text(quoteTable() + QStringLiteral("_Date")).left(10);
    m_date->setDateValue(date.length() == 10 ? QDate::fromString(date, Qt::ISODate) : QDate());
    m_memo->setPlainText(QuoteData->text(quoteTable() + QStringLiteral("_Memo")));
    m_module.OpenByKey(*LinesData, linesTable() + QLatin1Char('.') + quoteKey(),
                       QuoteData->text(quoteKey()));
    m_lines->setDataSet(LinesData);
    hookLines();
}

// Leaves a record that is already being edited or inserted untouched, so showing the form again
// appends no second quote. In browse state, ActionCode 0 appends a new quote and any other code
// edits the current one.
void TSet_Cust_SaleWren_QuoteForm::prepareRecord()
{
    if (QuoteData->state() != DataSet::State::Browse)
        return;
    if (ActionCode != 0) {
        QuoteData->edit();
        return;
    }
    QuoteData->append();
    QuoteData->setValue(quoteKey(), TDM_ClientForm::NewGuid());
    QuoteData->setValue(u"Cust_SaleWren_ID", OpportunityData->text(u"Cust_SaleWren_ID"));
    QuoteData->setValue(quoteTable() + QStringLiteral("_Date"),
                        m_client.ClockTime().toString(QStringLiteral("yyyy-MM-dd")));
}

// Drops the earlier hooks first, so that a repeated show does not calculate each change twice. The
// money field is not hooked, because calculateLine writes it itself.
void TSet_Cust_SaleWren_QuoteForm::hookLines()
{
    unhookLines();
    for (const QString& field : {priceField(), discountField(), quantityField()})
        m_hooks << LinesData->onFieldChanged(field, this, [this] { calculateLine(); });
}

void TSet_Cust_SaleWren_QuoteForm::unhookLines()
{
    for (const QMetaObject::Connection& hook : std::as_const(m_hooks))
        QObject::disconnect(hook);
    m_hooks.clear();
}

void TSet_Cust_SaleWren_QuoteForm::calculateLine()
{
    if (!LinesData)
        return;
    m_calc.run(LinesData->isActive() && !LinesData->isEmpty(), [this] {
        const QVariant money = R::quoteLineMoney(LinesData->value(priceField()),
                                                 LinesData->value(discountField()),
                                                 LinesData->value(quantityField()));
        // A line that is still being typed into or appended stays open, so the user's edit is not
        // posted early. Only a line found in browse state is opened and posted here, as can happen
        // after deleteLine.
        const bool browsing = LinesData->state() == DataSet::State::Browse;
        if (browsing)
            LinesData->edit();
        LinesData->setValue(moneyField(), money);
        if (browsing)
            LinesData->post();
    });
}

// Copies the source's current record into a new line. Returns false without adding anything when
// the product key is empty or the quote already has a line for that product.
bool TSet_Cust_SaleWren_QuoteForm::addLine(const DataSet& source)
{
    if (!LinesData || !LinesData->isActive() || !QuoteData)
        return false;
    const QString product = source.text(productKeyField());
    if (product.isEmpty() || LinesData->locate(productKeyField(), product))
        return false;
    LinesData->append();
    LinesData->setValue(lineKey(), TDM_ClientForm::NewGuid());
    LinesData->setValue(quoteKey(), QuoteData->text(quoteKey()));
    LinesData->setValue(u"Cust_SaleWren_ID", QuoteData->text(u"Cust_SaleWren_ID"));
    LinesData->setValue(productKeyField(), product);
    LinesData->setValue(productNameField(), source.text(productNameField()));
    LinesData->setValue(productUnitField(), source.text(productUnitField()));
    LinesData->setValue(priceField(),
                        source.value(m_competitor ? QStringLiteral("Competitor_Product_Quote")
                                                  : QStringLiteral("Sale_Standard_Price")));
    // A new line starts with discount 100 and quantity 0, so the user still has to type the
    // quantity.
    LinesData->setValue(discountField(), 100);
    LinesData->setValue(quoteTable() + QStringLiteral("_Cess"), 0);
    LinesData->setValue(quantityField(), 0);
    LinesData->post();
    return true;
}

// The list is queried only if it is not yet active, so later picks reuse the loaded one. The
// competitor list is limited to the current user's ID. In both cases addLine reads the record the
// picker leaves current, and only if the picker reports a choice.
void TSet_Cust_SaleWren_QuoteForm::pickLine()
{
    if (!AreaOpeners::pickGoods)
        return;
    if (!m_competitor) {
        TDM_UserForm* goods = m_client.module(QStringLiteral("DM_GoodsForm"));
        if (!goods)
            return;
        DataSet* products = goods->addDataSet(QStringLiteral("pmx_Product"));
        if (!products->isActive())
            m_client.OpenNamedQuery(*products, QStringLiteral("pmx_Product"));
        if (AreaOpeners::pickGoods(this, *products, 0))
            addLine(*products);
        return;
    }
    DataSet* products = m_module.addDataSet(QStringLiteral("pmx_Competitor_Product"));
    if (!products->isActive())
        m_client.OpenNamedQuery(*products, QStringLiteral("pmx_Competitor_Product"),
                                QStringLiteral("User_Sale_Man_ID"), {m_client.CurrentUserID});
    // The picker walks a copy: the module's list keeps its place.
    DataSet copy;
    copy.copyFrom(*products, false);
    if (AreaOpeners::pickGoods(this, copy, 1))
        addLine(copy);
}

void TSet_Cust_SaleWren_QuoteForm::deleteLine()
{
    if (!LinesData || !LinesData->isActive() || LinesData->isEmpty())
        return;
    LinesData->deleteRecord();
    // Works on whichever line is current after the deletion; when none is left, the condition
    // passed to m_calc.run is false.
    calculateLine();
}

bool TSet_Cust_SaleWren_QuoteForm::CheckData()
{
    if (!QuoteData || !LinesData)
        return false;
    // Settles a line still being edited, so that its values are among those read below.
    LinesData->checkBrowseMode();
    QVariantList money;
    const int field = LinesData->indexOf(moneyField());
    // Reads by row index, without moving the current line. An empty amount goes in as an invalid
    // QVariant instead of being skipped, so three lines always give three entries and positions
    // match rows.
    for (int row = 0; row < LinesData->recordCount(); ++row)
        money << (LinesData->isNullAt(row, field) ? QVariant() : LinesData->valueAt(row, field));
    const QString date = m_date->dateText();
    const QString refusal = R::quoteCheck(m_competitor, date, money, LinesData->recNo(),
                                          [this](const QString& key) { return m_client.fieldCaption(key); });
    if (refusal.isEmpty())
        return true;
    ClientDialogs::MessageDialog(refusal);
    return false;
}

void TSet_Cust_SaleWren_QuoteForm::SaveData()
{
    if (!QuoteData || !LinesData)
        return;
    // setValue needs an open record, so a quote that has gone back to browse state is reopened
    // before the editors are copied into it.
    if (QuoteData->state() == DataSet::State::Browse)
        QuoteData->edit();
    QuoteData->setValue(quoteTable() + QStringLiteral("_Name"), m_name->text());
    QuoteData->setValue(quoteTable() + QStringLiteral("_Date"), m_date->dateText());
    QuoteData->setValue(quoteTable() + QStringLiteral("_Memo"), m_memo->toPlainText());
    LinesData->checkBrowseMode();
    // Tables, keys and data sets are parallel lists: quote first, lines second in all three.
    // Changing the order in one means changing it in the others.
    m_module.SaveSubRecords(quoteTable() + QLatin1Char(',') + linesTable(),
                            quoteKey() + QLatin1Char(',') + lineKey(), {QuoteData, LinesData});
}

void TSet_Cust_SaleWren_QuoteForm::CancelData()
{
    if (QuoteData && QuoteData->isActive())
        QuoteData->cancelUpdates();
    if (LinesData && LinesData->isActive())
        LinesData->cancelUpdates();
}

void TSet_Cust_SaleWren_QuoteForm::finishClose(bool accepted)
{
    // Done on accept and cancel alike, before the base class closes the form, so that later
    // changes to the lines no longer start a calculation here.
    unhookLines();
    TT_SetForm::finishClose(accepted);
}
