#pragma once

#include "Set_Sale_Gathering.h"

// One payment made against a purchase order: the payer is the user who records it and
// the maker is chosen; no collector is asked for.
class TSet_Stock_GatheringForm : public TSet_Sale_GatheringForm
{
    Q_OBJECT

public:
    explicit TSet_Stock_GatheringForm(OrderStore& store, QWidget* parent = nullptr);
};
