/*
 * Builds the fixed set of check boxes of the rights window and answers questions about it. The
 * helpers in the unnamed namespace join class names to an action word, and makeLists() arranges
 * the results into pages and panels. lists() keeps that one result for the whole run. rightOf()
 * takes a box name apart again, and offers() runs it over every box to learn whether some box
 * grants a right. Names are therefore the only link between the two halves: a box whose word
 * WriteRules::bitOf does not know grants nothing.
 */
#include "RightsOffer.h"

namespace kestrel {

namespace {

using V = RightsOffer::Visibility;

// One call gives all its boxes the same word and visibility, which is why lists with mixed
// visibility are put together from several calls. The boxes keep the order of classes: {"rotDoc"}
// with "Edit" gives "rotDoc__Edit".
QList<RightsOffer::Box> boxes(const QStringList& classes, const QString& word,
                              V visibility = V::Shown)
{
    QList<RightsOffer::Box> out;
    for (const QString& c : classes)
        out.append({c + QLatin1String(RightsOffer::Separator) + word, visibility});
    return out;
}

// The record classes of the "新增", "编辑" and "删除" pages.
QList<RightsOffer::Box> recordBoxes(const QString& word)
{
    // These 23 classes are shown for each of the three words. With the additions below, "Insert"
    // ends with 25 boxes, "Edit" and "Delete" with 26 each.
    QList<RightsOffer::Box> out = boxes({"rotCustomers",
                                         "rotCust_Stop",
                                         "rotDoc",
                                         "rotMyDoc",
                                         "rotShareDoc",
                                         "rotCust_Contract",
                                         "rotCompetitor",
                                         "rotCompetitor_Product",
                                         "rotCompetitor_Develop",
                                         "rotCompetitor_Organ",
                                         "rotCompetitor_Agent",
                                         "rotCompetitor_Activity",
                                         "rotCompetitor_Document",
                                         "rotCust_Keep",
                                         "rotPlan_WorkPlan",
                                         "rotPlan_WorkReport",
                                         "rotCust_Bond_Man",
                                         "rotSale_Order",
                                         "rotStock_Order",
                                         "rotCust_Service",
                                         "rotCust_SaleWren",
                                         "rotCust_Expenses",
                                         "rotCust_ReVisit"},
                                        word);
    out += boxes({"rotSale_Return_Goods", "rotStock_Return_Goods"}, word, V::Hidden);
    // The word is compared with its case, so callers must pass "Edit" and "Delete" spelled exactly
    // so. "Insert" matches neither test, so there is no rotCTIRecord__Insert box.
    if (word == QLatin1String("Edit"))
        out += boxes({"rotCTIRecord"}, word);
    if (word == QLatin1String("Delete"))
        out += boxes({"rotCTIRecord"}, word, V::TelephonyOnly);
    return out;
}

QList<RightsOffer::List> makeLists()
{
    QList<RightsOffer::List> lists;
    // The class names are keys, odd spellings included: TableRights asks for
    // "rotReviewrotPlan_WorkPlan" too, and offers() forgives only a difference in letter case.
    RightsOffer::List review{
        QStringLiteral("日常审核"), QString(),
        boxes({"rotReviewSale_Order", "rotReviewStock_Order", "rotReviewPlan_WorkReport",
               "rotReviewrotPlan_WorkPlan", "rotReViewCust_Expenses"},
              QStringLiteral("Review"))};
    review.boxes += boxes({"rotReviewSale_Return_Goods", "rotReviewStock_Return_Goods"},
                          QStringLiteral("Review"), V::Hidden);
    lists.append(review);

    const QString upkeep = QStringLiteral("日常维护及其它");
    const QString system = QStringLiteral("System");
    RightsOffer::List maintenance{upkeep, QStringLiteral("系统维护"),
                                  boxes({"rotBaseData", "rotCustomSet", "rotDataIn", "rotDataOut",
                                         "rotRightSet", "rotCompanyInfo", "rotUser",
                                         "rotShareCustomer", "rotCustAssign", "rotShareCompetitor"},
                                        system)};
    // Appended one by one because the visibility changes from box to box; the order of these calls
    // is the order of the boxes in the list.
    maintenance.boxes += boxes({"rotBackupAndRestore"}, system, V::Hidden);
    maintenance.boxes += boxes({"rotACD"}, system, V::TelephonyOnly);
    maintenance.boxes += boxes({"rotMailSet"}, system, V::Hidden);
    maintenance.boxes += boxes({"rotKisGlvch"}, system, V::FinanceOnly);
    lists.append(maintenance);

    RightsOffer::List tools{
        upkeep, QStringLiteral("辅助工具"),
        boxes({"rotPlan_Calendar", "rotComm_LinkMan", "rotMyMailManage", "rotPrint", "rotAffiche",
               "rotNode", "rotNodeSend", "rotFax", "rotFaxSend"},
              system)};
    tools.boxes += boxes({"rotAllMailManage"}, system, V::Hidden);
    lists.append(tools);

    lists.append({upkeep, QStringLiteral("商品信息"),
                  boxes({"rotProduct", "rotProduct_ChangeStorage"}, system)});

    RightsOffer::List analysis{upkeep, QStringLiteral("统计分析"),
                               boxes({"rotSalesAnalyse", "rotCustomersAnalyse"}, system)};
    analysis.boxes += boxes({"rotCTIRecord"}, system, V::TelephonyOnly);
    analysis.boxes += boxes({"rotContractAnalyse"}, system, V::Hidden);
    lists.append(analysis);

    const QString records = QStringLiteral("资料编辑");
    lists.append({records, QStringLiteral("新增"), recordBoxes(QStringLiteral("Insert"))});
    lists.append({records, QStringLiteral("编辑"), recordBoxes(QStringLiteral("Edit"))});
    lists.append({records, QStringLiteral("删除"), recordBoxes(QStringLiteral("Delete"))});
    // This page has its own class list instead of recordBoxes(): it leaves out the competitor
    // classes, among others, and adds rotPlan_Calendar and rotCustAssign.
    lists.append({records, QStringLiteral("查看"),
                  boxes({"rotCust_Keep", "rotCust_Bond_Man", "rotSale_Order", "rotStock_Order",
                         "rotCust_Service", "rotCust_Expenses", "rotCust_ReVisit", "rotDoc",
                         "rotCust_Contract", "rotCust_SaleWren", "rotCust_Stop", "rotPlan_Calendar",
                         "rotCustAssign"},
                        QStringLiteral("List"))});
    return lists;
}

} // namespace

const QList<RightsOffer::List>& RightsOffer::lists()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<List> lists = makeLists();
    return lists;
}

bool RightsOffer::rightOf(const QString& boxName, RightNeed* need)
{
    const qsizetype at = boxName.indexOf(QLatin1String(Separator));
    // Refuses a name without a separator (-1) and one with an empty class (0). *need is written
    // only after both checks have passed, so it is unchanged on false.
    if (at <= 0)
        return false;
    // The 2 is the length of Separator and must change with it. In "rotCust_Stop__List" the
    // separator is found at 12, since a single underscore does not match; the class is
    // "rotCust_Stop" and the word starts at 14.
    const int bit = WriteRules::bitOf(boxName.mid(at + 2));
    if (bit == 0)
        return false;
    need->rightClass = boxName.left(at);
    need->bit = bit;
    return true;
}

bool RightsOffer::offers(const RightNeed& need)
{
    // Visibility is not looked at, so a hidden or telephony-only box counts as an offer as well.
    // Each call parses the names again until one matches.
    for (const List& list : lists()) {
        for (const Box& box : list.boxes) {
            RightNeed granted;
            if (rightOf(box.name, &granted) && granted.bit == need.bit &&
                granted.rightClass.compare(need.rightClass, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace kestrel
