#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kestrel {
class DataSet;
}

// The rights of a user: each rights group holds, per right class ("rot..."), a bit mask of
// the actions its members may perform, and lists the users whose records they may see.
class RightsModel
{
public:
    enum Bit
    {
        BitInsert = 1,
        BitEdit = 2,
        BitDelete = 4,
        BitReview = 8,
        BitSystem = 16,
        BitList = 32,
    };

    // Kind 0 (an operation) with Action 0 insert, 1 edit, 2 delete, 3 list; kind 1 review;
    // kind 2 system (Action ignored). 0 for any other combination.
    static int RightBit(int kind, int action);
    // True when rightType is above 0 and holds the bit of kind and action.
    static bool HasRight(int rightType, int kind, int action);
    // The kind and action of a bit (RightBit's inverse); false for no single bit.
    static bool KindAndAction(int bit, int* kind, int* action);
    // Whether a menu may offer an operation on a table (kestrel::WriteRule::Insert, Update
    // or Delete): the user holds one of the rights that enable it there, as the table's
    // write rule names them (kestrel::TableRights). has(class, kind, action) asks the user's
    // rights.
    using RightCheck = std::function<bool(const QString&, int, int)>;
    static bool TableAllows(const RightCheck& has, const QString& table, int operation);
    // The check box name of a class and bit in the rights window: "rotX__INSERT" ...
    static QString CheckBoxName(const QString& rightClass, int bit);

    // The inside of an "in" condition: the current user's key first, then the visible
    // users' keys, each a SQL literal.
    static QString QueryRightUserList(const QString& currentUserId,
                                      const QStringList& visibleUserIds);

    // The data sets the checks read: pmx_Right_UserRight, pmx_Right_Class, pmx_Right_Group
    // rows (pmx_Right_GroupEx: the logged-in user's group) and pmx_Right_QueryRight.
    struct DataSets
    {
        kestrel::DataSet* userRight = nullptr;
        kestrel::DataSet* rightClass = nullptr;
        kestrel::DataSet* groupEx = nullptr;
        kestrel::DataSet* queryRight = nullptr;
    };

    explicit RightsModel(const DataSets& sets) : m_sets(sets) {}

    // Opens groupEx when it is closed (with the logged-in user's group as its condition).
    void setGroupExOpener(std::function<void(kestrel::DataSet&)> opener)
    {
        m_openGroupEx = std::move(opener);
    }
    // Opens the right classes when a check finds them closed (they are loaded at start-up,
    // but a reload that failed leaves them so).
    void setRightClassOpener(std::function<void(kestrel::DataSet&)> opener)
    {
        m_openRightClass = std::move(opener);
    }

    bool UserHasRight(const QString& userId, const QString& rightClassName, int kind,
                      int action) const;
    bool GroupHasRight(const QString& groupId, const QString& rightClassName, int kind, int action,
                       kestrel::DataSet& groupRights) const;
    // Keeps only the rows of groupId in view; the filter stays in force.
    static void FilterByRightModule(const QString& groupId, kestrel::DataSet& dataSet);
    QString GetQueryRightUserList(const QString& currentUserId, const QString& userId) const;

    // The rights group of a user; empty when the user has no rights row.
    QString groupOfUser(const QString& userId) const;

private:
    DataSets m_sets;
    std::function<void(kestrel::DataSet&)> m_openGroupEx;
    std::function<void(kestrel::DataSet&)> m_openRightClass;
};
