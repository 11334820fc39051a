/*
 * Turns the sales editor into the review dialog once the base constructor has finished.
 */
#include "Set_ReviewSale_Order.h"

TSet_ReviewSale_OrderForm::TSet_ReviewSale_OrderForm(TDM_ClientForm& client, QWidget* parent)
    : TSet_SaleMangerform(client, parent)
{
    setObjectName(QStringLiteral("Set_ReviewSale_OrderForm"));
    setWindowTitle(QStringLiteral("审核销售单"));
    beginReview();
}
