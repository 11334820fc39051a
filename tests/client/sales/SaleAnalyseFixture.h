/*
 * Builds the fixture as a list of SQL texts and runs nothing itself, so the same rows can go to a
 * local database or to a server. The caller executes them in list order, which puts departments,
 * users, customers and products before the orders, and orders before their lines and payments. The
 * group decides who is visible, through the rights rows for Wang and O'Li; self only becomes the
 * owner of order O6. Both are inserted unescaped, so they must not contain quotes.
 */
#pragma once

// Orders, contracts and payments with known answers for the sales analysis and money query
// tests (local and through the server) and the demo pictures.

#include <QString>
#include <QStringList>

namespace saleanalysefixture {

// Users Wang and O'Li (department 销售部, seen by the caller's group) and Zhou (财务部, not
// seen); customers 甲 (Wang, rate A), 乙 (O'Li, rate B), 丙 (Zhou); products 螺栓 and 螺母
// of type A, 垫片 of type B; orders, contracts, payments and a purchase order.
inline QStringList statements(const QString& self, const QString& group)
{
    // The lines of an order add up to its sum (O1: 100 + 200 = 300), so totals by order and by
    // product agree. Visible orders of 2024 make 300 + 100 + 500 = 900; O4 is Zhou's, O5 falls a
    // day before the year and O6 in 2025. O1 has 200 unpaid, O2 is settled by 60 + 40, O3 has no
    // payment. O3 belongs to O'Li by id but carries the name Wang, so grouping by id gives Wang
    // 400 and by name 900. Type C has no products, and visible contracts come to 1000 + 3000 =
    // 4000.
    return {
        "insert into User_Department (User_Department_ID, User_Department_Name) values "
        "('D1', '销售部'), ('D2', '财务部')",
        "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, User_Department_ID) "
        "values ('U1', 'Wang', 'D1'), ('U2', 'O''Li', 'D1'), ('U3', 'Zhou', 'D2')",
        QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                       "User_Sale_Man_ID) values ('Q1', '%1', 'U1'), ('Q2', '%1', 'U2')")
            .arg(group),
        "insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) values "
        "('RA', 'A级'), ('RB', 'B级')",
        "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, Base_Cust_Rate_ID) values "
        "('C1', '甲', 'U1', 'RA'), ('C2', '乙', 'U2', 'RB'), ('C3', '丙', 'U3', 'RA')",
        "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, Product_Type_Name) "
        "values ('TA', '-1', 'A'), ('TB', '-1', 'B'), ('TC', '-1', 'C')",
        "insert into Product (Product_ID, Product_Type_ID, Product_Name) values "
        "('P1', 'TA', '螺栓'), ('P2', 'TA', '螺母'), ('P3', 'TB', '垫片')",
        QStringLiteral(
            "insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, Sale_Order_Date, "
            "Sale_Order_Sum_Money, Sale_Order_MadeMan, User_Sale_Man_Name, Sale_Order_Agio) "
            "values ('O1', 'C1', 'U1', '2024-01-07', 300, 'Wang', 'Wang', 90), "
            "('O2', 'C1', 'U1', '2024-01-17', 100, 'Wang', 'Wang', 100), "
            "('O3', 'C2', 'U2', '2024-03-05', 500, 'O''Li', 'Wang', 100), "
            "('O4', 'C3', 'U3', '2024-02-01', 999, 'Zhou', 'Zhou', 100), "
            "('O5', 'C1', 'U1', '2023-12-31', 50, 'Wang', 'Wang', 100), "
            "('O6', 'C1', '%1', '2025-05-01', 70, 'x', 'x', 100)")
            .arg(self),
        "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_ID, "
        "Product_Name, Product_Unit, Product_Price, Sale_Order_Detail_Num, "
        "Sale_Order_Detail_Money, Sale_Order_Detail_rate) values "
        "('L1', 'O1', 'P1', '螺栓', '个', 10, 10, 100, 0.25), "
        "('L2', 'O1', 'P2', '螺母', '个', 10, 20, 200, 0.1), "
        "('L3', 'O2', 'P3', '垫片', '片', 1, 100, 100, 0), "
        "('L4', 'O3', 'P1', '螺栓', '个', 10, 50, 500, 0), "
        "('L5', 'O4', 'P1', '螺栓', '个', 9, 111, 999, 0), "
        "('L6', 'O5', 'P1', '螺栓', '个', 10, 5, 50, 0), "
        "('L7', 'O6', 'P1', '螺栓', '个', 10, 7, 70, 0)",
        "insert into Sale_Gathering (Sale_Gathering_ID, Sale_Order_ID, Sale_Gathering_Money) "
        "values ('G1', 'O1', 100), ('G2', 'O2', 60), ('G3', 'O2', 40)",
        "insert into Stock_Order (Stock_Order_ID, Cust_ID, User_Sale_Man_ID, Stock_Order_Date, "
        "Stock_Order_Sum_Money) values ('S1', 'C1', 'U1', '2024-02-02', 800), "
        "('S2', 'C3', 'U3', '2024-02-02', 900)",
        "insert into Stock_Gathering (Stock_Gathering_ID, Stock_Order_ID, Stock_Gathering_Money) "
        "values ('SG1', 'S1', 300)",
        "insert into Cust_Contract_Type (Cust_Contract_Type_ID, Cust_Contract_Type_Name) values "
        "('T1', '销售合同'), ('T2', '服务合同')",
        "insert into Cust_Contract (Cust_Contract_ID, Cust_ID, User_Sale_Man_ID, "
        "Cust_Contract_Name, Cust_Contract_InureDate, Cust_Contract_Money, "
        "Cust_Contract_Type_ID, Cust_Contract_SelectCustom1Name) values "
        "('K1', 'C1', 'U1', '一号', '2024-01-07', 1000, 'T1', 'X'), "
        "('K2', 'C2', 'U2', '二号', '2024-03-05', 3000, 'T2', 'X'), "
        "('K3', 'C3', 'U3', '三号', '2024-02-02', 7777, 'T1', 'X')",
    };
}

} // namespace saleanalysefixture
