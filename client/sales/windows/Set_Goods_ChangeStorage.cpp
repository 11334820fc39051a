/*
 * Records a change of the current product's stock as a history row. FormShow shows the present
 * stock and has the goods module begin that row. CheckData compares the inputs with the stock
 * noted in the row, and SaveData adds reason and memo before the module saves the adjustment.
 * Cancelling drops the row unless it was saved.
 */
#include "Set_Goods_ChangeStorage.h"

#include "ClientDialogs.h"
#include "DM_Goods.h"

#include <DataSet.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <limits>

using kestrel::DataSet;

TSet_Goods_ChangeStorageForm::TSet_Goods_ChangeStorageForm(TDM_GoodsForm* goods, QWidget* parent)
    : TT_SetForm(parent), m_goods(goods)
{
    setObjectName(QStringLiteral("Set_Goods_ChangeStorageForm"));
    setWindowTitle(QStringLiteral("调整库存"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    m_stock = new QLineEdit(contentPanel());
    m_stock->setReadOnly(true);
    m_stock->setEnabled(false);
    form->addRow(QStringLiteral("原有库存量："), m_stock);
    auto* operations = new QWidget(contentPanel());
    auto* row = new QHBoxLayout(operations);
    row->setContentsMargins(0, 0, 0, 0);
    // Both buttons share one parent, so Qt lets one be checked at a time. Neither starts checked,
    // and operation() gives None until the user chooses.
    m_increase = new QRadioButton(QStringLiteral("增加"), operations);
    m_decrease = new QRadioButton(QStringLiteral("减少"), operations);
    row->addWidget(m_increase);
    row->addWidget(m_decrease);
    row->addStretch(1);
    form->addRow(QStringLiteral("操作类型："), operations);
    m_quantity = new QSpinBox(contentPanel());
    // Negative values never stand: the box itself starts at 0.
    m_quantity->setRange(0, std::numeric_limits<int>::max());
    m_quantity->setSingleStep(1);
    form->addRow(QStringLiteral("调整数量："), m_quantity);
    m_reason = new QPlainTextEdit(contentPanel());
    m_reason->setMinimumSize(300, 70);
    form->addRow(QStringLiteral("调整原因："), m_reason);
    m_memo = new QPlainTextEdit(contentPanel());
    m_memo->setMinimumSize(300, 70);
    form->addRow(QStringLiteral("备注："), m_memo);
}

GoodsRules::Operation TSet_Goods_ChangeStorageForm::operation() const
{
    if (m_increase->isChecked())
        return GoodsRules::Operation::Increase;
    if (m_decrease->isChecked())
        return GoodsRules::Operation::Decrease;
    return GoodsRules::Operation::None;
}

void TSet_Goods_ChangeStorageForm::FormShow()
{
    TT_SetForm::FormShow();
    // The adjustment must begin once; another show would begin a second history row.
    if (m_started)
        return;
    m_started = true;
    m_stock->setText(m_goods->products()->text(u"Product_Storage"));
    m_goods->beginAdjustment();
}

bool TSet_Goods_ChangeStorageForm::CheckData()
{
    // The stock to check against comes from the history row and not from the text in m_stock,
    // which is for display. A null there counts as 0.
    const QString problem = GoodsRules::checkAdjustment(
        operation(), m_quantity->value(),
        m_goods->adjustments()->value(u"Product_ChangeStorage_Before").toDouble(),
        m_reason->toPlainText());
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_Goods_ChangeStorageForm::SaveData()
{
    DataSet* history = m_goods->adjustments();
    TDM_GoodsForm::editAgain(history);
    history->setValue(u"Product_ChangeStorage_Reason", m_reason->toPlainText());
    const QString memo = m_memo->toPlainText();
    // An empty memo is stored as null, while the reason above is stored as typed.
    history->setValue(u"Product_ChangeStorage_Memo", memo.isEmpty() ? QVariant() : QVariant(memo));
    // The row holds reason and memo by now; the operation and quantity go in as arguments and are
    // not written to it here.
    m_goods->saveAdjustment(operation(), m_quantity->value());
    Saved = true;
}

void TSet_Goods_ChangeStorageForm::CancelData()
{
    // After a save there is no open adjustment left to take back, so a later cancel must leave the
    // saved one alone.
    if (!Saved)
        m_goods->cancelAdjustment();
}
