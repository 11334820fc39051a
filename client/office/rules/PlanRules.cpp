/*
 * Works out what the plan window and editor allow and show, and turns the filter panel into query
 * conditions. Menus are settled in two steps: UpdatePlanMenus derives them from the plan's facts,
 * then ApplyPlanRights narrows new, edit and delete by the user's rights, reading the caption the
 * first step chose. For a query, the text from BuildUserNameList is handed to PlanConditions as
 * userNames.
 */
#include "PlanRules.h"

#include <QueryValue.h>

namespace PlanRules {

QStringList States()
{
    return {StateApplying, StateNotBegun, StateUnderWay, StateDone};
}

PlanMenus UpdatePlanMenus(const PlanFacts& facts)
{
    PlanMenus menus;
    if (!facts.empty) {
        const bool isTask = facts.type == TypeTask;
        menus.editEnabled = menus.deleteEnabled = menus.allotEnabled = true;
        // A task owned by someone else can be opened for viewing only, so the edit item stays
        // enabled under another caption.
        if (isTask && !facts.mine) {
            menus.deleteEnabled = menus.allotEnabled = false;
            menus.editCaption = ViewCaption;
        } else if (!isTask && !facts.approved) {
            // An unapproved plan cannot be allotted yet: its owner gets the submit caption on the
            // same item, others get it disabled. Once approved, the item keeps its allot caption.
            if (facts.mine)
                menus.allotCaption = SubmitCaption;
            else
                menus.allotEnabled = false;
        }
    }
    menus.newReportEnabled = !facts.empty;
    menus.editReportEnabled = !facts.empty && facts.hasReports;
    menus.editReportCaption =
        facts.mine && !facts.reportReviewed ? EditReportCaption : ViewReportCaption;
    // A report delete needs a report to delete, besides the plan being one's own.
    menus.deleteReportEnabled = !facts.empty && facts.mine && facts.hasReports;
    return menus;
}

PlanMenuRights ApplyPlanRights(const PlanMenus& menus, const PlanRights& rights, bool approved,
                               bool ownerNameMine)
{
    PlanMenuRights out;
    out.newEnabled = rights.insert;
    // The caption tells the two uses apart: viewing needs no edit right, so only EditCaption is
    // tied to rights.edit.
    out.editEnabled =
        menus.editCaption == EditCaption ? menus.editEnabled && rights.edit : menus.editEnabled;
    out.deleteEnabled = menus.deleteEnabled && rights.remove && !(approved && !ownerNameMine);
    return out;
}

PlanState UpdatePlanState(bool isTask, const QString& progressText, const QString& chosenState)
{
    PlanState out;
    bool number = false;
    int progress = progressText.trimmed().toInt(&number);
    // Empty or non-numeric text returns with applies false, so a half-typed percent leaves the
    // editor as it is.
    if (!number)
        return out;
    out.applies = true;
    if (progress < 0) {
        out.message = QStringLiteral("已完成的百分比不能为负数！");
        progress = 0;
    }
    out.progress = progress;
    out.state = chosenState;
    // Anything but a task stays in StateApplying whatever its percent. For a task the percent
    // overrides the chosen state: 45 gives StateUnderWay, and -5, already reset to 0, gives
    // StateNotBegun.
    if (!isTask)
        out.state = StateApplying;
    else if (progress == 0)
        out.state = StateNotBegun;
    else if (progress >= 1 && progress <= 99)
        out.state = StateUnderWay;
    else if (progress == 100)
        out.state = StateDone;
    return out;
}

QString CheckPlan(const PlanInput& input, const QStringList& classNames)
{
    if (input.title.trimmed().isEmpty())
        return QStringLiteral("请输入主题！");
    if (input.state.isEmpty())
        return QStringLiteral("请选择状态！");
    if (input.className.isEmpty())
        return QStringLiteral("请选择类别！");
    if (!input.begin.isValid())
        return QStringLiteral("请选择开始日期，请检查！");
    if (!input.end.isValid())
        return QStringLiteral("请选择结束日期，请检查！");
    // Both dates are known to be valid here, so the comparison is meaningful; a plan may begin and
    // end on the same day.
    if (input.end < input.begin)
        return QStringLiteral("开始日期不能大于截止日期");
    if (!classNames.contains(input.className))
        return QStringLiteral("类别\"%1\"不存在,请检查！").arg(input.className);
    return {};
}

RowStyle PlanRowStyle(const QString& state, const QString& endDate, const QDate& today)
{
    if (state == StateDone)
        return RowStyle::Done;
    // The text comparison relies on endDate starting with the "yyyy-MM-dd" form. A plan ending
    // today is not yet overdue, and one without an end date never is.
    if (!endDate.isEmpty() && endDate < today.toString(QStringLiteral("yyyy-MM-dd")))
        return RowStyle::Overdue;
    return RowStyle::Normal;
}

QString BuildUserNameList(const QStringList& names, const QString& ownName)
{
    QStringList quoted;
    quoted.reserve(names.size() + 1);
    for (const QString& name : names)
        quoted.append(kestrel::QueryValue::sqlLiteral(name));
    // The own name is added even when names already holds it, so the list is never empty.
    quoted.append(kestrel::QueryValue::sqlLiteral(ownName));
    return quoted.join(QLatin1Char(','));
}

namespace {

void addPeriod(QueryConditions& out, const QString& field, const PeriodFilter& period)
{
    if (period.all)
        return;
    // Fields and values must stay in step: two conditions here, two values below. The upper value
    // gets the last second of its day so that times during that day still match.
    out.fields += field + QStringLiteral(">=,") + field + QStringLiteral("<=,");
    out.values << period.from.toString(QStringLiteral("yyyy-MM-dd"))
               << period.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

void add(QueryConditions& out, const QString& field, const QVariant& value)
{
    out.fields += field + QLatin1Char(',');
    out.values << value;
}

} // namespace

QueryConditions PlanConditions(const PlanQueryInput& input)
{
    QueryConditions out;
    addPeriod(out, QStringLiteral("Plan_WorkPlan_BeginTime"), input.begin);
    addPeriod(out, QStringLiteral("Plan_WorkPlan_EndTime"), input.end);
    // A single user counts only together with a department; otherwise the whole userNames list
    // applies, passed as one value.
    if (input.department != AllItems && input.user != AllItems)
        add(out, QStringLiteral("User_Sale_Man_Name"), input.user);
    else
        add(out, QStringLiteral("User_Sale_Man_Namein"), input.userNames);
    if (input.state != AllItems)
        add(out, QStringLiteral("Plan_WorkPlan_State"), input.state);
    if (input.className != AllItems)
        add(out, QStringLiteral("Plan_WorkPlan_Class_Name"), input.className);
    // One of the two user conditions is always added, so there is a trailing comma to remove. With
    // nothing chosen, fields ends as "User_Sale_Man_Namein" with one value.
    out.fields.chop(1);
    return out;
}

QString PlanStatusText(bool open, int count, int current)
{
    if (!open)
        return {};
    // current is printed as given, so the caller passes a position counted from 1.
    return QStringLiteral("共计%1条任务/计划，当前是第%2条").arg(count).arg(current);
}

QString DeletePlanQuestion(const QString& title)
{
    return QStringLiteral("确实要删除任务/计划'%1'吗?").arg(title);
}

QString NoticeHeading(const QString& sender, int type)
{
    return sender + (type == TypePlan ? QStringLiteral("给你提交的计划：")
                                      : QStringLiteral("给你下达的任务："));
}

} // namespace PlanRules
