#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The users a small company really has, each in a rights group of its own ticked in
// 权限设置 (never the seeded "总经理"): who they are, where they work and which boxes
// their group holds.
struct RightsProfile
{
    QString user;
    QString department;
    QString group;
    QStringList boxes;
    QString password;
    // Users whose records the group may see besides the members' own (query rights).
    QStringList sees;
};

namespace rightsprofiles {

// Every box of one list of the rights window, as its "全部" box ticks them (hidden boxes
// included); panel empty for a list that fills its page.
QStringList listBoxes(const QString& page, const QString& panel = QString());

// 张三, 销售部, group 销售员: every box of the four 资料编辑 pages and the personal tools
// (calendar, address book, own mail, printing); no 日常审核 box, no system maintenance.
RightsProfile salesman();
// 李四, 销售部, group 审核员: every 日常审核 box and the 查看 page; sees 张三 and 钱七.
RightsProfile reviewer();
// 王五, 行政部, group 传真员: the fax account and fax sending only.
RightsProfile faxOnly();
// 赵六, 行政部, group 人事管理: the system right of 用户档案 (rotUser) only.
RightsProfile userAdministrator();
// 钱七, 市场部, in the salesman's group 销售员 (the same boxes, another owner).
RightsProfile otherDepartment();

// The five above, in the order they can be made (groups before the users who share them).
QList<RightsProfile> all();

} // namespace rightsprofiles
