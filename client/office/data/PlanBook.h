#pragma once

#include "PlanRules.h"

#include <QList>
#include <QString>

class TDM_ClientForm;
class TDM_MyOfficeForm;

namespace kestrel {
class DataSet;
}

// A user as the allot and reader dialogs list him.
struct OfficeUser
{
    QString id;
    QString name;
    QString departmentId;
    bool operator==(const OfficeUser&) const = default;
};

// What the notice window shows of one plan addressed to the user.
struct PlanNotice
{
    QString heading;
    QString title;
    QString content;
};

// Loading and saving of the plans and tasks, their addressees, notices and status
// reports, on the office module's data sets.
class PlanBook
{
public:
    explicit PlanBook(TDM_MyOfficeForm& office);

    // --- the plan window ------------------------------------------------------------
    void LoadPlanLists();
    void RefreshPlanLists();
    // The quoted names of the visible users of the department (all departments when
    // empty or "[全部]"), the user's own last. ClientError "无法定位：..." for a
    // department that does not exist.
    QString BuildUserNameList(const QString& department) const;
    // The visible users' names of the department, for the user drop-down.
    QStringList UserNamesOfDepartment(const QString& department) const;
    QStringList DepartmentNames() const;
    // The departments as (key, name).
    QList<QPair<QString, QString>> Departments() const;
    QStringList ClassNames() const;
    // The query button: the plans the filter chooses.
    void Query(PlanRules::PlanQueryInput input);
    void FilterReports();
    PlanRules::PlanFacts CurrentFacts() const;
    bool OwnsCurrentPlan() const;
    bool DeletePlan();

    // --- the plan editor -------------------------------------------------------------
    void LoadPlan(int action);
    // Stores the plan being edited. asApproval: the reviewer approved another user's
    // plan; becomesMine: the saver takes the plan over as its owner.
    bool SavePlan(bool asApproval, bool becomesMine);
    bool ApprovePlanAsTask();
    void CancelPlan();

    // --- allotment ----------------------------------------------------------------------
    // All users; without the current user unless the plan is another user's approved plan.
    QList<OfficeUser> UsersToChooseFrom() const;
    // The plan's addressees found among those users, in addressee order.
    QList<OfficeUser> CurrentExecutors() const;
    // Replaces the addressee rows by one unread row per chosen user and notifies them at
    // once when the plan asks for it.
    bool SaveAllotment(const QList<OfficeUser>& chosen);

    // --- notices -------------------------------------------------------------------------
    // The plan addressed to the current user, its row marked read in memory; false (and
    // nothing to store) when there is no such row.
    bool LoadNotice(const QString& planId, PlanNotice* notice);
    bool ConfirmNotice();
    void CancelNotice();
    // The unread notices at start-up: the notice window for others' plans, his own marked
    // read at once.
    void RunStartupNotices();
    void ReloadAfterNotice();

    // --- status reports ----------------------------------------------------------------
    void LoadReport(int action);
    // The review button: shown to the plan's owner.
    bool ReviewShown() const { return OwnsCurrentPlan(); }
    void SetReportReviewed(bool reviewed);
    bool SaveReport();
    void CancelReport();
    bool DeleteReport();

private:
    kestrel::DataSet& plans() const;
    kestrel::DataSet& reports() const;
    QString ownerMacro() const;

    TDM_MyOfficeForm& m_office;
    TDM_ClientForm& m_client;
};
