#pragma once

#include "TreeFill.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The data side of the rights windows: the rights groups, the mask of each group and right
// class, the query-right members, the operator accounts and the company information, all
// in the data sets of the base-data module (DM_BaseDataForm) and saved through the client
// module. The windows map these rows to their controls and call nothing else.
//
// Every save is one update call; a failed one has been shown in the error dialog and
// leaves the data sets as they were before the attempt.
class RightsData
{
public:
    explicit RightsData(TDM_ClientForm& client);

    kestrel::DataSet& modules() const;     // pmx_Right_Module
    kestrel::DataSet& groups() const;      // pmx_Right_Group
    kestrel::DataSet& classes() const;     // pmx_Right_Class
    kestrel::DataSet& queryRights() const; // pmx_Right_QueryRight
    kestrel::DataSet& userRights() const;  // pmx_Right_UserRight
    kestrel::DataSet& users() const;       // pmx_User_Sale_Man
    kestrel::DataSet& departments() const; // pmx_User_Department
    kestrel::DataSet& companyInfo() const; // pmx_Company_Info
    TDM_ClientForm& client() const { return m_client; }

    // Opens what the rights window shows, each data set only when it is closed.
    void OpenForWindow();
    // The accounts and query-right members again (F5).
    void RefreshAccounts();

    // --- groups ---------------------------------------------------------------------
    // One row per group, in data-set order, for the group trees.
    QList<TreeRow> GroupRows() const;
    QString GroupName(const QString& groupId) const;
    // Keeps only the group's rows in view in the masks and the query-right members.
    void SelectGroup(const QString& groupId);
    // Shows all rows again (the window closes).
    void ClearGroupFilter();
    QString CurrentGroupID() const { return m_groupId; }
    bool CurrentGroupProtected() const;

    bool HasClass(const QString& rightClass) const { return classRow(rightClass) >= 0; }
    // The caption of a right class; empty when there is no such class.
    QString ClassCaption(const QString& rightClass) const;
    // Whether the current group holds the right of an action word for a class.
    bool GroupHasRight(const QString& rightClass, const QString& actionWord) const;
    // The stored mask of the current group for a class; -1 when it has no row.
    int ClassMask(const QString& rightClass) const;

    enum class WriteResult
    {
        Written,
        Unchanged, // the mask already held that value: no update call
        Protected, // the general managers' group
        NoGroup,
        NoClass,
        Failed, // shown in the error dialog; the stored mask stays
    };
    // Writes the whole mask of a class for the current group, one update call. A group
    // that has no row for the class yet (a class added after the group) gets one.
    WriteResult WriteClassMask(const QString& rightClass, int mask);

    // Group editor. Empty when the name may be used, else the message for the user.
    QString CheckGroupName(const QString& name, const QString& groupId) const;
    // Appends a group row with a new key (insert state) and returns the key.
    QString AppendGroup();
    // Edits the group's row; false when there is no such group.
    bool EditGroup(const QString& groupId);
    void SetGroupFields(const QString& name, const QString& memo);
    // A new group is saved with one mask row per right class, all 0, in the same call.
    // Saves raise a refusal (ClientError) and keep the change logs.
    void SaveGroup(bool isNew);
    void CancelGroup();

    enum class DeleteResult
    {
        Deleted,
        Protected,
        InUse,     // an account belongs to the group
        Unchecked, // the use check gave no answer: nothing deleted
        Failed,    // the delete was refused (the message was shown)
    };
    // Removes the group with its masks and query-right members in one update call; the
    // three data sets are reloaded.
    DeleteResult DeleteGroup(const QString& groupId);

    // --- query-right members of the current group ---------------------------------------
    // Appends the users of the given rows of users() that are not members yet; the number
    // added.
    int AddMembers(const QList<int>& userRows);
    // Removes the members in the given rows of queryRights() (as it is filtered).
    void RemoveMembers(QList<int> memberRows);
    void RemoveAllMembers();
    bool IsMember(const QString& userId) const;
    // Saves the members and the group's note in one update call.
    void SaveMembers();
    void CancelMembers();
    // Keeps only the users of a department in view; an empty key shows all.
    void FilterUsersByDepartment(const QString& departmentId);
    QString DepartmentID(const QString& departmentName) const;

    // --- operator accounts ------------------------------------------------------------
    // Deletes the current account row; false (nothing changed) when the save failed.
    bool DeleteCurrentAccount();

    // --- company information ------------------------------------------------------------
    // Opens the one row for editing; appends it with a new key when there is none.
    void OpenCompanyInfo();
    // Empty when the row may be saved, else the message (nameLabel: the name's label).
    static QString CheckCompany(const QString& name, const QString& email,
                                const QString& nameLabel);
    void SaveCompany();
    void CancelCompany();

private:
    kestrel::DataSet& dataSet(const char* name) const;
    int classRow(const QString& rightClass) const;
    void reopenOwnGroupChecks(const QString& groupId);

    TDM_ClientForm& m_client;
    QString m_groupId;
    mutable QObject m_views; // this window's views of the base-data module's sets
};
