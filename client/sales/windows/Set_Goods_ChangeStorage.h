#pragma once

#include "GoodsRules.h"
#include "T_Set.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class TDM_GoodsForm;

// The stock adjustment of the current product of pmx_Product: increase or decrease by a
// whole quantity, with a reason; the history row and the new stock are saved together.
class TSet_Goods_ChangeStorageForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Goods_ChangeStorageForm(TDM_GoodsForm* goods, QWidget* parent = nullptr);

    bool Saved = false;

    QRadioButton* increaseButton() const { return m_increase; }
    QRadioButton* decreaseButton() const { return m_decrease; }
    QSpinBox* quantityBox() const { return m_quantity; }
    QPlainTextEdit* reasonBox() const { return m_reason; }
    QPlainTextEdit* memoBox() const { return m_memo; }
    QLineEdit* stockBox() const { return m_stock; }

    GoodsRules::Operation operation() const;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_GoodsForm* m_goods;
    QLineEdit* m_stock = nullptr;
    QRadioButton* m_increase = nullptr;
    QRadioButton* m_decrease = nullptr;
    QSpinBox* m_quantity = nullptr;
    QPlainTextEdit* m_reason = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    bool m_started = false;
};
