#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the main window's side bars and menus open: one row per navigation tag with the
// window it opens, the right class whose system right it needs, and how it opens. Plain
// data, so that the rules can be read and checked without a window.
enum class NavKind
{
    List,  // a child window of the frame; a second open brings it to the top
    Modal, // created, shown modally and freed
    Tool   // a free-standing window; a second open brings it to the top
};

struct NavEntry
{
    int tag = -1;
    QStringList captions; // the entry captions ("客户管理", "客户进程" for tag 0)
    QString windowClass;  // e.g. "TBaseDataForm"
    QString rightClass;   // empty: no right check
    NavKind kind = NavKind::List;
    bool telephony = false;   // shown only while telephony is on
    bool hidden = false;      // never shown (tag 13)
    bool networkOnly = false; // hidden in the local run mode ("智能短信设置")

    // The object name an open instance carries: the class name without its "T".
    QString instanceName() const { return windowClass.mid(1); }
    // The tag whose registered window this entry opens (43 is a second road to 17).
    int windowTag() const { return tag == 43 ? 17 : tag; }
};

// A button of a side-bar group.
struct SideButton
{
    int tag = -1;
    QString caption;
    bool disabled = false; // always disabled (returns, contract analysis)
    bool compactOnly = false;
};

struct SideGroup
{
    QString caption;
    int fullHeight = 0;
    int compactHeight = 0;
    QList<SideButton> buttons;
};

struct MenuGroup
{
    QString caption; // "客户管理", ... as in the menu bar
    QList<int> tags;
};

class NavigationTable
{
public:
    static const QList<NavEntry>& entries();
    // Null for a tag that opens nothing (19, 21, 28, 33 to 35, 39, ...).
    static const NavEntry* find(int tag);

    // The six groups of the side bars, in order; the first is open at start.
    static const QList<SideGroup>& sideGroups();
    // The window menus of the menu bar, in order.
    static const QList<MenuGroup>& menuGroups();

    static QString refusalText()
    {
        return QStringLiteral("您没有使用该功能的权限，请与系统管理员联系！");
    }

    // The full side bar from this screen width on; the compact one below it.
    static constexpr int kFullSideBarWidth = 1024;
    static bool useFullSideBar(int screenWidth) { return screenWidth >= kFullSideBarWidth; }
};
