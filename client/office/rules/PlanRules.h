#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The plan window's and the plan editor's conditions, checks and calculations.
namespace PlanRules {

inline const QString StateApplying = QStringLiteral("申请中");
inline const QString StateNotBegun = QStringLiteral("未开始");
inline const QString StateUnderWay = QStringLiteral("进行中");
inline const QString StateDone = QStringLiteral("已完成");
inline const QString AllItems = QStringLiteral("[全部]");
inline const QString EditCaption = QStringLiteral("编辑任务/计划");
inline const QString ViewCaption = QStringLiteral("查看任务/计划");
inline const QString AllotCaption = QStringLiteral("分配任务");
inline const QString SubmitCaption = QStringLiteral("提交计划");
inline const QString EditReportCaption = QStringLiteral("修改报告");
inline const QString ViewReportCaption = QStringLiteral("查看报告");

constexpr int TypePlan = 1;
constexpr int TypeTask = 2;
constexpr int PriorityQuiet = 1;
constexpr int PriorityNotify = 2;

QStringList States();

// What the menus depend on: the current plan and its current report.
struct PlanFacts
{
    bool empty = true;
    int type = TypeTask;
    bool mine = false; // the current user owns the plan
    bool approved = false;
    bool hasReports = false;
    bool reportReviewed = false;
};

struct PlanMenus
{
    bool editEnabled = false;
    QString editCaption = EditCaption;
    bool deleteEnabled = false;
    bool allotEnabled = false;
    QString allotCaption = AllotCaption;
    bool newReportEnabled = false;
    bool editReportEnabled = false;
    QString editReportCaption = ViewReportCaption;
    bool deleteReportEnabled = false;
};

PlanMenus UpdatePlanMenus(const PlanFacts& facts);

// The rights of the plan right class over the menus as they stand; the delete is also
// refused on an approved plan that another user owns.
struct PlanRights
{
    bool insert = false;
    bool edit = false;
    bool remove = false;
};
struct PlanMenuRights
{
    bool newEnabled = false;
    bool editEnabled = false;
    bool deleteEnabled = false;
};
PlanMenuRights ApplyPlanRights(const PlanMenus& menus, const PlanRights& rights, bool approved,
                               bool ownerNameMine);

// The state and percent after the state list or the percent changed. applies false: the
// percent is not a number and nothing changes.
struct PlanState
{
    bool applies = false;
    QString state;
    int progress = 0;
    QString message; // for a negative percent, which goes back to 0
};
PlanState UpdatePlanState(bool isTask, const QString& progressText, const QString& chosenState);

// The editor's seven checks in order; empty when the plan may be saved.
struct PlanInput
{
    QString title;
    QString state;
    QString className;
    QDate begin;
    QDate end;
};
QString CheckPlan(const PlanInput& input, const QStringList& classNames);

// How a plan row is drawn: struck out when done, red when its end date is before today.
enum class RowStyle
{
    Normal,
    Overdue,
    Done
};
RowStyle PlanRowStyle(const QString& state, const QString& endDate, const QDate& today);

// The names of the users a query covers, each a quoted SQL literal, joined by ",", the
// user's own name last.
QString BuildUserNameList(const QStringList& names, const QString& ownName);

// One period drop-down with its dates; all: "[全部]" chosen.
struct PeriodFilter
{
    bool all = true;
    QDate from;
    QDate to;
};

// The choices of the filter panel. userNames: the quoted names of the department's (or,
// without a department, of all visible) users, as BuildUserNameList gives them.
struct PlanQueryInput
{
    PeriodFilter begin;
    PeriodFilter end;
    QString department = AllItems;
    QString user = AllItems;
    QString state = AllItems;
    QString className = AllItems;
    QString userNames;
};
struct QueryConditions
{
    QString fields;
    QVariantList values;
};
QueryConditions PlanConditions(const PlanQueryInput& input);

// The status line of the plan list; empty while the list is not open.
QString PlanStatusText(bool open, int count, int current);

QString DeletePlanQuestion(const QString& title);

// The notice window's first line.
QString NoticeHeading(const QString& sender, int type);

} // namespace PlanRules
