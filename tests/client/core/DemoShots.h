#pragma once

// What the demo programs share: where their pictures go and how a window becomes one.

#include "T_MDI.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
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

// Makes main the desk's frame: its title, a status bar the MDI windows write to, and the
// MDI area (returned) the windows open in.
inline QMdiArea* deskFrame(QMainWindow& main)
{
    main.setWindowTitle(QStringLiteral("KestrelDesk"));
    auto* status = new QLabel(&main);
    main.statusBar()->addWidget(status, 1);
    TT_MDIForm::setStatusSink([status](const QString& text) { status->setText(text); });
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    return area;
}

} // namespace demo
