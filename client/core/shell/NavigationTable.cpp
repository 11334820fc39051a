/*
 * Holds the constant tables behind the main window's navigation: the entries, the side-bar groups
 * and the menus. The tag links them, as groups and menus carry only tags that find turns into an
 * entry. Each table is built on first use as a function-local static and not changed afterwards,
 * so references and pointers into it stay valid while the program runs.
 */
#include "NavigationTable.h"

namespace {

// Fills the fields that differ from row to row; the three visibility flags keep their false
// defaults until buildEntries sets them by tag. Window and right classes go through Latin-1, so
// they must stay plain ASCII.
NavEntry entry(int tag, QStringList captions, const char* windowClass, const char* rightClass,
               NavKind kind)
{
    NavEntry e;
    e.tag = tag;
    e.captions = std::move(captions);
    e.windowClass = QString::fromLatin1(windowClass);
    e.rightClass = QString::fromLatin1(rightClass);
    e.kind = kind;
    return e;
}

QList<NavEntry> buildEntries()
{
    using K = NavKind;
    // Tags have gaps, so a row's position is not its tag: 18 is followed by 20, which sits at
    // index 19. Tags 17 and 43 name the same window class, and windowTag() maps 43 to 17 so that
    // both lead to one registered window.
    QList<NavEntry> t{
        entry(0, {"客户管理", "客户进程"}, "TCustManageForm", "", K::List),
        entry(1, {"客户信息查询"}, "TCustQueryForm", "", K::List),
        entry(2, {"客户资料分配"}, "TCustAssignForm", "rotCustAssign", K::Modal),
        entry(3, {"竞争对手"}, "TCompetitorManageForm", "", K::List),
        entry(4, {"日程备忘"}, "TMyOfficePlan_CalendarForm", "rotPlan_Calendar", K::List),
        entry(5, {"任务与计划"}, "TMyOfficePlanForm", "", K::List),
        entry(6, {"工作报告"}, "TMyOfficeReportForm", "", K::List),
        entry(7, {"文档管理"}, "TDocumentForm", "", K::List),
        entry(8, {"通讯录"}, "TComunicateForm", "rotComm_LinkMan", K::List),
        entry(9, {"待审核信息"}, "TReviewForm", "", K::List),
        entry(10, {"应收应付款"}, "TMyOfficeQueryMoneyForm", "", K::List),
        entry(11, {"客户分析"}, "TCustAnalyseForm", "rotCustomersAnalyse", K::List),
        entry(12, {"销售分析"}, "TSaleAnalyseForm", "rotSalesAnalyse", K::List),
        entry(13, {"合同分析"}, "TChannelAnalyseForm", "rotChannelAnalyse", K::List),
        entry(14, {"邮件管理"}, "TMailManagerForm", "rotMyMailManage", K::List),
        entry(15, {"公告栏"}, "TToolsAccounceForm", "", K::List),
        entry(16, {"信封标签打印"}, "TToolsPrintLabelForm", "rotPrint", K::List),
        entry(17, {"计算器"}, "TToolsCalcForm", "", K::Tool),
        entry(18, {"采购购进"}, "TGoodsStocksMangerForm", "", K::List),
        entry(20, {"销售售出"}, "TGoodsSalesMangerForm", "", K::List),
        entry(22, {"商品信息"}, "TGoodsManageForm", "rotProduct", K::List),
        entry(23, {"库存调整"}, "TGoods_ChangeStorageForm", "rotProduct_ChangeStorage", K::List),
        entry(24, {"基础数据"}, "TBaseDataForm", "rotBaseData", K::List),
        entry(25, {"自定义设置"}, "TBaseData_CustomForm", "rotCustomSet", K::List),
        entry(26, {"权限设置"}, "TBaseData_RightForm", "rotRightSet", K::List),
        entry(27, {"用户档案"}, "TBaseData_UserForm", "rotUser", K::List),
        entry(29, {"本单位信息"}, "TSet_BaseData_SelfInfoForm", "rotCompanyInfo", K::Modal),
        entry(30, {"费用管理"}, "TCust_ExpensesMangerForm", "", K::List),
        entry(31, {"数据导入"}, "TDataBaseLoadDataForm", "rotDataIn", K::Modal),
        entry(32, {"界面设置"}, "TSet_UserUIForm", "", K::Modal),
        entry(36, {"短信管理"}, "TNodeManagerForm", "rotNode", K::List),
        entry(37, {"传真管理"}, "TFaxManagerForm", "rotFax", K::List),
        entry(38, {"联系人管理"}, "TCustBandManForm", "", K::List),
        entry(40, {"话务统计"}, "TTelRecordAnalyseForm", "rotCTIRecord", K::List),
        entry(41, {"呼叫转移"}, "TSet_CallOtherPhoneForm", "", K::Modal),
        entry(42, {"ACD设置"}, "TACDManageForm", "rotACD", K::List),
        entry(43, {"计算器"}, "TToolsCalcForm", "", K::Tool),
        entry(44, {"智能短信设置"}, "TTNodeSetForm", "", K::List),
    };
    // The flags hang on the tag and not on the row above, so a new telephony or network-only entry
    // must be added to these conditions too. As an example, tag 41 gets telephony = true and keeps
    // the other two false.
    for (NavEntry& e : t) {
        e.telephony = e.tag == 40 || e.tag == 41 || e.tag == 42;
        e.hidden = e.tag == 13;
        e.networkOnly = e.tag == 44;
    }
    return t;
}

// Captions are decoded as UTF-8 because they are Chinese, unlike the class names in entry.
SideButton button(int tag, const char* caption, bool disabled = false, bool compactOnly = false)
{
    return SideButton{tag, QString::fromUtf8(caption), disabled, compactOnly};
}

} // namespace

const QList<NavEntry>& NavigationTable::entries()
{
    static const QList<NavEntry> table = buildEntries();
    return table;
}

// A linear search in which the first row with the tag wins, so tags must stay unique. Callers have
// to expect null: side buttons 19 and 21 have no row.
const NavEntry* NavigationTable::find(int tag)
{
    for (const NavEntry& e : entries()) {
        if (e.tag == tag) {
            return &e;
        }
    }
    return nullptr;
}

const QList<SideGroup>& NavigationTable::sideGroups()
{
    // The two numbers are the open group's height in the full and in the compact bar, header
    // included. The order matters, as TSideBar opens the first group and picks colours by index.
    // Tag 0 has two buttons, the second for the compact bar only. Button captions are written out
    // here, so a renamed entry must be changed in both places.
    static const QList<SideGroup> groups{
        {QStringLiteral("客户管理"),
         258,
         207,
         {button(0, "客户管理"), button(0, "客户进程", false, true), button(1, "客户信息查询"),
          button(38, "联系人管理"), button(30, "费用管理")}},
        {QStringLiteral("统计分析"),
         144,
         118,
         {button(11, "客户分析"), button(12, "销售分析"), button(13, "合同分析", true)}},
        {QStringLiteral("辅助工具"),
         327,
         267,
         {button(14, "邮件管理"), button(16, "信封标签打印"), button(17, "计算器"),
          button(36, "短信管理"), button(37, "传真管理")}},
        {QStringLiteral("商品管理"),
         152,
         125,
         {button(19, "采购退货", true), button(21, "销售退货", true), button(20, "销售售出"),
          button(22, "商品信息")}},
        {QStringLiteral("系统设置"),
         324,
         264,
         {button(24, "基础数据"), button(25, "自定义设置"), button(29, "本单位信息"),
          button(31, "数据导入"), button(32, "界面设置")}},
        {QStringLiteral("我的办公室"),
         272,
         216,
         {button(4, "日程备忘"), button(7, "文档管理"), button(8, "通讯录"),
          button(10, "应收应付款")}},
    };
    return groups;
}

const QList<MenuGroup>& NavigationTable::menuGroups()
{
    // Each tag of buildEntries stands in exactly one menu, so a new entry needs a place here as
    // well. Tag 13 is listed although its entry is marked hidden, so whoever builds the menus has
    // to apply the entry flags. The group order differs from sideGroups, so an index into one does
    // not fit the other.
    static const QList<MenuGroup> menus{
        {QStringLiteral("客户管理"), {0, 1, 38, 2, 3, 30}},
        {QStringLiteral("我的办公室"), {4, 5, 6, 7, 8, 9, 10, 15, 43}},
        {QStringLiteral("统计分析"), {11, 12, 13, 40}},
        {QStringLiteral("辅助工具"), {14, 16, 17, 36, 37, 44, 41, 42}},
        {QStringLiteral("商品管理"), {18, 20, 22, 23}},
        {QStringLiteral("系统设置"), {24, 25, 26, 27, 29, 31, 32}},
    };
    return menus;
}
