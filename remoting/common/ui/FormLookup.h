#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace kestrel {

// True when a window of the application (a top-level window or a form in an MDI area)
// carries this object name (exact comparison).
bool FormExists(const QString& name);

// Shows text in the information box "提示".
void ShowInfoText(const QString& text);

// Right-aligns the controls on the right edge of the widest one (AlignedRightLefts).
void AlignControlsRight(const QList<QWidget*>& controls);

} // namespace kestrel
