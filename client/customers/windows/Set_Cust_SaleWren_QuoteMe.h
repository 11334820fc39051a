#pragma once

#include "Set_Cust_SaleWren_Quote.h"

// "设置产品报价": an own quote of an opportunity, its lines our products.
class TSet_Cust_SaleWren_QuoteMeForm : public TSet_Cust_SaleWren_QuoteForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_SaleWren_QuoteMeForm(TDM_CustManageForm& module, QWidget* parent = nullptr);
};
