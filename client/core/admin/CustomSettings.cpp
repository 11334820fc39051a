/*
 * Describes each tab of the custom settings window as data and moves the settings between data
 * sets. The tab list is built once, on first use, and find looks a tab up by its data set name.
 * fill copies the rows a tab names from a raw result into the tab's own set, in the tab's order,
 * and restoreDefaults later overwrites the current values in such a set with the defaults. Both
 * work from the field names in the tab description, so a new tab needs a description and no new
 * code here. Nothing here writes to the database.
 */
#include "CustomSettings.h"

#include <DataSet.h>

using kestrel::DataSet;

namespace {

// Both ends are included: prefix Cust_TextCustom from 1 to 6 gives Cust_TextCustom1 up to
// Cust_TextCustom6. A start above the end gives an empty list.
QStringList numbered(const QString& prefix, int from, int to, const QString& suffix = {})
{
    QStringList names;
    for (int i = from; i <= to; ++i) {
        names << prefix + QString::number(i) + suffix;
    }
    return names;
}

// The revisit choice lists in the order they were first listed (as text: 1, 10, 11, 12, 2,
// ...), which is the order their rows keep in both caption tabs.
const QList<int>& revisitOrder()
{
    // Each number from 1 to 12 must appear exactly once. One left out would lose its rows in both
    // tabs, since fill copies only listed names.
    static const QList<int> order{1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9};
    return order;
}

QList<CustomSettingsColumn> fieldColumns()
{
    return {{"DB_Info_DefaultCaption", QStringLiteral("默认显示名称"), true},
            {"DB_Info_CurrentCaption", QStringLiteral("当前显示名称"), false}};
}

// Builds a tab whose rows are single fields. Such tabs differ in caption, data set and names, and
// share the db_info table, its db_info_id key and the two caption fields that restoreDefaults
// copies between.
CustomSettingsTab fieldTab(const QString& caption, const QString& dataSet, const QStringList& names)
{
    CustomSettingsTab tab;
    tab.caption = caption;
    tab.dataSet = dataSet;
    tab.source = CustomSettingsTab::Source::Fields;
    tab.names = names;
    tab.columns = fieldColumns();
    tab.saveTable = QStringLiteral("db_info");
    tab.saveKey = QStringLiteral("db_info_id");
    tab.defaultField = QStringLiteral("DB_Info_DefaultCaption");
    tab.currentField = QStringLiteral("DB_Info_CurrentCaption");
    return tab;
}

// The order of the appends is the order of the returned list, and within a tab the order of the
// names is the order of its rows. A misspelled name raises no error: fill finds no match and the
// row is missing.
QList<CustomSettingsTab> buildTabs()
{
    QList<CustomSettingsTab> tabs;
    // The names are 15 written out plus 6 text, 2 date and 18 demand fields, so at most 41 rows.
    tabs << fieldTab(QStringLiteral("客户信息"), "Custom1",
                     QStringList{"Cust_Name", "Cust_Phone", "Cust_Fax", "Cust_Mail",
                                 "Cust_PostCode", "Cust_Address", "Cust_HomePage", "Cust_NextTime",
                                 "Cust_LastTime", "Cust_RegTime", "Cust_Back", "Cust_Back_Open",
                                 "Cust_TaxNo", "Cust_Prompt", "Cust_Memo"} +
                         numbered("Cust_TextCustom", 1, 6) + numbered("Cust_DateCustom", 1, 2) +
                         numbered("Cust_Demand", 1, 18));
    tabs << fieldTab(QStringLiteral("联系人资料"), "Custom2",
                     {"Cust_Bond_Man_Name", "Cust_Bond_Man_Sex", "Cust_Bond_Man_Birthday",
                      "Cust_Bond_Man_Department", "Cust_Bond_Man_Func", "Cust_Bond_Man_IfMain",
                      "Cust_Bond_Man_PhoneWork", "Cust_Bond_Man_Mobile", "Cust_Bond_Man_PhoneHome",
                      "Cust_Bond_Man_Mail", "Cust_Bond_Man_Address", "Cust_Bond_Man_QQ",
                      "Cust_Bond_Man_MSN", "Cust_Bond_Man_ICQ", "Cust_Bond_Man_Memo",
                      "Cust_Bond_Man_TextCustom1", "Cust_Bond_Man_TextCustom2",
                      "Cust_Bond_Man_DateCustom1", "Cust_Bond_Man_DateCustom2"});
    tabs << fieldTab(QStringLiteral("合同资料"), "Custom3",
                     {"Cust_Contract_ID", "Cust_Contract_Name", "Cust_Contract_Type_Name",
                      "Cust_Contract_Money", "Cust_Contract_WriteDate", "Cust_Contract_MatureDate",
                      "Cust_Contract_InureDate", "Cust_Contract_TextCustom1",
                      "Cust_Contract_TextCustom2", "Cust_Contract_DateCustom1",
                      "Cust_Contract_DateCustom2", "Cust_Contract_Memo",
                      "Cust_Contract_Bond_Man_Name", "Cust_ContractUser_Sale_Man_Name"});
    tabs << fieldTab(QStringLiteral("竞争对手"), "Custom4",
                     {"Competitor_Name", "Competitor_RegisterDate", "Competitor_HomePage",
                      "Competitor_MainProduct", "Competitor_Phone", "Competitor_Fax",
                      "Competitor_PostCode", "Competitor_RegisterFund", "Competitor_Address",
                      "Competitor_Email", "Competitor_Number", "Competitor_Corporation",
                      "Competitor_TextCustom1", "Competitor_TextCustom2", "Competitor_DateCustom1",
                      "Competitor_DateCustom2", "Competitor_Memo"});
    tabs << fieldTab(
        QStringLiteral("客户回访"), "Custom5",
        QStringList{"Cust_ReVisit_Date", "Cust_ReVisit_Content", "Cust_ReVisit_FeedBack"} +
            numbered("Cust_ReVisit_State", 1, 18));
    tabs << fieldTab(
        QStringLiteral("竞争对手的代理商"), "Custom6",
        {"Competitor_Agent_Name", "Competitor_Agent_Corporation", "Competitor_Agent_Address",
         "Competitor_Agent_PostCode", "Competitor_Agent_Phone", "Competitor_Agent_Fax",
         "Competitor_Agent_EMail", "Competitor_Agent_HomePage", "Competitor_Agent_Number",
         "Competitor_Agent_SalesNumber", "Competitor_Agent_RegisterFund",
         "Competitor_Agent_Saleroom", "Competitor_Agent_Ismain", "Competitor_Agent_Memo"});
    tabs << fieldTab(QStringLiteral("竞争对手的分支机构"), "Custom7",
                     {"Competitor_Organ_Name", "Competitor_Organ_Address",
                      "Competitor_Organ_PostCode", "Competitor_Organ_Phone", "Competitor_Organ_Fax",
                      "Competitor_Organ_EMail", "Competitor_Organ_Man", "Competitor_Organ_Memo"});

    // Each choice list contributes two neighbouring rows, its name field and its memo field. That
    // makes 14 from the first loop, 12 from the second, 12 written out and 24 from the revisit
    // lists, 62 in all.
    QStringList lists;
    for (const char* t : {"Base_Cust_Rate", "Base_Cust_Habit", "Base_Cust_Type", "Base_Cust_Source",
                          "Base_Cust_Trade", "Base_Cust_Region", "Base_Cust_Credit"}) {
        lists << QString::fromLatin1(t) + "_Name" << QString::fromLatin1(t) + "_Memo";
    }
    for (int i = 1; i <= 6; ++i) {
        lists << QStringLiteral("Base_Cust_Select%1_Name").arg(i)
              << QStringLiteral("Base_Cust_Select%1_Memo").arg(i);
    }
    // The spelling is not uniform: the competitor fields have an underscore before Name and Memo,
    // while the contact and contract fields do not. The names are matched as they stand, so
    // evening them out would lose rows.
    lists << "Competitor_SelectCustom1_Name"
          << "Competitor_SelectCustom1_Memo"
          << "Competitor_SelectCustom2_Name"
          << "Competitor_SelectCustom2_Memo"
          << "Cust_Bond_Man_SelectCustom1Name"
          << "Cust_Bond_Man_SelectCustom1Memo"
          << "Cust_Bond_Man_SelectCustom2Name"
          << "Cust_Bond_Man_SelectCustom2Memo"
          << "Cust_Contract_SelectCustom1Name"
          << "Cust_Contract_SelectCustom1Memo"
          << "Cust_Contract_SelectCustom2Name"
          << "Cust_Contract_SelectCustom2Memo";
    for (int n : revisitOrder()) {
        lists << QStringLiteral("Cust_ReVisit_Select%1_Name").arg(n)
              << QStringLiteral("Cust_ReVisit_Select%1_Memo").arg(n);
    }
    CustomSettingsTab custom8 = fieldTab(QStringLiteral("客户自定义"), "Custom8", lists);
    // This tab mixes the fields of many lists, so the table caption is put in front to tell which
    // list a row belongs to.
    custom8.columns.prepend({"DB_Info_TableCaption", QStringLiteral("自定义名称"), true});
    tabs << custom8;

    // Here a row stands for a whole table, not a field: 8 names in this list, 6 numbered
    // selections, 9 more written out and 12 revisit lists make 35.
    QStringList tables{"Customers",        "Base_Cust_Rate",   "Base_Cust_Habit",
                       "Base_Cust_Type",   "Base_Cust_Source", "Base_Cust_Trade",
                       "Base_Cust_Region", "Base_Cust_Credit"};
    tables << numbered("Base_Cust_Select", 1, 6);
    tables << "Competitor"
           << "Competitor_SelectCustom1"
           << "Competitor_SelectCustom2"
           << "Cust_Bond_Man"
           << "Cust_Bond_Man_SelectCustom1"
           << "Cust_Bond_Man_SelectCustom2"
           << "Cust_Contract"
           << "Cust_Contract_SelectCustom1"
           << "Cust_Contract_SelectCustom2";
    for (int n : revisitOrder()) {
        tables << QStringLiteral("Cust_ReVisit_Select%1").arg(n);
    }
    CustomSettingsTab custom9;
    custom9.caption = QStringLiteral("自定义名称");
    custom9.dataSet = QStringLiteral("Custom9");
    // This source makes rowNameField return DB_Info_TableName, so the names above are matched
    // against table names. The save key is the same field, in place of the db_info_id used by the
    // field tabs.
    custom9.source = CustomSettingsTab::Source::Tables;
    custom9.names = tables;
    custom9.columns = {{"DB_Info_TableCaption", QStringLiteral("默认显示名称"), true},
                       {"DB_Info_TableCurCaption", QStringLiteral("当前显示名称"), false}};
    custom9.saveTable = QStringLiteral("db_info");
    custom9.saveKey = QStringLiteral("DB_Info_TableName");
    custom9.defaultField = QStringLiteral("DB_Info_TableCaption");
    custom9.currentField = QStringLiteral("DB_Info_TableCurCaption");
    tabs << custom9;

    // The names list stays empty, so fill would copy no rows for this tab. Its data set is
    // pmx_Base_OrderPrefix itself, and the save table and key differ from those of the other tabs.
    CustomSettingsTab prefixes;
    prefixes.caption = QStringLiteral("单据前缀");
    prefixes.dataSet = QStringLiteral("pmx_Base_OrderPrefix");
    prefixes.source = CustomSettingsTab::Source::Prefixes;
    prefixes.columns = {{"Base_OrderPrefixCaption", QStringLiteral("单据类型"), true},
                        {"Base_OrderPrefixDefaultText", QStringLiteral("默认前缀"), true},
                        {"Base_OrderPrefixCurrentText", QStringLiteral("当前前缀"), false},
                        {"Base_OrderPrefixLength", QStringLiteral("编号长度"), false}};
    prefixes.saveTable = QStringLiteral("Base_OrderPrefix");
    prefixes.saveKey = QStringLiteral("Base_OrderPrefixName");
    // Restoring defaults on this tab resets the prefix text alone; the number length has no
    // default field and keeps its value.
    prefixes.defaultField = QStringLiteral("Base_OrderPrefixDefaultText");
    prefixes.currentField = QStringLiteral("Base_OrderPrefixCurrentText");
    tabs << prefixes;

    tabs << fieldTab(QStringLiteral("商品信息"), "Custom10",
                     {"Sale_Standard_Price", "Sale_Lowest_Price", "Product_Storage", "Product_Memo",
                      "Product_Tiptop_Storage", "Product_Lowest_Storage", "Stock_Tiptop_Price",
                      "Stock_Standard_Price", "Product_BarCode", "Product_BatchID", "Product_Unit",
                      "Product_Name", "Product_Price"});
    return tabs;
}

} // namespace

const QList<CustomSettingsTab>& CustomSettings::tabs()
{
    // Initialised on the first call and kept until the program ends, so references to the list and
    // the pointers returned by find stay valid.
    static const QList<CustomSettingsTab> all = buildTabs();
    return all;
}

// Compares the data set name exactly, including case, and returns null when no tab has it, so
// callers must check the result.
const CustomSettingsTab* CustomSettings::find(const QString& dataSet)
{
    for (const CustomSettingsTab& tab : tabs()) {
        if (tab.dataSet == dataSet) {
            return &tab;
        }
    }
    return nullptr;
}

QString CustomSettings::rowNameField(const CustomSettingsTab& tab)
{
    return tab.source == CustomSettingsTab::Source::Tables ? QStringLiteral("DB_Info_TableName")
                                                           : QStringLiteral("DB_Info_FieldName");
}

// Rebuilds the target from scratch. With tab names A, B, C and raw rows B, A, A, D, the result is
// the first A, then B: C has no row, the second A is a duplicate and D is not listed.
void CustomSettings::fill(const CustomSettingsTab& tab, const DataSet& raw, DataSet& target)
{
    target.close();
    target.setFields(raw.fields());
    target.open();
    // When the raw set is closed or lacks the name field, the target is still left open with the
    // raw fields, just without rows.
    const int nameField = raw.isActive() ? raw.fieldIndex(rowNameField(tab)) : -1;
    if (nameField >= 0) {
        QHash<QString, int> rowOf; // first row of each name
        for (int row = 0; row < raw.recordCount(); ++row) {
            // Lower case on both sides makes the match ignore case, so the spelling in the tab
            // lists may differ from the database in case only.
            const QString name = raw.textAt(row, nameField).toLower();
            if (!rowOf.contains(name)) {
                rowOf.insert(name, row);
            }
        }
        target.disableControls();
        for (const QString& name : tab.names) {
            const auto it = rowOf.constFind(name.toLower());
            if (it != rowOf.constEnd()) {
                // The values can be passed on as a plain list because the target took its fields
                // from the raw set, so the positions agree.
                target.appendRecord(raw.record(*it).values());
            }
        }
        target.enableControls();
    }
    // Takes the appended rows into the base data, so that loading a tab does not count as unsaved
    // changes.
    target.mergeChangeLog();
    target.first();
}

// Copies the default field into the current field row by row and returns how many rows changed.
// With three rows of which one already holds its default, two are edited and the result is 2. A
// closed set gives 0.
int CustomSettings::restoreDefaults(const CustomSettingsTab& tab, DataSet& dataSet)
{
    if (!dataSet.isActive()) {
        return 0;
    }
    // Settles a row that is still being edited before the values are compared and the cursor
    // moves.
    dataSet.checkBrowseMode();
    const int from = dataSet.indexOf(tab.defaultField);
    const int to = dataSet.indexOf(tab.currentField);
    const int current = dataSet.recNo();
    int changed = 0;
    dataSet.disableControls();
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const QVariant value = dataSet.valueAt(row, from);
        // Skipping equal rows keeps them out of the pending changes and out of the count.
        if (dataSet.valueAt(row, to) == value) {
            continue;
        }
        dataSet.setRecNo(row);
        dataSet.edit();
        dataSet.setValue(to, value);
        dataSet.post();
        ++changed;
    }
    // Returns to the row the user was on. An empty set has no row to return to, hence the check
    // for a negative number.
    if (current >= 0) {
        dataSet.setRecNo(current);
    }
    dataSet.enableControls();
    return changed;
}

QString CustomSettings::windowCaption()
{
    return QStringLiteral("自定义设置");
}

// restoreDefaults overwrites the current values without asking, so this question belongs before
// that call.
QString CustomSettings::restoreQuestion()
{
    return QStringLiteral("确实要恢复默认值吗？当前设置将失效！");
}

QString CustomSettings::closeQuestion()
{
    return QStringLiteral("设置已经改变，是否保存？");
}
