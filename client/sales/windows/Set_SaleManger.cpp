/*
 * Extends the shared order editor with the extra head inputs, totals and print buttons of a sales
 * order. The load, store, lock and totals overrides move values between these widgets and
 * OrderData, the order row shared with the base class. A typed total is turned into a discount,
 * from which the store works out the order again. For printing, the inputs are stored first and
 * then collected with the lines into a report, which the preview shows; the template designer
 * works without the order.
 */
#include "Set_SaleManger.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "LQDateEdit.h"
#include "OrderDesigner.h"
#include "OrderPreview.h"
#include "OrderPrintSetup.h"

#include <DataSet.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using kestrel::DataSet;

namespace {

QLineEdit* readOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TSet_SaleMangerform::TSet_SaleMangerform(TDM_ClientForm& client, QWidget* parent)
    : TOrderEditorForm(client, OrderKind::sales(), parent)
{
    setObjectName(QStringLiteral("Set_SaleMangerform"));
    setWindowTitle(QStringLiteral("销售管理"));
    // The grid belongs to the base editor. Columns 4 and 5 of rows 0 to 2 and the whole of row 3
    // are filled here, so a widget the base puts into one of these cells would overlap.
    QGridLayout* head = headLayout();
    QWidget* page = numberEdit()->parentWidget();
    m_project = new QLineEdit(page);
    head->addWidget(new QLabel(QStringLiteral("项目名称："), page), 0, 4);
    head->addWidget(m_project, 0, 5);
    m_responsible = new QComboBox(page);
    m_responsible->setObjectName(QStringLiteral("LQComboBox1"));
    head->addWidget(new QLabel(QStringLiteral("负责人："), page), 1, 4);
    head->addWidget(m_responsible, 1, 5);
    m_fee = readOnlyEdit(page);
    head->addWidget(new QLabel(label(QStringLiteral("Sale_Order_Sum_fee")), page), 2, 4);
    head->addWidget(m_fee, 2, 5);
    m_profit = readOnlyEdit(page);
    head->addWidget(new QLabel(label(QStringLiteral("Sale_Order_Sum_profit")), page), 3, 0);
    head->addWidget(m_profit, 3, 1);
    m_rate = readOnlyEdit(page);
    m_rate->setObjectName(QStringLiteral("suiDBEdit8"));
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rate);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), page));
    head->addWidget(new QLabel(label(QStringLiteral("Sale_Order_Sum_rate")), page), 3, 2);
    head->addLayout(rateRow, 3, 3);
    m_allDate = readOnlyEdit(page);
    head->addWidget(new QLabel(label(QStringLiteral("Sale_Order_Sum_AllDate")), page), 3, 4);
    head->addWidget(m_allDate, 3, 5);
    for (QLineEdit* edit : {totalEdit(), m_rate})
        edit->setToolTip(QStringLiteral("手工输入金额后请按回车确定"));
    // editingFinished comes on Enter and also when the edit loses focus, so the handler has to
    // cope with a total nobody changed.
    connect(totalEdit(), &QLineEdit::editingFinished, this, [this] { suiDBEdit5Exit(); });
    auto* preview = new QPushButton(QStringLiteral("打印预览"), buttonRow());
    preview->setObjectName(QStringLiteral("suiButton5"));
    auto* design = new QPushButton(QStringLiteral("打印模板"), buttonRow());
    design->setObjectName(QStringLiteral("suiButton6"));
    auto* row = qobject_cast<QHBoxLayout*>(buttonRow()->layout());
    // Positions 2 and 3 place the two buttons behind the first two items of the base's row,
    // preview first.
    row->insertWidget(2, preview);
    row->insertWidget(3, design);
    connect(preview, &QPushButton::clicked, this, [this] { suiButton5Click(); });
    connect(design, &QPushButton::clicked, this, [this] { suiButton6Click(); });
}

OrderReport TSet_SaleMangerform::BuildReport()
{
    // The inputs go into OrderData first, so that what is read from it below agrees with the
    // dialog.
    storeHead();
    QMap<QString, QString> v;
    v.insert(QStringLiteral("Cust_Name"), customerEdit()->text());
    // Opened without a customer list (the review queue), the address stays empty.
    if (const kestrel::DataSet* customer = orderCustomer();
        customer && customer->hasField(u"Cust_Address"))
        v.insert(QStringLiteral("Cust_Address"), customer->text(u"Cust_Address"));
    const QDate date = dateEdit()->dateValue();
    v.insert(QStringLiteral("Sale_Date"), date.isValid() ? date.toString(Qt::ISODate) : QString());
    for (const char* f : {"Sale_Order_Audit_Man", "Sale_Order_Audit_Date", "Sale_Order_MadeMan"})
        v.insert(QString::fromLatin1(f), OrderData->text(QString::fromLatin1(f)));
    v.insert(QStringLiteral("Memo"), memoEdit()->toPlainText());
    const DataSet& users = store().users();
    // The department is found through the name of the order's maker. A maker missing from the user
    // list leaves the variable out of the report.
    const int row = users.findRow({QStringLiteral("User_Sale_Man_Name")},
                                  {OrderData->text(u"Sale_Order_MadeMan")});
    if (row >= 0)
        v.insert(QStringLiteral("User_Sale_Man_Depart"),
                 users.textAt(row, users.indexOf(u"User_Department_Name")));
    // A line names its product by key; the printed code is the one the user gave the
    // product (its bar code), never a piece of the key.
    const DataSet* products = nullptr;
    // The product list is opened here if nothing has opened it yet. Without the goods module,
    // products stays null and the lines get an empty bar code.
    if (TDM_UserForm* goods = store().client().module(QStringLiteral("DM_GoodsForm"))) {
        DataSet* list = goods->addDataSet(QStringLiteral("pmx_Product"));
        if (!list->isActive())
            store().client().OpenNamedQuery(*list, list->objectName());
        products = list;
    }
    QList<QVariantMap> lines;
    const DataSet& l = Lines();
    // Each line becomes a map from field name to value; a closed line set gives a report without
    // lines.
    for (int r = 0; l.isActive() && r < l.recordCount(); ++r) {
        QVariantMap line;
        for (int f = 0; f < l.fieldCount(); ++f)
            line.insert(l.field(f).name, l.valueAt(r, f));
        const int product = products ? products->findRow({QStringLiteral("Product_ID")},
                                                         {l.valueAt(r, l.indexOf(u"Product_ID"))})
                                     : -1;
        // Inserted after the line's own fields, so it replaces a value of the same name. An
        // unknown product gives empty text, and the key is not printed in its place.
        line.insert(QStringLiteral("Product_BarCode"),
                    product >= 0 ? products->textAt(product, products->indexOf(u"Product_BarCode"))
                                 : QString());
        lines.append(line);
    }
    // The path is asked for at each report, so a template chosen meanwhile is used by the next
    // preview.
    const QString path = OrderPrintSetup::templatePath(store().client());
    return OrderReport(OrderTemplate::loadOrBuiltIn(path), v, lines);
}

void TSet_SaleMangerform::suiButton5Click()
{
    TOrderPreviewForm preview(BuildReport(), this);
    preview.exec();
}

void TSet_SaleMangerform::suiButton6Click()
{
    TOrderDesignerForm designer(
        store().client(),
        OrderTemplate::loadOrBuiltIn(OrderPrintSetup::templatePath(store().client())), this);
    designer.exec();
}

void TSet_SaleMangerform::loadExtras()
{
    m_project->setText(OrderData->text(u"Cust_SaleWren_Name"));
    const DataSet& users = store().users();
    // The box is filled again on each load; without the clear the names would pile up.
    m_responsible->clear();
    const int name = users.indexOf(u"User_Sale_Man_Name");
    for (int row = 0; row < users.recordCount(); ++row)
        m_responsible->addItem(users.textAt(row, name));
    const QString chosen = OrderData->text(u"User_Sale_Man_Name");
    // Index -1 shows no selection. It is set for an empty name, and findText also gives it for a
    // name that is not in the list.
    m_responsible->setCurrentIndex(chosen.isEmpty() ? -1 : m_responsible->findText(chosen));
}

void TSet_SaleMangerform::storeExtras()
{
    const QString project = m_project->text();
    // Empty text is stored as null in both fields, so "not given" has a single form in the row.
    OrderData->setValue(u"Cust_SaleWren_Name", project.isEmpty() ? QVariant() : QVariant(project));
    const QString chosen = m_responsible->currentText();
    OrderData->setValue(u"User_Sale_Man_Name", chosen.isEmpty() ? QVariant() : QVariant(chosen));
}

void TSet_SaleMangerform::lockExtras()
{
    // A line edit can be read-only and still let its text be copied; a combo box has no such state
    // and is disabled.
    m_project->setReadOnly(true);
    m_responsible->setEnabled(false);
}

QString TSet_SaleMangerform::responsible() const
{
    return m_responsible->currentText();
}

void TSet_SaleMangerform::showTotalsExtras()
{
    m_fee->setText(OrderData->text(u"Sale_Order_Sum_fee"));
    m_profit->setText(OrderData->text(u"Sale_Order_Sum_profit"));
    m_rate->setText(OrderRules::orderRateText(
        OrderData->isNull(u"Sale_Order_Sum_rate")
            ? OrderRules::Number()
            : OrderRules::Number(OrderData->value(u"Sale_Order_Sum_rate").toDouble())));
    m_allDate->setText(OrderData->text(u"Sale_Order_Sum_AllDate"));
}

void TSet_SaleMangerform::suiDBEdit5Exit()
{
    // While the order is still loading, or when the total is locked, the text does not come from
    // the user and must not change the discount.
    if (!Loaded || totalEdit()->isReadOnly())
        return;
    const QString text = totalEdit()->text();
    // Leaving the edit untouched ends here. Otherwise the total would be turned into a rounded
    // percent again and could shift just by tabbing through.
    if (text == OrderData->text(u"Sale_Order_Sum_Money"))
        return;
    const OrderRules::TypedTotal typed =
        OrderRules::typedTotal(text, store().linesSum(QStringLiteral("Sale_Order_Detail_Money")));
    // The refused text stays in the edit for correction, and OrderData is unchanged.
    if (!typed.error.isEmpty()) {
        ClientDialogs::MessageDialog(typed.error);
        return;
    }
    // No discount follows from this text, so the stored total is shown again in its place.
    if (!typed.agio) {
        showTotals();
        return;
    }
    // The discount box takes the rounded percent and its rule snaps the total to it, so
    // that total, discount, profit and rate agree.
    const int agio = OrderRules::clampPercent(*typed.agio);
    // The box would otherwise report the new value to its own listeners; the discount is applied
    // once, by the setAgio call below.
    const QSignalBlocker block(agioBox());
    agioBox()->setValue(agio);
    store().setAgio(*OrderData, agio);
    showTotals();
}
