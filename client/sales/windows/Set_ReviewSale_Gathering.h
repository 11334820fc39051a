#pragma once

#include "ReviewRecordDialog.h"
#include "Set_Sale_Gathering.h"

// "审核收款记录": a collection of a sales order approved from the review queue.
class TSet_ReviewSale_GatheringForm : public ReviewRecordDialog<TSet_Sale_GatheringForm>
{
    Q_OBJECT

public:
    explicit TSet_ReviewSale_GatheringForm(OrderStore& store, QWidget* parent = nullptr);
};
