#pragma once

#include <QList>
#include <QRect>

namespace kestrel {

// Right-aligns a column of controls on the widest one: its right edge (left + width) becomes
// every control's right edge. Returns the new left of each geometry, in the same order.
QList<int> AlignedRightLefts(const QList<QRect>& geometries);

} // namespace kestrel
