/*
 * Gives the collection dialog its own object name and title for use in review.
 */
#include "Set_ReviewSale_Gathering.h"

TSet_ReviewSale_GatheringForm::TSet_ReviewSale_GatheringForm(OrderStore& store, QWidget* parent)
    : ReviewRecordDialog<TSet_Sale_GatheringForm>(store, parent)
{
    setObjectName(QStringLiteral("Set_ReviewSale_GatheringForm"));
    setWindowTitle(QStringLiteral("审核收款记录"));
}
