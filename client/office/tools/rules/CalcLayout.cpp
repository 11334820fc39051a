/*
 * Computes the rectangles of a calculator panel for a given size. Arrange() first derives the
 * column and row counts from the options, then one key width and one row height in a Grid, which
 * arrangeSimple() or arrangeStandard() uses to place the keys. Sizes are whole pixels, so
 * divisions leave a remainder; right-hand keys are measured from the right edge, and the remainder
 * ends up in a gap or a shortened key. Parts that the options leave out are not assigned a
 * rectangle.
 */
#include "CalcLayout.h"

#include <cstdlib>

namespace {

// The measures shared by the arrangers: panel size W and H, margin m, key width p and row height
// h. Row 0 starts 5 pixels from the top, and firstKeyRow is the row where the digit block begins.
struct Grid
{
    int W, H, m, p, h;
    int firstKeyRow;
    int top(int row) const { return 5 + row * (h + m); }
};

void place(CalcLayout& layout, TfcCalcButtonType type, int left, int top, int width, int height)
{
    layout.keys[type] = QRect(left, top, width, height);
}

// Rows of four keys below the top row, left to right; btNone leaves the column empty.
void placeRows(CalcLayout& layout, const Grid& g, const TfcCalcButtonType rows[][4], int rowCount,
               const int lefts[4])
{
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (rows[r][c] != btNone)
                place(layout, rows[r][c], lefts[c], g.top(g.firstKeyRow + r), g.p, g.h);
        }
    }
}

void arrangeSimple(CalcLayout& layout, const Grid& g)
{
    const TfcCalcButtonType rows[4][4] = {{bt7, bt8, bt9, btDivide},
                                          {bt4, bt5, bt6, btMultiply},
                                          {bt1, bt2, bt3, btSubtract},
                                          {bt0, btDecimal, btPlusMinus, btAdd}};
    // The fourth column hangs on the right edge. At width 200 and margin 5 the keys are 43 wide,
    // the third ends at 144 and the fourth starts at 152, so the 3 spare pixels widen that gap.
    const int lefts[4] = {5, 5 + g.p + g.m, 5 + 2 * (g.p + g.m), g.W - 5 - g.p};
    placeRows(layout, g, rows, 4, lefts);
    const int w3 = (g.W - 3 * g.m) / 3;
    const int last = g.top(g.firstKeyRow + 4);
    // The first key gives up the pixels that do not fit. At width 200 and margin 5, w3 is 61 and
    // this key 58, so it ends at 63 and Back starts at 68.
    place(layout, btClearAll, 5, last, w3 - std::abs(g.W - 3 * w3 - 2 * g.m - 10), g.h);
    place(layout, btBackspace, g.W - 2 * w3 - g.m - 5, last, w3, g.h);
    place(layout, btEquals, g.W - w3 - 5, last, w3, g.h);
}

void arrangeStandard(CalcLayout& layout, const Grid& g, bool hideMemory, int textHeight)
{
    const int W = g.W, m = g.m, p = g.p, h = g.h;
    const int topRow = g.top(g.firstKeyRow - 1);
    int w3 = (W - 15 - p - 3 * m) / 3;
    int digitLeft[3];
    if (hideMemory) {
        w3 = (W - 3 * m) / 3;
        place(layout, btBackspace, 5, topRow, w3 - std::abs(W - 3 * w3 - 2 * m - 10), h);
        for (int c = 0; c < 3; ++c)
            digitLeft[c] = 5 + c * (p + m);
    } else {
        layout.memoryBox = QRect(5, topRow + 1, p, h - 1);
        layout.memoryLabel = QRect(5, topRow + (h - textHeight) / 2, p, h);
        place(layout, btBackspace, W - 5 - 3 * w3 - 2 * m, topRow, w3, h);
        // The slack moves the digits left until the 7 column lines up with Back. At width 200,
        // margin 5 and p 26, w3 is 48 and the slack 4, which puts both at 41.
        int slack = 3 * w3 - 5 * p - 2 * m;
        if (slack < 1)
            slack = 0;
        for (int c = 0; c < 3; ++c)
            digitLeft[c] = W - 5 - (5 - c) * p - (4 - c) * m - slack;
    }
    place(layout, btClear, W - 5 - 2 * w3 - m, topRow, w3, h);
    place(layout, btClearAll, W - 5 - w3, topRow, w3, h);

    const TfcCalcButtonType rows[4][6] = {
        {btMClear, bt7, bt8, bt9, btDivide, btSqrt},
        {btMRecall, bt4, bt5, bt6, btMultiply, btPercent},
        {btMStore, bt1, bt2, bt3, btSubtract, btInverse},
        {btMAdd, bt0, btPlusMinus, btDecimal, btAdd, btEquals},
    };
    const int lefts[6] = {5,        digitLeft[0], digitLeft[1], digitLeft[2], W - 5 - 2 * p - m,
                          W - 5 - p};
    for (int r = 0; r < 4; ++r) {
        // Column 0 holds the memory keys and is skipped when they are hidden.
        for (int c = hideMemory ? 1 : 0; c < 6; ++c)
            place(layout, rows[r][c], lefts[c], g.top(g.firstKeyRow + r), p, h);
    }
}

} // namespace

CalcLayout CalcLayout::Arrange(QSize size, int margin, TfcCalcOptions options, int textHeight)
{
    CalcLayout layout;
    const bool simple = options.testFlag(cboSimpleCalc);
    const bool hideMemory = !simple && options.testFlag(cboHideMemory);
    const bool hideEditor = options.testFlag(cboHideEditor);
    // The simple panel has no memory column, so cboHideMemory makes no difference to it.
    const int columns = simple ? 4 : hideMemory ? 5 : 6;
    const int rows = hideEditor ? 5 : 6;
    Grid g{size.width(), size.height(), margin, 0, 0, hideEditor ? 0 : 1};
    // Six columns give up 15 pixels instead of 10: 5 at each edge and 5 more to set the memory
    // column apart. Width 200 with margin 5 gives 160 / 6 = 26.
    g.p =
        columns == 6 ? (g.W - 15 - 5 * margin) / 6 : (g.W - 10 - (columns - 1) * margin) / columns;
    g.h = (g.H - 10 - (rows - 1) * margin) / rows;
    if (!hideEditor)
        layout.display = QRect(5, g.top(0), g.W - 10, g.h);
    if (simple)
        arrangeSimple(layout, g);
    else {
        // The top key row holds Back, CE and C; the four rows below it the rest.
        g.firstKeyRow += 1;
        arrangeStandard(layout, g, hideMemory, textHeight);
    }
    return layout;
}
