#pragma once

// Sample goods and competitors on a local client's database, for the window tests and
// the demo pictures.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QtDebug>

namespace salesfixture {

inline void exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
}

// Types A (with sub-type A1) and AB, products in each; a history row of May 2006.
inline void addGoods(QSqlDatabase db)
{
    exec(db, "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
             "Product_Type_Name) values ('TA', '-1', 'A'), ('TA1', 'TA', 'A1'), "
             "('TAB', '-1', 'AB')");
    exec(db, QStringLiteral(
                 "insert into Product (Product_ID, Product_Type_ID, Product_Name, Product_Unit, "
                 "Product_Storage, Sale_Standard_Price) values "
                 "('P1', 'TA', '螺栓', '个', 10, 1.5), ('P2', 'TA1', '螺母', '个', 20, 0.5), "
                 "('P3', 'TAB', '垫片', '片', 0, 0.1)"));
    exec(db,
         QStringLiteral("insert into Product_ChangeStorage (Product_ChangeStorage_ID, "
                        "Product_ChangeStorage_Date, User_Sale_Man_Name, Product_Name, "
                        "Product_ChangeStorage_Before, Product_ChangeStorage_Count, "
                        "Product_ChangeStorage_After, Product_ChangeStorage_Reason) values "
                        "('H1', '2006-05-17 10:00:00', '系统管理员', '螺栓', 5, 5, 10, '进货')"));
}

// Two competitors shared with the user, with products and an activity.
inline void addCompetitors(QSqlDatabase db, const QString& userId)
{
    exec(db, QStringLiteral("insert into Competitor (Competitor_ID, Competitor_Name, "
                            "Competitor_Phone, Competitor_HomePage) values "
                            "('C1', '东方机械', '020-1234567', 'www.example.com'), "
                            "('C2', '南方五金', '', '')"));
    exec(db, QStringLiteral("insert into Competitor_Sale_Man_List values ('S1', 'C1', '%1'), "
                            "('S2', 'C2', '%1')")
                 .arg(userId));
    exec(db, QStringLiteral(
                 "insert into Competitor_Product (Competitor_Product_ID, Competitor_ID, "
                 "Competitor_Product_Name, Product_Type_ID, Competitor_Product_Quote, "
                 "Competitor_Product_IsMain) values ('CP1', 'C1', '高强螺栓', 'TA', 2.5, 1), "
                 "('CP2', 'C1', '不锈钢螺母', 'TA1', null, 0), ('CP3', 'C2', '弹簧垫片', 'TAB', "
                 "0.2, 0)"));
    exec(db,
         QStringLiteral(
             "insert into Competitor_Activity (Competitor_Activity_ID, Competitor_ID, "
             "Competitor_Activity_Title, Competitor_Activity_BeginTime, "
             "Competitor_Activity_Content) values ('V1', 'C1', '春季促销', '2006-03-01', '降价')"));
    exec(db, QStringLiteral("insert into Competitor_Agent (Competitor_Agent_ID, Competitor_ID, "
                            "Competitor_Agent_Name) values ('AG1', 'C1', '华南代理')"));
}

// Users Wang and O'Li (seen by the user's rights group), Zhou (not seen), two customer
// rates and seven customers: in 2024 Wang has three (two rated A, one with demand 1),
// O'Li and the user one each (rated B); Zhou's and one of 2023 lie outside.
inline void addAnalysisCustomers(QSqlDatabase db, const QString& group, const QString& self)
{
    exec(db, QStringLiteral("insert into User_Department (User_Department_ID, "
                            "User_Department_Name) values ('D1', '销售部')"));
    exec(db, QStringLiteral("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                            "User_Department_ID) values ('U1', 'Wang', 'D1'), "
                            "('U2', 'O''Li', 'D1'), ('U3', 'Zhou', 'D1')"));
    exec(db, QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                            "User_Sale_Man_ID) values ('Q1', '%1', 'U1'), ('Q2', '%1', 'U2')")
                 .arg(group));
    exec(db, QStringLiteral("insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) "
                            "values ('RA', 'A级'), ('RB', 'B级')"));
    exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                            "Base_Cust_Rate_ID, Cust_RegTime, Cust_Demand1) values "
                            "('C1', '甲', 'U1', 'RA', '2024-01-10', 1), "
                            "('C2', '乙', 'U1', 'RA', '2024-01-20', 0), "
                            "('C3', '丙', 'U2', 'RB', '2024-03-05', 0), "
                            "('C4', '丁', '%1', 'RB', '2024-03-06', 0), "
                            "('C5', '戊', 'U3', 'RA', '2024-01-01', 1), "
                            "('C7', '庚', 'U1', 'RA', '2024-02-15', 0), "
                            "('C8', '辛', 'U1', 'RB', '2023-12-31', 1)")
                 .arg(self));
}

// The activity of the analysis customers (addAnalysisCustomers), statement by statement so
// that a server's database can take it too. In March 2024 Wang's 甲 has two contacts (one
// before, none after), 乙 and 辛 one each; 丙 was contacted only before, 庚 only after, the
// user's 丁 never. Revisits of 2024: 甲 three 10 days apart (types 电话回访, 电话回访,
// 上门回访, the first with flag 1), 丙 two 14 days apart (上门回访). Services of 2024: 甲
// two, 30 days apart (已解决, served by Wang and O'Li, then by Wang), 乙 one on the last
// evening of the year (处理中, by O'Li). Sales (a quote left out): 甲 1000 and 3000 thirty
// days apart, 乙 500, 丙 500. Opportunities due in 2024: 甲 6000 (高, 洽谈), 乙 3000 (高,
// 签约), 丙 1000 (低, 洽谈). Zhou's 戊 has one of each, none of which the user may see.
inline QStringList analysisActivitySql()
{
    return {"insert into Cust_Fashion (Cust_Fashion_ID, Cust_Fashion_Name) values "
            "('F1', '电话'), ('F2', '拜访')",
            "insert into Cust_FashNature (Cust_FashNature_ID, Cust_FashNature_Name) values "
            "('N1', '初访'), ('N2', '跟进')",
            "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID, Cust_Keep_TrackDate, "
            "Cust_Fashion_ID, Cust_FashNature_ID, Cust_Keep_Money) values "
            "('K1', 'C1', 'U1', '2024-03-02', 'F1', 'N1', 10), "
            "('K2', 'C1', 'U1', '2024-03-12', 'F2', 'N2', 20), "
            "('K3', 'C1', 'U1', '2024-02-01', 'F1', 'N1', 0), "
            "('K4', 'C2', 'U2', '2024-03-20', 'F1', 'N2', 5), "
            "('K5', 'C3', 'U2', '2024-01-05', 'F1', 'N1', 0), "
            "('K6', 'C7', 'U1', '2024-04-10', 'F2', 'N1', 0), "
            "('K7', 'C8', 'U1', '2024-03-15', 'F1', 'N1', 0), "
            "('K8', 'C5', 'U3', '2024-03-03', 'F1', 'N1', 0)",
            "insert into Cust_ReVisit_Type (Cust_ReVisit_Type_ID, Cust_ReVisit_Type_Name) values "
            "('T1', '电话回访'), ('T2', '上门回访')",
            "insert into Cust_ReVisit (Cust_ReVisit_ID, Cust_ID, User_Sale_Man_ID, "
            "Cust_ReVisit_Date, Cust_ReVisit_Type_ID, Cust_ReVisit_State1) values "
            "('V1', 'C1', 'U1', '2024-01-10', 'T1', 1), ('V2', 'C1', 'U1', '2024-01-20', 'T1', 0), "
            "('V3', 'C1', 'U1', '2024-01-30', 'T2', 0), ('V4', 'C3', 'U2', '2024-02-01', 'T2', 0), "
            "('V5', 'C3', 'U2', '2024-02-15', 'T2', 0), ('V6', 'C8', 'U1', '2023-06-01', 'T1', 0), "
            "('V7', 'C5', 'U3', '2024-02-01', 'T1', 0)",
            "insert into Cust_Service_State (Cust_Service_State_ID, Cust_Service_State_Name) "
            "values ('S1', '已解决'), ('S2', '处理中')",
            "insert into Cust_Service (Cust_Service_ID, Cust_ID, User_Sale_Man_ID, "
            "Cust_Service_Date, Cust_Service_State_ID, Cust_Service_UserList) values "
            "('E1', 'C1', 'U1', '2024-05-01 09:00:00', 'S1', 'Wang,O''Li'), "
            "('E2', 'C1', 'U1', '2024-05-31 16:30:00', 'S1', 'Wang'), "
            "('E3', 'C2', 'U2', '2024-12-31 18:00:00', 'S2', 'O''Li'), "
            "('E4', 'C5', 'U3', '2024-06-01 08:00:00', 'S1', 'Zhou')",
            "insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, Sale_Order_Date, "
            "Sale_Order_Sum_Money, Sale_Order_IsQuote) values "
            "('O1', 'C1', 'U1', '2024-02-01', 1000, 0), ('O2', 'C1', 'U1', '2024-03-02', 3000, 0), "
            "('O3', 'C2', 'U1', '2024-04-01', 500, 0), ('O4', 'C3', 'U2', '2024-05-01', 500, 0), "
            "('O5', 'C1', 'U1', '2024-06-01', 9999, 1), ('O6', 'C5', 'U3', '2024-06-01', 800, 0)",
            "insert into Cust_SaleWren_Rate (Cust_SaleWren_Rate_ID, Cust_SaleWren_Rate_Name) "
            "values ('WR1', '高'), ('WR2', '低')",
            "insert into Cust_SaleWren_State (Cust_SaleWren_State_ID, Cust_SaleWren_State_Name) "
            "values ('WS1', '洽谈'), ('WS2', '签约')",
            "insert into Cust_SaleWren (Cust_SaleWren_ID, Cust_ID, User_Sale_Man_ID, "
            "Cust_SaleWren_Name, Cust_SaleWren_Rate_ID, Cust_SaleWren_State_ID, "
            "Cust_SaleWren_BargainDate, Cust_SaleWren_BargainMoney) values "
            "('W1', 'C1', 'U1', '设备采购', 'WR1', 'WS1', '2024-06-01', 6000), "
            "('W2', 'C2', 'U1', '维保合同', 'WR1', 'WS2', '2024-07-01', 3000), "
            "('W3', 'C3', 'U2', '耗材', 'WR2', 'WS1', '2024-08-01', 1000), "
            "('W4', 'C1', 'U1', '二期', 'WR2', 'WS2', '2025-01-01', 7000), "
            "('W5', 'C5', 'U3', '别人的', 'WR1', 'WS1', '2024-06-01', 5000)"};
}

inline void addAnalysisActivity(QSqlDatabase db)
{
    for (const QString& sql : analysisActivitySql())
        exec(db, sql);
}

} // namespace salesfixture
