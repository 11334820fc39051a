/*
 * Gives the sales collection dialog its own object name and title for recording payments.
 */
#include "Set_Stock_Gathering.h"

TSet_Stock_GatheringForm::TSet_Stock_GatheringForm(OrderStore& store, QWidget* parent)
    : TSet_Sale_GatheringForm(store, parent)
{
    setObjectName(QStringLiteral("Set_Stock_GatheringForm"));
    setWindowTitle(QStringLiteral("设置付款记录"));
}
