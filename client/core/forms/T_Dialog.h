#pragma once

#include "T_Root.h"

// A plain modal dialog of the client: the root window's behaviour and nothing more.
class TT_DialogForm : public TT_RootForm
{
    Q_OBJECT

public:
    explicit TT_DialogForm(QWidget* parent = nullptr);
};
