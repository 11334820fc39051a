#pragma once

#include <T_Dialog.h>

class TDM_ClientForm;
class TfcCalculator;

// The desk calculator window: stays on top, not modal, and only hides when closed so the
// next opening finds the same calculation and memory.
class TToolsCalcForm : public TT_DialogForm
{
    Q_OBJECT

public:
    explicit TToolsCalcForm(TDM_ClientForm* client = nullptr, QWidget* parent = nullptr);

    TfcCalculator* calculator() const { return m_calculator; }

private:
    TfcCalculator* m_calculator;
};
