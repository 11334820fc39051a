/*
 * Answers whether a user may do something by turning a kind and action into one bit and testing it
 * against the mask stored for the user's group and right class. A user check finds the user's
 * group first, then hands over to the group check, which resolves the class name to its ID and
 * reads the mask. Data sets come from outside and are shared; the checks may open a closed one but
 * leave its filter alone. Whatever cannot be found or read counts as no right.
 */
#include "RightsModel.h"

#include <DataSet.h>
#include <QueryValue.h>
#include <TableRights.h>

using kestrel::DataSet;
using kestrel::LocateOption;
using kestrel::QueryValue;
using kestrel::RecordRef;

int RightsModel::RightBit(int kind, int action)
{
    switch (kind) {
    case 0:
        switch (action) {
        case 0:
            return BitInsert;
        case 1:
            return BitEdit;
        case 2:
            return BitDelete;
        case 3:
            return BitList;
        default:
            return 0;
        }
    case 1:
        return BitReview;
    case 2:
        return BitSystem;
    default:
        return 0;
    }
}

// Tries the combinations through RightBit, so the two cannot drift apart. Review and system ignore
// the action, so they come back with action 0, the first one tried. A mask of several bits, such
// as 3, matches nothing, and the outputs are then left untouched.
bool RightsModel::KindAndAction(int bit, int* kind, int* action)
{
    for (int k = 0; k <= 2; ++k) {
        for (int a = 0; a <= 3; ++a) {
            if (RightBit(k, a) == bit) {
                *kind = k;
                *action = a;
                return true;
            }
        }
    }
    return false;
}

// One held right is enough. A need whose bit has no kind and action is skipped, and a table
// without needs for the operation gives false.
bool RightsModel::TableAllows(const RightCheck& has, const QString& table, int operation)
{
    for (const kestrel::RightNeed& need : kestrel::TableRights::enabling(table, operation)) {
        int kind = 0;
        int action = 0;
        if (KindAndAction(need.bit, &kind, &action) && has(need.rightClass, kind, action))
            return true;
    }
    return false;
}

bool RightsModel::HasRight(int rightType, int kind, int action)
{
    const int bit = RightBit(kind, action);
    // The sign test matters because a negative number has high bits set and would otherwise pass:
    // -1 contains every bit. With 5 (1 + 4), insert and delete are granted and edit is refused.
    return bit != 0 && rightType > 0 && (rightType & bit) != 0;
}

QString RightsModel::CheckBoxName(const QString& rightClass, int bit)
{
    const char* word = nullptr;
    switch (bit) {
    case BitInsert:
        word = "INSERT";
        break;
    case BitEdit:
        word = "EDIT";
        break;
    case BitDelete:
        word = "DELETE";
        break;
    case BitReview:
        word = "REVIEW";
        break;
    case BitSystem:
        word = "SYSTEM";
        break;
    case BitList:
        word = "LIST";
        break;
    default:
        return {};
    }
    return rightClass + QStringLiteral("__") + QLatin1String(word);
}

QString RightsModel::QueryRightUserList(const QString& currentUserId,
                                        const QStringList& visibleUserIds)
{
    // Starting with the current user keeps the list from ever being empty, so the "in" condition
    // stays valid when no other user is visible.
    QString list = QueryValue::sqlLiteral(currentUserId);
    for (const QString& id : visibleUserIds) {
        list += QLatin1Char(',') + QueryValue::sqlLiteral(id);
    }
    return list;
}

QString RightsModel::groupOfUser(const QString& userId) const
{
    DataSet* users = m_sets.userRight;
    if (!users || !users->isActive()) {
        return {};
    }
    const int row = users->findRow({QStringLiteral("User_Sale_Man_ID")}, {userId});
    if (row < 0) {
        return {};
    }
    return users->textAt(row, users->indexOf(u"Right_Module_ID"));
}

bool RightsModel::UserHasRight(const QString& userId, const QString& rightClassName, int kind,
                               int action) const
{
    DataSet* users = m_sets.userRight;
    // A user without a rights row is refused here, before the group rights are opened for nothing.
    if (!users || !users->isActive() ||
        users->findRow({QStringLiteral("User_Sale_Man_ID")}, {userId}) < 0) {
        return false;
    }
    if (!m_sets.groupEx) {
        return false;
    }
    if (!m_sets.groupEx->isActive() && m_openGroupEx) {
        m_openGroupEx(*m_sets.groupEx);
    }
    // Tested again because the opener may be unset or may have failed to open the set.
    if (!m_sets.groupEx->isActive()) {
        return false;
    }
    return GroupHasRight(groupOfUser(userId), rightClassName, kind, action, *m_sets.groupEx);
}

void RightsModel::FilterByRightModule(const QString& groupId, DataSet& dataSet)
{
    const int field = dataSet.indexOf(u"Right_Module_ID");
    // The filter outlives this call, so it captures the group and the field index by value.
    dataSet.setRecordFilter(
        [groupId, field](const RecordRef& row) { return row.text(field) == groupId; });
    dataSet.setFiltered(true);
}

bool RightsModel::GroupHasRight(const QString& groupId, const QString& rightClassName, int kind,
                                int action, DataSet& groupRights) const
{
    if (RightBit(kind, action) == 0 || !groupRights.isActive()) {
        return false;
    }
    DataSet* classes = m_sets.rightClass;
    // Opened on demand, then tested again below, since the opener can leave it closed.
    if (classes && !classes->isActive() && m_openRightClass) {
        m_openRightClass(*classes);
    }
    if (!classes || !classes->isActive()) {
        return false;
    }
    // Class names are compared ignoring case, and only as whole names.
    int classRow = -1;
    const int nameField = classes->indexOf(u"Right_Class_Name");
    for (int row = 0; row < classes->recordCount(); ++row) {
        if (classes->textAt(row, nameField).compare(rightClassName, Qt::CaseInsensitive) == 0) {
            // The first match decides if a name occurs twice.
            classRow = row;
            break;
        }
    }
    if (classRow < 0) {
        return false;
    }
    const QString classId = classes->textAt(classRow, classes->indexOf(u"Right_Class_ID"));
    // Found by group and class together: the rights sets are shared, never filtered here.
    const int groupRow = groupRights.findRow(
        {QStringLiteral("Right_Module_ID"), QStringLiteral("Right_Class_ID")}, {groupId, classId});
    if (groupRow < 0) {
        return false;
    }
    const QVariant type =
        groupRights.valueAt(groupRow, groupRights.indexOf(u"Right_Group_RightType"));
    bool ok = false;
    const int rightType = type.toInt(&ok);
    // A mask that does not convert to an integer refuses the right.
    return ok && HasRight(rightType, kind, action);
}

// An unknown userId or a closed data set leaves the visible list empty, so the result is the
// current user's key alone. The group is that of userId, which may differ from currentUserId.
QString RightsModel::GetQueryRightUserList(const QString& currentUserId,
                                           const QString& userId) const
{
    QStringList visible;
    DataSet* users = m_sets.userRight;
    DataSet* query = m_sets.queryRight;
    if (users && users->isActive() && query && query->isActive() &&
        users->findRow({QStringLiteral("User_Sale_Man_ID")}, {userId}) >= 0) {
        const QString group = groupOfUser(userId);
        // A private copy, so the shared data set's filter and cursor stay as they are.
        DataSet copy;
        copy.copyFrom(*query, false);
        const int groupField = copy.indexOf(u"Right_Module_ID");
        const int userField = copy.indexOf(u"User_Sale_Man_ID");
        for (int row = 0; row < copy.recordCount(); ++row) {
            if (copy.textAt(row, groupField) == group) {
                visible << copy.textAt(row, userField);
            }
        }
    }
    return QueryRightUserList(currentUserId, visible);
}
