/*
 * Gives the payment dialog its own object name and title for use in review.
 */
#include "Set_ReviewStock_Gathering.h"

TSet_ReviewStock_GatheringForm::TSet_ReviewStock_GatheringForm(OrderStore& store, QWidget* parent)
    : ReviewRecordDialog<TSet_Stock_GatheringForm>(store, parent)
{
    setObjectName(QStringLiteral("Set_ReviewStock_GatheringForm"));
    setWindowTitle(QStringLiteral("审核付款记录"));
}
