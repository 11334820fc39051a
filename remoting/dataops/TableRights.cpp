/*
 * Tells which rights allow writing to which table. The rules are kept as text, one line per table,
 * plus a plain array of lookup tables that share one rule. parseSource() turns both into
 * TableRight entries, all() keeps them for the whole run, find() looks one up by name through an
 * index, and enabling() picks the rights that fit an operation. The text is parsed on first use,
 * so a mistake in a line shows only then, as a critical log entry and a table that find() does not
 * know.
 */
#include "TableRights.h"

#include "DataOpsLog.h"

#include <QHash>

namespace kestrel {

namespace {

// One line per table: the table, what an owner may do without a right ("-": the rows are
// the company's), then "<letters>:<rotClass>[/<kind>]" for each right that enables those
// operations in the windows' menus, and after "|" the windows that write the table.
const char* const kSource = R"(
User_Department - iud:rotUser | 用户档案
User_Sale_Man u iud:rotUser | 用户档案; 修改密码 (own row)
User_Action - iud:rotUser | 用户档案
Right_Module - iud:rotRightSet | 权限设置
Right_Class - iud:rotRightSet | 权限设置
Right_Group - iud:rotRightSet | 权限设置
Right_UserRight u iud:rotRightSet d:rotUser | 权限设置; 修改密码 (own row); 用户档案 deleting a user
Right_QueryRight - iud:rotRightSet i:rotUser d:rotUser | 权限设置; 用户档案 adding and deleting a user
Company_Info - iud:rotCompanyInfo | 本单位信息
DB_Info - iud:rotCustomSet | 自定义设置
Base_OrderPrefix - iud:rotCustomSet | 自定义设置
Customers iu iu:rotCustAssign iu:rotBaseData | 客户资料; 客户资料分配
Cust_Bond_Man iud iud:rotCustAssign iud:rotBaseData | 客户资料; 联系人管理; 客户资料分配
Cust_Sale_Man_List iud iud:rotCustAssign iud:rotShareCustomer | 客户资料 共享; 客户资料分配
Cust_MoveCustomers - iud:rotCustAssign | 客户资料分配
Cust_Document iud iud:rotDoc/edit | 客户资料 相关文件
Cust_Group iud d:rotUser | 客户资料 分类; 用户档案 deleting a user
Cust_Keep iud | 客户资料 联系记录
Cust_SaleWren iud | 客户资料 项目管理
Cust_SaleWren_Files iud | 项目管理
Cust_SaleWren_QuoteMe iud | 项目管理 报价
Cust_SaleWren_QuoteMeGoods iud | 项目管理 报价
Cust_SaleWren_QuoteOther iud | 项目管理 报价
Cust_SaleWren_QuoteOtherGoods iud | 项目管理 报价
Cust_Service iud | 客户资料 服务记录
Cust_Service_Files iud | 服务记录
Cust_ReVisit iud | 客户资料 回访记录
Cust_Stop iud | 客户资料 终止合作
Cust_Contract iud | 客户资料 合同管理
Cust_Contract_Files iud | 合同管理
Cust_Tel_Record u u:rotCTIRecord/edit d:rotCTIRecord/delete | 话务统计; 联系记录 linking a call
Sale_Order iud | 销售管理
Sale_Order_Detail iud | 销售管理
Sale_Order_Files iud | 销售管理
Sale_Gathering iud | 销售管理 收款
Sale_Return_Goods iud | 客户资料 (deleted with a customer)
Sale_Return_Goods_Detail iud | 客户资料 (deleted with a customer)
Stock_Order iud | 采购管理
Stock_Order_Detail iud | 采购管理
Stock_Order_Files iud | 采购管理
Stock_Gathering iud | 采购管理 付款
Stock_Return_Goods iud | 客户资料 (deleted with a customer)
Stock_Return_Goods_Detail iud | 客户资料 (deleted with a customer)
Cust_Expenses iud | 费用管理
Cust_Expenses_Detail iud | 费用管理
Competitor - i:rotCompetitor/insert u:rotCompetitor/edit d:rotCompetitor/delete | 竞争对手管理
Competitor_Sale_Man_List - iud:rotShareCompetitor i:rotCompetitor/insert d:rotCompetitor/delete | 竞争对手管理 共享, 新增, 删除
Competitor_CustList - d:rotCompetitor/delete | 竞争对手管理 删除
Competitor_Product - i:rotCompetitor_Product/insert u:rotCompetitor_Product/edit d:rotCompetitor_Product/delete d:rotCompetitor/delete | 竞争对手管理 产品
Competitor_Organ - i:rotCompetitor_Organ/insert u:rotCompetitor_Organ/edit d:rotCompetitor_Organ/delete d:rotCompetitor/delete | 竞争对手管理 分支机构
Competitor_Agent - i:rotCompetitor_Agent/insert u:rotCompetitor_Agent/edit d:rotCompetitor_Agent/delete d:rotCompetitor/delete | 竞争对手管理 代理商
Competitor_Agent_Product - i:rotCompetitor_Agent/insert iud:rotCompetitor_Agent/edit d:rotCompetitor/delete | 代理商 主要品牌
Competitor_Activity - i:rotCompetitor_Activity/insert u:rotCompetitor_Activity/edit d:rotCompetitor_Activity/delete d:rotCompetitor/delete | 竞争对手管理 市场活动
Competitor_Document - i:rotCompetitor_Document/insert u:rotCompetitor_Document/edit d:rotCompetitor_Document/delete d:rotCompetitor/delete | 竞争对手管理 相关文档
Competitor_Develop - i:rotCompetitor_Develop/insert u:rotCompetitor_Develop/edit d:rotCompetitor_Develop/delete d:rotCompetitor/delete | 竞争对手管理 发展情况
Product_Type - iud:rotProduct | 商品信息
Product - iud:rotProduct | 商品信息
Product_ChangeStorage - i:rotProduct_ChangeStorage | 库存调整
ACD_Type - iud:rotACD | ACD 设置
ACD_Detail - iud:rotACD | ACD 设置
Mail_Config iud d:rotUser | 邮件管理 (own accounts); 用户档案 deleting a user
Mail_SendConfig iud d:rotUser | 邮件管理 (own accounts); 用户档案 deleting a user
Mail_ReceiveConfig iud d:rotUser | 邮件管理 (own accounts); 用户档案 deleting a user
Mail_ProxyConfig iud d:rotUser | 邮件管理 (own settings); 用户档案 deleting a user
Mail_ReceiveInfo iud d:rotUser | 邮件管理 (own mails); 用户档案 deleting a user
Mail_AttachmentInfo iud d:rotUser | 邮件管理 (own mails); 用户档案 deleting a user
Mail_DeletedUidl iud | 邮件管理 (own mails deleted for good; an account's go with it)
Affiche u iud:rotAffiche | 公告 (readers mark read)
Affiche_ReaderList u iud:rotAffiche | 公告 (readers mark read)
Node_Users - iu:rotNode iu:rotFax | 短信管理 帐户; 传真管理 帐户
Node_Info i | 发送短信; 发送传真 (the sender's log)
NodeSet_Type - | 智能短信管理
NodeSet_Detail - | 智能短信管理
Plan_Calendar iud d:rotUser | 日程备忘; 用户档案 deleting a user
Comm_LinkMan_Genre iud d:rotUser | 通讯录; 用户档案 deleting a user
Comm_LinkMan iud d:rotUser | 通讯录; 用户档案 deleting a user
Document_Dir iud i:rotShareDoc/insert u:rotShareDoc/edit d:rotShareDoc/delete d:rotUser | 文档管理 (我的文档 own, 公共文档 shared); 用户档案 deleting a user
Document iud i:rotShareDoc/insert u:rotShareDoc/edit d:rotShareDoc/delete d:rotUser | 文档管理; 用户档案 deleting a user
Plan_WorkPlan iud u:rotReviewrotPlan_WorkPlan/review d:rotUser | 计划任务 (the approval); 用户档案 deleting a user
Plan_WorkPlan_UserList iud id:rotReviewrotPlan_WorkPlan/review d:rotUser | 分配任务; 计划任务 approval; 用户档案 deleting a user
Plan_WorkPlan_Report iud d:rotUser | 计划任务 报告; 用户档案 deleting a user
Plan_WorkReport iud d:rotUser | 工作报告; 用户档案 deleting a user
Plan_WorkReport_UserList iud | 工作报告 查阅人
Channel iud | 渠道管理
Channel_Keep iud | 渠道管理
Channel_Cust iud | 渠道管理
)";

// The lookup tables of 基础数据 (and of the order and channel lists of choices): the
// company's, written by holders of its system right.
const char* const kLookupTables[] = {"Base_Cust_Rate",
                                     "Base_Cust_Type",
                                     "Base_Cust_Source",
                                     "Base_Cust_Habit",
                                     "Base_Cust_Trade",
                                     "Base_Cust_Credit",
                                     "Base_Cust_Region",
                                     "Base_Cust_Select1",
                                     "Base_Cust_Select2",
                                     "Base_Cust_Select3",
                                     "Base_Cust_Select4",
                                     "Base_Cust_Select5",
                                     "Base_Cust_Select6",
                                     "Cust_Fashion",
                                     "Cust_FashNature",
                                     "Cust_Keep_Select1",
                                     "Cust_Keep_Select2",
                                     "Cust_Bond_Man_SelectCustom1",
                                     "Cust_Bond_Man_SelectCustom2",
                                     "Sale_Return_Goods_Reason",
                                     "Cust_Service_State",
                                     "Cust_Service_Class",
                                     "Cust_Service_Source",
                                     "Cust_Service_Select1",
                                     "Cust_Service_Select2",
                                     "Cust_StopReason",
                                     "Cust_SaleWren_Rate",
                                     "Cust_SaleWren_Select",
                                     "Cust_SaleWren_State",
                                     "Cust_Expenses_Type",
                                     "Cust_Contract_Type",
                                     "Cust_Contract_SelectCustom1",
                                     "Cust_Contract_SelectCustom2",
                                     "Cust_ReVisit_Type",
                                     "Cust_ReVisit_Select1",
                                     "Cust_ReVisit_Select2",
                                     "Cust_ReVisit_Select3",
                                     "Cust_ReVisit_Select4",
                                     "Cust_ReVisit_Select5",
                                     "Cust_ReVisit_Select6",
                                     "Cust_ReVisit_Select7",
                                     "Cust_ReVisit_Select8",
                                     "Cust_ReVisit_Select9",
                                     "Cust_ReVisit_Select10",
                                     "Cust_ReVisit_Select11",
                                     "Cust_ReVisit_Select12",
                                     "Competitor_Level",
                                     "Competitor_Agent_Ability",
                                     "Competitor_Celebrity",
                                     "Competitor_SelectCustom1",
                                     "Competitor_SelectCustom2",
                                     "Competitor_Kind",
                                     "Competitor_Agent_Experience",
                                     "User_Func",
                                     "Competitor_Force",
                                     "Plan_WorkPlan_Class",
                                     "Plan_WorkReport_Class",
                                     "Base_Cust_Area",
                                     "Sale_Gathering_Mode",
                                     "Stock_Gathering_Mode",
                                     "Channel_Rate",
                                     "Channel_Credit",
                                     "Channel_Dimensions",
                                     "Channel_Trade",
                                     "Channel_Type",
                                     "Channel_Habit",
                                     "Base_Channel_Select1",
                                     "Base_Channel_Select2",
                                     "Base_Channel_Select3",
                                     "Base_Channel_Select4",
                                     "Base_Channel_Select5",
                                     "Base_Channel_Select6"};

// Empty letters are refused here, before WriteRules is asked. ok is written without a test and
// must not be null; the returned mask counts only when it is true.
int operationsOf(const QString& letters, bool* ok)
{
    int operations = 0;
    *ok = !letters.isEmpty() && WriteRules::operationsOf(letters, &operations);
    return operations;
}

// Reads one word of a line. "d:rotCompetitor/delete" gives the operations of "d", the class
// "rotCompetitor" and the bit of "delete"; "iud:rotUser" has no kind and gets bit 16. On false the
// target may be partly filled, so the caller has to drop it.
bool parseEnabling(const QString& text, TableRight::Enabling* enabling)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // False both for a missing colon (-1) and for one at the start (0), where no letters stand
    // before it.
    bool ok = colon > 0;
    if (ok)
        enabling->operations = operationsOf(text.left(colon), &ok);
    // Without a colon this takes the whole text, since mid() then starts at 0. The fields below
    // get filled all the same, but ok is already false and decides the result.
    const QStringList right = text.mid(colon + 1).split(QLatin1Char('/'));
    enabling->right.rightClass = right.first();
    // The kinds are in lower case here while the box names in RightsOffer use "Edit" or "Delete";
    // both go through WriteRules::bitOf, which has to accept either spelling. A word with two
    // slashes also gets 16 at this point and is refused by the size check below.
    enabling->right.bit = right.size() == 2 ? WriteRules::bitOf(right.last()) : 16;
    // A bit of 0 means an unknown kind. Letting it through would put a right into the table that
    // no bit in a group's mask can satisfy.
    return ok && right.size() <= 2 && enabling->right.bit != 0 &&
           !enabling->right.rightClass.isEmpty();
}

// Entries come out in the order of the text, followed by the lookup tables. The line
// "User_Sale_Man u iud:rotUser | ..." splits into three words: the table, the owner's "u" and one
// right, with the text after the bar kept as windows.
QList<TableRight> parseSource()
{
    QList<TableRight> entries;
    for (const QString& line : QString::fromUtf8(kSource).split(QLatin1Char('\n'))) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        // The part after the bar is cut off first, because its words would otherwise be read as
        // rights. Without a bar, left(-1) returns the whole line. Skipping empty parts lets extra
        // blanks between the words pass.
        const QStringList words = line.left(bar).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The raw string starts and ends with a line break, so the split yields blank lines, which
        // are dropped here without a message.
        if (words.size() < 2)
            continue;
        TableRight entry;
        entry.table = words[0];
        entry.windows = bar < 0 ? QString() : line.mid(bar + 1).trimmed();
        bool ok = true;
        // For "-" the field keeps the value TableRight starts with, and ok stays true so that the
        // line still counts.
        if (words[1] != QLatin1String("-"))
            entry.ownerOperations = operationsOf(words[1], &ok);
        // Stops at the first word that does not read. A line with only two words is valid and gets
        // no rights: Cust_Keep can be written by owners only, and NodeSet_Type, with "-" as well,
        // by nobody through this table.
        for (qsizetype i = 2; ok && i < words.size(); ++i) {
            TableRight::Enabling enabling;
            ok = parseEnabling(words[i], &enabling);
            entry.rights.append(enabling);
        }
        // One bad word drops the whole line, including the rights that did read, so a table is
        // never listed with only part of its rules. It is then unknown to find(), and enabling()
        // returns an empty list for it.
        if (!ok) {
            qCCritical(lcDataOps) << "the table rights do not read:" << line;
            continue;
        }
        entries.append(entry);
    }
    // The same result as a line "<table> - iud:rotBaseData | 基础数据" would give: nothing for an
    // owner, and all three operations for holders of bit 16 of rotBaseData, the bit
    // parseEnabling() uses when no kind is written.
    for (const char* table : kLookupTables)
        entries.append({QString::fromLatin1(table),
                        QStringLiteral("基础数据"),
                        0,
                        {{WriteRule::Insert | WriteRule::Update | WriteRule::Delete,
                          {QStringLiteral("rotBaseData"), 16}}}});
    return entries;
}

} // namespace

const QList<TableRight>& TableRights::all()
{
    // Parsed once, on the first call. The list is never changed afterwards, which is what lets
    // find() hand out pointers into it.
    static const QList<TableRight> entries = parseSource();
    return entries;
}

// Null when the table is not listed. Otherwise the pointer leads into the list of all() and stays
// valid for the rest of the run; the caller does not own it.
const TableRight* TableRights::find(const QString& table)
{
    // Maps the lower-case name to a position in all(), so both must come from the same unchanged
    // list. If a table were listed twice, the later entry would replace the earlier one here,
    // although all() would still hold both.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> byName;
        for (qsizetype i = 0; i < all().size(); ++i)
            byName.insert(all()[i].table.toLower(), i);
        return byName;
    }();
    // Trimmed and folded like the keys, so " customers" finds Customers.
    const auto it = index.constFind(table.trimmed().toLower());
    return it == index.cend() ? nullptr : &all()[*it];
}

// The rights are alternatives, each enabling the operation by itself: deleting from
// Competitor_Product gives two, the delete kind of rotCompetitor_Product and that of
// rotCompetitor. What an owner may do without a right is not included; that is in ownerOperations
// of the entry. An empty list can mean an unknown table or one that no right opens, and only
// find() tells these apart.
QList<RightNeed> TableRights::enabling(const QString& table, int operation)
{
    QList<RightNeed> needs;
    if (const TableRight* entry = find(table)) {
        for (const TableRight::Enabling& e : entry->rights) {
            // Any shared bit is enough. Given a mask of several operations, this would also return
            // rights that cover just one of them, so ask for one operation at a time.
            if (e.operations & operation)
                needs.append(e.right);
        }
    }
    return needs;
}

} // namespace kestrel
