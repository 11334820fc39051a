/*
 * Makes a bold heading label, enlarging its starting point size by 1.3, so 10 becomes 13.
 */
#include "WizardTitle.h"

#include <QLabel>

QLabel* wizardTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}
