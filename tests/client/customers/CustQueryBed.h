/*
 * Supplies the data, the conditions and the expected results for checking the customer query
 * without its window. A caller runs fill once on an empty database, then passes the rows of each
 * Case to run and compares the Found it returns with that Case. The client given to run must be
 * signed in as the user, and in the rights group, that fill was given, because the queries filter
 * by both. The expected results are worked out by hand from the literals in fill, so a changed row
 * there can change several cases.
 */
#pragma once

// The customers the query window's tests find, written into a fresh database (SQLite or
// PostgreSQL alike), and the table of conditions with the customers each finds. The same
// rows and cases run on both databases, so the named queries must agree.

#include "BaseDataFixture.h"

#include <CustQueryRules.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <DataSet.h>

#include <QDate>
#include <QStringList>

namespace custquerybed {

// me sees his own customers, those of OTHER (through his rights group) and those shared
// with him; never STRANGER's own.
inline bool fill(QSqlDatabase db, const QString& me, const QString& group)
{
    using basedatafixture::exec;
    // Doubles inner quotes and adds the outer ones, so a value such as 欧'尼 becomes '欧''尼' in the
    // statement.
    const auto quoted = [](QString text) {
        return QStringLiteral("'") + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QStringLiteral("'");
    };
    // Q1 and Q2 belong to me, Q3 to Q-OTHER, and Q4 to Q-STRANGER but shared with me through Q-L4.
    // Q9 is Q-STRANGER's alone and is built to fit many conditions: its name contains 华, its rate
    // is A级, its demand is ticked and its prompt is 99. A query that lost its rights filter would
    // therefore return Q9 at once. Contact records number two for Q1, one each for Q2, Q3 and Q9,
    // and none for Q4.
    const QStringList statements{
        "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) values "
        "('Q-OTHER', '欧''尼'), ('Q-STRANGER', '陌生人')",
        "insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) values "
        "('Q-RA', 'A级'), ('Q-RB', 'B级')",
        "insert into Base_Cust_Credit (Base_Cust_Credit_ID, Base_Cust_Credit_Name) values "
        "('Q-CR', '优良')",
        "insert into Base_Cust_Area (Base_Cust_Area_ID, Base_Cust_Area_Country, "
        "Base_Cust_Area_Province, Base_Cust_Area_City) values "
        "('Q-A1', '中国', '江苏', '南京'), ('Q-A2', '中国', '山''西', '太原')",
        "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID, Cust_Keep_TrackDate) "
        "values ('Q-K1', 'Q1', :me, '2026-12-01'), ('Q-K2', 'Q1', :me, '2026-12-10'), "
        "('Q-K3', 'Q2', :me, '2026-11-20'), ('Q-K4', 'Q3', 'Q-OTHER', '2026-12-05'), "
        "('Q-K9', 'Q9', 'Q-STRANGER', '2026-12-05')",
        "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, User_Sale_Man_ID, "
        "Cust_Bond_Man_Name, Cust_Bond_Man_IfMain, Cust_Bond_Man_Mobile, "
        "Cust_Bond_Man_PhoneWork) values "
        "('Q-B1', 'Q1', :me, '王一', 0, '13900000001', '025-1'), "
        "('Q-B2', 'Q1', :me, '王二', 1, '13900000002', '025-2'), "
        "('Q-B3', 'Q3', 'Q-OTHER', '李三', 0, '13900000003', '0351-3')",
        "insert into Cust_Contract (Cust_Contract_ID, Cust_ID, User_Sale_Man_ID, "
        "Cust_Contract_Name) values ('Q-HT1', 'Q2', :me, '年度合同')",
        "insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, Sale_Order_Date, "
        "Sale_Order_Sum_Money) values ('Q-SO1', 'Q1', :me, '2026-12-02', 854.55), "
        "('Q-SO2', 'Q3', 'Q-OTHER', null, null)",
        "insert into Cust_Sale_Man_List (Cust_Sale_Man_List_ID, Cust_ID, User_Sale_Man_ID) "
        "values ('Q-L4', 'Q4', :me), ('Q-L2', 'Q2', 'Q-OTHER')",
        "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, Base_Cust_Rate_ID, "
        "Base_Cust_Credit_ID, Base_Cust_Area_ID, Cust_LastTime, Cust_Demand1, Cust_Prompt) values "
        "('Q1', '华方科技', :me, 'Q-RA', null, 'Q-A1', '2026-12-15 09:30:00', 1, 30), "
        "('Q2', '东升电器', :me, 'Q-RB', null, 'Q-A2', '2026-12-16 10:00:00', 0, 5), "
        "('Q3', '华东物流', 'Q-OTHER', 'Q-RA', 'Q-CR', null, '2026-12-14 08:00:00', 0, null), "
        "('Q4', '华南贸易', 'Q-STRANGER', null, null, null, '2026-12-13 08:00:00', 0, null), "
        "('Q9', '华北隐藏', 'Q-STRANGER', 'Q-RA', null, null, '2026-12-16 11:00:00', 1, 99)",
        "insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, User_Sale_Man_ID) "
        "values ('Q-QR', :group, 'Q-OTHER')"};
    // The loop variable is a copy because the placeholders are replaced in the text itself. They
    // are not bound parameters, so :me may stand several times in one statement and is replaced
    // everywhere. The first failing statement ends the filling, and the ones before it stay
    // written.
    for (QString sql : statements) {
        sql.replace(QStringLiteral(":me"), quoted(me));
        sql.replace(QStringLiteral(":group"), quoted(group));
        if (!exec(db, sql))
            return false;
    }
    return true;
}

// Builds a condition as the window would hold it, with the input that fits the kind marked
// visible: a box for text, lookup and number, a date field for dates, a tick box for demands. At
// most one of the three flags is set. The value itself stays at its default until box, date or the
// caller fills it in.
inline CustQueryRules::ConditionRow row(const QString& caption, int kind, const QString& field,
                                        const QString& op)
{
    CustQueryRules::ConditionRow r;
    r.caption = caption;
    r.kind = kind;
    r.field = field;
    r.operatorText = op;
    r.boxVisible = kind == CustQueryRules::kText || kind == CustQueryRules::kLookup ||
                   kind == CustQueryRules::kNumber;
    r.dateVisible = kind == CustQueryRules::kDate;
    r.checkVisible = kind == CustQueryRules::kDemand;
    return r;
}

// Takes and returns the row by value, so one prepared row can serve several cases without any of
// them changing it.
inline CustQueryRules::ConditionRow box(CustQueryRules::ConditionRow r, const QString& text)
{
    r.boxText = text;
    return r;
}

// The counterpart of box for date conditions, also working on a copy.
inline CustQueryRules::ConditionRow date(CustQueryRules::ConditionRow r, const QDate& d)
{
    r.date = d;
    return r;
}

// One set of conditions with its expected outcome. The customers must be listed in sorted order,
// since run sorts what it finds before handing it back.
struct Case
{
    const char* name;
    QList<CustQueryRules::ConditionRow> rows;
    QStringList customers; // Cust_ID, sorted
    int contactRecords;    // rows of the contact-record tab set (every record of them)
};

// A condition on contact records selects customers, not records. For 2026-12-01 to 2026-12-06,
// Q-K1 brings in Q1 and Q-K4 brings in Q3. The expected record count is still 3, because Q1's
// second record of 2026-12-10 is counted although it lies outside the range.
inline QList<Case> cases()
{
    using namespace CustQueryRules;
    const auto name = row("客户名称", kText, "Customers.Cust_Name", "包含");
    // The operator is left open so that one case can use the same field twice, as lower and as
    // upper bound.
    const auto track = [](const QString& op) {
        return row("联系日期", kDate, "Cust_Keep.Cust_Keep_TrackDate", op);
    };
    const auto rate = [](const QString& op) {
        return row("客户等级", kLookup, "Base_Cust_Rate.Base_Cust_Rate_Name", op);
    };
    // A demand has no text or date. Its value is the tick, set directly on the row.
    auto demand = row("客户需求1", kDemand, "Customers.Cust_Demand1", "等于");
    demand.checked = true;
    // Customers with an empty field match neither an operator nor its opposite. Q4 has no rate, so
    // "rate equal" gives Q1 and Q3 while "rate unequal" gives only Q2. Dates are compared by day:
    // Q3, last contacted at 08:00 on 2026-12-14, still counts as up to that day. For the number
    // case 30 passes the limit of 20, while 5 and an empty prompt do not.
    return {
        {"nothing chosen", {}, {"Q1", "Q2", "Q3", "Q4"}, 4},
        {"name contains", {box(name, "华")}, {"Q1", "Q3", "Q4"}, 3},
        {"contact dates from both sides",
         {date(track("大于等于"), {2026, 12, 1}), date(track("小于等于"), {2026, 12, 6})},
         {"Q1", "Q3"},
         3},
        {"rate equal", {box(rate("等于"), "A级")}, {"Q1", "Q3"}, 3},
        {"rate unequal", {box(rate("不等于"), "A级")}, {"Q2"}, 1},
        {"last contact on a day keeps its time",
         {date(row("最后联系时间", kDate, "Customers.Cust_LastTime", "等于"), {2026, 12, 16})},
         {"Q2"},
         1},
        {"last contact up to a day",
         {date(row("最后联系时间", kDate, "Customers.Cust_LastTime", "小于等于"), {2026, 12, 14})},
         {"Q3", "Q4"},
         1},
        {"province with a quote",
         {box(row("省区名称", kLookup, "Base_Cust_Area1.Base_Cust_Area_Province", "等于"),
              "山'西")},
         {"Q2"},
         1},
        // Customers without an area are in no province's list nor outside it.
        {"not in the province",
         {box(row("省区名称", kLookup, "Base_Cust_Area1.Base_Cust_Area_Province", "不等于"),
              "山'西")},
         {"Q1"},
         2},
        {"shared with a user whose name has a quote",
         {box(row("共享列表", kLookup, "User_Sale_Man.User_Sale_Man_Name", "等于"), "欧'尼")},
         {"Q2"},
         1},
        {"owner",
         {box(row("所属人员", kLookup, "User_Sale_Man.User_Sale_Man_Name", "等于"), "欧'尼")},
         {"Q3"},
         1},
        {"contact person",
         {box(row("姓名", kText, "Cust_Bond_Man.Cust_Bond_Man_Name", "包含"), "王")},
         {"Q1"},
         2},
        {"contract name",
         {box(row("合同名称", kText, "Cust_Contract.Cust_Contract_Name", "包含"), "年度")},
         {"Q2"},
         1},
        {"credit keeps its table",
         {box(row("信用等级", kLookup, "Base_Cust_Credit.Base_Cust_Credit_Name", "等于"), "优良")},
         {"Q3"},
         1},
        {"demand box", {demand}, {"Q1"}, 2},
        {"number",
         {box(row("提醒天数", kNumber, "Customers.Cust_Prompt", "大于等于"), "20")},
         {"Q1"},
         2},
    };
}

// Both numbers start at -1, which no count can be, so a field that was never filled cannot pass
// for an empty result.
struct Found
{
    qint64 count = -1;
    QStringList customers;
    int contactRecords = -1;
};

// The window's named queries with the conditions of rows: the match count, the result and
// the contact-record tab set, as the query window opens them.
inline Found run(TDM_ClientForm& client, const QList<CustQueryRules::ConditionRow>& rows)
{
    // Built once and used for all three queries, so the count, the list and the tab set answer
    // exactly the same conditions.
    const CustQueryRules::Conditions c = CustQueryRules::buildConditions(rows);
    // The names here and the values on the next line are matched by position, so they must keep
    // the same order and number.
    const QString params = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
    const QVariantList values{client.CurrentUserID, client.RightModuleID()};
    Found found;
    // One data set serves all three queries in turn. Each result has to be read before the next
    // query is opened, as that replaces it.
    kestrel::DataSet data;
    client.OpenNamedQueryEx(data, TDM_CustManageForm::queryCountName(), c.fields, c.values, params,
                            values);
    found.count = data.value(u"QueryCount").toLongLong();
    client.OpenNamedQueryEx(data, TDM_CustManageForm::customerQueryName(), c.fields, c.values,
                            params, values);
    for (int r = 0; r < data.recordCount(); ++r)
        found.customers << data.textAt(r, data.indexOf(u"Cust_ID"));
    // The order in which the database returns the customers is not part of the check.
    found.customers.sort();
    // Relies on the contact-record set being first in queryTabSetNames. Another order there would
    // count the records of a different tab.
    client.OpenNamedQueryEx(data, TDM_CustManageForm::queryTabSetNames().first(), c.fields,
                            c.values, params, values);
    found.contactRecords = data.recordCount();
    return found;
}

} // namespace custquerybed
