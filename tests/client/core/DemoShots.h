#pragma once

// What the demo programs share: where their pictures go and how a window becomes one.

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace demo {

// The folder named first on the command line, else the current one.
inline QDir outputFolder(int argc, char** argv)
{
    return QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
}

// Shows widget, lets it lay itself out and paint, and saves it as out/name.png.
inline void save(QWidget* widget, const QDir& out, const QString& name)
{
    widget->show();
    QApplication::processEvents();
    widget->grab().save(out.filePath(name + QStringLiteral(".png")));
}

} // namespace demo
