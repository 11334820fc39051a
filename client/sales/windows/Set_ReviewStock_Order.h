#pragma once

#include "Set_StockManger.h"

// A submitted purchase order approved, or its approval cancelled, from the review queue:
// the purchase editor in review mode. Approving puts the order's quantities into the stock,
// cancelling takes them out; an order naming a product that is gone is refused either way.
class TSet_ReviewStock_OrderForm : public TSet_StockMangerForm
{
    Q_OBJECT

public:
    explicit TSet_ReviewStock_OrderForm(TDM_ClientForm& client, QWidget* parent = nullptr);
};
