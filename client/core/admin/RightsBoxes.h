#pragma once

#include <RightsOffer.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The rules of the rights window's check boxes. Each box is named after a right class and
// an action word, "rotCustomers__Insert"; the word gives the bit of the group's mask for
// that class. A box's state is only ever read from the mask and written back as a whole
// mask of the class, recomputed from every box of the class.
class RightsBoxes
{
public:
    // The boxes themselves are the write rules' list of what may be granted.
    using Visibility = kestrel::RightsOffer::Visibility;
    using Box = kestrel::RightsOffer::Box;
    using List = kestrel::RightsOffer::List;

    static constexpr const char* Separator = kestrel::RightsOffer::Separator;

    // The bit of an action word, letter case ignored; 0 for a word that is none.
    static int ActionBit(const QString& actionWord);
    // Splits a box name at "__"; false when the name has no "__", an empty class or an
    // unknown action word.
    static bool SplitName(const QString& boxName, QString* rightClass, QString* actionWord);
    // The kind and action of the rights check for an action word (insert, edit, delete,
    // list: kind 0 with action 0 to 3; review: kind 1; system: kind 2).
    static bool KindAndAction(const QString& actionWord, int* kind, int* action);
    // The mask of rightClass from the state of the window's boxes (name, checked): the sum
    // of the bits of every checked box of that class (class compared ignoring case). Boxes
    // of other classes and names that are no box do not count; a bit counts once.
    static int MaskOf(const QString& rightClass, const QList<QPair<QString, bool>>& boxes);
    // Whether a box of that visibility is shown.
    static bool IsShown(Visibility visibility, bool telephonyOn, bool financeLink);

    // The window's lists, in page order.
    static QList<List> Lists();
    // Every right class named by a box, once, in list order.
    static QStringList RightClasses();

    // The general managers' group: its rights, query rights and the group itself stay.
    static QString protectedGroupName() { return QStringLiteral("总经理"); }
    static bool IsProtectedGroup(const QString& groupName);
    // The administrator and the recycle account.
    static bool IsBuiltInAccount(const QString& userName);

    static QString allBoxCaption() { return QStringLiteral("全部"); }
    static QString groupTreeRoot() { return QStringLiteral("权限组"); }
    static QString builtInAccountText() { return QStringLiteral("系统默认帐户，不能修改！"); }
    static QString protectedGroupText()
    {
        return QStringLiteral("系统默认权限组，不能修改或删除！");
    }
    static QString noGroupText() { return QStringLiteral("请先选择权限组！"); }
    static QString groupInUseText() { return QStringLiteral("该权限组已经使用，不能删除！"); }
    static QString groupUseUncheckedText()
    {
        return QStringLiteral("无法确认该权限组是否已经使用，不能删除！");
    }
    static QString deleteAccountQuestion() { return QStringLiteral("确实要删除该用户吗？"); }
    static QString deleteGroupQuestion() { return QStringLiteral("确实要删除该权限组吗？"); }
};
