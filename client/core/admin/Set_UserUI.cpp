/*
 * Lets the user pick one of the interface styles and passes the choice to UiStyleManager as a
 * number. That number is a position shared by kChoices and m_buttons, so both must keep the same
 * order. FormShow checks the button of the style in use, and ApplyStyleChoice serves both the
 * apply button and saving.
 */
#include "Set_UserUI.h"

#include "KestrelApplication.h"
#include "UiStyle.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The radio buttons in choice-number order.
constexpr UiStyle kChoices[] = {UiStyle::BlueGlass, UiStyle::DeepBlue, UiStyle::MacOS,
                                UiStyle::Protein, UiStyle::WinXP};
// The fallback choice; it has to remain the index of DeepBlue in kChoices.
constexpr int kDeepBlueChoice = 1;

} // namespace

TSet_UserUIForm::TSet_UserUIForm(UiStyleManager* styles, QWidget* parent)
    : TT_SetForm(parent), m_styles(styles)
{
    setWindowTitle(QStringLiteral("界面风格设置"));
    auto* group = new QGroupBox(contentPanel());
    group->setObjectName(QStringLiteral("suiRadioGroup1"));
    auto* column = new QVBoxLayout(group);
    auto* exclusive = new QButtonGroup(this);
    for (UiStyle style : kChoices) {
        auto* button = new QRadioButton(UiStyleManager::styleName(style), group);
        exclusive->addButton(button);
        column->addWidget(button);
        // Appended in the order of kChoices, so button i stands for kChoices[i].
        m_buttons.append(button);
    }
    auto* content = new QVBoxLayout(contentPanel());
    content->addWidget(group);

    m_apply = new QPushButton(QStringLiteral("应 用"), bottomPanel());
    m_apply->setObjectName(QStringLiteral("suiButton3"));
    m_apply->setAutoDefault(false);
    // Position 1 puts the button after the first item of the bottom panel. The unchecked cast
    // requires that panel to have a horizontal box layout.
    static_cast<QHBoxLayout*>(bottomPanel()->layout())->insertWidget(1, m_apply);
    connect(m_apply, &QPushButton::clicked, this,
            [this] { KestrelApplication::guard([this] { ApplyStyleChoice(); }); });
    resize(300, 260);
}

int TSet_UserUIForm::choiceNumber() const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked()) {
            return i;
        }
    }
    return kDeepBlueChoice;
}

void TSet_UserUIForm::ApplyStyleChoice()
{
    if (m_styles) {
        m_styles->ApplyUIStyle(choiceNumber(), true);
    }
}

void TSet_UserUIForm::FormShow()
{
    TT_SetForm::FormShow();
    // Checked first as the default. If the current style is WinXP, the loop then checks button 4
    // and the exclusive group releases button 1.
    m_buttons[kDeepBlueChoice]->setChecked(true);
    if (m_styles && m_styles->current()) {
        for (int i = 0; i < m_buttons.size(); ++i) {
            if (kChoices[i] == *m_styles->current()) {
                m_buttons[i]->setChecked(true);
            }
        }
    }
    ActionCode = SetFormProtocol::ActionNew;
}
