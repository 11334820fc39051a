#include "SeedChecks.h"

#include <SchemaModel.h>
#include <SeedKeys.h>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace SeedChecks {

QStringList baseDataTables()
{
    QStringList tables = {"Base_Cust_Rate",   "Base_Cust_Type",  "Base_Cust_Source",
                          "Base_Cust_Habit",  "Base_Cust_Trade", "Base_Cust_Credit",
                          "Base_Cust_Region", "Base_Cust_Area"};
    for (int i = 1; i <= 6; ++i)
        tables << QStringLiteral("Base_Cust_Select%1").arg(i);
    tables << "Cust_Fashion"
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
    for (int i = 1; i <= 12; ++i)
        tables << QStringLiteral("Cust_ReVisit_Select%1").arg(i);
    tables << "Competitor_Level"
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
    return tables;
}

int scalar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QStringList missingTables(QSqlDatabase& db)
{
    QSet<QString> present;
    for (const QString& table : db.tables())
        present.insert(table.section(QLatin1Char('.'), -1).toLower());
    QStringList expected = baseDataTables();
    expected << "User_Department"
             << "User_Sale_Man"
             << "User_Action"
             << "Right_Module"
             << "Right_Class"
             << "Right_Group"
             << "Right_UserRight"
             << "Right_QueryRight"
             << "Company_Info"
             << "DB_Info"
             << "Base_OrderPrefix";
    QStringList missing;
    for (const QString& table : expected)
        if (!present.contains(table.toLower()))
            missing << table;
    return missing;
}

QStringList seedProblems(QSqlDatabase& db)
{
    QStringList problems;
    const auto expect = [&](const QString& what, const QString& sql, int wanted) {
        const int got = scalar(db, sql);
        if (got != wanted)
            problems << QStringLiteral("%1: %2 instead of %3").arg(what).arg(got).arg(wanted);
    };
    expect("accounts without password",
           "select count(*) from Right_UserRight r join User_Sale_Man u on "
           "u.User_Sale_Man_ID = r.User_Sale_Man_ID where u.User_Sale_Man_Name in "
           "('系统管理员', '回收客户') and r.Right_UserRight_IsForbid = 0 and "
           "r.Right_UserRight_PassWord is null",
           2);
    expect("department 系统维护部",
           "select count(*) from User_Department where User_Department_Name = '系统维护部'", 1);
    expect("group 总经理", "select count(*) from Right_Module where Right_Module_Name = '总经理'",
           1);
    expect("right classes without a full right in 总经理",
           "select count(*) from Right_Class c where not exists (select 1 from Right_Group g "
           "join Right_Module m on m.Right_Module_ID = g.Right_Module_ID where "
           "m.Right_Module_Name = '总经理' and g.Right_Class_ID = c.Right_Class_ID and "
           "g.Right_Group_RightType = 63)",
           0);
    for (const char* name :
         {"rotCustAssign", "rotRightSet", "rotUser", "rotBaseData", "rotReviewrotPlan_WorkPlan",
          "rotKisGlvch", "rotACD", "rotDataOut", "rotChannelAnalyse", "rotSale_Return_Goods"})
        expect(QStringLiteral("right class %1").arg(QLatin1String(name)),
               QStringLiteral("select count(*) from Right_Class where Right_Class_Name = '%1'")
                   .arg(QLatin1String(name)),
               1);
    expect("query rights of 总经理",
           "select count(*) from Right_QueryRight q join Right_Module m on "
           "m.Right_Module_ID = q.Right_Module_ID where m.Right_Module_Name = '总经理'",
           2);
    expect("document prefixes",
           "select count(*) from Base_OrderPrefix where Base_OrderPrefixName in "
           "('Cust_Expenses', 'Cust_Contract', 'Sale_Order', 'Stock_Order') and "
           "Base_OrderPrefixCurrentText = Base_OrderPrefixDefaultText",
           4);
    for (const QString& table : baseDataTables()) {
        if (table == QLatin1String("Base_Cust_Area")) {
            expect("default area",
                   "select count(*) from Base_Cust_Area where Base_Cust_Area_Country = '未确定' "
                   "and Base_Cust_Area_Province = '未确定' and Base_Cust_Area_City = '未确定'",
                   1);
            continue;
        }
        // The name is the second column of every lookup table.
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("select * from %1").arg(table))) {
            problems << table + QLatin1String(": ") + query.lastError().text();
            continue;
        }
        int defaults = 0;
        while (query.next())
            defaults += query.value(1).toString() == QStringLiteral("未确定") ? 1 : 0;
        if (defaults != 1)
            problems << QStringLiteral("%1 holds %2 rows 未确定").arg(table).arg(defaults);
        if (query.record().fieldName(0).right(2).compare(QLatin1String("ID"),
                                                         Qt::CaseInsensitive) != 0)
            problems << table + QLatin1String(": the first field is not the key");
    }
    return problems;
}

QStringList captionProblems(QSqlDatabase& db)
{
    QStringList problems;
    QSet<QString> fieldRows, tableRows;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select DB_Info_FieldName, DB_Info_TableName, "
                                   "DB_Info_CurrentCaption, DB_Info_TableCurCaption from DB_Info")))
        return {query.lastError().text()};
    while (query.next()) {
        const QString field = query.value(0).toString();
        if (field.isEmpty())
            tableRows.insert(query.value(1).toString().toLower());
        else if (fieldRows.contains(field.toLower()))
            problems << QStringLiteral("field %1 captioned twice").arg(field);
        else
            fieldRows.insert(field.toLower());
        if (query.value(3).toString().isEmpty() ||
            (!field.isEmpty() && query.value(2).toString().isEmpty()))
            problems
                << QStringLiteral("empty caption for %1.%2").arg(query.value(1).toString(), field);
    }
    for (const QString& table : db.tables()) {
        if (!tableRows.contains(table.section(QLatin1Char('.'), -1).toLower()))
            problems << QStringLiteral("table %1 without caption").arg(table);
        const QSqlRecord record = db.record(table);
        for (int i = 0; i < record.count(); ++i)
            if (!fieldRows.contains(record.fieldName(i).toLower()))
                problems << QStringLiteral("field %1.%2 without caption")
                                .arg(table, record.fieldName(i));
    }
    return problems;
}

} // namespace SeedChecks
