#pragma once

#include "OrderEditor.h"

// The purchase order editor: the shared order editor with the purchase rules (amount from
// price, discount and quantity only, no expense or profit), the approver shown, and a
// total that is only computed.
class TSet_StockMangerForm : public TOrderEditorForm
{
    Q_OBJECT

public:
    explicit TSet_StockMangerForm(TDM_ClientForm& client, QWidget* parent = nullptr);
};
