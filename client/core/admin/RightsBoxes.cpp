#include "RightsBoxes.h"

namespace {

struct ActionWord
{
    const char* word;
    int bit;
    int kind;
    int action;
};

constexpr ActionWord kWords[] = {
    {"Insert", 1, 0, 0}, {"Edit", 2, 0, 1},    {"Delete", 4, 0, 2},
    {"Review", 8, 1, 0}, {"System", 16, 2, 0}, {"List", 32, 0, 3},
};

const ActionWord* findWord(const QString& word)
{
    for (const ActionWord& w : kWords) {
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return &w;
    }
    return nullptr;
}

using V = RightsBoxes::Visibility;

QList<RightsBoxes::Box> boxes(const QStringList& classes, const QString& word,
                              V visibility = V::Shown)
{
    QList<RightsBoxes::Box> out;
    for (const QString& c : classes)
        out.append({c + QLatin1String(RightsBoxes::Separator) + word, visibility});
    return out;
}

// The record classes of the "新增", "编辑" and "删除" pages.
QList<RightsBoxes::Box> recordBoxes(const QString& word)
{
    QList<RightsBoxes::Box> out = boxes({"rotCustomers",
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
    if (word == QLatin1String("Edit"))
        out += boxes({"rotCTIRecord"}, word);
    if (word == QLatin1String("Delete"))
        out += boxes({"rotCTIRecord"}, word, V::TelephonyOnly);
    return out;
}

} // namespace

int RightsBoxes::ActionBit(const QString& actionWord)
{
    const ActionWord* w = findWord(actionWord);
    return w ? w->bit : 0;
}

bool RightsBoxes::SplitName(const QString& boxName, QString* rightClass, QString* actionWord)
{
    const int at = boxName.indexOf(QLatin1String(Separator));
    if (at <= 0)
        return false;
    const QString cls = boxName.left(at);
    const QString word = boxName.mid(at + 2);
    if (!findWord(word))
        return false;
    if (rightClass)
        *rightClass = cls;
    if (actionWord)
        *actionWord = word;
    return true;
}

bool RightsBoxes::KindAndAction(const QString& actionWord, int* kind, int* action)
{
    const ActionWord* w = findWord(actionWord);
    if (!w)
        return false;
    *kind = w->kind;
    *action = w->action;
    return true;
}

int RightsBoxes::MaskOf(const QString& rightClass, const QList<QPair<QString, bool>>& boxes)
{
    int mask = 0;
    for (const auto& [name, checked] : boxes) {
        QString cls;
        QString word;
        if (!checked || !SplitName(name, &cls, &word))
            continue;
        if (cls.compare(rightClass, Qt::CaseInsensitive) == 0)
            mask |= ActionBit(word);
    }
    return mask;
}

bool RightsBoxes::IsShown(Visibility visibility, bool telephonyOn, bool financeLink)
{
    switch (visibility) {
    case Visibility::Shown:
        return true;
    case Visibility::Hidden:
        return false;
    case Visibility::TelephonyOnly:
        return telephonyOn;
    case Visibility::FinanceOnly:
        return financeLink;
    }
    return false;
}

QList<RightsBoxes::List> RightsBoxes::Lists()
{
    QList<List> lists;
    List review{QStringLiteral("日常审核"), QString(),
                boxes({"rotReviewSale_Order", "rotReviewStock_Order", "rotReviewPlan_WorkReport",
                       "rotReviewrotPlan_WorkPlan", "rotReViewCust_Expenses"},
                      QStringLiteral("Review"))};
    review.boxes += boxes({"rotReviewSale_Return_Goods", "rotReviewStock_Return_Goods"},
                          QStringLiteral("Review"), V::Hidden);
    lists.append(review);

    const QString upkeep = QStringLiteral("日常维护及其它");
    const QString system = QStringLiteral("System");
    List maintenance{upkeep, QStringLiteral("系统维护"),
                     boxes({"rotBaseData", "rotCustomSet", "rotDataIn", "rotDataOut", "rotRightSet",
                            "rotCompanyInfo", "rotUser", "rotShareCustomer", "rotCustAssign",
                            "rotShareCompetitor"},
                           system)};
    maintenance.boxes += boxes({"rotBackupAndRestore"}, system, V::Hidden);
    maintenance.boxes += boxes({"rotACD"}, system, V::TelephonyOnly);
    maintenance.boxes += boxes({"rotMailSet"}, system, V::Hidden);
    maintenance.boxes += boxes({"rotKisGlvch"}, system, V::FinanceOnly);
    lists.append(maintenance);

    List tools{upkeep, QStringLiteral("辅助工具"),
               boxes({"rotPlan_Calendar", "rotComm_LinkMan", "rotMyMailManage", "rotPrint",
                      "rotAffiche", "rotNode", "rotNodeSend", "rotFax", "rotFaxSend"},
                     system)};
    tools.boxes += boxes({"rotAllMailManage"}, system, V::Hidden);
    lists.append(tools);

    lists.append({upkeep, QStringLiteral("商品信息"),
                  boxes({"rotProduct", "rotProduct_ChangeStorage"}, system)});

    List analysis{upkeep, QStringLiteral("统计分析"),
                  boxes({"rotSalesAnalyse", "rotCustomersAnalyse"}, system)};
    analysis.boxes += boxes({"rotCTIRecord"}, system, V::TelephonyOnly);
    analysis.boxes += boxes({"rotContractAnalyse"}, system, V::Hidden);
    lists.append(analysis);

    const QString records = QStringLiteral("资料编辑");
    lists.append({records, QStringLiteral("新增"), recordBoxes(QStringLiteral("Insert"))});
    lists.append({records, QStringLiteral("编辑"), recordBoxes(QStringLiteral("Edit"))});
    lists.append({records, QStringLiteral("删除"), recordBoxes(QStringLiteral("Delete"))});
    lists.append({records, QStringLiteral("查看"),
                  boxes({"rotCust_Keep", "rotCust_Bond_Man", "rotSale_Order", "rotStock_Order",
                         "rotCust_Service", "rotCust_Expenses", "rotCust_ReVisit", "rotDoc",
                         "rotCust_Contract", "rotCust_SaleWren", "rotCust_Stop", "rotPlan_Calendar",
                         "rotCustAssign"},
                        QStringLiteral("List"))});
    return lists;
}

QStringList RightsBoxes::RightClasses()
{
    QStringList classes;
    for (const List& list : Lists()) {
        for (const Box& box : list.boxes) {
            QString cls;
            if (SplitName(box.name, &cls, nullptr) && !classes.contains(cls))
                classes.append(cls);
        }
    }
    return classes;
}

bool RightsBoxes::IsProtectedGroup(const QString& groupName)
{
    return groupName.trimmed() == protectedGroupName();
}

bool RightsBoxes::IsBuiltInAccount(const QString& userName)
{
    const QString name = userName.trimmed();
    return name == QStringLiteral("系统管理员") || name == QStringLiteral("回收客户");
}
