#pragma once

#include "Set_Cust_SaleWren_Quote.h"

// "设置竞争对手报价": a competitor's quote of an opportunity, its lines the competitors'
// products.
class TSet_Cust_SaleWren_QuoteOtherForm : public TSet_Cust_SaleWren_QuoteForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_SaleWren_QuoteOtherForm(TDM_CustManageForm& module,
                                               QWidget* parent = nullptr);
};
