#pragma once

#include "T_Root.h"

#include <QPointer>

#include <functional>

class QAction;
class TFilterForm;

// The list window, a child of the main window. It owns a find dialog, shows its record
// count in the first panel of the main window's status bar and offers what the main
// window's toolbar calls: find, refresh. Closing a list window destroys it.
class TT_MDIForm : public TT_RootForm
{
    Q_OBJECT

public:
    explicit TT_MDIForm(QWidget* parent = nullptr);

    TFilterForm* FindDialog = nullptr;

    // Shows the record count; the base shows nothing (ClearStatus). List windows call
    // ShowRecordCount with the data set of their visible page.
    virtual void ShowStatus();
    virtual void ClearStatus();
    // The find dialog, modally; then the record count again. Windows set
    // FindDialog->Grid and FieldName for their visible page beforehand.
    virtual void Find();
    // Reloads the window's data sets (refresh button, F5).
    virtual void RefreshData() {}
    // Enables the window's new, edit and delete actions from the user's rights; the base
    // hands the window to the rights hook when one is installed.
    virtual void UpdateMenuRights();

    // A list window that another window opens (not the navigation): inside the main
    // window like the others, as a window of its own when the program runs none (tests).
    // Shows it and makes it the active one.
    static void ShowInMainWindow(TT_MDIForm* window);
    // Brings an open list window to the front, inside the main window or not.
    static void BringToFront(TT_MDIForm* window);

    // "共" + count + "条记录" (or "共计" + ...), as list windows report their rows.
    static QString recordCountText(int count, bool totalWording = false);
    void ShowRecordCount(int count, bool totalWording = false);

    // Where the first panel of the main window's status bar is written; the main window
    // installs it. Without one the text goes nowhere.
    using StatusSink = std::function<void(const QString& text)>;
    static void setStatusSink(StatusSink sink);
    static void showStatusText(const QString& text);

    // The rights model's check of a list window's menu items. The main window installs
    // one that runs ApplyMenuRights with the logged-in user's operation rights.
    using MenuRightsHook = std::function<void(TT_MDIForm* window)>;
    static void setMenuRightsHook(MenuRightsHook hook);

    // The usual menu of a list window, as the hook enables it: "新增" with the insert right
    // of the right class, "编辑" and "删除" with the edit and delete rights and a list that
    // has rows. A window with other menus overrides UpdateMenuRights.
    struct MenuRights
    {
        QString rightClass;
        QPointer<QAction> newAction;
        QPointer<QAction> editAction;
        QPointer<QAction> deleteAction;
        std::function<bool()> listHasRows; // none: the list counts as empty
    };
    void setMenuRights(MenuRights rights) { m_menuRights = std::move(rights); }
    const MenuRights& menuRights() const { return m_menuRights; }
    // hasRight(rightClass, action): the operation right (0 insert, 1 edit, 2 delete). A
    // window without a right class is left alone.
    using RightCheck = std::function<bool(const QString& rightClass, int action)>;
    void ApplyMenuRights(const RightCheck& hasRight);

protected:
    void FormActivate() override;
    void FormClose() override;

private:
    MenuRights m_menuRights;
};
