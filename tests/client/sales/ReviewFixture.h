/*
 * Fills a database through an open connection and reads single values back, so that a test can
 * compare figures before and after a review. addOrders sends its inserts through exec and reports
 * whether all of them went in; stock builds on value. Failed statements are logged with their SQL
 * text, which shows the insert that stopped the setup.
 */
#pragma once

// Submitted orders waiting for review on a database reached by plain SQL: the sales order
// XS1 (3 of A, 2 of B on stocks 10 and 1) and the purchase order CG1 (4 of A, 1 of B), made
// by a user the reviewer's rights group may see, with one collection of XS1, one payment of
// CG1 and three expense sheets of the user: unsubmitted, submitted, reviewed.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QtDebug>

namespace reviewfixture {

// The connection is passed by value, which is cheap: copies of a QSqlDatabase refer to the same
// connection. The result lets addOrders chain its inserts with &&.
inline bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

// Gives the first column of the first row. A failed statement and an empty result both log a
// warning and return an invalid QVariant, so a caller that converts it at once sees 0 or an empty
// text.
inline QVariant value(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    // The order matters: the query must have run before next() can step onto the first row, and
    // value(0) below is valid only there.
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}

// An unknown product reads as 0, the same as an empty stock; only the warning from value tells
// them apart. The id goes into the SQL as it is, so it must not hold a quote.
inline double stock(QSqlDatabase db, const char* product)
{
    return value(db, QStringLiteral("select Product_Storage from Product where Product_ID = '%1'")
                         .arg(QString::fromLatin1(product)))
        .toDouble();
}

// Stops at the first insert that fails and returns false. No transaction is opened here, so the
// rows already inserted stay unless the caller has one to roll back. The maker's own User_Sale_Man
// row is not added, only the right to see him. Both arguments are put into the SQL unescaped and
// must be free of quotes.
inline bool addOrders(QSqlDatabase db, const QString& group, const QString& maker)
{
    // The sums fit together and must be changed together: XS1 is 3 x 10 + 2 x 4 = 38, and its
    // collection of 20 leaves the balance 18; CG1 is 4 x 4 + 1 x 4 = 20. XS1 wants 2 of B with 1
    // in stock, while its 3 of A are covered by 10. XS2, for 5, is not submitted and so stands
    // apart from the orders waiting for review.
    return exec(db, "insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                    "Product_Type_Name) values ('T1', '-1', '五金')") &&
           exec(db, "insert into Product (Product_ID, Product_Type_ID, Product_Name, "
                    "Product_Unit, Product_Storage) values ('A', 'T1', '螺栓', '个', 10), "
                    "('B', 'T1', '螺母', '个', 1)") &&
           exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                   "values ('K1', '华联商厦', '%1')")
                        .arg(maker)) &&
           exec(db, QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, "
                                   "Right_Module_ID, User_Sale_Man_ID) values ('RQ1', '%1', '%2')")
                        .arg(group, maker)) &&
           exec(db, QStringLiteral("insert into Sale_Order (Sale_Order_ID, Cust_ID, "
                                   "User_Sale_Man_ID, Sale_Order_Date, Sale_Order_Sum_Money, "
                                   "Sale_Order_Refered, Sale_Order_Checked, User_Sale_Man_Name) "
                                   "values ('XS1', 'K1', '%1', '2026-12-01', 38, 1, 0, '王'), "
                                   "('XS2', 'K1', '%1', '2026-12-02', 5, 0, 0, '王')")
                        .arg(maker)) &&
           exec(db, "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, "
                    "Product_ID, Product_Name, Product_Price, Sale_Order_Detail_Num, "
                    "Sale_Order_Detail_Money) values ('L1', 'XS1', 'A', '螺栓', 10, 3, 30), "
                    "('L2', 'XS1', 'B', '螺母', 4, 2, 8), ('L3', 'XS2', 'A', '螺栓', 5, 1, 5)") &&
           exec(db, "insert into Sale_Gathering (Sale_Gathering_ID, Sale_Order_ID, "
                    "Sale_Gathering_Money, Sale_Gathering_Mode_Name, Sale_Gathering_Date, "
                    "Sale_Gathering_Build_Man, Sale_Gathering_Build_Date, User_Sale_Man_Name, "
                    "Sale_Gathering_Balance, Sale_Gathering_Checked) values ('G1', 'XS1', 20, "
                    "'现金', '2026-12-03', '王', '2026-12-03', '王', 18, 0)") &&
           exec(db, QStringLiteral("insert into Stock_Order (Stock_Order_ID, Cust_ID, "
                                   "User_Sale_Man_ID, Stock_Order_Date, Stock_Order_Sum_Money, "
                                   "Stock_Order_Refered, Stock_Order_Checked) values ('CG1', "
                                   "'K1', '%1', '2026-12-01', 20, 1, 0)")
                        .arg(maker)) &&
           exec(db, "insert into Stock_Order_Detail (Stock_Order_Detail_ID, Stock_Order_ID, "
                    "Product_ID, Product_Name, Product_Price, Stock_Order_Detail_Num, "
                    "Stock_Order_Detail_Money) values ('M1', 'CG1', 'A', '螺栓', 4, 4, 16), "
                    "('M2', 'CG1', 'B', '螺母', 4, 1, 4)") &&
           exec(db, "insert into Stock_Gathering (Stock_Gathering_ID, Stock_Order_ID, "
                    "Stock_Gathering_Money, Stock_Gathering_Mode_Name, Stock_Gathering_Date, "
                    "Stock_Gathering_Build_Man, Stock_Gathering_Build_Date, User_Sale_Man_Name, "
                    "Stock_Gathering_Balance, Stock_Gathering_Checked) values ('F1', 'CG1', 20, "
                    "'转账', '2026-12-04', '王', '2026-12-04', '王', 18, 0)") &&
           exec(db, QStringLiteral("insert into Cust_Expenses (Cust_Expenses_ID, User_Sale_Man_ID, "
                                   "Cust_Expenses_Date, Cust_Expenses_Sum_Money, "
                                   "Cust_Expenses_IsSubmit, Cust_Expenses_IsReView) values "
                                   "('FY1', '%1', '2026-12-01', 50, 0, 0), "
                                   "('FY2', '%1', '2026-12-02', 60, 1, 0), "
                                   "('FY3', '%1', '2026-12-03', 70, 1, 1)")
                        .arg(maker));
}

} // namespace reviewfixture
