#include "FormLookup.h"

#include "ControlAlignment.h"

#include <QApplication>
#include <QMessageBox>

namespace kestrel {

bool FormExists(const QString& name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->objectName() == name)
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
