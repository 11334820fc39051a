/*
 * Puts the purchase editor into review mode after its base is built.
 */
#include "Set_ReviewStock_Order.h"

TSet_ReviewStock_OrderForm::TSet_ReviewStock_OrderForm(TDM_ClientForm& client, QWidget* parent)
    : TSet_StockMangerForm(client, parent)
{
    setObjectName(QStringLiteral("Set_ReviewStock_OrderForm"));
    beginReview();
}
