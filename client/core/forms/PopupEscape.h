#pragma once

#include <QObject>

class QEvent;

// Esc on an open drop-down (a combo box's list, a date box's calendar) closes the drop-down
// while Qt looks for a shortcut, before the key itself is delivered; the key then reaches the
// window behind, whose Esc would close it too. This watch, installed once for the whole
// program, marks such a key and swallows it, so that Esc closes the drop-down only.
class PopupEscape : public QObject
{
    Q_OBJECT

public:
    // Installs the watch on the application (once; later calls do nothing).
    static void install();
    // Whether this key press is the Esc that just closed a drop-down (other watchers of
    // the whole program's keys ask before they act on Esc).
    static bool closedPopUp(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PopupEscape(QObject* parent);
};
