#pragma once

#include <QFont>

// The font of printed output: the Simplified Chinese face of the CJK font for Chinese text.
// That face draws the Kangxi radicals (U+2F00...) with the glyphs of their ideographs, and
// a PDF writer that maps each glyph back to its lowest code point makes 日 金 生 copy as
// the radicals ⽇ ⾦ ⽣, so that nothing in the PDF can be found by search. The face is
// therefore registered once more under a family of its own without the radicals' mapping;
// where the font is not installed, the system's faces of that name stand.
class PrintFont
{
public:
    // The CJK face alone, for texts that are mostly Chinese.
    static QFont chinese(double pointSize);
    // A Latin face first with the CJK face for the Chinese characters.
    static QFont latinFirst(const QString& latinFamily, double pointSize);
};
