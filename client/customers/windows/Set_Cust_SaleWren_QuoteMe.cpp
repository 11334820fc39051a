/*
 * Sets up the quote dialog for our own quotes, passing false as the base form's competitor flag.
 */
#include "Set_Cust_SaleWren_QuoteMe.h"

TSet_Cust_SaleWren_QuoteMeForm::TSet_Cust_SaleWren_QuoteMeForm(TDM_CustManageForm& module,
                                                               QWidget* parent)
    : TSet_Cust_SaleWren_QuoteForm(module, false, parent)
{
    setObjectName(QStringLiteral("Set_Cust_SaleWren_QuoteMeForm"));
    setWindowTitle(QStringLiteral("设置产品报价"));
}
