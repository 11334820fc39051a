/*
 * Reads and changes the rights groups, their masks per right class, their query-right members, the
 * operator accounts and the company row. SelectGroup sets the current group, which the mask and
 * member methods then work on, and filters the mask and member sets to it. Group and member edits
 * collect in the data sets until SaveGroup or SaveMembers sends them, or a cancel method drops
 * them. Mask writes and deletions go to the database at once. OpenForWindow has to run before the
 * rest, since many methods answer with an empty or negative result on a closed set.
 */
#include "RightsData.h"

#include "DM_Client.h"
#include "DM_User.h"
#include "RightsBoxes.h"

#include <DataSet.h>
#include <EditorView.h>
#include <TextChecks.h>

using kestrel::DataSet;
using kestrel::RecordRef;

namespace {

// Names the key of a group and also the field by which mask rows and member rows refer to their
// group, so one constant serves lookups, new rows and update calls.
const QString kModuleId = QStringLiteral("Right_Module_ID");

int fieldOf(const DataSet& ds, const char* name)
{
    return ds.indexOf(QString::fromLatin1(name));
}

} // namespace

RightsData::RightsData(TDM_ClientForm& client) : m_client(client) {}

DataSet& RightsData::dataSet(const char* name) const
{
    // The rights window filters and moves through the sets: on views of its own.
    return *EditorView::windowView(m_client.baseData()->addDataSet(QLatin1String(name)), &m_views);
}

DataSet& RightsData::modules() const
{
    return dataSet("pmx_Right_Module");
}
DataSet& RightsData::groups() const
{
    return dataSet("pmx_Right_Group");
}
DataSet& RightsData::classes() const
{
    return dataSet("pmx_Right_Class");
}
DataSet& RightsData::queryRights() const
{
    return dataSet("pmx_Right_QueryRight");
}
DataSet& RightsData::userRights() const
{
    return dataSet("pmx_Right_UserRight");
}
DataSet& RightsData::users() const
{
    return dataSet("pmx_User_Sale_Man");
}
DataSet& RightsData::departments() const
{
    return dataSet("pmx_User_Department");
}
DataSet& RightsData::companyInfo() const
{
    return dataSet("pmx_Company_Info");
}

// A set that is already active is left alone, so its rows and pending changes stay. The company
// row is not among these sets; OpenCompanyInfo opens it.
void RightsData::OpenForWindow()
{
    for (const char* name :
         {"pmx_Right_Module", "pmx_Right_Group", "pmx_Right_QueryRight", "pmx_User_Department",
          "pmx_Right_Class", "pmx_Right_UserRight", "pmx_User_Sale_Man"}) {
        DataSet& ds = dataSet(name);
        if (!ds.isActive())
            m_client.OpenNamedQuery(ds, QLatin1String(name));
    }
}

void RightsData::RefreshAccounts()
{
    m_client.ReopenDataSet(userRights());
    m_client.ReopenDataSet(queryRights());
    // The member set is filtered again for the current group after its reload, as IsMember and
    // RemoveAllMembers work on the rows in view.
    if (!m_groupId.isEmpty())
        RightsModel::FilterByRightModule(m_groupId, queryRights());
}

QList<TreeRow> RightsData::GroupRows() const
{
    QList<TreeRow> rows;
    const DataSet& ds = modules();
    if (!ds.isActive())
        return rows;
    const int id = fieldOf(ds, "Right_Module_ID");
    const int name = fieldOf(ds, "Right_Module_Name");
    // Each group hangs directly under the root key, so the tree is flat.
    for (int row = 0; row < ds.recordCount(); ++row)
        rows.append({ds.textAt(row, id), TreeFill::rootKey(), ds.textAt(row, name)});
    return rows;
}

QString RightsData::GroupName(const QString& groupId) const
{
    const DataSet& ds = modules();
    if (!ds.isActive() || groupId.isEmpty())
        return QString();
    const int row = ds.findRow({kModuleId}, {groupId});
    return row < 0 ? QString() : ds.textAt(row, fieldOf(ds, "Right_Module_Name"));
}

// The id is stored even while the sets are closed; each filter is set only on an open set.
void RightsData::SelectGroup(const QString& groupId)
{
    m_groupId = groupId;
    if (groups().isActive())
        RightsModel::FilterByRightModule(groupId, groups());
    if (queryRights().isActive())
        RightsModel::FilterByRightModule(groupId, queryRights());
}

// The current group id stays, so ClassMask and WriteClassMask, which search by group and class
// together, still address the same group.
void RightsData::ClearGroupFilter()
{
    for (DataSet* ds : {&groups(), &queryRights()}) {
        ds->clearRecordFilter();
        ds->setFiltered(false);
    }
}

// Without a current group the name is empty, which does not match the protected name, so the
// answer is false.
bool RightsData::CurrentGroupProtected() const
{
    return RightsBoxes::IsProtectedGroup(GroupName(m_groupId));
}

// Ignores letter case, as RightsBoxes::MaskOf does, so a box whose class is spelled in another
// case still reaches its mask row. ClassCaption is the stricter lookup.
int RightsData::classRow(const QString& rightClass) const
{
    const DataSet& ds = classes();
    if (!ds.isActive())
        return -1;
    const int name = fieldOf(ds, "Right_Class_Name");
    for (int row = 0; row < ds.recordCount(); ++row) {
        if (ds.textAt(row, name).compare(rightClass, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QString RightsData::ClassCaption(const QString& rightClass) const
{
    // Only the exact name captions a box; a box of another spelling keeps its own caption.
    const DataSet& ds = classes();
    if (!ds.isActive())
        return QString();
    const int row = ds.findRow({QStringLiteral("Right_Class_Name")}, {rightClass});
    return row < 0 ? QString() : ds.textAt(row, fieldOf(ds, "Right_Class_CurCaption"));
}

// Asks about the selected group by passing this window's masks. An unknown action word or a
// missing group counts as no right.
bool RightsData::GroupHasRight(const QString& rightClass, const QString& actionWord) const
{
    int kind = 0;
    int action = 0;
    if (m_groupId.isEmpty() || !RightsBoxes::KindAndAction(actionWord, &kind, &action))
        return false;
    return m_client.GroupHasRight(m_groupId, rightClass, kind, action, groups());
}

// The result -1 differs from 0: 0 is a stored row that grants nothing, while -1 means there is no
// row, no such class, no current group or a closed set.
int RightsData::ClassMask(const QString& rightClass) const
{
    const int cls = classRow(rightClass);
    DataSet& ds = groups();
    if (cls < 0 || !ds.isActive() || m_groupId.isEmpty())
        return -1;
    const QString classId = classes().textAt(cls, fieldOf(classes(), "Right_Class_ID"));
    const int row = ds.findRow({kModuleId, QStringLiteral("Right_Class_ID")}, {m_groupId, classId});
    return row < 0 ? -1 : ds.valueAt(row, fieldOf(ds, "Right_Group_RightType")).toInt();
}

// The mask replaces the stored one and is not merged with it, so it has to hold every bit the
// group keeps for the class. To add Edit to a stored 1, the caller passes 3; passing 2 would take
// Insert away.
RightsData::WriteResult RightsData::WriteClassMask(const QString& rightClass, int mask)
{
    if (m_groupId.isEmpty() || !groups().isActive())
        return WriteResult::NoGroup;
    if (CurrentGroupProtected())
        return WriteResult::Protected;
    const int cls = classRow(rightClass);
    if (cls < 0)
        return WriteResult::NoClass;
    DataSet& ds = groups();
    const QString classId = classes().textAt(cls, fieldOf(classes(), "Right_Class_ID"));
    const int typeField = fieldOf(ds, "Right_Group_RightType");
    if (ds.locate({kModuleId, QStringLiteral("Right_Class_ID")}, {m_groupId, classId})) {
        // A null mask is not treated as equal to 0, so writing 0 over null still stores the 0.
        if (!ds.isNull(typeField) && ds.value(typeField).toInt() == mask)
            return WriteResult::Unchanged;
        ds.edit();
    } else {
        ds.append();
        ds.setValue(u"Right_Group_ID", TDM_ClientForm::NewGuid());
        ds.setValue(kModuleId, m_groupId);
        ds.setValue(u"Right_Class_ID", classId);
    }
    // Both branches meet here with the row in edit or insert state; post must come before
    // ApplyUpdates so that the change is in the set that is sent.
    ds.setValue(typeField, mask);
    ds.post();
    if (!m_client.ApplyUpdates(QStringLiteral("Right_Group"), QStringLiteral("Right_Group_ID"),
                               {&ds})) {
        // The data set keeps what the database holds; the box shows the click until the
        // group is loaded again.
        ds.cancelUpdates();
        return WriteResult::Failed;
    }
    reopenOwnGroupChecks(m_groupId);
    return WriteResult::Written;
}

// Only a change to the logged-in user's own group matters here, and only when the copy is already
// open.
void RightsData::reopenOwnGroupChecks(const QString& groupId)
{
    // The checks of the logged-in user read a copy of the own group's masks.
    DataSet* own = m_client.baseData()->dataSet(QStringLiteral("pmx_Right_GroupEx"));
    if (own && own->isActive() && groupId == m_client.CurrentRightGroupID)
        m_client.ReopenDataSet(*own);
}

// The name is checked in trimmed form, which is also how SetGroupFields stores it, so surrounding
// blanks cannot make a taken name look new.
QString RightsData::CheckGroupName(const QString& name, const QString& groupId) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("请输入权限组名称！");
    if (m_client.CheckExists(kModuleId, groupId, QStringLiteral("Right_Module"),
                             QStringLiteral("Right_Module_Name"), {trimmed}) > 0)
        return QStringLiteral("'") + trimmed + QStringLiteral("'已经存在，请检查！");
    return QString();
}

// The new row stays current and unposted. SetGroupFields fills this row and SaveGroup reads the
// key from it, so the current row must not be moved in between.
QString RightsData::AppendGroup()
{
    DataSet& ds = modules();
    const QString id = TDM_ClientForm::NewGuid();
    ds.append();
    ds.setValue(kModuleId, id);
    return id;
}

bool RightsData::EditGroup(const QString& groupId)
{
    DataSet& ds = modules();
    if (groupId.isEmpty() || !ds.locate(kModuleId, groupId))
        return false;
    ds.edit();
    return true;
}

void RightsData::SetGroupFields(const QString& name, const QString& memo)
{
    DataSet& ds = modules();
    // After AppendGroup or EditGroup the row is already in insert or edit state, and that state is
    // kept; edit is called only from browse state.
    if (ds.state() == DataSet::State::Browse)
        ds.edit();
    ds.setValue(u"Right_Module_Name", name.trimmed());
    // An empty memo is stored as null, not as an empty string.
    if (memo.isEmpty())
        ds.setNull(u"Right_Module_Memo");
    else
        ds.setValue(u"Right_Module_Memo", memo);
}

void RightsData::SaveGroup(bool isNew)
{
    DataSet& mods = modules();
    // Ends the edit or insert that SetGroupFields left open, so the row is part of the changes
    // that are sent.
    mods.checkBrowseMode();
    if (!isNew) {
        m_client.SaveUpdates(QStringLiteral("Right_Module"), kModuleId, {&mods});
        return;
    }
    const QString groupId = mods.text(kModuleId);
    // A copy of the masks takes the new rows, so a failed save leaves the window's data set
    // (and its group filter) untouched.
    DataSet masks;
    masks.copyFrom(groups(), false);
    // The window's filter selects the current group, whereas the rows added below belong to the
    // new one, so the copy works without a filter.
    masks.clearRecordFilter();
    masks.setFiltered(false);
    const DataSet& cls = classes();
    const int classId = fieldOf(cls, "Right_Class_ID");
    // The values go in by position: mask row key, group, class, mask. With 20 classes this adds 20
    // rows of mask 0, which gives WriteClassMask a row to edit for each class.
    for (int row = 0; row < cls.recordCount(); ++row)
        masks.appendRecord({TDM_ClientForm::NewGuid(), groupId, cls.textAt(row, classId), 0});
    m_client.SaveUpdates(QStringLiteral("Right_Module,Right_Group"),
                         QStringLiteral("Right_Module_ID,Right_Group_ID"), {&mods, &masks});
    // The new mask rows exist only in the copy and the database, so the window's set is reloaded
    // and then filtered again.
    m_client.ReopenDataSet(groups());
    if (!m_groupId.isEmpty())
        RightsModel::FilterByRightModule(m_groupId, groups());
}

void RightsData::CancelGroup()
{
    DataSet& ds = modules();
    if (ds.isActive())
        ds.cancelUpdates();
}

// The checks run from the name to the use count, and nothing is deleted until both have passed.
// The local sets are reloaded only after the database has accepted the deletion.
RightsData::DeleteResult RightsData::DeleteGroup(const QString& groupId)
{
    if (RightsBoxes::IsProtectedGroup(GroupName(groupId)))
        return DeleteResult::Protected;
    DataSet uses;
    m_client.OpenNamedQuery(uses, QStringLiteral("pmx_CanDeleteUserRight"), kModuleId, {groupId});
    // A query that returns no row is not read as a count of 0, since that would let a group go
    // whose use is unknown.
    if (!uses.isActive() || uses.isEmpty())
        return DeleteResult::Unchecked;
    if (uses.value(u"RightCount").toInt() != 0)
        return DeleteResult::InUse;
    // One key field and value serve all three tables, because masks and members carry the id of
    // their group.
    if (!m_client.DeleteRowsByKey({QStringLiteral("Right_Module,Right_Group,Right_QueryRight")},
                                  {kModuleId}, {groupId}))
        return DeleteResult::Failed;
    for (DataSet* ds : {&modules(), &groups(), &queryRights()})
        m_client.ReopenDataSet(*ds);
    // If the deleted group was the current one, the id is cleared first, so that SelectGroup does
    // not filter the reloaded sets by a key that is gone.
    if (m_groupId == groupId)
        m_groupId.clear();
    SelectGroup(m_groupId);
    return DeleteResult::Deleted;
}

// Looks only at the rows in view, so the answer is about the current group while its filter is on.
// Members added but not yet saved count too.
bool RightsData::IsMember(const QString& userId) const
{
    const DataSet& ds = queryRights();
    const int field = fieldOf(ds, "User_Sale_Man_ID");
    for (int row = 0; row < ds.recordCount(); ++row) {
        if (ds.textAt(row, field) == userId)
            return true;
    }
    return false;
}

// Row numbers out of range, users without an id and existing members are skipped. As each row is
// posted before the next check, a user given twice is added once: rows {2, 2, 99} of 10 users add
// one member if user 2 is new.
int RightsData::AddMembers(const QList<int>& userRows)
{
    if (m_groupId.isEmpty())
        return 0;
    DataSet& members = queryRights();
    const DataSet& people = users();
    const int id = fieldOf(people, "User_Sale_Man_ID");
    const int name = fieldOf(people, "User_Sale_Man_Name");
    const int department = fieldOf(people, "User_Department_Name");
    const int departmentId = fieldOf(people, "User_Department_ID");
    int added = 0;
    for (int row : userRows) {
        if (row < 0 || row >= people.recordCount())
            continue;
        const QString userId = people.textAt(row, id);
        if (userId.isEmpty() || IsMember(userId))
            continue;
        members.append();
        members.setValue(u"Right_QueryRight_ID", TDM_ClientForm::NewGuid());
        members.setValue(kModuleId, m_groupId);
        members.setValue(u"User_Sale_Man_ID", userId);
        members.setValue(u"User_Sale_Man_Name", people.valueAt(row, name));
        // The department id is copied only when the member set has that field; the name is copied
        // in either case.
        if (members.hasField(u"User_Department_ID"))
            members.setValue(u"User_Department_ID", people.valueAt(row, departmentId));
        members.setValue(u"User_Department_Name", people.valueAt(row, department));
        members.post();
        ++added;
    }
    return added;
}

void RightsData::RemoveMembers(QList<int> memberRows)
{
    DataSet& members = queryRights();
    // From the last row up, so the rows still to go keep their numbers.
    std::sort(memberRows.begin(), memberRows.end(), std::greater<int>());
    // unique drops only neighbouring duplicates, so it relies on the sort above. A repeated number
    // would otherwise delete a second row, the one that moved into the freed place.
    memberRows.erase(std::unique(memberRows.begin(), memberRows.end()), memberRows.end());
    for (int row : memberRows) {
        if (members.setRecNo(row))
            members.deleteRecord();
    }
}

// Deletes the first row until none is left in view, so with the group filter on, members of other
// groups stay.
void RightsData::RemoveAllMembers()
{
    DataSet& members = queryRights();
    while (members.recordCount() > 0) {
        members.first();
        members.deleteRecord();
    }
}

// Tables, keys and data sets are listed in the same order and must be kept in step. The group set
// goes along because the note is a field of the group's row.
void RightsData::SaveMembers()
{
    m_client.SaveUpdates(QStringLiteral("Right_QueryRight,Right_Module"),
                         QStringLiteral("Right_QueryRight_ID,Right_Module_ID"),
                         {&queryRights(), &modules()});
}

void RightsData::CancelMembers()
{
    for (DataSet* ds : {&queryRights(), &modules()}) {
        if (ds->isActive())
            ds->cancelUpdates();
    }
}

void RightsData::FilterUsersByDepartment(const QString& departmentId)
{
    DataSet& ds = users();
    if (departmentId.isEmpty()) {
        ds.clearRecordFilter();
        ds.setFiltered(false);
        return;
    }
    const int field = fieldOf(ds, "User_Department_ID");
    // The filter is kept by the data set and outlives this call, so it captures the key and field
    // index by value.
    ds.setRecordFilter(
        [departmentId, field](const RecordRef& row) { return row.text(field) == departmentId; });
    ds.setFiltered(true);
}

QString RightsData::DepartmentID(const QString& departmentName) const
{
    const DataSet& ds = departments();
    if (!ds.isActive())
        return QString();
    const int row = ds.findRow({QStringLiteral("User_Department_Name")}, {departmentName});
    return row < 0 ? QString() : ds.textAt(row, fieldOf(ds, "User_Department_ID"));
}

// The row is deleted locally first, because ApplyUpdates sends the set's changes; if that fails,
// cancelUpdates brings the row back.
bool RightsData::DeleteCurrentAccount()
{
    DataSet& ds = userRights();
    if (!ds.isActive() || ds.isEmpty())
        return false;
    ds.deleteRecord();
    if (m_client.ApplyUpdates(QStringLiteral("Right_UserRight"),
                              QStringLiteral("Right_UserRight_ID"), {&ds}))
        return true;
    ds.cancelUpdates();
    return false;
}

// Leaves the row in insert or edit state, ready for the window to fill; SaveCompany or
// CancelCompany ends the work.
void RightsData::OpenCompanyInfo()
{
    DataSet& ds = companyInfo();
    if (!ds.isActive())
        m_client.OpenNamedQuery(ds, QStringLiteral("pmx_Company_Info"));
    if (ds.isEmpty()) {
        ds.append();
        ds.setValue(u"Company_Info_ID", TDM_ClientForm::NewGuid());
    } else {
        ds.first();
        ds.edit();
    }
}

// The name is required and the email is optional: a blank one passes, and only a filled one has
// its format checked. The name is tested first, so its message wins when both are wrong.
QString RightsData::CheckCompany(const QString& name, const QString& email,
                                 const QString& nameLabel)
{
    if (name.trimmed().isEmpty())
        return nameLabel + QStringLiteral("不能为空！");
    if (!email.trimmed().isEmpty() && !kestrel::IsValidEmail(email))
        return QStringLiteral("电子邮件格式不正确！请检查！");
    return QString();
}

void RightsData::SaveCompany()
{
    m_client.SaveUpdates(QStringLiteral("Company_Info"), QStringLiteral("Company_Info_ID"),
                         {&companyInfo()});
}

void RightsData::CancelCompany()
{
    DataSet& ds = companyInfo();
    if (ds.isActive())
        ds.cancelUpdates();
}
