-- Named queries of the analysis windows. Format: see db/README.md.
--
-- The customer analyses count the customers the caller sees (his own, those of
-- the users his rights group may query, those shared with him); the server binds
-- @Own_User and @Own_Group from the login. The filter bar's conditions name
-- fields of the joined tables (Base_Cust_Region, Base_Cust_Area, User_Sale_Man,
-- Base_Cust_Type), so the joins stay outside the derived table of visible
-- customers. Ratios are percentages of the counted customers.

-- Customers by one of their own fields (area fields, demand flags).
-- name: pmx_AnalyseCustGroupby1
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &FieldName = Base_Cust_Area_Country, Base_Cust_Area_Province, Base_Cust_Area_City, Cust_Demand1, Cust_Demand2, Cust_Demand3, Cust_Demand4, Cust_Demand5, Cust_Demand6, Cust_Demand7, Cust_Demand8, Cust_Demand9, Cust_Demand10, Cust_Demand11, Cust_Demand12, Cust_Demand13, Cust_Demand14, Cust_Demand15, Cust_Demand16, Cust_Demand17, Cust_Demand18
select cust.&FieldName as assort, count(*) as statisticsnum,
       cast(count(*) * 100.0 / sum(count(*)) over () as double precision) as ratio
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
@where
group by cust.&FieldName
order by statisticsnum desc, assort

-- Customers by a classification table (rate, type, source, ...).
-- name: pmx_AnalyseCustGroupby2
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &TableName = Base_Cust_Rate, Base_Cust_Habit, Base_Cust_Type, Base_Cust_Source, Base_Cust_Trade, Base_Cust_Region, Base_Cust_Credit, Base_Cust_Select1, Base_Cust_Select2, Base_Cust_Select3, Base_Cust_Select4, Base_Cust_Select5, Base_Cust_Select6
-- raw: &FieldName = Base_Cust_Rate_Name, Base_Cust_Habit_Name, Base_Cust_Type_Name, Base_Cust_Source_Name, Base_Cust_Trade_Name, Base_Cust_Region_Name, Base_Cust_Credit_Name, Base_Cust_Select1_Name, Base_Cust_Select2_Name, Base_Cust_Select3_Name, Base_Cust_Select4_Name, Base_Cust_Select5_Name, Base_Cust_Select6_Name
-- raw: &FieldID = Base_Cust_Rate_ID, Base_Cust_Habit_ID, Base_Cust_Type_ID, Base_Cust_Source_ID, Base_Cust_Trade_ID, Base_Cust_Region_ID, Base_Cust_Credit_ID, Base_Cust_Select1_ID, Base_Cust_Select2_ID, Base_Cust_Select3_ID, Base_Cust_Select4_ID, Base_Cust_Select5_ID, Base_Cust_Select6_ID
select grp.&FieldName as assort, count(*) as statisticsnum,
       cast(count(*) * 100.0 / sum(count(*)) over () as double precision) as ratio
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
left join &TableName grp on grp.&FieldID = cust.&FieldID
@where
group by grp.&FieldName
order by statisticsnum desc, assort

-- New customers by month of registration ("yyyy-MM").
-- name: pmx_AnalyseCustTendency
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select substr(cust.Cust_RegTime, 1, 7) as RegTime, count(*) as statisticsnum
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
@where
group by substr(cust.Cust_RegTime, 1, 7)
order by RegTime

-- ---- Follow-up, revisits, service, contribution, relationship, opportunities ----
--
-- Dates are "yyyy-MM-dd" texts; cycles are the days between the first and the last
-- record divided by the gaps between them (0 for a single record). Services keep a time
-- with their date: the service queries compare the day part, so that the last day of a
-- period counts whole, and the list still shows the time.

-- Customers with their contacts of the period (&FirstDate the period's range), or those
-- without any there (&FirstDate the not-contacted form; their counts are of all time).
-- name: pmx_AnalyseCust_Keep
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &FirstDate = followUpRange, notContacted
select c.Cust_Name as cust_name, c.Cust_RegTime as cust_regtime, k.keepcount, k.FirstDate,
       k.LastDate, rt.Base_Cust_Rate_Name as Base_Cust_Rate,
       ty.Base_Cust_Type_Name as Base_Cust_Type, sr.Base_Cust_Source_Name as Base_Cust_Source,
       tr.Base_Cust_Trade_Name as Base_Cust_Trade, rg.Base_Cust_Region_Name as Base_Cust_Region,
       cr.Base_Cust_Credit_Name as Base_Cust_Credit,
       s1.Base_Cust_Select1_Name as Base_Cust_Select1, s2.Base_Cust_Select2_Name as Base_Cust_Select2,
       s3.Base_Cust_Select3_Name as Base_Cust_Select3, s4.Base_Cust_Select4_Name as Base_Cust_Select4,
       s5.Base_Cust_Select5_Name as Base_Cust_Select5, s6.Base_Cust_Select6_Name as Base_Cust_Select6,
       c.Base_Cust_Area_Country, c.Base_Cust_Area_Province, c.Base_Cust_Area_City,
       u.User_Sale_Man_Name, so.FirstSale, so.LastSale, st.FirstStock, st.LastStock
from (
    select cust.Cust_ID, count(Cust_Keep.Cust_Keep_ID) as keepcount,
           min(Cust_Keep.Cust_Keep_TrackDate) as FirstDate,
           max(Cust_Keep.Cust_Keep_TrackDate) as LastDate
    from (
        select * from Customers c
        where c.User_Sale_Man_ID = @Own_User
           or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
    ) cust
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
    left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
    left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
    left join (
        select k.*,
               (select f.Cust_Fashion_Name from Cust_Fashion f
                where f.Cust_Fashion_ID = k.Cust_Fashion_ID) as Cust_Fashion_Name,
               (select n.Cust_FashNature_Name from Cust_FashNature n
                where n.Cust_FashNature_ID = k.Cust_FashNature_ID) as Cust_FashNature_Name,
               (select ku.User_Sale_Man_Name from User_Sale_Man ku
                where ku.User_Sale_Man_ID = k.User_Sale_Man_ID) as User_Sale_Man_Name
        from Cust_Keep k
    ) Cust_Keep on Cust_Keep.Cust_ID = cust.Cust_ID
    @where and (&FirstDate)
    group by cust.Cust_ID
) k
join Customers c on c.Cust_ID = k.Cust_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
left join Base_Cust_Rate rt on rt.Base_Cust_Rate_ID = c.Base_Cust_Rate_ID
left join Base_Cust_Type ty on ty.Base_Cust_Type_ID = c.Base_Cust_Type_ID
left join Base_Cust_Source sr on sr.Base_Cust_Source_ID = c.Base_Cust_Source_ID
left join Base_Cust_Trade tr on tr.Base_Cust_Trade_ID = c.Base_Cust_Trade_ID
left join Base_Cust_Region rg on rg.Base_Cust_Region_ID = c.Base_Cust_Region_ID
left join Base_Cust_Credit cr on cr.Base_Cust_Credit_ID = c.Base_Cust_Credit_ID
left join Base_Cust_Select1 s1 on s1.Base_Cust_Select1_ID = c.Base_Cust_Select1_ID
left join Base_Cust_Select2 s2 on s2.Base_Cust_Select2_ID = c.Base_Cust_Select2_ID
left join Base_Cust_Select3 s3 on s3.Base_Cust_Select3_ID = c.Base_Cust_Select3_ID
left join Base_Cust_Select4 s4 on s4.Base_Cust_Select4_ID = c.Base_Cust_Select4_ID
left join Base_Cust_Select5 s5 on s5.Base_Cust_Select5_ID = c.Base_Cust_Select5_ID
left join Base_Cust_Select6 s6 on s6.Base_Cust_Select6_ID = c.Base_Cust_Select6_ID
left join (
    select Cust_ID, min(Sale_Order_Date) as FirstSale, max(Sale_Order_Date) as LastSale
    from Sale_Order where coalesce(Sale_Order_IsQuote, 0) = 0
    group by Cust_ID
) so on so.Cust_ID = c.Cust_ID
left join (
    select Cust_ID, min(Stock_Order_Date) as FirstStock, max(Stock_Order_Date) as LastStock
    from Stock_Order
    group by Cust_ID
) st on st.Cust_ID = c.Cust_ID
order by k.keepcount desc, c.Cust_Name

-- Contacts of the period by contact way.
-- name: pmx_AnalyseCust_KeepByFashion
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &FirstDate = followUpRange
select Cust_Keep.Cust_Fashion_Name as GroupName, count(*) as KeepCount,
       cast(count(*) * 100.0 / sum(count(*)) over () as double precision) as ratio
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
join (
    select k.*,
           (select f.Cust_Fashion_Name from Cust_Fashion f
            where f.Cust_Fashion_ID = k.Cust_Fashion_ID) as Cust_Fashion_Name,
           (select n.Cust_FashNature_Name from Cust_FashNature n
            where n.Cust_FashNature_ID = k.Cust_FashNature_ID) as Cust_FashNature_Name,
           (select ku.User_Sale_Man_Name from User_Sale_Man ku
            where ku.User_Sale_Man_ID = k.User_Sale_Man_ID) as User_Sale_Man_Name
    from Cust_Keep k
) Cust_Keep on Cust_Keep.Cust_ID = cust.Cust_ID
@where and (&FirstDate)
group by Cust_Keep.Cust_Fashion_Name
order by KeepCount desc, GroupName

-- Contacts of the period by contact nature.
-- name: pmx_AnalyseCust_KeepByFashNature
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &FirstDate = followUpRange
select Cust_Keep.Cust_FashNature_Name as GroupName, count(*) as KeepCount,
       cast(count(*) * 100.0 / sum(count(*)) over () as double precision) as ratio
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
join (
    select k.*,
           (select f.Cust_Fashion_Name from Cust_Fashion f
            where f.Cust_Fashion_ID = k.Cust_Fashion_ID) as Cust_Fashion_Name,
           (select n.Cust_FashNature_Name from Cust_FashNature n
            where n.Cust_FashNature_ID = k.Cust_FashNature_ID) as Cust_FashNature_Name,
           (select ku.User_Sale_Man_Name from User_Sale_Man ku
            where ku.User_Sale_Man_ID = k.User_Sale_Man_ID) as User_Sale_Man_Name
    from Cust_Keep k
) Cust_Keep on Cust_Keep.Cust_ID = cust.Cust_ID
@where and (&FirstDate)
group by Cust_Keep.Cust_FashNature_Name
order by KeepCount desc, GroupName

-- The contacts of the period themselves.
-- name: wkt_Cust_keepAnalyse
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
-- raw-form: &FirstDate = followUpRange
select Cust_Keep.Cust_Keep_TrackDate, Cust_Keep.Cust_Bond_Man_Name, cust.Cust_Name,
       Cust_Keep.Cust_Keep_Content, Cust_Keep.Cust_Keep_Feedback, Cust_Keep.Cust_Fashion_Name,
       Cust_Keep.Cust_FashNature_Name, Cust_Keep.User_Sale_Man_Name, Cust_Keep.Cust_Keep_Type_Name,
       Cust_Keep.Cust_Keep_Money, cust.Cust_Phone, cust.Base_Cust_Area_City, cust.Cust_Address,
       Base_Cust_Type.Base_Cust_Type_Name, cust.Cust_Memo
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @User_Sale_Man_ID
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @User_Sale_Man_ID)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
join (
    select k.*, b.Cust_Bond_Man_Name, f.Cust_Fashion_Name, n.Cust_FashNature_Name,
           ku.User_Sale_Man_Name, t.Cust_Expenses_Type_Name as Cust_Keep_Type_Name
    from Cust_Keep k
    left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = k.Cust_Bond_Man_ID
    left join Cust_Fashion f on f.Cust_Fashion_ID = k.Cust_Fashion_ID
    left join Cust_FashNature n on n.Cust_FashNature_ID = k.Cust_FashNature_ID
    left join Cust_Expenses_Type t on t.Cust_Expenses_Type_ID = k.Cust_Keep_Type_ID
    left join User_Sale_Man ku on ku.User_Sale_Man_ID = k.User_Sale_Man_ID
) Cust_Keep on Cust_Keep.Cust_ID = cust.Cust_ID
@where and (&FirstDate)
order by Cust_Keep.Cust_Keep_TrackDate desc, cust.Cust_Name

-- Customers with their revisits of the period (&date) and the average days between them.
-- name: pmx_AnalyseCust_ReVisit
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &date = revisitRange
select c.Cust_Name as cust_name, k.revisitcount, k.FirstRevisitDate, k.LastRevisitDate,
       case when k.revisitcount > 1
            then cast(cast(nullif(k.LastRevisitDate, '') as date) - cast(nullif(k.FirstRevisitDate, '') as date) as double precision) / (k.revisitcount - 1)
            else 0 end as revisitweek,
       u.User_Sale_Man_Name
from (
    select cust.Cust_ID, count(*) as revisitcount, min(Cust_ReVisit.Cust_ReVisit_Date) as FirstRevisitDate,
           max(Cust_ReVisit.Cust_ReVisit_Date) as LastRevisitDate
    from (
        select * from Customers c
        where c.User_Sale_Man_ID = @Own_User
           or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
    ) cust
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
    left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
    left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
    join (
        select v.*, vt.Cust_ReVisit_Type_Name, vu.User_Sale_Man_Name
        from Cust_ReVisit v
        left join Cust_ReVisit_Type vt on vt.Cust_ReVisit_Type_ID = v.Cust_ReVisit_Type_ID
        left join User_Sale_Man vu on vu.User_Sale_Man_ID = v.User_Sale_Man_ID
    ) Cust_ReVisit on Cust_ReVisit.Cust_ID = cust.Cust_ID
    @where and (&date)
    group by cust.Cust_ID
) k
join Customers c on c.Cust_ID = k.Cust_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
order by k.revisitcount desc, c.Cust_Name
-- sqlite:
select c.Cust_Name as cust_name, k.revisitcount, k.FirstRevisitDate, k.LastRevisitDate,
       case when k.revisitcount > 1
            then (julianday(k.LastRevisitDate) - julianday(k.FirstRevisitDate)) / (k.revisitcount - 1)
            else 0 end as revisitweek,
       u.User_Sale_Man_Name
from (
    select cust.Cust_ID, count(*) as revisitcount, min(Cust_ReVisit.Cust_ReVisit_Date) as FirstRevisitDate,
           max(Cust_ReVisit.Cust_ReVisit_Date) as LastRevisitDate
    from (
        select * from Customers c
        where c.User_Sale_Man_ID = @Own_User
           or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
    ) cust
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
    left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
    left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
    join (
        select v.*, vt.Cust_ReVisit_Type_Name, vu.User_Sale_Man_Name
        from Cust_ReVisit v
        left join Cust_ReVisit_Type vt on vt.Cust_ReVisit_Type_ID = v.Cust_ReVisit_Type_ID
        left join User_Sale_Man vu on vu.User_Sale_Man_ID = v.User_Sale_Man_ID
    ) Cust_ReVisit on Cust_ReVisit.Cust_ID = cust.Cust_ID
    @where and (&date)
    group by cust.Cust_ID
) k
join Customers c on c.Cust_ID = k.Cust_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
order by k.revisitcount desc, c.Cust_Name

-- Revisits of the period by their type, one of their options or one of their flags.
-- name: pmx_AnalyseCustGroupbyRevisit
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &FieldName = Cust_ReVisit_Type_Name, Cust_ReVisit_Select1_Name, Cust_ReVisit_Select2_Name, Cust_ReVisit_Select3_Name, Cust_ReVisit_Select4_Name, Cust_ReVisit_Select5_Name, Cust_ReVisit_Select6_Name, Cust_ReVisit_Select7_Name, Cust_ReVisit_Select8_Name, Cust_ReVisit_Select9_Name, Cust_ReVisit_Select10_Name, Cust_ReVisit_Select11_Name, Cust_ReVisit_Select12_Name, Cust_ReVisit_State1, Cust_ReVisit_State2, Cust_ReVisit_State3, Cust_ReVisit_State4, Cust_ReVisit_State5, Cust_ReVisit_State6, Cust_ReVisit_State7, Cust_ReVisit_State8, Cust_ReVisit_State9, Cust_ReVisit_State10, Cust_ReVisit_State11, Cust_ReVisit_State12, Cust_ReVisit_State13, Cust_ReVisit_State14, Cust_ReVisit_State15, Cust_ReVisit_State16, Cust_ReVisit_State17, Cust_ReVisit_State18
select Cust_ReVisit.&FieldName as assort, count(*) as statisticsnum,
       cast(count(*) * 100.0 / sum(count(*)) over () as double precision) as ratio
from (
    select Cust_ReVisit.*
    from (
        select * from Customers c
        where c.User_Sale_Man_ID = @Own_User
           or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
    ) cust
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
    left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
    left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
    join (
        select v.*, vt.Cust_ReVisit_Type_Name, vu.User_Sale_Man_Name
        from Cust_ReVisit v
        left join Cust_ReVisit_Type vt on vt.Cust_ReVisit_Type_ID = v.Cust_ReVisit_Type_ID
        left join User_Sale_Man vu on vu.User_Sale_Man_ID = v.User_Sale_Man_ID
    ) Cust_ReVisit on Cust_ReVisit.Cust_ID = cust.Cust_ID
    @where
) Cust_ReVisit
group by Cust_ReVisit.&FieldName
order by statisticsnum desc, assort

-- The revisits of the period themselves.
-- name: wkt_Cust_Revisit_Analyse
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
-- raw-form: &FirstDate = revisitRange
select Cust_ReVisit.Cust_ReVisit_Date, Cust_ReVisit.Cust_ReVisit_Type_Name,
       Cust_ReVisit.Cust_ReVisit_Content, Cust_ReVisit.Cust_ReVisit_FeedBack,
       Cust_ReVisit.User_Sale_Man_Name, cust.Cust_Name
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @User_Sale_Man_ID
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @User_Sale_Man_ID)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
join (
    select v.*, vt.Cust_ReVisit_Type_Name, vu.User_Sale_Man_Name
    from Cust_ReVisit v
    left join Cust_ReVisit_Type vt on vt.Cust_ReVisit_Type_ID = v.Cust_ReVisit_Type_ID
    left join User_Sale_Man vu on vu.User_Sale_Man_ID = v.User_Sale_Man_ID
) Cust_ReVisit on Cust_ReVisit.Cust_ID = cust.Cust_ID
@where and (&FirstDate)
order by Cust_ReVisit.Cust_ReVisit_Date desc, cust.Cust_Name

-- Customers with their services of the period (&date) by a service user (&ServiceUser)
-- and the average days between them.
-- name: pmx_AnalyseCust_Service
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &date = serviceRange
-- raw-form: &ServiceUser = serviceUser
select c.Cust_Name as cust_name, k.revisitcount, k.FirstRevisitDate, k.LastRevisitDate,
       case when k.revisitcount > 1
            then cast(cast(nullif(k.LastRevisitDate, '') as date) - cast(nullif(k.FirstRevisitDate, '') as date) as double precision) / (k.revisitcount - 1)
            else 0 end as RevisitWeek,
       u.User_Sale_Man_Name
from (
    select cust.Cust_ID, count(*) as revisitcount, min(Cust_Service.Cust_Service_Date) as FirstRevisitDate,
           max(Cust_Service.Cust_Service_Date) as LastRevisitDate
    from (
        select * from Customers c
        where c.User_Sale_Man_ID = @Own_User
           or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
    ) cust
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
    left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
    left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
    join (
        select s.Cust_Service_ID, s.Cust_ID, substr(s.Cust_Service_Date, 1, 10) as Cust_Service_Date,
               s.Cust_Service_Date as Cust_Service_Time, s.Cust_Service_Content,
               s.Cust_Service_Resolvent, s.Cust_Service_Phone, s.Cust_Service_Mobile,
               s.Cust_Service_UserList, b.Cust_Bond_Man_Name, su.User_Sale_Man_Name, p.Product_Name,
               sc.Cust_Service_Class_Name, st.Cust_Service_State_Name, so.Cust_Service_Source_Name
        from Cust_Service s
        left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = s.Cust_Bond_Man_ID
        left join User_Sale_Man su on su.User_Sale_Man_ID = s.User_Sale_Man_ID
        left join Product p on p.Product_ID = s.Cust_Service_Product_ID
        left join Cust_Service_Class sc on sc.Cust_Service_Class_ID = s.Cust_Service_Class_ID
        left join Cust_Service_State st on st.Cust_Service_State_ID = s.Cust_Service_State_ID
        left join Cust_Service_Source so on so.Cust_Service_Source_ID = s.Cust_Service_Source_ID
    ) Cust_Service on Cust_Service.Cust_ID = cust.Cust_ID
    @where and (&date) and (&ServiceUser)
    group by cust.Cust_ID
) k
join Customers c on c.Cust_ID = k.Cust_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
order by k.revisitcount desc, c.Cust_Name
-- sqlite:
select c.Cust_Name as cust_name, k.revisitcount, k.FirstRevisitDate, k.LastRevisitDate,
       case when k.revisitcount > 1
            then (julianday(k.LastRevisitDate) - julianday(k.FirstRevisitDate)) / (k.revisitcount - 1)
            else 0 end as RevisitWeek,
       u.User_Sale_Man_Name
from (
    select cust.Cust_ID, count(*) as revisitcount, min(Cust_Service.Cust_Service_Date) as FirstRevisitDate,
           max(Cust_Service.Cust_Service_Date) as LastRevisitDate
    from (
        select * from Customers c
        where c.User_Sale_Man_ID = @Own_User
           or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
    ) cust
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
    left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
    left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
    join (
        select s.Cust_Service_ID, s.Cust_ID, substr(s.Cust_Service_Date, 1, 10) as Cust_Service_Date,
               s.Cust_Service_Date as Cust_Service_Time, s.Cust_Service_Content,
               s.Cust_Service_Resolvent, s.Cust_Service_Phone, s.Cust_Service_Mobile,
               s.Cust_Service_UserList, b.Cust_Bond_Man_Name, su.User_Sale_Man_Name, p.Product_Name,
               sc.Cust_Service_Class_Name, st.Cust_Service_State_Name, so.Cust_Service_Source_Name
        from Cust_Service s
        left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = s.Cust_Bond_Man_ID
        left join User_Sale_Man su on su.User_Sale_Man_ID = s.User_Sale_Man_ID
        left join Product p on p.Product_ID = s.Cust_Service_Product_ID
        left join Cust_Service_Class sc on sc.Cust_Service_Class_ID = s.Cust_Service_Class_ID
        left join Cust_Service_State st on st.Cust_Service_State_ID = s.Cust_Service_State_ID
        left join Cust_Service_Source so on so.Cust_Service_Source_ID = s.Cust_Service_Source_ID
    ) Cust_Service on Cust_Service.Cust_ID = cust.Cust_ID
    @where and (&date) and (&ServiceUser)
    group by cust.Cust_ID
) k
join Customers c on c.Cust_ID = k.Cust_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
order by k.revisitcount desc, c.Cust_Name

-- Services of the period by their acceptor, source, state, class or product.
-- name: pmx_AnalyseCustGroupbyService
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &ServiceUser = serviceUser
-- raw: &FieldName = User_Sale_Man_Name, Cust_Service_Source_Name, Cust_Service_State_Name, Cust_Service_Class_Name, Product_Name
select Cust_Service.&FieldName as assort, count(*) as statisticsnum,
       cast(count(*) * 100.0 / sum(count(*)) over () as double precision) as ratio
from (
    select Cust_Service.*
    from (
        select * from Customers c
        where c.User_Sale_Man_ID = @Own_User
           or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
    ) cust
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
    left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
    left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
    join (
        select s.Cust_Service_ID, s.Cust_ID, substr(s.Cust_Service_Date, 1, 10) as Cust_Service_Date,
               s.Cust_Service_Date as Cust_Service_Time, s.Cust_Service_Content,
               s.Cust_Service_Resolvent, s.Cust_Service_Phone, s.Cust_Service_Mobile,
               s.Cust_Service_UserList, b.Cust_Bond_Man_Name, su.User_Sale_Man_Name, p.Product_Name,
               sc.Cust_Service_Class_Name, st.Cust_Service_State_Name, so.Cust_Service_Source_Name
        from Cust_Service s
        left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = s.Cust_Bond_Man_ID
        left join User_Sale_Man su on su.User_Sale_Man_ID = s.User_Sale_Man_ID
        left join Product p on p.Product_ID = s.Cust_Service_Product_ID
        left join Cust_Service_Class sc on sc.Cust_Service_Class_ID = s.Cust_Service_Class_ID
        left join Cust_Service_State st on st.Cust_Service_State_ID = s.Cust_Service_State_ID
        left join Cust_Service_Source so on so.Cust_Service_Source_ID = s.Cust_Service_Source_ID
    ) Cust_Service on Cust_Service.Cust_ID = cust.Cust_ID
    @where and (&ServiceUser)
) Cust_Service
group by Cust_Service.&FieldName
order by statisticsnum desc, assort

-- The services of the period themselves, with their time.
-- name: wkt_Cust_Service_Analyse
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
-- raw-form: &FirstDate = serviceRange
select Cust_Service.Cust_Service_Time as Cust_Service_Date, Cust_Service.Cust_Service_Content,
       Cust_Service.Cust_Service_Resolvent, Cust_Service.Cust_Bond_Man_Name,
       Cust_Service.Cust_Service_Phone, Cust_Service.Cust_Service_Mobile,
       Cust_Service.User_Sale_Man_Name, Cust_Service.Product_Name,
       Cust_Service.Cust_Service_Class_Name, Cust_Service.Cust_Service_State_Name,
       Cust_Service.Cust_Service_Source_Name, Cust_Service.Cust_Service_UserList, cust.Cust_Name
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @User_Sale_Man_ID
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @User_Sale_Man_ID)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
join (
    select s.Cust_Service_ID, s.Cust_ID, substr(s.Cust_Service_Date, 1, 10) as Cust_Service_Date,
           s.Cust_Service_Date as Cust_Service_Time, s.Cust_Service_Content,
           s.Cust_Service_Resolvent, s.Cust_Service_Phone, s.Cust_Service_Mobile,
           s.Cust_Service_UserList, b.Cust_Bond_Man_Name, su.User_Sale_Man_Name, p.Product_Name,
           sc.Cust_Service_Class_Name, st.Cust_Service_State_Name, so.Cust_Service_Source_Name
    from Cust_Service s
    left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = s.Cust_Bond_Man_ID
    left join User_Sale_Man su on su.User_Sale_Man_ID = s.User_Sale_Man_ID
    left join Product p on p.Product_ID = s.Cust_Service_Product_ID
    left join Cust_Service_Class sc on sc.Cust_Service_Class_ID = s.Cust_Service_Class_ID
    left join Cust_Service_State st on st.Cust_Service_State_ID = s.Cust_Service_State_ID
    left join Cust_Service_Source so on so.Cust_Service_Source_ID = s.Cust_Service_Source_ID
) Cust_Service on Cust_Service.Cust_ID = cust.Cust_ID
@where and (&FirstDate)
order by Cust_Service.Cust_Service_Time desc, cust.Cust_Name

-- Sales (quotes left out) of the customers by a classification table. Ratios are
-- percentages of all the counted sales and of their money.
-- name: pmx_AnalyseCustGroupbySale1
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &TableName = Base_Cust_Rate, Base_Cust_Habit, Base_Cust_Type, Base_Cust_Source, Base_Cust_Trade, Base_Cust_Region, Base_Cust_Credit, Base_Cust_Select1, Base_Cust_Select2, Base_Cust_Select3, Base_Cust_Select4, Base_Cust_Select5, Base_Cust_Select6
-- raw: &FieldName = Base_Cust_Rate_Name, Base_Cust_Habit_Name, Base_Cust_Type_Name, Base_Cust_Source_Name, Base_Cust_Trade_Name, Base_Cust_Region_Name, Base_Cust_Credit_Name, Base_Cust_Select1_Name, Base_Cust_Select2_Name, Base_Cust_Select3_Name, Base_Cust_Select4_Name, Base_Cust_Select5_Name, Base_Cust_Select6_Name
-- raw: &FieldID = Base_Cust_Rate_ID, Base_Cust_Habit_ID, Base_Cust_Type_ID, Base_Cust_Source_ID, Base_Cust_Trade_ID, Base_Cust_Region_ID, Base_Cust_Credit_ID, Base_Cust_Select1_ID, Base_Cust_Select2_ID, Base_Cust_Select3_ID, Base_Cust_Select4_ID, Base_Cust_Select5_ID, Base_Cust_Select6_ID
select grp.&FieldName as GroupName, count(o.Sale_Order_ID) as SaleCount,
       cast(count(o.Sale_Order_ID) * 100.0 / nullif(sum(count(o.Sale_Order_ID)) over (), 0)
            as double precision) as SaleCountRatio,
       coalesce(sum(o.Sale_Order_Sum_Money), 0) as SaleSum_Money,
       cast(coalesce(sum(o.Sale_Order_Sum_Money), 0) * 100.0
            / nullif(sum(sum(o.Sale_Order_Sum_Money)) over (), 0) as double precision)
           as SaleSum_MoneyRatio,
       cast(coalesce(sum(o.Sale_Order_Sum_Money) / nullif(count(o.Sale_Order_ID), 0), 0)
            as double precision) as AverSum_Money
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
left join &TableName grp on grp.&FieldID = cust.&FieldID
left join Sale_Order o on o.Cust_ID = cust.Cust_ID and coalesce(o.Sale_Order_IsQuote, 0) = 0
@where
group by grp.&FieldName
order by SaleSum_Money desc, GroupName

-- Sales of the customers by one of their own fields (&TableName and &FieldID come empty).
-- name: pmx_AnalyseCustGroupbySale2
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &FieldName = Base_Cust_Area_Country, Base_Cust_Area_Province, Base_Cust_Area_City, Cust_Demand1, Cust_Demand2, Cust_Demand3, Cust_Demand4, Cust_Demand5, Cust_Demand6, Cust_Demand7, Cust_Demand8, Cust_Demand9, Cust_Demand10, Cust_Demand11, Cust_Demand12, Cust_Demand13, Cust_Demand14, Cust_Demand15, Cust_Demand16, Cust_Demand17, Cust_Demand18
select cust.&FieldName as GroupName, count(o.Sale_Order_ID) as SaleCount,
       cast(count(o.Sale_Order_ID) * 100.0 / nullif(sum(count(o.Sale_Order_ID)) over (), 0)
            as double precision) as SaleCountRatio,
       coalesce(sum(o.Sale_Order_Sum_Money), 0) as SaleSum_Money,
       cast(coalesce(sum(o.Sale_Order_Sum_Money), 0) * 100.0
            / nullif(sum(sum(o.Sale_Order_Sum_Money)) over (), 0) as double precision)
           as SaleSum_MoneyRatio,
       cast(coalesce(sum(o.Sale_Order_Sum_Money) / nullif(count(o.Sale_Order_ID), 0), 0)
            as double precision) as AverSum_Money
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
left join Sale_Order o on o.Cust_ID = cust.Cust_ID and coalesce(o.Sale_Order_IsQuote, 0) = 0
@where
group by cust.&FieldName
order by SaleSum_Money desc, GroupName

-- Each customer's sales and contacts: counts, money, first and last dates and the average
-- days between them.
-- name: pmx_AnalyseCustrelationship1
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select cust.Cust_Name, cust.Cust_RegTime, coalesce(s.SaleCount, 0) as SaleCount,
       coalesce(s.SaleMoney, 0) as SaleMoney,
       cast(coalesce(s.SaleMoney / nullif(s.SaleCount, 0), 0) as double precision) as AverSum_Money,
       s.FirstDate, s.LastDate,
       case when s.SaleCount > 1
            then cast(cast(nullif(s.LastDate, '') as date) - cast(nullif(s.FirstDate, '') as date) as double precision) / (s.SaleCount - 1)
            else 0 end as SaleWeek,
       k.FistKeep, k.LastKeep,
       case when k.KeepCount > 1
            then cast(cast(nullif(k.LastKeep, '') as date) - cast(nullif(k.FistKeep, '') as date) as double precision) / (k.KeepCount - 1)
            else 0 end as KeepWeek
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
left join (
    select Cust_ID, count(*) as SaleCount, sum(Sale_Order_Sum_Money) as SaleMoney,
           min(Sale_Order_Date) as FirstDate, max(Sale_Order_Date) as LastDate
    from Sale_Order where coalesce(Sale_Order_IsQuote, 0) = 0
    group by Cust_ID
) s on s.Cust_ID = cust.Cust_ID
left join (
    select Cust_ID, count(*) as KeepCount, min(Cust_Keep_TrackDate) as FistKeep,
           max(Cust_Keep_TrackDate) as LastKeep
    from Cust_Keep
    group by Cust_ID
) k on k.Cust_ID = cust.Cust_ID
@where
order by SaleMoney desc, cust.Cust_Name
-- sqlite:
select cust.Cust_Name, cust.Cust_RegTime, coalesce(s.SaleCount, 0) as SaleCount,
       coalesce(s.SaleMoney, 0) as SaleMoney,
       cast(coalesce(s.SaleMoney / nullif(s.SaleCount, 0), 0) as double precision) as AverSum_Money,
       s.FirstDate, s.LastDate,
       case when s.SaleCount > 1
            then (julianday(s.LastDate) - julianday(s.FirstDate)) / (s.SaleCount - 1)
            else 0 end as SaleWeek,
       k.FistKeep, k.LastKeep,
       case when k.KeepCount > 1
            then (julianday(k.LastKeep) - julianday(k.FistKeep)) / (k.KeepCount - 1)
            else 0 end as KeepWeek
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
left join (
    select Cust_ID, count(*) as SaleCount, sum(Sale_Order_Sum_Money) as SaleMoney,
           min(Sale_Order_Date) as FirstDate, max(Sale_Order_Date) as LastDate
    from Sale_Order where coalesce(Sale_Order_IsQuote, 0) = 0
    group by Cust_ID
) s on s.Cust_ID = cust.Cust_ID
left join (
    select Cust_ID, count(*) as KeepCount, min(Cust_Keep_TrackDate) as FistKeep,
           max(Cust_Keep_TrackDate) as LastKeep
    from Cust_Keep
    group by Cust_ID
) k on k.Cust_ID = cust.Cust_ID
@where
order by SaleMoney desc, cust.Cust_Name

-- The customers' sales opportunities.
-- name: pmx_AnalyseCust_SaleWren
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select cust.Cust_Name as cust_name, w.Cust_SaleWren_Name, w.Cust_SaleWren_BargainDate,
       w.Cust_SaleWren_BargainMoney, Cust_SaleWren_Rate.Cust_SaleWren_Rate_Name,
       Cust_SaleWren_State.Cust_SaleWren_State_Name, w.Cust_SaleWren_Odds, w.Cust_SaleWren_Date
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
join Cust_SaleWren w on w.Cust_ID = cust.Cust_ID
left join Cust_SaleWren_Rate on Cust_SaleWren_Rate.Cust_SaleWren_Rate_ID = w.Cust_SaleWren_Rate_ID
left join Cust_SaleWren_State on Cust_SaleWren_State.Cust_SaleWren_State_ID = w.Cust_SaleWren_State_ID
@where
order by w.Cust_SaleWren_BargainDate, cust.Cust_Name

-- The opportunities' expected money by their rate or state, with its percentage.
-- name: pmx_AnalyseCust_SaleWrenGroup
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &FieldName = Cust_SaleWren_Rate.Cust_SaleWren_Rate_Name, Cust_SaleWren_State.Cust_SaleWren_State_Name
select &FieldName as GroupName,
       coalesce(sum(w.Cust_SaleWren_BargainMoney), 0) as Cust_SaleWren_Money,
       cast(coalesce(sum(w.Cust_SaleWren_BargainMoney), 0) * 100.0
            / nullif(sum(sum(w.Cust_SaleWren_BargainMoney)) over (), 0) as double precision)
           as FieldPercent
from (
    select * from Customers c
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) cust
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = cust.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = cust.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = cust.Base_Cust_Area_ID
left join Base_Cust_Type on Base_Cust_Type.Base_Cust_Type_ID = cust.Base_Cust_Type_ID
join Cust_SaleWren w on w.Cust_ID = cust.Cust_ID
left join Cust_SaleWren_Rate on Cust_SaleWren_Rate.Cust_SaleWren_Rate_ID = w.Cust_SaleWren_Rate_ID
left join Cust_SaleWren_State on Cust_SaleWren_State.Cust_SaleWren_State_ID = w.Cust_SaleWren_State_ID
@where
group by &FieldName
order by Cust_SaleWren_Money desc, GroupName
