/*
 * Filters the application's events in two steps: a shortcut check for Esc while a popup is open
 * sets a flag, and the next key press reads the flag, clears it and is swallowed if it is Esc.
 */
#include "PopupEscape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<PopupEscape> g_watch;
// Set when Esc's shortcut check met an open drop-down; the next key press is that Esc.
bool g_pending = false;

bool isEscape(const QEvent* event)
{
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

} // namespace

PopupEscape::PopupEscape(QObject* parent) : QObject(parent) {}

void PopupEscape::install()
{
    // g_watch turns null when the application deletes the watch, so a later application object
    // gets a new one.
    if (g_watch || !qApp) {
        return;
    }
    g_watch = new PopupEscape(qApp);
    qApp->installEventFilter(g_watch);
}

bool PopupEscape::closedPopUp(const QEvent* event)
{
    return g_pending && event->type() == QEvent::KeyPress && isEscape(event);
}

bool PopupEscape::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    if (event->type() == QEvent::ShortcutOverride && isEscape(event) &&
        QApplication::activePopupWidget()) {
        g_pending = true;
    } else if (event->type() == QEvent::KeyPress) {
        const bool swallow = closedPopUp(event);
        // Cleared on each key press, Esc or not, so one mark covers one key press.
        g_pending = false;
        return swallow;
    }
    return false;
}
