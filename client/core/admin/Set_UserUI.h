#pragma once

#include "T_Set.h"

#include <QList>

class QPushButton;
class QRadioButton;
class UiStyleManager;

// The UI-style dialog: five looks to choose from; "应 用" shows the choice at once and
// keeps the dialog open, OK applies and closes.
class TSet_UserUIForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_UserUIForm(UiStyleManager* styles, QWidget* parent = nullptr);

    // The choice number of the checked button: BlueGlass 0, DeepBlue 1, MacOS 2,
    // Protein 3, WinXP 4; 1 when none is checked.
    int choiceNumber() const;
    void ApplyStyleChoice();

    QRadioButton* styleButton(int choice) const { return m_buttons.value(choice); }
    QPushButton* applyButton() const { return m_apply; }

    void SaveData() override { ApplyStyleChoice(); }

protected:
    void FormShow() override;

private:
    UiStyleManager* m_styles;
    QList<QRadioButton*> m_buttons;
    QPushButton* m_apply = nullptr;
};
