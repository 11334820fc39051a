#pragma once

#include "FieldLineEdits.h"
#include "T_Set.h"

class TDM_GoodsForm;
class TLQComboBox;

// The product editor: the current row of pmx_Product (action code 1) or a new product of
// the current type (0), with a type choice and a unit choice that takes new units.
class TSet_GoodsForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_GoodsForm(TDM_GoodsForm* goods, QWidget* parent = nullptr);

    bool Saved = false;
    FieldLineEdits Fields;
    TLQComboBox* typeChoice() const { return m_type; }
    TLQComboBox* unitChoice() const { return m_unit; }

    // The number fields, in check order.
    static QStringList numberFields();

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void LQComboBox2ChangeEx();

    TDM_GoodsForm* m_goods;
    TLQComboBox* m_type = nullptr;
    TLQComboBox* m_unit = nullptr;
    bool m_started = false;
};
