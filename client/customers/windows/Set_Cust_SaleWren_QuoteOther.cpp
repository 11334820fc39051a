/*
 * Sets up the quote dialog for competitors' quotes, passing true as the base form's competitor
 * flag.
 */
#include "Set_Cust_SaleWren_QuoteOther.h"

TSet_Cust_SaleWren_QuoteOtherForm::TSet_Cust_SaleWren_QuoteOtherForm(TDM_CustManageForm& module,
                                                                     QWidget* parent)
    : TSet_Cust_SaleWren_QuoteForm(module, true, parent)
{
    setObjectName(QStringLiteral("Set_Cust_SaleWren_QuoteOtherForm"));
    setWindowTitle(QStringLiteral("设置竞争对手报价"));
}
