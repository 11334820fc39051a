/*
 * Decides which work-report menus and review buttons are enabled, checks an entered report and
 * builds the class filter and the record-count text. It keeps no state, so the results depend on
 * the arguments alone.
 */
#include "WorkReportRules.h"

#include <QueryValue.h>

namespace WorkReportRules {

ReportMenus UpdateMenuRights(bool listEmpty, const MenuRights& rights)
{
    ReportMenus menus;
    menus.newEnabled = rights.insert;
    menus.editEnabled = !listEmpty && rights.edit;
    menus.deleteEnabled = !listEmpty && rights.remove;
    // No right is asked for here; a non-empty list is enough.
    menus.submitEnabled = !listEmpty;
    return menus;
}

ReviewButtons UpdateReviewButtons(bool listEmpty, bool reviewed)
{
    ReviewButtons buttons;
    buttons.dropEnabled = !listEmpty;
    buttons.reviewEnabled = !reviewed;
    buttons.unreviewEnabled = !buttons.reviewEnabled;
    return buttons;
}

// Stops at the first failing check, so one message at most comes back; an empty string means the
// report passed.
QString CheckReport(const ReportInput& input, const ReportLabels& labels)
{
    if (input.classId.isEmpty())
        return QStringLiteral("请选择\"%1\"").arg(labels.className);
    if (!input.date.isValid())
        return QStringLiteral("请选择\"%1\"").arg(labels.date);
    if (input.content.isEmpty())
        return QStringLiteral("请填写\"%1\"").arg(labels.content);
    return {};
}

QString ClassFilter(const QString& classId)
{
    if (classId.isEmpty())
        return {};
    return QStringLiteral("Plan_WorkReport_Class_ID=") + kestrel::QueryValue::sqlLiteral(classId);
}

QString StatusText(int count)
{
    return QStringLiteral("共%1条记录").arg(count);
}

} // namespace WorkReportRules
