/*
 * Turns plain facts about input, screen and run mode into decisions for the frame window. Each
 * function works from its arguments alone and keeps no state, so calls need no particular order. A
 * key press becomes an Action that the caller must carry out, while grid and wheel moves become
 * zero-based positions, or -1 when there is nothing to move in.
 */
#include "MainRules.h"

#include "NavigationTable.h"

MainRules::Action MainRules::keyAction(int key, Qt::KeyboardModifiers modifiers,
                                       bool editDialogActive, Focus focus)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_F5:
        return Action::Refresh;
    case Qt::Key_F:
        return ctrl ? Action::Find : Action::None;
    case Qt::Key_Escape:
        // In an Editing control Esc passes through, so it can end that edit without cancelling the
        // whole dialog.
        return editDialogActive && focus != Focus::Editing ? Action::CancelDialog : Action::None;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tested before the focus, so Ctrl+Enter confirms even from a memo or grid, where plain
        // Enter acts differently.
        if (ctrl) {
            return editDialogActive ? Action::ConfirmDialog : Action::None;
        }
        switch (focus) {
        case Focus::Grid:
            return Action::NextGridColumn;
        case Focus::Password:
            return editDialogActive ? Action::ConfirmDialog : Action::None;
        case Focus::Other:
            return Action::NextControl;
        case Focus::None:
        case Focus::Editing:
        case Focus::Memo:
        case Focus::Button:
            return Action::None;
        }
        return Action::None;
    default:
        return Action::None;
    }
}

int MainRules::nextGridColumn(int column, int columnCount)
{
    if (columnCount <= 0) {
        return -1;
    }
    // With 4 columns, 1 gives 2, while 3, -1 and 9 all give 0.
    if (column < 0 || column >= columnCount - 1) {
        return 0;
    }
    return column + 1;
}

int MainRules::wheelRecord(int recNo, int recordCount, int angleDeltaY)
{
    if (recordCount <= 0) {
        return -1;
    }
    // Clamping comes first: with 10 records, recNo -1 counts as 0, so scrolling towards the user
    // gives 1.
    const int current = qBound(0, recNo, recordCount - 1);
    if (angleDeltaY < 0) {
        return qMin(current + 1, recordCount - 1);
    }
    if (angleDeltaY > 0) {
        return qMax(current - 1, 0);
    }
    return current;
}

QString MainRules::clockText(const QDateTime& time)
{
    return QStringLiteral("当前时间：") + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString MainRules::backgroundPicture(int screenWidth)
{
    if (screenWidth == 800) {
        return QStringLiteral(":/kestrel/main/background800.png");
    }
    if (screenWidth == 1024) {
        return QStringLiteral(":/kestrel/main/background1024.png");
    }
    return QStringLiteral(":/kestrel/main/background.png");
}

bool MainRules::menuEntryVisible(const NavEntry& entry, bool telephonyOn, bool localRunMode)
{
    if (entry.hidden) {
        return false;
    }
    if (entry.telephony && !telephonyOn) {
        return false;
    }
    return !(entry.networkOnly && localRunMode);
}
