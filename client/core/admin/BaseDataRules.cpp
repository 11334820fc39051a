/*
 * Holds the fixed list of lookup tables and the decisions about editing and deleting their rows,
 * without touching a database or a window. Field and data set names are derived from the table
 * name, with exceptions for the area table and a few others. The table list and the rule rows are
 * each built once, on first use, and then shared. A delete rule is found by exact table name
 * first, then by the Base_Cust_ part of the name, and otherwise protects nothing. The remaining
 * functions put together the message texts.
 */
#include "BaseDataRules.h"

namespace {

// Tables whose key, name and memo fields carry no underscore before ID, Name and Memo.
bool fieldsWithoutUnderscore(const QString& table)
{
    static const QStringList names{"Cust_Bond_Man_SelectCustom1", "Cust_Bond_Man_SelectCustom2",
                                   "Cust_Contract_SelectCustom1", "Cust_Contract_SelectCustom2",
                                   "Competitor_Agent_Experience"};
    return names.contains(table);
}

// The customer lookups of the first days keep their data sets' old short names
// (pmx_Cust_Rate for Base_Cust_Rate); the rest are named after their tables.
QString dataSetOf(const QString& table)
{
    static const QString prefix = QStringLiteral("Base_Cust_");
    // Base_Cust_Select1 to Base_Cust_Select6 share the prefix but keep their full name, so
    // Base_Cust_Select1 becomes pmx_Base_Cust_Select1.
    if (table.startsWith(prefix) && !table.startsWith(QLatin1String("Base_Cust_Select"))) {
        return QStringLiteral("pmx_Cust_") + table.mid(prefix.size());
    }
    return QStringLiteral("pmx_") + table;
}

// For Base_Cust_Rate the fields become Base_Cust_Rate_ID, Base_Cust_Rate_Name and
// Base_Cust_Rate_Memo; for Competitor_Agent_Experience they are Competitor_Agent_ExperienceID and
// so on. The area table returns early because it has no Name field and its country takes that
// place.
BaseDataTable makeTable(const QString& table)
{
    BaseDataTable t;
    t.table = table;
    t.dataSet = dataSetOf(table);
    if (table == BaseDataRules::kAreaTable) {
        t.keyField = QStringLiteral("Base_Cust_Area_ID");
        t.nameField = QStringLiteral("Base_Cust_Area_Country");
        t.memoField = QStringLiteral("Base_Cust_Area_Memo");
        return t;
    }
    const QString sep = fieldsWithoutUnderscore(table) ? QString() : QStringLiteral("_");
    t.keyField = table + sep + QStringLiteral("ID");
    t.nameField = table + sep + QStringLiteral("Name");
    t.memoField = table + sep + QStringLiteral("Memo");
    return t;
}

// The order of the names is the order of the pages, so inserting a name moves the pages after it.
// A new table also needs a look at fieldsWithoutUnderscore and ruleRows, which match by exact
// spelling.
QList<BaseDataTable> buildTables()
{
    QStringList names{"Base_Cust_Rate",  "Base_Cust_Type",   "Base_Cust_Source", "Base_Cust_Habit",
                      "Base_Cust_Trade", "Base_Cust_Credit", "Base_Cust_Region", "Base_Cust_Area"};
    for (int i = 1; i <= 6; ++i) {
        names << QStringLiteral("Base_Cust_Select%1").arg(i);
    }
    names << "Cust_Fashion"
          << "Cust_FashNature"
          << "Cust_Keep_Select1"
          << "Cust_Keep_Select2"
          << "Cust_Bond_Man_SelectCustom1"
          << "Cust_Bond_Man_SelectCustom2"
          << "Sale_Return_Goods_Reason"
          << "Cust_Service_State"
          << "Cust_Service_Class"
          << "Cust_Service_Source"
          << "Cust_Service_Select1"
          << "Cust_Service_Select2"
          << "Cust_StopReason"
          << "Cust_SaleWren_Rate"
          << "Cust_SaleWren_Select"
          << "Cust_SaleWren_State"
          << "Cust_Expenses_Type"
          << "Cust_Contract_Type"
          << "Cust_Contract_SelectCustom1"
          << "Cust_Contract_SelectCustom2"
          << "Cust_ReVisit_Type";
    for (int i = 1; i <= 12; ++i) {
        names << QStringLiteral("Cust_ReVisit_Select%1").arg(i);
    }
    names << "Competitor_Level"
          << "Competitor_Agent_Ability"
          << "Competitor_Celebrity"
          << "Competitor_SelectCustom1"
          << "Competitor_SelectCustom2"
          << "Competitor_Kind"
          << "Competitor_Agent_Experience"
          << "User_Func"
          << "Competitor_Force"
          << "Plan_WorkPlan_Class"
          << "Plan_WorkReport_Class";
    QList<BaseDataTable> tables;
    for (const QString& n : names) {
        tables << makeTable(n);
    }
    return tables;
}

// One delete rule shared by several tables: the tables it covers, those searched for the row's
// key, and whether the default row is kept.
struct RuleRow
{
    QStringList tables;
    QStringList searched;
    bool defaultProtected;
};

// The delete rules; a table not named here falls to the "Base_Cust_" rule or to the
// last row (nothing searched, default row deletable).
const QList<RuleRow>& ruleRows()
{
    static const QList<RuleRow> rows = [] {
        QStringList revisit;
        for (int i = 1; i <= 12; ++i) {
            revisit << QStringLiteral("Cust_ReVisit_Select%1").arg(i);
        }
        revisit << "Cust_ReVisit_Type"
                << "Cust_FashNature"
                << "Cust_Fashion"
                << "Sale_Return_Goods_Reason"
                << "Cust_Service_State"
                << "Cust_Service_Class"
                << "Cust_StopReason"
                << "Cust_Contract_SelectCustom1"
                << "Cust_Contract_SelectCustom2";
        // deleteRule takes the first row that names the table. Base_Cust_Area and Base_Cust_Region
        // need rows of their own, because the Base_Cust_ rule would search Customers alone. The
        // last row searches nothing and only protects the default row.
        return QList<RuleRow>{
            {{"Base_Cust_Area"}, {"Customers", "Competitor", "Company_Info"}, true},
            {{"Base_Cust_Region"}, {"Customers", "Competitor", "Competitor_Agent"}, true},
            {{"Competitor_Level", "Competitor_Celebrity", "Competitor_SelectCustom1",
              "Competitor_SelectCustom2"},
             {"Competitor"},
             true},
            {{"Competitor_Force", "Competitor_Agent_Ability", "Competitor_Agent_Experience"},
             {"Competitor_Agent"},
             true},
            {{"Competitor_Kind"}, {"Competitor", "Competitor_Organ", "Competitor_Agent"}, true},
            {{"User_Func"}, {"User_Sale_Man"}, true},
            {{"Cust_Bond_Man_SelectCustom1", "Cust_Bond_Man_SelectCustom2"},
             {"Cust_Bond_Man"},
             true},
            {revisit, {}, true},
        };
    }();
    return rows;
}

} // namespace

// makeTable compares against this string when tables() is first called. An initializer of a global
// in another source file must not call tables(), because the order of such initialization between
// source files is not fixed.
const QString BaseDataRules::kAreaTable = QStringLiteral("Base_Cust_Area");
const QString BaseDataRules::kDefaultName = QStringLiteral("未确定");

bool BaseDataTable::isArea() const
{
    return table == BaseDataRules::kAreaTable;
}

// The first field matters beyond the display: the window hands the grid's first column to the find
// dialog.
QStringList BaseDataTable::gridFields() const
{
    if (isArea()) {
        return {"Base_Cust_Area_Country", "Base_Cust_Area_Province", "Base_Cust_Area_City",
                "Base_Cust_Area_Code", "Base_Cust_Area_Memo"};
    }
    return {nameField, memoField};
}

const QList<BaseDataTable>& BaseDataRules::tables()
{
    static const QList<BaseDataTable> all = buildTables();
    return all;
}

// The pointer leads into the list that tables() keeps for the whole run, so callers may hold it
// but do not own it.
const BaseDataTable* BaseDataRules::find(const QString& table)
{
    for (const BaseDataTable& t : tables()) {
        if (t.table.compare(table, Qt::CaseInsensitive) == 0) {
            return &t;
        }
    }
    return nullptr;
}

BaseDataRules::DeleteRule BaseDataRules::deleteRule(const QString& table)
{
    const BaseDataTable* known = find(table);
    // The rule rows are matched with letter case, so a known table is first brought to its listed
    // spelling: base_cust_area becomes Base_Cust_Area. An unknown name is used as given.
    const QString name = known ? known->table : table;
    for (const RuleRow& row : ruleRows()) {
        if (row.tables.contains(name)) {
            return {row.searched, row.defaultProtected};
        }
    }
    if (name.contains(QLatin1String("Base_Cust_"))) {
        return {{"Customers"}, true};
    }
    // Cust_Keep_Select1, for example, is in no row and lacks Base_Cust_, so nothing is searched
    // and even its default row may be deleted.
    return {{}, false};
}

// The area table needs three values and the others one; with fewer the answer is false, and
// further values are ignored. Spaces around a value do not count. An area row with 未确定 as country
// and province but a real city is not the default row.
bool BaseDataRules::isDefaultRow(const QString& table, const QStringList& values)
{
    const bool area = table.compare(kAreaTable, Qt::CaseInsensitive) == 0;
    const int needed = area ? 3 : 1;
    if (values.size() < needed) {
        return false;
    }
    for (int i = 0; i < needed; ++i) {
        if (values[i].trimmed() != kDefaultName) {
            return false;
        }
    }
    return true;
}

QString BaseDataRules::editRefusal(const QString&, bool defaultRow)
{
    // The default row of every table keeps its name, whatever its delete rule.
    return defaultRow ? defaultEditText() : QString();
}

// Unlike editRefusal this depends on the table: the default row of Cust_Keep_Select1 cannot be
// edited but can be deleted, while that of Base_Cust_Rate can be neither.
QString BaseDataRules::deleteRefusal(const QString& table, bool defaultRow)
{
    return defaultRow && deleteRule(table).defaultProtected ? defaultDeleteText() : QString();
}

QString BaseDataRules::defaultEditText()
{
    return QStringLiteral("系统默认选项，不能修改！");
}

QString BaseDataRules::defaultDeleteText()
{
    return QStringLiteral("系统默认选项，不能删除！");
}

QString BaseDataRules::inUseText()
{
    return QStringLiteral("该资料已经被使用，不能删除！");
}

// The caption is set into the sentence as it is, so a page called 客户类型 asks 确实要删除该客户类型吗？
QString BaseDataRules::deleteQuestion(const QString& pageCaption)
{
    return QStringLiteral("确实要删除该") + pageCaption + QStringLiteral("吗？");
}

QString BaseDataRules::missingText(const QString& label)
{
    return QStringLiteral("请输入") + label;
}

// With the label 名称 and the name A the text begins 名称"A"已经存在！
QString BaseDataRules::duplicateNameText(const QString& label, const QString& name)
{
    return label + QLatin1Char('"') + name + QLatin1Char('"') +
           QStringLiteral("已经存在！,请检查后重新输入！");
}

// Differs from missingText only in the quotation marks around the label.
QString BaseDataRules::missingAreaText(const QString& label)
{
    return QStringLiteral("请输入") + QLatin1Char('"') + label + QLatin1Char('"');
}

QString BaseDataRules::duplicateAreaText()
{
    return QStringLiteral("该地区资料已经存在,请检查后重新输入！");
}
