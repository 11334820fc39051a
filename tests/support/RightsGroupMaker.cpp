/*
 * Fills rows of the client's shared data sets and saves them, so that departments, rights groups,
 * accounts and query-right members exist for a test. Records are found by name in the data sets
 * held by one RightsData, so what one call saves the next can look up. A group must exist before
 * tick, user or letSee names it, and a user before letSee names him; a department is made on
 * demand. Where a save throws, the pending rows are cancelled, the reason goes to m_error and the
 * caller gets false or an empty key.
 */
#include "RightsGroupMaker.h"

#include "DialogRecorder.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <RightsBoxes.h>
#include <RightsData.h>
#include <UserRegisterData.h>

using kestrel::DataSet;

namespace {

// The key of the row whose name field holds name; empty when there is none.
QString keyByName(const DataSet& set, const QString& keyField, const QString& nameField,
                  const QString& name)
{
    // A closed set gives the same empty result as a missing name, so callers cannot tell the two
    // apart.
    if (!set.isActive())
        return QString();
    const int row = set.findRow({nameField}, {name});
    // findRow answers with a negative row when nothing matches, so the row has to be tested before
    // it is used as a position.
    return row < 0 ? QString() : set.textAt(row, set.indexOf(keyField));
}

QString recorded(const DialogRecorder& dialogs)
{
    return dialogs.allTexts().join(QStringLiteral(" | "));
}

} // namespace

// The client is kept by reference and used again in the destructor, so it must outlive this
// object.
RightsGroupMaker::RightsGroupMaker(TDM_ClientForm& administrator)
    : m_client(administrator), m_rights(new RightsData(administrator))
{
    m_rights->OpenForWindow();
}

RightsGroupMaker::~RightsGroupMaker()
{
    // The filter is cleared only while the client still has its base data module; m_rights is
    // owned here and deleted either way.
    if (m_client.baseData())
        m_rights->ClearGroupFilter();
    delete m_rights;
}

// Returns false so that a bool method can report and leave in one statement; methods that return a
// key call it and then return an empty string. A later success does not clear m_error, so the text
// counts only right after a failure.
bool RightsGroupMaker::fail(const QString& what)
{
    m_error = what;
    return false;
}

// Compares with every box of every list, ignoring case: "rotprint__system" matches a box named
// "rotPrint__System".
bool RightsGroupMaker::isBox(const QString& boxName)
{
    for (const RightsBoxes::List& list : RightsBoxes::Lists()) {
        for (const RightsBoxes::Box& box : list.boxes) {
            if (box.name.compare(boxName, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// A known name returns before anything is written, so repeated calls add one row. The key of a new
// row is made here, which lets it be returned without reading the row back.
QString RightsGroupMaker::department(const QString& name)
{
    DataSet& departments = m_rights->departments();
    const QString known = m_rights->DepartmentID(name);
    if (!known.isEmpty())
        return known;
    // What the department editor saves.
    DialogRecorder dialogs;
    const QString id = TDM_ClientForm::NewGuid();
    departments.append();
    departments.setValue(u"User_Department_ID", id);
    departments.setValue(u"User_Department_Name", name);
    departments.post();
    try {
        m_client.SaveUpdates(QStringLiteral("User_Department"),
                             QStringLiteral("User_Department_ID"), {&departments});
    } catch (...) {
        // Takes the unsaved row back out of the shared set, so that a later save does not carry it
        // along.
        departments.cancelUpdates();
        fail(
            QStringLiteral("部门 %1：%2").arg(name, ClientError::textOf(std::current_exception())));
        return QString();
    }
    return id;
}

QString RightsGroupMaker::groupId(const QString& name) const
{
    return keyByName(m_rights->modules(), QStringLiteral("Right_Module_ID"),
                     QStringLiteral("Right_Module_Name"), name);
}

QString RightsGroupMaker::userId(const QString& name) const
{
    return keyByName(m_rights->users(), QStringLiteral("User_Sale_Man_ID"),
                     QStringLiteral("User_Sale_Man_Name"), name);
}

// All box names are checked before the first write, so a misspelled one leaves no new group
// behind. An existing group skips creation and is only ticked anew.
QString RightsGroupMaker::group(const QString& name, const QStringList& boxes)
{
    for (const QString& box : boxes) {
        if (!isBox(box)) {
            fail(QStringLiteral("权限设置中没有这个选项：") + box);
            return QString();
        }
    }
    if (groupId(name).isEmpty()) {
        // The group editor: name check, the new row, one zero mask per class.
        DialogRecorder dialogs;
        const QString problem = m_rights->CheckGroupName(name, QString());
        if (!problem.isEmpty()) {
            fail(problem);
            return QString();
        }
        m_rights->AppendGroup();
        m_rights->SetGroupFields(name, QString());
        try {
            m_rights->SaveGroup(true);
        } catch (...) {
            m_rights->CancelGroup();
            fail(QStringLiteral("权限组 %1：%2")
                     .arg(name, ClientError::textOf(std::current_exception())));
            return QString();
        }
    }
    // tick finds the group by name, so the new row must be saved by now. If ticking fails the key
    // comes back empty, although the group itself stays.
    if (!tick(name, boxes))
        return QString();
    return groupId(name);
}

bool RightsGroupMaker::tick(const QString& groupName, const QStringList& boxes)
{
    const QString id = groupId(groupName);
    if (id.isEmpty())
        return fail(QStringLiteral("没有权限组 ") + groupName);
    QList<QPair<QString, bool>> states;
    for (const QString& box : boxes) {
        if (!isBox(box))
            return fail(QStringLiteral("权限设置中没有这个选项：") + box);
        states.append({box, true});
    }
    // The masks below are read and written by class alone, so the group has to be selected first.
    m_rights->SelectGroup(id);
    DialogRecorder dialogs;
    // Goes over every class, not just those named in boxes: a class with no box in the list must
    // be compared too, or its earlier ticks would remain.
    for (const QString& rightClass : RightsBoxes::RightClasses()) {
        const int mask = RightsBoxes::MaskOf(rightClass, states);
        const int stored = m_rights->ClassMask(rightClass);
        // A negative stored mask is treated like 0. Stored -1 with mask 0 is skipped and stored -1
        // with mask 4 is written; stored 4 with mask 0 is written too, which clears the class.
        if (stored == mask || (stored < 0 && mask == 0))
            continue;
        // Unchanged counts as success. Any other result stops the loop, and classes written before
        // it keep their new masks; the recorded dialog texts give the reason.
        const RightsData::WriteResult result = m_rights->WriteClassMask(rightClass, mask);
        if (result != RightsData::WriteResult::Written &&
            result != RightsData::WriteResult::Unchanged)
            return fail(QStringLiteral("%1 的 %2 没有写入：%3")
                            .arg(groupName, rightClass, recorded(dialogs)));
    }
    return true;
}

// Adds a user each time without looking for the same name, so the caller asks userId first, as
// makeProfiles does. The user is saved before the account, because the account row refers to his
// key.
QString RightsGroupMaker::user(const QString& name, const QString& departmentName,
                               const QString& groupName, const QString& password)
{
    const QString departmentId = department(departmentName);
    const QString group = groupId(groupName);
    // Tested before the group, so that the text department() left in m_error is not overwritten.
    if (departmentId.isEmpty())
        return QString();
    if (group.isEmpty()) {
        fail(QStringLiteral("没有权限组 ") + groupName);
        return QString();
    }
    DialogRecorder dialogs;
    // The user editor: a title is required; the seed's "未确定" is always there.
    DataSet* titles = m_client.baseData()->addDataSet(QStringLiteral("pmx_User_Func"));
    // The titles are opened on first need; a set that is already open is used as it is.
    if (!titles->isActive())
        m_client.OpenNamedQuery(*titles, QStringLiteral("pmx_User_Func"));
    DataSet& users = m_rights->users();
    const QString id = TDM_ClientForm::NewGuid();
    users.append();
    users.setValue(u"User_Sale_Man_ID", id);
    users.setValue(u"User_Sale_Man_Name", name);
    users.setValue(u"User_Department_ID", departmentId);
    users.setValue(u"User_Sale_Man_Sex", QStringLiteral("男"));
    users.setValue(u"User_Sale_Man_IfDepartment_Mgr", 0);
    // The title is taken from the first row, whatever it is; with no titles the field stays unset.
    if (!titles->isEmpty())
        users.setValue(u"User_Func_ID", titles->textAt(0, titles->indexOf(u"User_Func_ID")));
    users.post();
    try {
        UserRegisterData::SaveNewUser(m_client, users, id);
    } catch (...) {
        users.cancelUpdates();
        fail(
            QStringLiteral("用户 %1：%2").arg(name, ClientError::textOf(std::current_exception())));
        return QString();
    }

    // The operator account editor, then the password dialog opened from the rights window.
    DataSet& accounts = m_rights->userRights();
    accounts.append();
    accounts.setValue(u"Right_UserRight_ID", TDM_ClientForm::NewGuid());
    accounts.setValue(u"Right_UserRight_IsForbid", 0);
    accounts.setValue(u"User_Department_ID", departmentId);
    accounts.setValue(u"User_Department_Name", departmentName);
    accounts.setValue(u"User_Sale_Man_ID", id);
    accounts.setValue(u"Right_Module_ID", group);
    accounts.post();
    // The account and its password share one try: if either fails, the caller gets an empty key.
    try {
        m_client.SaveUpdates(QStringLiteral("Right_UserRight"),
                             QStringLiteral("Right_UserRight_ID"), {&accounts});
        UserRegisterData::SetPassword(m_client, id, password);
    } catch (...) {
        accounts.cancelUpdates();
        fail(QStringLiteral("操作员 %1：%2")
                 .arg(name, ClientError::textOf(std::current_exception())));
        return QString();
    }
    // Read again after both steps, so that the set shows what the database now holds.
    m_client.ReopenDataSet(accounts);
    return id;
}

bool RightsGroupMaker::letSee(const QString& groupName, const QStringList& userNames)
{
    const QString id = groupId(groupName);
    if (id.isEmpty())
        return fail(QStringLiteral("没有权限组 ") + groupName);
    // The selection and the department filter come before the search, because rows holds positions
    // in the users set; filtering afterwards could make them point at other users.
    m_rights->SelectGroup(id);
    m_rights->FilterUsersByDepartment(QString());
    QList<int> rows;
    const DataSet& users = m_rights->users();
    for (const QString& name : userNames) {
        const int row = users.findRow({QStringLiteral("User_Sale_Man_Name")}, {name});
        // Every name is resolved before AddMembers, so an unknown one leaves the membership
        // untouched.
        if (row < 0)
            return fail(QStringLiteral("没有用户 ") + name);
        rows.append(row);
    }
    m_rights->AddMembers(rows);
    DialogRecorder dialogs;
    try {
        m_rights->SaveMembers();
    } catch (...) {
        m_rights->CancelMembers();
        return fail(QStringLiteral("查询权限组 %1：%2")
                        .arg(groupName, ClientError::textOf(std::current_exception())));
    }
    return true;
}
