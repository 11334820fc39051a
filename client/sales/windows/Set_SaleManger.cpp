#include "Set_SaleManger.h"

#include "ClientDialogs.h"

#include <DataSet.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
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
    connect(totalEdit(), &QLineEdit::editingFinished, this, [this] { suiDBEdit5Exit(); });
}

void TSet_SaleMangerform::loadExtras()
{
    m_project->setText(OrderData->text(u"Cust_SaleWren_Name"));
    const DataSet& users = store().users();
    m_responsible->clear();
    const int name = users.indexOf(u"User_Sale_Man_Name");
    for (int row = 0; row < users.recordCount(); ++row)
        m_responsible->addItem(users.textAt(row, name));
    const QString chosen = OrderData->text(u"User_Sale_Man_Name");
    m_responsible->setCurrentIndex(chosen.isEmpty() ? -1 : m_responsible->findText(chosen));
}

void TSet_SaleMangerform::storeExtras()
{
    const QString project = m_project->text();
    OrderData->setValue(u"Cust_SaleWren_Name", project.isEmpty() ? QVariant() : QVariant(project));
    const QString chosen = m_responsible->currentText();
    OrderData->setValue(u"User_Sale_Man_Name", chosen.isEmpty() ? QVariant() : QVariant(chosen));
}

void TSet_SaleMangerform::lockExtras()
{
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
    if (!Loaded || totalEdit()->isReadOnly())
        return;
    const QString text = totalEdit()->text();
    if (text == OrderData->text(u"Sale_Order_Sum_Money"))
        return;
    const OrderRules::TypedTotal typed =
        OrderRules::typedTotal(text, store().linesSum(QStringLiteral("Sale_Order_Detail_Money")));
    if (!typed.error.isEmpty()) {
        ClientDialogs::MessageDialog(typed.error);
        return;
    }
    if (!typed.agio) {
        showTotals();
        return;
    }
    // The discount box takes the rounded percent and its rule snaps the total to it, so
    // that total, discount, profit and rate agree.
    const int agio = OrderRules::clampPercent(*typed.agio);
    const QSignalBlocker block(agioBox());
    agioBox()->setValue(agio);
    store().setAgio(*OrderData, agio);
    showTotals();
}
