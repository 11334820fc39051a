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

} // namespace salesfixture
