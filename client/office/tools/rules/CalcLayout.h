#pragma once

#include "CalcEngine.h"

#include <QRect>
#include <QSize>

#include <array>

// Where the calculator panel puts its display, memory indicator and keys for a size, a gap
// between keys and the options. A key the layout does not place keeps an empty rectangle.
struct CalcLayout
{
    QRect display;
    QRect memoryBox;
    QRect memoryLabel;
    std::array<QRect, kCalcButtonCount> keys{};

    // textHeight is the height of "M" in the panel's font (centres the memory label).
    static CalcLayout Arrange(QSize size, int margin, TfcCalcOptions options, int textHeight);
};
