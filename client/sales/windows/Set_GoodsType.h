#pragma once

#include "FieldLineEdits.h"
#include "T_Set.h"

class TDM_GoodsForm;

// The product type editor: the current row of pmx_Product_Type (action code 1) or a new
// type under ParentTypeID (0).
class TSet_GoodsTypeForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_GoodsTypeForm(TDM_GoodsForm* goods, QWidget* parent = nullptr);

    QString ParentTypeID = QStringLiteral("-1");
    bool Saved = false;
    FieldLineEdits Fields;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_GoodsForm* m_goods;
    bool m_started = false;
};
