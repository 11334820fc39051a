/*
 * Describes the test users as plain data: a name, a department, a group, its boxes, a password and
 * the users whose records are visible. Nothing is saved here; TestInstallation::makeProfiles turns
 * the descriptions into records. The box lists are read from RightsBoxes::Lists() on each call, so
 * they follow its content.
 */
#include "RightsProfiles.h"

#include <RightsBoxes.h>

namespace rightsprofiles {

// Page and panel must both match exactly. The default panel matches lists whose panel is empty,
// and an unknown page gives an empty result rather than an error.
QStringList listBoxes(const QString& page, const QString& panel)
{
    QStringList names;
    for (const RightsBoxes::List& list : RightsBoxes::Lists()) {
        if (list.page != page || list.panel != panel)
            continue;
        for (const RightsBoxes::Box& box : list.boxes)
            names.append(box.name);
    }
    return names;
}

RightsProfile salesman()
{
    const QString records = QStringLiteral("资料编辑");
    QStringList boxes;
    for (const char* page : {"新增", "编辑", "删除", "查看"})
        boxes += listBoxes(records, QString::fromUtf8(page));
    boxes += {QStringLiteral("rotPlan_Calendar__System"), QStringLiteral("rotComm_LinkMan__System"),
              QStringLiteral("rotMyMailManage__System"), QStringLiteral("rotPrint__System")};
    // The boxes added by name may already be in one of the lists.
    boxes.removeDuplicates();
    return {QStringLiteral("张三"),   QStringLiteral("销售部"),
            QStringLiteral("销售员"), boxes,
            QStringLiteral("zs-pw"),  {}};
}

RightsProfile reviewer()
{
    QStringList boxes = listBoxes(QStringLiteral("日常审核"));
    boxes += listBoxes(QStringLiteral("资料编辑"), QStringLiteral("查看"));
    return {QStringLiteral("李四"),   QStringLiteral("销售部"),
            QStringLiteral("审核员"), boxes,
            QStringLiteral("ls-pw"),  {QStringLiteral("张三"), QStringLiteral("钱七")}};
}

RightsProfile faxOnly()
{
    return {QStringLiteral("王五"),
            QStringLiteral("行政部"),
            QStringLiteral("传真员"),
            {QStringLiteral("rotFax__System"), QStringLiteral("rotFaxSend__System")},
            QStringLiteral("ww-pw"),
            {}};
}

RightsProfile userAdministrator()
{
    return {QStringLiteral("赵六"),     QStringLiteral("行政部"),
            QStringLiteral("人事管理"), {QStringLiteral("rotUser__System")},
            QStringLiteral("zl-pw"),    {}};
}

// Copying the salesman keeps group and boxes the same, which matters because makeProfiles ticks a
// shared group only from the first profile that names it.
RightsProfile otherDepartment()
{
    RightsProfile p = salesman();
    p.user = QStringLiteral("钱七");
    p.department = QStringLiteral("市场部");
    p.password = QStringLiteral("qq-pw");
    return p;
}

QList<RightsProfile> all()
{
    return {salesman(), otherDepartment(), reviewer(), faxOnly(), userAdministrator()};
}

} // namespace rightsprofiles
