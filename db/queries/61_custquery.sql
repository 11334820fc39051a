-- Named queries of the customer finders. Format: see db/README.md.
--
-- The conditions of the finders' rows name the customer as "Cust" (its own
-- columns with its lookup names; the last contact time as its date, so that a
-- day compares whole), and Cust_Bond_Man, Cust_Keep, Cust_Contract,
-- Base_Cust_Credit and Base_Cust_Select1..6 by their table names: those stay
-- outside any derived table. Which customers: the caller's own, those of the
-- users his rights group may see, those shared with him; the session fills
-- both slots. A contact person's birthday is also given as "MM-dd" text, so
-- that a birthday range compares month and day alone.

-- name: wkt_Cust_Bond_Man_Manage
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select distinct Cust_Bond_Man.Cust_Bond_Man_ID, Cust_Bond_Man.Cust_ID, Cust_Bond_Man.User_Sale_Man_ID,
       Cust_Bond_Man.Cust_Bond_Man_Name, Cust_Bond_Man.Cust_Bond_Man_Sex,
       Cust_Bond_Man.Cust_Bond_Man_Func, Cust_Bond_Man.Cust_Bond_Man_Department,
       Cust_Bond_Man.Cust_Bond_Man_Birthday, Cust_Bond_Man.Cust_Bond_Man_PhoneWork,
       Cust_Bond_Man.Cust_Bond_Man_PhoneHome, Cust_Bond_Man.Cust_Bond_Man_Mobile,
       Cust_Bond_Man.Cust_Bond_Man_Mail, Cust_Bond_Man.Cust_Bond_Man_MSN,
       Cust_Bond_Man.Cust_Bond_Man_QQ, Cust_Bond_Man.Cust_Bond_Man_ICQ,
       Cust_Bond_Man.Cust_Bond_Man_Address, Cust_Bond_Man.Cust_Bond_Man_IfMain,
       Cust_Bond_Man.Cust_Bond_Man_Memo, Cust_Bond_Man.Cust_Bond_Man_TextCustom1,
       Cust_Bond_Man.Cust_Bond_Man_TextCustom2, Cust_Bond_Man.Cust_Bond_Man_DateCustom1,
       Cust_Bond_Man.Cust_Bond_Man_DateCustom2, Cust_Bond_Man.Cust_Bond_Man_SelectCustom1ID,
       Cust_Bond_Man.Cust_Bond_Man_SelectCustom1Name,
       Cust_Bond_Man.Cust_Bond_Man_SelectCustom2ID,
       Cust_Bond_Man.Cust_Bond_Man_SelectCustom2Name,
       Shown.Cust_Name, Shown.Cust_LastTime, Owner.User_Sale_Man_Name
from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
           c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
           c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
           c.Cust_Address, c.Cust_IsBlack, c.User_Sale_Man_ID, c.Base_Cust_Rate_ID,
           c.Base_Cust_Habit_ID, c.Base_Cust_Type_ID, c.Base_Cust_Source_ID,
           c.Base_Cust_Trade_ID, c.Base_Cust_Region_ID, c.Base_Cust_Credit_ID,
           c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
           c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
           c.Base_Cust_Area_ID, c.Base_Cust_Area_Country, c.Base_Cust_Area_Province,
           c.Base_Cust_Area_City, c.Cust_Memo, c.Cust_Demand1, c.Cust_Demand2, c.Cust_Demand3,
           c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7, c.Cust_Demand8,
           c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12, c.Cust_Demand13,
           c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16, c.Cust_Demand17,
           c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2, c.Cust_TextCustom3,
           c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6, c.Cust_DateCustom1,
           c.Cust_DateCustom2,
           u.User_Sale_Man_Name, rt.Base_Cust_Rate_Name, hb.Base_Cust_Habit_Name,
           tp.Base_Cust_Type_Name, sr.Base_Cust_Source_Name, td.Base_Cust_Trade_Name,
           rg.Base_Cust_Region_Name
    from Customers c
    left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
    left join Base_Cust_Rate rt on rt.Base_Cust_Rate_ID = c.Base_Cust_Rate_ID
    left join Base_Cust_Habit hb on hb.Base_Cust_Habit_ID = c.Base_Cust_Habit_ID
    left join Base_Cust_Type tp on tp.Base_Cust_Type_ID = c.Base_Cust_Type_ID
    left join Base_Cust_Source sr on sr.Base_Cust_Source_ID = c.Base_Cust_Source_ID
    left join Base_Cust_Trade td on td.Base_Cust_Trade_ID = c.Base_Cust_Trade_ID
    left join Base_Cust_Region rg on rg.Base_Cust_Region_ID = c.Base_Cust_Region_ID
    where c.User_Sale_Man_ID = @User_Sale_Man_ID
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @User_Sale_Man_ID)) Cust
inner join (select b.*, substr(b.Cust_Bond_Man_Birthday, 6, 5) as Cust_Bond_Man_BirthMonthDay
            from Cust_Bond_Man b) Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
inner join Customers Shown on Shown.Cust_ID = Cust.Cust_ID
left join User_Sale_Man Owner on Owner.User_Sale_Man_ID = Shown.User_Sale_Man_ID
left join Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Shown.Base_Cust_Credit_ID
left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Shown.Base_Cust_Select1_ID
left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Shown.Base_Cust_Select2_ID
left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Shown.Base_Cust_Select3_ID
left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Shown.Base_Cust_Select4_ID
left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Shown.Base_Cust_Select5_ID
left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Shown.Base_Cust_Select6_ID
@where
order by Cust_Bond_Man.Cust_Bond_Man_Name

-- name: wkt_Cust_Bond_Man_ManageCount
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select count(distinct Cust_Bond_Man.Cust_Bond_Man_ID) as QueryCount
from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
           c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
           c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
           c.Cust_Address, c.Cust_IsBlack, c.User_Sale_Man_ID, c.Base_Cust_Rate_ID,
           c.Base_Cust_Habit_ID, c.Base_Cust_Type_ID, c.Base_Cust_Source_ID,
           c.Base_Cust_Trade_ID, c.Base_Cust_Region_ID, c.Base_Cust_Credit_ID,
           c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
           c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
           c.Base_Cust_Area_ID, c.Base_Cust_Area_Country, c.Base_Cust_Area_Province,
           c.Base_Cust_Area_City, c.Cust_Memo, c.Cust_Demand1, c.Cust_Demand2, c.Cust_Demand3,
           c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7, c.Cust_Demand8,
           c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12, c.Cust_Demand13,
           c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16, c.Cust_Demand17,
           c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2, c.Cust_TextCustom3,
           c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6, c.Cust_DateCustom1,
           c.Cust_DateCustom2,
           u.User_Sale_Man_Name, rt.Base_Cust_Rate_Name, hb.Base_Cust_Habit_Name,
           tp.Base_Cust_Type_Name, sr.Base_Cust_Source_Name, td.Base_Cust_Trade_Name,
           rg.Base_Cust_Region_Name
    from Customers c
    left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
    left join Base_Cust_Rate rt on rt.Base_Cust_Rate_ID = c.Base_Cust_Rate_ID
    left join Base_Cust_Habit hb on hb.Base_Cust_Habit_ID = c.Base_Cust_Habit_ID
    left join Base_Cust_Type tp on tp.Base_Cust_Type_ID = c.Base_Cust_Type_ID
    left join Base_Cust_Source sr on sr.Base_Cust_Source_ID = c.Base_Cust_Source_ID
    left join Base_Cust_Trade td on td.Base_Cust_Trade_ID = c.Base_Cust_Trade_ID
    left join Base_Cust_Region rg on rg.Base_Cust_Region_ID = c.Base_Cust_Region_ID
    where c.User_Sale_Man_ID = @User_Sale_Man_ID
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @User_Sale_Man_ID)) Cust
inner join (select b.*, substr(b.Cust_Bond_Man_Birthday, 6, 5) as Cust_Bond_Man_BirthMonthDay
            from Cust_Bond_Man b) Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
inner join Customers Shown on Shown.Cust_ID = Cust.Cust_ID
left join User_Sale_Man Owner on Owner.User_Sale_Man_ID = Shown.User_Sale_Man_ID
left join Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Shown.Base_Cust_Credit_ID
left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Shown.Base_Cust_Select1_ID
left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Shown.Base_Cust_Select2_ID
left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Shown.Base_Cust_Select3_ID
left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Shown.Base_Cust_Select4_ID
left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Shown.Base_Cust_Select5_ID
left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Shown.Base_Cust_Select6_ID
@where
