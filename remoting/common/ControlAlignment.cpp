/*
 * Finds the widest rectangle first, then measures every left back from its right edge.
 */
#include "ControlAlignment.h"

namespace kestrel {

QList<int> AlignedRightLefts(const QList<QRect>& geometries)
{
    QList<int> lefts;
    if (geometries.isEmpty())
        return lefts;
    qsizetype widest = 0;
    for (qsizetype i = 1; i < geometries.size(); ++i) {
        if (geometries[i].width() > geometries[widest].width())
            widest = i;
    }
    // QRect::right() is one less than this sum; x 10 and width 50 give 60.
    const int edge = geometries[widest].x() + geometries[widest].width();
    for (const QRect& rect : geometries)
        lefts.append(edge - rect.width());
    return lefts;
}

} // namespace kestrel
