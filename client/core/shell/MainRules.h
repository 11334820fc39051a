#pragma once

#include <QDateTime>
#include <QString>
#include <Qt>

struct NavEntry;

// What the main window's application-wide input hooks do, decided from plain facts about
// the key and the focused control, and the other small rules of the frame window.
class MainRules
{
public:
    enum class Focus
    {
        None,
        Grid,     // a data grid
        Memo,     // a multi-line text editor
        Button,   // a push button, check box, radio button
        Password, // a line edit that hides what is typed
        Editing,  // a control that ends its own edit with Enter or Esc (a typed date)
        Other     // any other control (line edits, combo boxes, date edits ...)
    };

    enum class Action
    {
        None,           // the key goes on as usual
        Refresh,        // F5: the "刷新" button
        Find,           // Ctrl+F: the "查找" button
        ConfirmDialog,  // Ctrl+Enter, or Enter in a password box, in an edit dialog: its OK
        CancelDialog,   // Esc in an edit dialog: its Cancel button
        NextControl,    // Enter: the focus moves on in tab order (then the grid rule)
        NextGridColumn, // Enter in a grid: one column to the right, wrapping
    };

    // editDialogActive: the active window is an edit dialog (TT_SetForm). Enter in a
    // password box confirms: in an edit dialog through its OK, elsewhere (the login) the
    // box's own window acts on it.
    static Action keyAction(int key, Qt::KeyboardModifiers modifiers, bool editDialogActive,
                            Focus focus);
    // Whether the hook swallows the key for this action.
    static bool consumes(Action action) { return action != Action::None; }

    // One column to the right; from the last back to the first.
    static int nextGridColumn(int column, int columnCount);
    // The record a wheel message moves to: towards the user (angleDeltaY < 0) the next,
    // away from the user the previous, never past either end. -1 for an empty data set.
    static int wheelRecord(int recNo, int recordCount, int angleDeltaY);

    // "当前时间：" + yyyy-MM-dd HH:mm:ss
    static QString clockText(const QDateTime& time);
    static QString userText(const QString& userName)
    {
        return QStringLiteral("当前用户：") + userName;
    }
    static constexpr int kServerClockMs = 150000;
    static constexpr int kTickMs = 1000;

    // The background picture for the screen width: one for exactly 800 pixels, one for
    // exactly 1024, one for any other width; narrower than 1024 every row sits 30 higher.
    static QString backgroundPicture(int screenWidth);
    static int backgroundRowOffset(int screenWidth) { return screenWidth < 1024 ? -30 : 0; }

    // Whether a navigation entry shows in the menus.
    static bool menuEntryVisible(const NavEntry& entry, bool telephonyOn, bool localRunMode);

    static QString closeQuestion() { return QStringLiteral("确实要退出客户关系管理系统吗？"); }
};
