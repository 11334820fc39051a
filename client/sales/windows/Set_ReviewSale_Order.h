#pragma once

#include "Set_SaleManger.h"

// "审核销售单": a submitted sales order approved, or its approval cancelled, from the review
// queue: the sales editor in review mode. Approving takes the order's quantities out of the
// stock, cancelling puts back those of every product still there.
class TSet_ReviewSale_OrderForm : public TSet_SaleMangerform
{
    Q_OBJECT

public:
    explicit TSet_ReviewSale_OrderForm(TDM_ClientForm& client, QWidget* parent = nullptr);
};
