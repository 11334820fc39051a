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

-- The customer query window. Every query takes the same conditions, which
-- choose the customers through the match sub-select: the visible customers as
-- "Cust" (lookup names joined, the last contact time as its date), their
-- contact persons, contact records (by date), contracts, credit rating and
-- free selections under their table names. A customer with several matching
-- rows is still one customer.

-- name: pmx_CustQueryCount
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select count(*) as QueryCount
from Customers c
where c.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_CustomersQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select c.*, u.User_Sale_Man_Name, rt.Base_Cust_Rate_Name, hb.Base_Cust_Habit_Name,
       tp.Base_Cust_Type_Name, sr.Base_Cust_Source_Name, td.Base_Cust_Trade_Name,
       rg.Base_Cust_Region_Name, cr.Base_Cust_Credit_Name
from Customers c
left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
left join Base_Cust_Rate rt on rt.Base_Cust_Rate_ID = c.Base_Cust_Rate_ID
left join Base_Cust_Habit hb on hb.Base_Cust_Habit_ID = c.Base_Cust_Habit_ID
left join Base_Cust_Type tp on tp.Base_Cust_Type_ID = c.Base_Cust_Type_ID
left join Base_Cust_Source sr on sr.Base_Cust_Source_ID = c.Base_Cust_Source_ID
left join Base_Cust_Trade td on td.Base_Cust_Trade_ID = c.Base_Cust_Trade_ID
left join Base_Cust_Region rg on rg.Base_Cust_Region_ID = c.Base_Cust_Region_ID
left join Base_Cust_Credit cr on cr.Base_Cust_Credit_ID = c.Base_Cust_Credit_ID
where c.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)
order by c.Cust_LastTime desc

-- name: pmx_cust_keepquery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select k.*, b.Cust_Bond_Man_Name, f.Cust_Fashion_Name, n.Cust_FashNature_Name,
       u.User_Sale_Man_Name, t.Cust_Expenses_Type_Name as Cust_Keep_Type_Name,
       s1.Cust_Keep_Select1_Name, s2.Cust_Keep_Select2_Name
from Cust_Keep k
left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = k.Cust_Bond_Man_ID
left join Cust_Fashion f on f.Cust_Fashion_ID = k.Cust_Fashion_ID
left join Cust_FashNature n on n.Cust_FashNature_ID = k.Cust_FashNature_ID
left join Cust_Expenses_Type t on t.Cust_Expenses_Type_ID = k.Cust_Keep_Type_ID
left join Cust_Keep_Select1 s1 on s1.Cust_Keep_Select1_ID = k.Cust_Keep_Select1_ID
left join Cust_Keep_Select2 s2 on s2.Cust_Keep_Select2_ID = k.Cust_Keep_Select2_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = k.User_Sale_Man_ID
where k.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Cust_Bond_ManQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select b.*, u.User_Sale_Man_Name
from Cust_Bond_Man b
left join User_Sale_Man u on u.User_Sale_Man_ID = b.User_Sale_Man_ID
where b.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)
order by b.Cust_Bond_Man_Name

-- name: pmx_Cust_SaleWrenQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select w.*, r.Cust_SaleWren_Rate_Name, s.Cust_SaleWren_State_Name, x.Cust_SaleWren_Select_Name,
       u.User_Sale_Man_Name
from Cust_SaleWren w
left join Cust_SaleWren_Rate r on r.Cust_SaleWren_Rate_ID = w.Cust_SaleWren_Rate_ID
left join Cust_SaleWren_State s on s.Cust_SaleWren_State_ID = w.Cust_SaleWren_State_ID
left join Cust_SaleWren_Select x on x.Cust_SaleWren_Select_ID = w.Cust_SaleWren_Select_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = w.User_Sale_Man_ID
where w.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Sale_OrderQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select o.*, u.User_Sale_Man_Name,
       (select min(d.Product_Name) || case when count(distinct d.Product_Name) > 1 then ' 等' else '' end
        from Sale_Order_Detail d where d.Sale_Order_ID = o.Sale_Order_ID) as product_name
from Sale_Order o
left join User_Sale_Man u on u.User_Sale_Man_ID = o.User_Sale_Man_ID
where o.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Stock_OrderQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select o.*, u.User_Sale_Man_Name
from Stock_Order o
left join User_Sale_Man u on u.User_Sale_Man_ID = o.User_Sale_Man_ID
where o.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Cust_ServiceQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select s.*, b.Cust_Bond_Man_Name, c.Cust_Service_Class_Name, t.Cust_Service_State_Name,
       o.Cust_Service_Source_Name, u.User_Sale_Man_Name, p.Product_Name
from Cust_Service s
left join Product p on p.Product_ID = s.Cust_Service_Product_ID
left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = s.Cust_Bond_Man_ID
left join Cust_Service_Class c on c.Cust_Service_Class_ID = s.Cust_Service_Class_ID
left join Cust_Service_State t on t.Cust_Service_State_ID = s.Cust_Service_State_ID
left join Cust_Service_Source o on o.Cust_Service_Source_ID = s.Cust_Service_Source_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = s.User_Sale_Man_ID
where s.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Cust_ReVisitQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select r.*, t.Cust_ReVisit_Type_Name, u.User_Sale_Man_Name
from Cust_ReVisit r
left join Cust_ReVisit_Type t on t.Cust_ReVisit_Type_ID = r.Cust_ReVisit_Type_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = r.User_Sale_Man_ID
where r.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Cust_StopQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select s.*, r.Cust_StopReason_Name, u.User_Sale_Man_Name
from Cust_Stop s
left join Cust_StopReason r on r.Cust_StopReason_ID = s.Cust_StopReason_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = s.User_Sale_Man_ID
where s.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Cust_ContractQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select k.*, b.Cust_Bond_Man_Name, t.Cust_Contract_Type_Name, u.User_Sale_Man_Name
from Cust_Contract k
left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = k.Cust_Bond_Man_ID
left join Cust_Contract_Type t on t.Cust_Contract_Type_ID = k.Cust_Contract_Type_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = k.User_Sale_Man_ID
where k.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Cust_DocumentQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select d.*
from Cust_Document d
where d.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- name: pmx_Cust_MoveCustomersQuery
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select m.*
from Cust_MoveCustomers m
where m.Cust_ID in (select Cust.Cust_ID
                    from (select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_Fax, c.Cust_Mail, c.Cust_PostCode,
                                  c.Cust_RegTime, c.Cust_NextTime, substr(c.Cust_LastTime, 1, 10) as Cust_LastTime,
                                  c.Cust_Back, c.Cust_Back_Open, c.Cust_HomePage, c.Cust_TaxNo, c.Cust_Prompt,
                                  c.Cust_Address, c.User_Sale_Man_ID, c.Base_Cust_Credit_ID,
                                  c.Base_Cust_Select1_ID, c.Base_Cust_Select2_ID, c.Base_Cust_Select3_ID,
                                  c.Base_Cust_Select4_ID, c.Base_Cust_Select5_ID, c.Base_Cust_Select6_ID,
                                  c.Base_Cust_Area_ID, c.Base_Cust_Area_City, c.Cust_Demand1, c.Cust_Demand2,
                                  c.Cust_Demand3, c.Cust_Demand4, c.Cust_Demand5, c.Cust_Demand6, c.Cust_Demand7,
                                  c.Cust_Demand8, c.Cust_Demand9, c.Cust_Demand10, c.Cust_Demand11, c.Cust_Demand12,
                                  c.Cust_Demand13, c.Cust_Demand14, c.Cust_Demand15, c.Cust_Demand16,
                                  c.Cust_Demand17, c.Cust_Demand18, c.Cust_TextCustom1, c.Cust_TextCustom2,
                                  c.Cust_TextCustom3, c.Cust_TextCustom4, c.Cust_TextCustom5, c.Cust_TextCustom6,
                                  c.Cust_DateCustom1, c.Cust_DateCustom2,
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
                    left join Cust_Bond_Man on Cust_Bond_Man.Cust_ID = Cust.Cust_ID
                    left join (select Cust_Keep_ID, Cust_ID, substr(Cust_Keep_TrackDate, 1, 10) as Cust_Keep_TrackDate
                               from Cust_Keep) Cust_Keep on Cust_Keep.Cust_ID = Cust.Cust_ID
                    left join Cust_Contract on Cust_Contract.Cust_ID = Cust.Cust_ID
                    left join Base_Cust_Credit on Base_Cust_Credit.Base_Cust_Credit_ID = Cust.Base_Cust_Credit_ID
                    left join Base_Cust_Select1 on Base_Cust_Select1.Base_Cust_Select1_ID = Cust.Base_Cust_Select1_ID
                    left join Base_Cust_Select2 on Base_Cust_Select2.Base_Cust_Select2_ID = Cust.Base_Cust_Select2_ID
                    left join Base_Cust_Select3 on Base_Cust_Select3.Base_Cust_Select3_ID = Cust.Base_Cust_Select3_ID
                    left join Base_Cust_Select4 on Base_Cust_Select4.Base_Cust_Select4_ID = Cust.Base_Cust_Select4_ID
                    left join Base_Cust_Select5 on Base_Cust_Select5.Base_Cust_Select5_ID = Cust.Base_Cust_Select5_ID
                    left join Base_Cust_Select6 on Base_Cust_Select6.Base_Cust_Select6_ID = Cust.Base_Cust_Select6_ID
                    @where)

-- The expense sheets of the query window: those of the users the user may see
-- (condition "Cust_Expenses.User_Sale_Man_IDin"); the window picks a
-- customer's sheets by name.
-- name: pmx_Cust_ExpensesQuery
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Cust_Expenses.*, u.User_Sale_Man_Name,
       (select t.Cust_Expenses_Type_Name from Cust_Expenses_Type t
        where t.Cust_Expenses_Type_ID = Cust_Expenses.Cust_Expenses_Type_ID)
           as Cust_Expenses_Type_Name
from Cust_Expenses
inner join (select User_Sale_Man_ID as Visible_ID from User_Sale_Man
            where User_Sale_Man_ID = @Own_User
            union select User_Sale_Man_ID from Right_QueryRight
            where Right_Module_ID = @Own_Group) v on v.Visible_ID = Cust_Expenses.User_Sale_Man_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = Cust_Expenses.User_Sale_Man_ID
@where

-- name: pmx_Cust_Expenses_DetailQuery
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Cust_Expenses_Detail.*
from Cust_Expenses_Detail
inner join Cust_Expenses on Cust_Expenses.Cust_Expenses_ID = Cust_Expenses_Detail.Cust_Expenses_ID
inner join (select User_Sale_Man_ID as Visible_ID from User_Sale_Man
            where User_Sale_Man_ID = @Own_User
            union select User_Sale_Man_ID from Right_QueryRight
            where Right_Module_ID = @Own_Group) v on v.Visible_ID = Cust_Expenses.User_Sale_Man_ID
@where

-- The provinces of the area table, for the query window's province row.
-- name: pmx_Cust_Area1
select * from (select distinct Base_Cust_Area_Province from Base_Cust_Area) Provinces
@where
order by Base_Cust_Area_Province
