/*
 * Builds a small fixed-size window filled edge to edge by one calculator widget, which is a child
 * of the form and is destroyed with it.
 */
#include "ToolsCalc.h"

#include "fcCalculator.h"

#include <QVBoxLayout>

TToolsCalcForm::TToolsCalcForm(TDM_ClientForm*, QWidget* parent) : TT_DialogForm(parent)
{
    setWindowTitle(QStringLiteral("计算器"));
    // A tool beside the client's windows: the base dialog would block them.
    setModal(false);
    // Adds to the flags already set; changing flags hides a visible window, so it is done before
    // the first show.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_calculator = new TfcCalculator(this);
    m_calculator->setObjectName(QStringLiteral("fcCalculator"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    m_calculator->setFont(font);
    m_calculator->setPanelColor(QColor(230, 234, 216));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calculator);
    setFixedSize(253, 225);
}
