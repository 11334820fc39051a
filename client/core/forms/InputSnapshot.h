#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QWidget;

// What the input controls of a window hold at one moment, to tell later whether the user
// changed anything since: texts of edits, memos, combo and spin boxes, the state of
// checkable buttons, and any change to the rows of its grids and lists. Controls made after
// the snapshot count as unchanged; a control that went away counts as changed.
class InputSnapshot
{
public:
    InputSnapshot() = default;
    ~InputSnapshot();
    InputSnapshot(const InputSnapshot&) = delete;
    InputSnapshot& operator=(const InputSnapshot&) = delete;

    void take(QWidget* window);
    // Takes the snapshot just before the first key, click, wheel turn or typed text that
    // reaches the window (not its pop-ups or the dialogs it opens): by then whatever the
    // window loads when shown is in place.
    void takeAtFirstInput(QWidget* window);
    void clear();
    bool isTaken() const { return m_taken; }
    // False when nothing was taken.
    bool differs() const;

    // The value a control is compared by; invalid for a control that holds no input.
    static QVariant valueOf(const QWidget* control);

private:
    void watchModels(QWidget* window);

    bool m_taken = false;
    bool m_modelChanged = false;
    QObject* m_watcher = nullptr;
    QList<QPair<QPointer<QWidget>, QVariant>> m_values;
    QList<QMetaObject::Connection> m_connections;
};
