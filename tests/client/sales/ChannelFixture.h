#pragma once

#include <QString>
#include <QStringList>

// A small set of sales channels with known answers, for the channel analysis on a local file
// and through the application server. The caller (self) sees his own channels and those of
// Wang and O'Li (his rights group's query list), not Zhou's.
//
// Registered in 2024, visible: H1, H2 (Wang, 金牌, 华南), H3 (O'Li, 银牌, 华北), H4 (self,
// no rate, 华北). H5 is Zhou's, H6 was registered in 2023.
// Contacts: H1 three (电话 Wang 02-01, 上门 O'Li 02-10, 电话 Wang 03-01), H3 one (电话 O'Li).
// Customers brought: H1 C1 and C2, H3 C3; orders C1 1000 + 500, C2 a 500 quote, C3 2000.
namespace channelfixture {

inline QStringList statements(const QString& group, const QString& self)
{
    return {
        "insert into User_Department (User_Department_ID, User_Department_Name) "
        "values ('D1', '销售部')",
        "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, User_Department_ID) "
        "values ('U1', 'Wang', 'D1'), ('U2', 'O''Li', 'D1'), ('U3', 'Zhou', 'D1')",
        QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                       "User_Sale_Man_ID) values ('Q1', '%1', 'U1'), ('Q2', '%1', 'U2')")
            .arg(group),
        "insert into Channel_Rate (Channel_Rate_ID, Channel_Rate_Name) "
        "values ('CR1', '金牌'), ('CR2', '银牌')",
        "insert into Base_Channel_Select1 (Base_Channel_Select1_ID, Base_Channel_Select1_Name) "
        "values ('S1', '甲类')",
        "insert into Base_Cust_Region (Base_Cust_Region_ID, Base_Cust_Region_Name) "
        "values ('RG1', '华南'), ('RG2', '华北')",
        "insert into Cust_Fashion (Cust_Fashion_ID, Cust_Fashion_Name) "
        "values ('F1', '电话'), ('F2', '上门')",
        "insert into Cust_FashNature (Cust_FashNature_ID, Cust_FashNature_Name) "
        "values ('N1', '初次')",
        QStringLiteral(
            "insert into Channel (Channel_ID, Channel_Name, User_Sale_Man_ID, Channel_RegTime, "
            "Channel_Rate_ID, Base_Cust_Region_ID, Base_Channel_Select1_ID) values "
            "('H1', 'South-1', 'U1', '2024-01-10', 'CR1', 'RG1', 'S1'), "
            "('H2', 'South-2', 'U1', '2024-01-25', 'CR1', 'RG1', null), "
            "('H3', 'North-1', 'U2', '2024-03-05', 'CR2', 'RG2', null), "
            "('H4', 'Head', '%1', '2024-03-31', null, 'RG2', null), "
            "('H5', 'Zhou-1', 'U3', '2024-02-01', 'CR1', 'RG1', null), "
            "('H6', 'Old', 'U1', '2023-12-31', 'CR2', 'RG1', null)")
            .arg(self),
        "insert into Channel_Keep (Channel_Keep_ID, Channel_ID, User_Sale_Man_ID, "
        "Channel_Keep_TrackDate, Cust_Fashion_ID, Cust_FashNature_ID) values "
        "('K1', 'H1', 'U1', '2024-02-01', 'F1', 'N1'), "
        "('K2', 'H1', 'U2', '2024-02-10', 'F2', 'N1'), "
        "('K3', 'H1', 'U1', '2024-03-01', 'F1', 'N1'), "
        "('K4', 'H3', 'U2', '2024-04-01', 'F1', 'N1'), "
        "('K5', 'H5', 'U3', '2024-04-01', 'F1', 'N1')",
        "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
        "('C1', '甲', 'U1'), ('C2', '乙', 'U1'), ('C3', '丙', 'U2')",
        "insert into Channel_Cust (Channel_Cust_ID, Channel_ID, Cust_ID) values "
        "('L1', 'H1', 'C1'), ('L2', 'H1', 'C2'), ('L3', 'H3', 'C3')",
        "insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, Sale_Order_Date, "
        "Sale_Order_Sum_Money, Sale_Order_IsQuote) values "
        "('O1', 'C1', 'U1', '2024-02-01', 1000, 0), ('O2', 'C1', 'U1', '2024-03-01', 500, 0), "
        "('O3', 'C2', 'U1', '2024-03-02', 500, 1), ('O4', 'C3', 'U2', '2024-04-01', 2000, 0)",
    };
}

} // namespace channelfixture
