/*
 * Loads, edits and stores plans, their addressee rows and their status reports on data sets that
 * belong to the office module; the object keeps no data of its own. Much of the work hangs on the
 * current row of the plan set, and FilterReports ties the report set to that row, so it runs again
 * after the plans are loaded, saved or cancelled. An editor goes through a Load call, which opens
 * a row, and then the matching Save or Cancel. Notices run on a separate set, where a plan is
 * marked read in memory first and stored on confirmation.
 */
#include "PlanBook.h"

#include "BaseSets.h"
#include "DM_MyOffice.h"
#include "OfficeSave.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <DepartmentStaff.h>
#include <OfficeFlags.h>
#include <QueryValue.h>
#include <TCommBlock.h>

using kestrel::DataSet;

namespace {

const QString kPlanTable = QStringLiteral("Plan_WorkPlan");
const QString kPlanKey = QStringLiteral("Plan_WorkPlan_ID");
// Both the addressee set and the executor set are written to this one table, so approving a plan
// and allotting it replace the same rows.
const QString kUserListTable = QStringLiteral("Plan_WorkPlan_UserList");
const QString kUserListKey = QStringLiteral("Plan_WorkPlan_UserList_ID");
const QString kReportTable = QStringLiteral("Plan_WorkPlan_Report");
const QString kReportKey = QStringLiteral("Plan_WorkPlan_Report_ID");
// The same column name means a different user in each table: the owner in a plan row, the
// addressee in an addressee row, the writer in a status report.
const QString kOwner = QStringLiteral("User_Sale_Man_ID");
const QString kOwnerName = QStringLiteral("User_Sale_Man_Name");
const QString kUserMacro = QStringLiteral("&User_Sale_Man_ID");

QString filterText(const QString& field, const QString& value)
{
    return field + u'=' + kestrel::QueryValue::sqlLiteral(value);
}

} // namespace

PlanBook::PlanBook(TDM_MyOfficeForm& office) : m_office(office), m_client(office.client()) {}

DataSet& PlanBook::plans() const
{
    return *m_office.pmx_Plan_WorkPlan;
}

DataSet& PlanBook::reports() const
{
    return *m_office.pmx_Plan_WorkPlan_Report;
}

QString PlanBook::ownerMacro() const
{
    return kestrel::QueryValue::sqlLiteral(m_client.CurrentUserID);
}

// --- the plan window -----------------------------------------------------------------

void PlanBook::LoadPlanLists()
{
    // Both lists take the same owner macro, so a change to the macro's value has to reach both
    // calls and the one in Query.
    m_client.OpenNamedQueryWithParams(plans(), QStringLiteral("pmx_Plan_WorkPlan"), kUserMacro,
                                      {ownerMacro()});
    m_client.OpenNamedQueryWithParams(reports(), QStringLiteral("pmx_Plan_WorkPlan_Report"),
                                      kUserMacro, {ownerMacro()});
    OpenBaseSet(m_client, QStringLiteral("pmx_Plan_WorkPlan_Class"));
    OpenBaseSet(m_client, QStringLiteral("pmx_User_Department"));
    DataSet& visible = m_office.queryRight();
    // This set can be the analysis module's, so one that is already open is used as it stands and
    // not loaded again.
    if (!visible.isActive())
        m_client.OpenNamedQueryWithParams(visible, QStringLiteral("pmx_User_QueryRight"),
                                          QStringLiteral("@Right_Module_ID"),
                                          {m_client.RightModuleID()});
    FilterReports();
}

void PlanBook::RefreshPlanLists()
{
    for (DataSet* dataSet :
         {m_client.baseData()->dataSet(QStringLiteral("pmx_Plan_WorkPlan_Class")), &plans(),
          &reports()}) {
        // A set that was never opened stays closed: a refresh reloads only what LoadPlanLists or
        // Query has opened. The class set can also be null here.
        if (dataSet && dataSet->isActive())
            m_client.ReopenDataSet(*dataSet);
    }
    FilterReports();
}

QList<QPair<QString, QString>> PlanBook::Departments() const
{
    QList<QPair<QString, QString>> out;
    if (DataSet* departments = OpenBaseSet(m_client, QStringLiteral("pmx_User_Department"))) {
        const int id = departments->indexOf(u"User_Department_ID");
        const int name = departments->indexOf(u"User_Department_Name");
        // Rows are read by number, which leaves the current row of the shared base set where other
        // users of it expect it.
        for (int row = 0; row < departments->recordCount(); ++row)
            out.append({departments->textAt(row, id), departments->textAt(row, name)});
    }
    return out;
}

QStringList PlanBook::DepartmentNames() const
{
    QStringList names;
    for (const auto& department : Departments())
        names.append(department.second);
    return names;
}

QStringList PlanBook::ClassNames() const
{
    QStringList names;
    if (DataSet* classes = OpenBaseSet(m_client, QStringLiteral("pmx_Plan_WorkPlan_Class"))) {
        const int name = classes->indexOf(u"Plan_WorkPlan_Class_Name");
        for (int row = 0; row < classes->recordCount(); ++row)
            names.append(classes->textAt(row, name));
    }
    return names;
}

QStringList PlanBook::UserNamesOfDepartment(const QString& department) const
{
    QString departmentId;
    if (!department.isEmpty() && department != PlanRules::AllItems) {
        DataSet* departments = OpenBaseSet(m_client, QStringLiteral("pmx_User_Department"));
        departmentId =
            departments ? DepartmentStaff::departmentId(*departments, department) : QString();
        // An empty key means all departments to the call below, so an unknown name has to stop
        // here; otherwise a mistyped department would list every visible user.
        if (departmentId.isEmpty())
            throw ClientError(QStringLiteral("无法定位：") + department);
    }
    return DepartmentStaff::userNames(m_office.queryRight(), departmentId);
}

QString PlanBook::BuildUserNameList(const QString& department) const
{
    return PlanRules::BuildUserNameList(UserNamesOfDepartment(department),
                                        m_client.CurrentUserName);
}

// The input is taken by value because the name list is filled in here before the conditions are
// built. That list is needed only when the department or the user is "[全部]"; with a definite
// department and a definite user it is not built. An unknown department throws before the query
// opens, so the plan list keeps its rows.
void PlanBook::Query(PlanRules::PlanQueryInput input)
{
    if (input.department == PlanRules::AllItems || input.user == PlanRules::AllItems)
        input.userNames = BuildUserNameList(input.department);
    const PlanRules::QueryConditions conditions = PlanRules::PlanConditions(input);
    m_client.OpenNamedQueryEx(plans(), QStringLiteral("pmx_Plan_WorkPlan"), conditions.fields,
                              conditions.values, kUserMacro, {ownerMacro()});
    FilterReports();
}

void PlanBook::FilterReports()
{
    DataSet& list = plans();
    if (!list.isActive() || list.isEmpty() || !reports().isActive())
        return;
    const QString id = list.text(kPlanKey);
    if (id.isEmpty())
        return;
    // The filter holds the plan's key as text and does not follow the plan list by itself: after a
    // move to another plan this method has to be called again.
    reports().setFilter(filterText(kPlanKey, id));
    reports().setFiltered(true);
}

bool PlanBook::OwnsCurrentPlan() const
{
    // The order matters: the owner is read only once the set is known to be open and to have a
    // row.
    return plans().isActive() && !plans().isEmpty() &&
           plans().text(kOwner) == m_client.CurrentUserID;
}

// Gathers what the rules need to know about the current plan. Without a plan the facts keep their
// defaults. The report facts come from the report set as it is filtered now, and reportReviewed
// tells of its current row alone, so FilterReports must have run for this plan.
PlanRules::PlanFacts PlanBook::CurrentFacts() const
{
    PlanRules::PlanFacts facts;
    const DataSet& list = plans();
    facts.empty = !list.isActive() || list.isEmpty();
    if (facts.empty)
        return facts;
    facts.type = list.value(u"Plan_WorkPlan_Type").toInt();
    facts.mine = OwnsCurrentPlan();
    facts.approved = officeFlagOf(list.value(u"Plan_WorkPlan_ReView"));
    facts.hasReports = reports().isActive() && !reports().isEmpty();
    facts.reportReviewed =
        facts.hasReports && officeFlagOf(reports().value(u"Plan_WorkPlan_Report_ReViewed"));
    return facts;
}

// The addressee rows, the status reports and the plan go in one update call, children
// first (the server knows them as the owner's through the plan), each table
// by the plan's key alone, so that no other row's kept change rides along.
bool PlanBook::DeletePlan()
{
    if (!plans().isActive() || plans().isEmpty())
        return false;
    const QString id = plans().text(kPlanKey);
    const bool deleted = m_client.DeleteRowsByKey(
        {kUserListTable + QLatin1Char(',') + kReportTable + QLatin1Char(',') + kPlanTable},
        {kPlanKey}, {id});
    // Reports are reloaded too, since the plan's own went with it, and the filter is set anew
    // because another plan is now current. After a refusal both lists stay as they were.
    if (deleted) {
        m_client.ReopenDataSet(plans());
        m_client.ReopenDataSet(reports());
        FilterReports();
    }
    return deleted;
}

// --- the plan editor -------------------------------------------------------------------

void PlanBook::LoadPlan(int action)
{
    DataSet& list = plans();
    if (action == 1) {
        list.edit();
        return;
    }
    list.append();
    list.setValue(kPlanKey, TDM_ClientForm::NewGuid());
    list.setValue(u"Plan_WorkPlan_Progress", 0);
    list.setValue(u"Plan_WorkPlan_Priority", PlanRules::PriorityNotify);
    list.setValue(u"Plan_WorkPlan_Type", PlanRules::TypeTask);
    list.setValue(u"Plan_WorkPlan_ReView", 1);
    list.setValue(u"Plan_WorkPlan_Alloted", 0);
}

bool PlanBook::SavePlan(bool asApproval, bool becomesMine)
{
    // Approval goes first and sets the owner itself, so becomesMine has no effect together with
    // asApproval.
    if (asApproval)
        return ApprovePlanAsTask();
    DataSet& list = plans();
    if (becomesMine) {
        list.setValue(kOwner, m_client.CurrentUserID);
        list.setValue(kOwnerName, m_client.CurrentUserName);
    }
    // A refusal throws, so the lines below run only for a stored plan and the row keeps what was
    // typed.
    OfficeSave::saveForEditor(m_client, kPlanTable, kPlanKey, {&list});
    FilterReports();
    return true;
}

bool PlanBook::ApprovePlanAsTask()
{
    DataSet& list = plans();
    const QString planId = list.text(kPlanKey);
    // The writer's key and name must be taken before the owner columns are overwritten. When B
    // approves A's plan, the row becomes a task owned by B with A as executor, and A is left as
    // its single, unread addressee.
    const QString writerId = list.text(kOwner);
    list.setValue(u"Plan_WorkPlan_Executor", list.text(kOwnerName));
    list.setValue(kOwner, m_client.CurrentUserID);
    list.setValue(kOwnerName, m_client.CurrentUserName);
    list.setValue(u"Plan_WorkPlan_Type", PlanRules::TypeTask);
    DataSet& addressees = *m_office.pmx_Plan_WorkPlan_UserList;
    m_client.OpenNamedQuery(addressees, QStringLiteral("pmx_Plan_WorkPlan_UserList"), kPlanKey,
                            {planId});
    // The set was opened for this plan's key alone, so emptying it removes no other plan's
    // addressees.
    while (!addressees.isEmpty()) {
        addressees.first();
        addressees.deleteRecord();
    }
    addressees.append();
    addressees.setValue(kUserListKey, TDM_ClientForm::NewGuid());
    addressees.setValue(kPlanKey, planId);
    addressees.setValue(kOwner, writerId);
    addressees.setValue(u"Plan_WorkPlan_UserList_Readed", 0);
    addressees.post();
    // Plan and addressees go in one call and are undone together, so a refusal leaves neither the
    // new owner nor the new addressee in the sets.
    const bool saved =
        OfficeSave::applyOrRevert(m_client, kPlanTable + QLatin1Char(',') + kUserListTable,
                                  kPlanKey + QLatin1Char(',') + kUserListKey, {&list, &addressees});
    addressees.close();
    FilterReports();
    return saved;
}

void PlanBook::CancelPlan()
{
    plans().cancel();
    plans().cancelUpdates();
    // Cancelling an appended plan makes another row current, so the reports have to be filtered
    // for that one.
    FilterReports();
}

// --- allotment --------------------------------------------------------------------------

QList<OfficeUser> PlanBook::UsersToChooseFrom() const
{
    QList<OfficeUser> users;
    DataSet* all = OpenBaseSet(m_client, QStringLiteral("pmx_User_Sale_Man"));
    if (!all)
        return users;
    const PlanRules::PlanFacts facts = CurrentFacts();
    // With B as the current user, A's approved plan keeps B in the list. B is left out when the
    // row is a task, is B's own or is not approved.
    const bool keepMe = facts.type == PlanRules::TypePlan && !facts.mine && facts.approved;
    // Despite its name this is a reference to the shared base set, not a copy; it is only read by
    // row number.
    const DataSet& copy = *all;
    const int id = copy.indexOf(u"User_Sale_Man_ID");
    const int name = copy.indexOf(u"User_Sale_Man_Name");
    const int dept = copy.indexOf(u"User_Department_ID");
    for (int row = 0; row < copy.recordCount(); ++row) {
        OfficeUser user{copy.textAt(row, id), copy.textAt(row, name), copy.textAt(row, dept)};
        if (keepMe || user.id != m_client.CurrentUserID)
            users.append(user);
    }
    return users;
}

QList<OfficeUser> PlanBook::CurrentExecutors() const
{
    QList<OfficeUser> chosen;
    DataSet& executors = *m_office.pmx_Plan_WorkPlan_Executor;
    m_client.OpenNamedQuery(executors, QStringLiteral("pmx_Plan_WorkPlan_Executor"), kPlanKey,
                            {plans().text(kPlanKey)});
    const QList<OfficeUser> users = UsersToChooseFrom();
    const int name = executors.indexOf(u"User_Sale_Man_Name");
    for (int row = 0; row < executors.recordCount(); ++row) {
        for (const OfficeUser& user : users) {
            // Rows are matched to users by name. If two users share a name and two rows carry it,
            // the first row takes the first user; the second row finds him already chosen and goes
            // on to the other. A name outside the list of users is skipped.
            if (user.name == executors.textAt(row, name) && !chosen.contains(user)) {
                chosen.append(user);
                break;
            }
        }
    }
    return chosen;
}

bool PlanBook::SaveAllotment(const QList<OfficeUser>& chosen)
{
    DataSet& list = plans();
    const QString planId = list.text(kPlanKey);
    DataSet& executors = *m_office.pmx_Plan_WorkPlan_Executor;
    m_client.OpenNamedQuery(executors, QStringLiteral("pmx_Plan_WorkPlan_Executor"), kPlanKey,
                            {planId});
    while (!executors.isEmpty()) {
        executors.first();
        executors.deleteRecord();
    }
    QStringList names;
    QStringList ids;
    for (const OfficeUser& user : chosen) {
        // A user chosen twice gets one row and one message: the keys u1, u2, u1 give two rows and
        // two names in the executor text.
        if (ids.contains(user.id))
            continue;
        executors.append();
        executors.setValue(kUserListKey, TDM_ClientForm::NewGuid());
        executors.setValue(kPlanKey, planId);
        executors.setValue(kOwner, user.id);
        executors.setValue(u"Plan_WorkPlan_UserList_Readed", 0);
        executors.post();
        ids.append(user.id);
        names.append(user.name);
    }
    list.edit();
    list.setValue(u"Plan_WorkPlan_Alloted", 1);
    list.setValue(u"Plan_WorkPlan_Executor", names.join(QStringLiteral("、")));
    list.post();
    const bool notify = list.value(u"Plan_WorkPlan_Priority").toInt() != PlanRules::PriorityQuiet;
    // A refusal throws here, before the message is sent. Both sets are rolled back together, so
    // the executor names on the plan cannot differ from the addressee rows.
    OfficeSave::saveOrRevert(m_client, kPlanTable + QLatin1Char(',') + kUserListTable,
                             kPlanKey + QLatin1Char(',') + kUserListKey, {&list, &executors});
    // Only a stored allotment is announced; the server splits its recipients at ",".
    if (notify && !ids.isEmpty())
        m_client.SendUserMessage(QStringLiteral("78"), m_client.CurrentUserID, planId,
                                 kestrel::TCommBlock::joinRecipients(ids));
    return true;
}

// --- notices -----------------------------------------------------------------------------

bool PlanBook::LoadNotice(const QString& planId, PlanNotice* notice)
{
    DataSet& shown = *m_office.pmx_ShowPlan_WorkPlan;
    m_client.OpenNamedQuery(shown, QStringLiteral("pmx_ShowPlan_WorkPlan"),
                            QStringLiteral("Plan_WorkPlan_UserList.Plan_WorkPlan_ID,"
                                           "Plan_WorkPlan_UserList.User_Sale_Man_ID"),
                            {planId, m_client.CurrentUserID});
    // A plan deleted meanwhile leaves nothing to show or to mark: editing the empty set
    // would append a row without a key.
    if (shown.isEmpty())
        return false;
    notice->heading = PlanRules::NoticeHeading(shown.text(kOwnerName),
                                               shown.value(u"Plan_WorkPlan_Type").toInt());
    notice->title = shown.text(u"Plan_WorkPlan_Title");
    notice->content = shown.text(u"Plan_WorkPlan_Content");
    // The read mark is only posted to the set's log; ConfirmNotice stores it and CancelNotice
    // drops it.
    shown.edit();
    shown.setValue(u"Plan_WorkPlan_UserList_Readed", 1);
    shown.post();
    return true;
}

bool PlanBook::ConfirmNotice()
{
    DataSet& shown = *m_office.pmx_ShowPlan_WorkPlan;
    // Nothing to store counts as success, so a notice window can confirm even when LoadNotice
    // found no row.
    if (!shown.isActive() || !shown.hasChanges())
        return true;
    // The set also carries columns of the plan, but only the addressee table is named for the
    // update.
    return OfficeSave::applyOrRevert(m_client, kUserListTable, kUserListKey, {&shown});
}

void PlanBook::CancelNotice()
{
    // With the mark dropped the row stays unread on the server, and RunStartupNotices finds it
    // again at the next start.
    DataSet& shown = *m_office.pmx_ShowPlan_WorkPlan;
    shown.cancel();
    shown.cancelUpdates();
}

void PlanBook::ReloadAfterNotice()
{
    for (DataSet* dataSet : {&plans(), &reports()}) {
        // A notice can arrive while a plan or a report is being edited. Reopening that set would
        // lose what was typed, so only sets in browse state are reloaded.
        if (dataSet->isActive() && dataSet->state() == DataSet::State::Browse)
            m_client.ReopenDataSet(*dataSet);
    }
    FilterReports();
}

void PlanBook::RunStartupNotices()
{
    DataSet& shown = *m_office.pmx_ShowPlan_WorkPlan;
    m_client.OpenNamedQuery(shown, QStringLiteral("pmx_ShowPlan_WorkPlan"),
                            QStringLiteral("Plan_WorkPlan_UserList.User_Sale_Man_ID,"
                                           "Plan_WorkPlan_UserList_Readed"),
                            {m_client.CurrentUserID, false});
    // The loop walks a local copy because LoadNotice reopens the module's set for a single plan; a
    // notice window that calls it would otherwise replace the rows being walked.
    DataSet unread;
    unread.copyFrom(shown, false);
    for (int row = 0; row < unread.recordCount(); ++row) {
        unread.setRecNo(row);
        if (unread.text(kOwner) != m_client.CurrentUserID) {
            if (TDM_MyOfficeForm::planNotice)
                TDM_MyOfficeForm::planNotice(m_office, unread.text(kPlanKey));
        } else {
            unread.edit();
            unread.setValue(u"Plan_WorkPlan_UserList_Readed", 1);
            unread.post();
        }
    }
    // Only the user's own plans were changed in the copy, and they go in one call. The others are
    // marked when their notice is confirmed.
    if (unread.hasChanges())
        m_client.ApplyUpdates(kUserListTable, kUserListKey, {&unread});
}

// --- status reports ----------------------------------------------------------------------

void PlanBook::LoadReport(int action)
{
    DataSet& list = reports();
    if (action == 1) {
        list.edit();
        return;
    }
    // A new report belongs to the current plan, so the plan list must stand on a row with a key.
    const QString planId = plans().text(kPlanKey);
    list.append();
    list.setValue(kReportKey, TDM_ClientForm::NewGuid());
    list.setValue(kPlanKey, planId);
    list.setValue(kOwner, m_client.CurrentUserID);
    list.setValue(kOwnerName, m_client.CurrentUserName);
    list.setValue(u"Plan_WorkPlan_Report_ReViewed", 0);
    // The date comes from the server, so a wrong clock on the user's machine does not misdate the
    // report.
    list.setValue(u"Plan_WorkPlan_Report_Time",
                  m_client.GetServerTime().date().toString(QStringLiteral("yyyy-MM-dd")));
}

void PlanBook::SetReportReviewed(bool reviewed)
{
    // Writes into the row that LoadReport has opened; nothing is stored until SaveReport.
    reports().setValue(u"Plan_WorkPlan_Report_ReViewed", reviewed ? 1 : 0);
}

bool PlanBook::SaveReport()
{
    return OfficeSave::saveForEditor(m_client, kReportTable, kReportKey, {&reports()});
}

void PlanBook::CancelReport()
{
    reports().cancel();
    reports().cancelUpdates();
}

bool PlanBook::DeleteReport()
{
    DataSet& list = reports();
    // The right to delete goes with the plan, not the report: its owner may delete a report that
    // someone else wrote.
    if (!list.isActive() || list.isEmpty() || !OwnsCurrentPlan())
        return false;
    list.deleteRecord();
    // A refused delete is undone, which brings the report back into the list.
    return OfficeSave::applyOrRevert(m_client, kReportTable, kReportKey, {&list});
}
