#pragma once

#include <QFont>

// The font of printed output. Chinese text is set in the Simplified Chinese face of the
// CJK font: the collection's other faces map their glyphs to the Kangxi radicals, so a
// PDF set in them copies and searches as the wrong characters.
class PrintFont
{
public:
    // The CJK face alone, for texts that are mostly Chinese.
    static QFont chinese(double pointSize);
    // A Latin face first with the CJK face for the Chinese characters.
    static QFont latinFirst(const QString& latinFamily, double pointSize);
};
