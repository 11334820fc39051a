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
