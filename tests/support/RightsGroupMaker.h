#pragma once

#include <QString>
#include <QStringList>

class RightsData;
class TDM_ClientForm;

// Makes what an administrator makes in 用户档案 and 权限设置, through the same data layers
// those windows use (RightsData, UserRegisterData and the base-data module's data sets), on
// the client of a logged-in administrator: departments, rights groups with their boxes
// ticked, users with an operator account and a password, and query-right members.
//
// Boxes are named as the rights window names them, "<right class>__<action word>"
// ("rotCust_Keep__Insert"); a name that is no box of RightsBoxes::Lists() is refused, so a
// test cannot grant a right the window never offers. Every step returns false (or an empty
// key) on failure, with the reason in error().
class RightsGroupMaker
{
public:
    explicit RightsGroupMaker(TDM_ClientForm& administrator);
    ~RightsGroupMaker();
    RightsGroupMaker(const RightsGroupMaker&) = delete;
    RightsGroupMaker& operator=(const RightsGroupMaker&) = delete;

    // The key of the department of that name, made when there is none.
    QString department(const QString& name);
    // The key of the group of that name, made (with every class at 0, as the group editor
    // saves a new group) when there is none; then exactly the given boxes are ticked, one
    // write per class whose mask changes, as clicking the boxes writes them.
    QString group(const QString& name, const QStringList& boxes);
    // Ticks exactly these boxes for an existing group (every other box of the window off).
    bool tick(const QString& groupName, const QStringList& boxes);
    // A new user in the department (by name) with an operator account in the group (by
    // name) and that password; the user's key.
    QString user(const QString& name, const QString& departmentName, const QString& groupName,
                 const QString& password);
    // Lets the group see the records of these users (query-right members), one save.
    bool letSee(const QString& groupName, const QStringList& userNames);

    QString groupId(const QString& name) const;
    QString userId(const QString& name) const;

    QString error() const { return m_error; }

    // Whether the rights window offers a box of that name.
    static bool isBox(const QString& boxName);

private:
    bool fail(const QString& what);

    TDM_ClientForm& m_client;
    RightsData* m_rights;
    QString m_error;
};
