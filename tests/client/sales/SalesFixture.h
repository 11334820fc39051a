#pragma once

// Sample goods and competitors on a local client's database, for the window tests and
// the demo pictures.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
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

} // namespace salesfixture
