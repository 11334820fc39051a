#pragma once

#include "ReviewRecordDialog.h"
#include "Set_Stock_Gathering.h"

// "审核付款记录": a payment of a purchase order approved from the review queue.
class TSet_ReviewStock_GatheringForm : public ReviewRecordDialog<TSet_Stock_GatheringForm>
{
    Q_OBJECT

public:
    explicit TSet_ReviewStock_GatheringForm(OrderStore& store, QWidget* parent = nullptr);
};
