#include "FormLookup.h"

#include "ControlAlignment.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>

namespace kestrel {

bool FormExists(const QString& name)
{
    // List windows live inside the main window's MDI area, so besides the top-level
    // windows the forms held by an MDI subwindow count too.
    const QWidgetList widgets = QApplication::allWidgets();
    for (const QWidget* widget : widgets) {
        if (widget->objectName() != name)
            continue;
        if (widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget) ||
            qobject_cast<const QMdiSubWindow*>(widget->parentWidget()))
            return true;
    }
    return false;
}

void ShowInfoText(const QString& text)
{
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("提示"), text);
}

void AlignControlsRight(const QList<QWidget*>& controls)
{
    QList<QRect> geometries;
    for (const QWidget* control : controls)
        geometries.append(control->geometry());
    const QList<int> lefts = AlignedRightLefts(geometries);
    for (qsizetype i = 0; i < controls.size(); ++i)
        controls[i]->move(lefts[i], controls[i]->y());
}

} // namespace kestrel
