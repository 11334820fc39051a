/*
 * Pins down the fixed lists and lookups that decide which base-data tables exist, which of their
 * rows may be changed, and how caption rows are copied into a settings tab and reset to their
 * defaults. Slots ending in _data supply inputs with expected results, and Qt Test runs the slot
 * of the matching name once for each row. The tests that need rows build them in memory through
 * infoRows. The class holds no fields, so the slots share no state and can run in any order.
 */
#include "BaseDataRules.h"
#include "ClientTestMain.h"
#include "CustomSettings.h"

#include <DataSet.h>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

// The base-data window's rules without any window or database: its tables, which rows
// may be edited or deleted and what is searched first, and the custom-settings tabs.
class TestBaseDataRules : public QObject
{
    Q_OBJECT

private slots:
    void tablesAndFields_data();
    void tablesAndFields();
    void deleteRules_data();
    void deleteRules();
    void defaultRows_data();
    void defaultRows();
    void customTabFillKeepsListOrder();
    void restoreDefaultsKeepsCurrentRow();
    void tabsInSaveOrder();
};

void TestBaseDataRules::tablesAndFields_data()
{
    // Column names and types must match the QFETCH calls in tablesAndFields, otherwise the fetch
    // fails at run time.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QStringList>("gridFields");
    QTest::addColumn<QString>("keyField");
    // The data set name cannot be derived from the table name by one rule: Base_Cust_Rate drops
    // its prefix and becomes pmx_Cust_Rate, while Base_Cust_Select3 in the next row keeps it.
    QTest::newRow("old short data set name")
        << "Base_Cust_Rate"
        << "pmx_Cust_Rate" << QStringList{"Base_Cust_Rate_Name", "Base_Cust_Rate_Memo"}
        << "Base_Cust_Rate_ID";
    QTest::newRow("select list") << "Base_Cust_Select3"
                                 << "pmx_Base_Cust_Select3"
                                 << QStringList{"Base_Cust_Select3_Name", "Base_Cust_Select3_Memo"}
                                 << "Base_Cust_Select3_ID";
    // Here the endings are joined directly to the table name, so the key is
    // Competitor_Agent_ExperienceID, where the Base_ tables have _ID.
    QTest::newRow("no underscore")
        << "Competitor_Agent_Experience"
        << "pmx_Competitor_Agent_Experience"
        << QStringList{"Competitor_Agent_ExperienceName", "Competitor_Agent_ExperienceMemo"}
        << "Competitor_Agent_ExperienceID";
    QTest::newRow("contact list") << "Cust_Bond_Man_SelectCustom2"
                                  << "pmx_Cust_Bond_Man_SelectCustom2"
                                  << QStringList{"Cust_Bond_Man_SelectCustom2Name",
                                                 "Cust_Bond_Man_SelectCustom2Memo"}
                                  << "Cust_Bond_Man_SelectCustom2ID";
    // An area has no name field; the grid shows country, province, city, code and memo in this
    // order.
    QTest::newRow("area") << "Base_Cust_Area"
                          << "pmx_Cust_Area"
                          << QStringList{"Base_Cust_Area_Country", "Base_Cust_Area_Province",
                                         "Base_Cust_Area_City", "Base_Cust_Area_Code",
                                         "Base_Cust_Area_Memo"}
                          << "Base_Cust_Area_ID";
}

void TestBaseDataRules::tablesAndFields()
{
    QFETCH(QString, table);
    QFETCH(QString, dataSet);
    QFETCH(QStringList, gridFields);
    QFETCH(QString, keyField);
    // Searching with the name in capitals shows that find ignores case; the comparison after it
    // shows that the entry returned keeps its own spelling.
    const BaseDataTable* t = BaseDataRules::find(table.toUpper());
    QVERIFY(t);
    QCOMPARE(t->table, table);
    QCOMPARE(t->dataSet, dataSet);
    QCOMPARE(t->gridFields(), gridFields);
    QCOMPARE(t->keyField, keyField);

    // Every page once, in page order from the customer rates to the report classes.
    const QList<BaseDataTable>& all = BaseDataRules::tables();
    // Adding or removing a table means changing both counts of 58. The set drops repeated names,
    // so its size equals the list's only while no two tables share a data set name.
    QCOMPARE(all.size(), 58);
    QCOMPARE(all.first().table, QStringLiteral("Base_Cust_Rate"));
    QCOMPARE(all.last().table, QStringLiteral("Plan_WorkReport_Class"));
    QSet<QString> names;
    for (const BaseDataTable& each : all) {
        names.insert(each.dataSet);
    }
    QCOMPARE(names.size(), 58);
}

void TestBaseDataRules::deleteRules_data()
{
    // The searched tables are compared as an ordered list, so the sequence counts as well as the
    // content.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("searched");
    QTest::addColumn<bool>("protectedDefault");
    QTest::newRow("area") << "Base_Cust_Area"
                          << QStringList{"Customers", "Competitor", "Company_Info"} << true;
    QTest::newRow("region") << "Base_Cust_Region"
                            << QStringList{"Customers", "Competitor", "Competitor_Agent"} << true;
    QTest::newRow("customer rate") << "Base_Cust_Rate" << QStringList{"Customers"} << true;
    QTest::newRow("customer list 6") << "Base_Cust_Select6" << QStringList{"Customers"} << true;
    QTest::newRow("competitor level") << "Competitor_Level" << QStringList{"Competitor"} << true;
    QTest::newRow("competitor list")
        << "Competitor_SelectCustom2" << QStringList{"Competitor"} << true;
    QTest::newRow("agent experience")
        << "Competitor_Agent_Experience" << QStringList{"Competitor_Agent"} << true;
    QTest::newRow("competitor kind")
        << "Competitor_Kind" << QStringList{"Competitor", "Competitor_Organ", "Competitor_Agent"}
        << true;
    QTest::newRow("function") << "User_Func" << QStringList{"User_Sale_Man"} << true;
    QTest::newRow("contact list") << "Cust_Bond_Man_SelectCustom1" << QStringList{"Cust_Bond_Man"}
                                  << true;
    // The two parts of a rule are independent: no table is searched for these lists, yet their
    // default row is still protected. The last three rows have neither.
    QTest::newRow("revisit list 12") << "Cust_ReVisit_Select12" << QStringList{} << true;
    QTest::newRow("stop reason") << "Cust_StopReason" << QStringList{} << true;
    QTest::newRow("contract list") << "Cust_Contract_SelectCustom1" << QStringList{} << true;
    QTest::newRow("contact record list") << "Cust_Keep_Select1" << QStringList{} << false;
    QTest::newRow("expense type") << "Cust_Expenses_Type" << QStringList{} << false;
    QTest::newRow("report class") << "Plan_WorkReport_Class" << QStringList{} << false;
}

void TestBaseDataRules::deleteRules()
{
    QFETCH(QString, table);
    QFETCH(QStringList, searched);
    QFETCH(bool, protectedDefault);
    const BaseDataRules::DeleteRule rule = BaseDataRules::deleteRule(table);
    QCOMPARE(rule.searchedTables, searched);
    QCOMPARE(rule.defaultProtected, protectedDefault);
    // An empty text means the delete may go ahead. For Cust_Keep_Select1 even the default row
    // gives an empty text, because that table does not protect it; a row that is not the default
    // is never refused here.
    QCOMPARE(BaseDataRules::deleteRefusal(table, true),
             protectedDefault ? BaseDataRules::defaultDeleteText() : QString());
    QCOMPARE(BaseDataRules::deleteRefusal(table, false), QString());
    // The default row is never edited, whatever its delete rule says.
    QCOMPARE(BaseDataRules::editRefusal(table, true), QStringLiteral("系统默认选项，不能修改！"));
}

void TestBaseDataRules::defaultRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("name") << "Base_Cust_Rate" << QStringList{"未确定"} << true;
    // Blanks around the name are ignored when it is compared with the default text.
    QTest::newRow("name with blanks") << "Cust_Fashion" << QStringList{" 未确定 "} << true;
    QTest::newRow("other name") << "Base_Cust_Rate" << QStringList{"重要客户"} << false;
    // An area counts as default only when all three values carry the default text: a real city in
    // third place makes it an ordinary row, and one value alone is not enough.
    QTest::newRow("area all three")
        << "Base_Cust_Area" << QStringList{"未确定", "未确定", "未确定"} << true;
    QTest::newRow("area city set")
        << "Base_Cust_Area" << QStringList{"未确定", "未确定", "深圳"} << false;
    QTest::newRow("area name only") << "Base_Cust_Area" << QStringList{"未确定"} << false;
}

void TestBaseDataRules::defaultRows()
{
    QFETCH(QString, table);
    QFETCH(QStringList, values);
    QFETCH(bool, isDefault);
    QCOMPARE(BaseDataRules::isDefaultRow(table, values), isDefault);
}

namespace {

// Builds source rows that are awkward on purpose: out of list order, one field name in lower case,
// and one name no tab lists. The parent owns the data set, so callers need not delete it.
DataSet* infoRows(QObject* parent)
{
    auto* raw = new DataSet(parent);
    // The tests read columns by position, 0 for the ID and 3 for the current caption, so the field
    // order here has to stay.
    raw->setFields({DataField("db_info_id", FieldKind::Text, 36),
                    DataField("DB_Info_FieldName", FieldKind::Text, 100),
                    DataField("DB_Info_DefaultCaption", FieldKind::Text, 100),
                    DataField("DB_Info_CurrentCaption", FieldKind::Text, 100)});
    raw->open();
    // The only listed row whose current caption differs from its default, which is why restoring
    // changes exactly one row.
    raw->appendRecord({"3", "cust_phone", "电话", "办公电话"});
    raw->appendRecord({"1", "Cust_Name", "客户名称", "客户名称"});
    raw->appendRecord({"9", "Unlisted", "别的", "别的"});
    // Turns the appended rows into unchanged data, as if they had just been loaded.
    raw->mergeChangeLog();
    return raw;
}

} // namespace

void TestBaseDataRules::customTabFillKeepsListOrder()
{
    const CustomSettingsTab* tab = CustomSettings::find("Custom1");
    QVERIFY(tab);
    // Declared before raw is created and frees it when the test ends, even if a check returns
    // early.
    QObject owner;
    DataSet* raw = infoRows(&owner);
    DataSet target;
    CustomSettings::fill(*tab, *raw, target);
    // List order, names matched ignoring case, names without a row and unlisted rows left out.
    QCOMPARE(target.recordCount(), 2);
    // The source has ID 3 before ID 1; the target has them reversed because the tab's name list
    // sets the order. ID 9 is gone, leaving two rows.
    QCOMPARE(target.textAt(0, 0), QStringLiteral("1"));
    QCOMPARE(target.textAt(1, 0), QStringLiteral("3"));
    // The target starts without fields and takes over the structure of the source. Filling must
    // not count as an edit, or an untouched tab would look as if it had something to save.
    QCOMPARE(target.fieldCount(), raw->fieldCount());
    QVERIFY(!target.hasChanges());
    // No row can be added once the window forbids it.
    target.setInsertAllowed(false);
    target.append();
    QCOMPARE(target.recordCount(), 2);
}

void TestBaseDataRules::restoreDefaultsKeepsCurrentRow()
{
    const CustomSettingsTab* tab = CustomSettings::find("Custom1");
    QObject owner;
    DataSet target;
    CustomSettings::fill(*tab, *infoRows(&owner), target);
    target.setRecNo(1);
    // Returns the number of rows it changed. Cust_Name already shows its default, so only the
    // phone caption goes from 办公电话 back to 电话, giving 1. The second call finds nothing left to
    // change and gives 0.
    QCOMPARE(CustomSettings::restoreDefaults(*tab, target), 1);
    QCOMPARE(target.recNo(), 1);
    QCOMPARE(target.textAt(1, 3), QStringLiteral("电话"));
    // Rows already at their default are not rewritten, so they add nothing to the change log.
    QCOMPARE(target.changeCount(), 1);
    QCOMPARE(CustomSettings::restoreDefaults(*tab, target), 0);

    // The prefixes copy the default prefix; the table captions the default table caption.
    QCOMPARE(CustomSettings::find("pmx_Base_OrderPrefix")->currentField,
             QStringLiteral("Base_OrderPrefixCurrentText"));
    QCOMPARE(CustomSettings::find("Custom9")->defaultField, QStringLiteral("DB_Info_TableCaption"));
}

void TestBaseDataRules::tabsInSaveOrder()
{
    QStringList dataSets;
    QStringList captions;
    for (const CustomSettingsTab& tab : CustomSettings::tabs()) {
        dataSets << tab.dataSet;
        captions << tab.caption;
    }
    // The list order is not numeric: the prefix tab stands between Custom9 and Custom10, which
    // puts it at index 9 counted from zero.
    QCOMPARE(dataSets,
             (QStringList{"Custom1", "Custom2", "Custom3", "Custom4", "Custom5", "Custom6",
                          "Custom7", "Custom8", "Custom9", "pmx_Base_OrderPrefix", "Custom10"}));
    QCOMPARE(captions.at(9), QStringLiteral("单据前缀"));
    const CustomSettingsTab* lists = CustomSettings::find("Custom8");
    QCOMPARE(lists->columns.first().title, QStringLiteral("自定义名称"));
    // The revisit lists keep the order 1, 10, 11, 12, 2, ...
    const int at = int(lists->names.indexOf("Cust_ReVisit_Select1_Name"));
    // Each list contributes a name and a memo entry, so the next list begins two places on:
    // Select1_Name, Select1_Memo, Select10_Name. Sorted as text, 9 comes after 12, so its memo
    // closes the list.
    QCOMPARE(lists->names.at(at + 2), QStringLiteral("Cust_ReVisit_Select10_Name"));
    QCOMPARE(lists->names.last(), QStringLiteral("Cust_ReVisit_Select9_Memo"));
    // Table captions are saved by table name.
    QCOMPARE(CustomSettings::find("Custom9")->saveKey, QStringLiteral("DB_Info_TableName"));
}

KESTREL_CLIENT_TEST_MAIN(TestBaseDataRules)
#include "tst_BaseDataRules.moc"
