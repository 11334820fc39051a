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

-- ---------------------------------------------------------------------------
-- Sales channels. The channels counted are those of the caller and of the users
-- his rights group may query (@Own_User, @Own_Group from the login). The derived
-- table chn carries every grouping name of the classification page
-- (Channel_Region_Name is the region of the customers' lists the channel lies
-- in); the filter bar's prefixed fields (Base_Cust_Region, Base_Cust_Area,
-- User_Sale_Man) are joined outside it, and Channel_RegTime is the period's date.

-- Channels by one grouping name, or by the year and month of registration.
-- name: pmx_Channel_ClassAnalyse
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &GroupName = Channel_Rate_Name, Channel_Credit_Name, Channel_Dimensions_Name, Channel_Trade_Name, Channel_Type_Name, Channel_Habit_Name, Channel_Region_Name, Base_Channel_Select1_Name, Base_Channel_Select2_Name, Base_Channel_Select3_Name, Base_Channel_Select4_Name, Base_Channel_Select5_Name, Base_Channel_Select6_Name
-- raw-form: &GroupName = channelMonth
select &GroupName as GroupName, count(*) as GroupCount
from (
    select ch.*, Channel_Rate.Channel_Rate_Name, Channel_Credit.Channel_Credit_Name,
           Channel_Dimensions.Channel_Dimensions_Name, Channel_Trade.Channel_Trade_Name,
           Channel_Type.Channel_Type_Name, Channel_Habit.Channel_Habit_Name,
           rg.Base_Cust_Region_Name as Channel_Region_Name,
           s1.Base_Channel_Select1_Name, s2.Base_Channel_Select2_Name,
           s3.Base_Channel_Select3_Name, s4.Base_Channel_Select4_Name,
           s5.Base_Channel_Select5_Name, s6.Base_Channel_Select6_Name
    from Channel ch
    left join Channel_Rate on Channel_Rate.Channel_Rate_ID = ch.Channel_Rate_ID
    left join Channel_Credit on Channel_Credit.Channel_Credit_ID = ch.Channel_Credit_ID
    left join Channel_Dimensions on Channel_Dimensions.Channel_Dimensions_ID = ch.Channel_Dimensions_ID
    left join Channel_Trade on Channel_Trade.Channel_Trade_ID = ch.Channel_Trade_ID
    left join Channel_Type on Channel_Type.Channel_Type_ID = ch.Channel_Type_ID
    left join Channel_Habit on Channel_Habit.Channel_Habit_ID = ch.Channel_Habit_ID
    left join Base_Cust_Region rg on rg.Base_Cust_Region_ID = ch.Base_Cust_Region_ID
    left join Base_Channel_Select1 s1 on s1.Base_Channel_Select1_ID = ch.Base_Channel_Select1_ID
    left join Base_Channel_Select2 s2 on s2.Base_Channel_Select2_ID = ch.Base_Channel_Select2_ID
    left join Base_Channel_Select3 s3 on s3.Base_Channel_Select3_ID = ch.Base_Channel_Select3_ID
    left join Base_Channel_Select4 s4 on s4.Base_Channel_Select4_ID = ch.Base_Channel_Select4_ID
    left join Base_Channel_Select5 s5 on s5.Base_Channel_Select5_ID = ch.Base_Channel_Select5_ID
    left join Base_Channel_Select6 s6 on s6.Base_Channel_Select6_ID = ch.Base_Channel_Select6_ID
    where ch.User_Sale_Man_ID = @Own_User
       or ch.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                  where Right_Module_ID = @Own_Group)
) chn
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = chn.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = chn.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = chn.Base_Cust_Area_ID
@where
group by &GroupName
order by GroupName

-- Contact figures per channel: how often, first and last contact; the follow-up
-- page's conditions name the contact's way, nature and person (Cust_Keep.*).
-- name: pmx_Channel_Cust_KeepAnalyse
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select chn.Channel_Name, chn.Channel_RegTime, count(Cust_Keep.Channel_Keep_ID) as keepcount,
       min(Cust_Keep.Channel_Keep_TrackDate) as FirstDate,
       max(Cust_Keep.Channel_Keep_TrackDate) as LastDate,
       chn.Channel_Rate_Name, chn.Channel_Credit_Name, User_Sale_Man.User_Sale_Man_Name,
       chn.Channel_Dimensions_Name, chn.Channel_Trade_Name, chn.Channel_Type_Name,
       chn.Channel_Habit_Name, chn.Channel_Region_Name,
       chn.Base_Channel_Select1_Name, chn.Base_Channel_Select2_Name,
       chn.Base_Channel_Select3_Name, chn.Base_Channel_Select4_Name,
       chn.Base_Channel_Select5_Name, chn.Base_Channel_Select6_Name
from (
    select ch.*, Channel_Rate.Channel_Rate_Name, Channel_Credit.Channel_Credit_Name,
           Channel_Dimensions.Channel_Dimensions_Name, Channel_Trade.Channel_Trade_Name,
           Channel_Type.Channel_Type_Name, Channel_Habit.Channel_Habit_Name,
           rg.Base_Cust_Region_Name as Channel_Region_Name,
           s1.Base_Channel_Select1_Name, s2.Base_Channel_Select2_Name,
           s3.Base_Channel_Select3_Name, s4.Base_Channel_Select4_Name,
           s5.Base_Channel_Select5_Name, s6.Base_Channel_Select6_Name
    from Channel ch
    left join Channel_Rate on Channel_Rate.Channel_Rate_ID = ch.Channel_Rate_ID
    left join Channel_Credit on Channel_Credit.Channel_Credit_ID = ch.Channel_Credit_ID
    left join Channel_Dimensions on Channel_Dimensions.Channel_Dimensions_ID = ch.Channel_Dimensions_ID
    left join Channel_Trade on Channel_Trade.Channel_Trade_ID = ch.Channel_Trade_ID
    left join Channel_Type on Channel_Type.Channel_Type_ID = ch.Channel_Type_ID
    left join Channel_Habit on Channel_Habit.Channel_Habit_ID = ch.Channel_Habit_ID
    left join Base_Cust_Region rg on rg.Base_Cust_Region_ID = ch.Base_Cust_Region_ID
    left join Base_Channel_Select1 s1 on s1.Base_Channel_Select1_ID = ch.Base_Channel_Select1_ID
    left join Base_Channel_Select2 s2 on s2.Base_Channel_Select2_ID = ch.Base_Channel_Select2_ID
    left join Base_Channel_Select3 s3 on s3.Base_Channel_Select3_ID = ch.Base_Channel_Select3_ID
    left join Base_Channel_Select4 s4 on s4.Base_Channel_Select4_ID = ch.Base_Channel_Select4_ID
    left join Base_Channel_Select5 s5 on s5.Base_Channel_Select5_ID = ch.Base_Channel_Select5_ID
    left join Base_Channel_Select6 s6 on s6.Base_Channel_Select6_ID = ch.Base_Channel_Select6_ID
    where ch.User_Sale_Man_ID = @Own_User
       or ch.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                  where Right_Module_ID = @Own_Group)
) chn
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = chn.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = chn.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = chn.Base_Cust_Area_ID
left join (
    select k.Channel_Keep_ID, k.Channel_ID, k.Channel_Keep_TrackDate,
           Cust_Fashion.Cust_Fashion_Name, Cust_FashNature.Cust_FashNature_Name,
           ku.User_Sale_Man_Name
    from Channel_Keep k
    left join Cust_Fashion on Cust_Fashion.Cust_Fashion_ID = k.Cust_Fashion_ID
    left join Cust_FashNature on Cust_FashNature.Cust_FashNature_ID = k.Cust_FashNature_ID
    left join User_Sale_Man ku on ku.User_Sale_Man_ID = k.User_Sale_Man_ID
) Cust_Keep on Cust_Keep.Channel_ID = chn.Channel_ID
@where
group by chn.Channel_ID, chn.Channel_Name, chn.Channel_RegTime, chn.Channel_Rate_Name,
         chn.Channel_Credit_Name, User_Sale_Man.User_Sale_Man_Name, chn.Channel_Dimensions_Name,
         chn.Channel_Trade_Name, chn.Channel_Type_Name, chn.Channel_Habit_Name,
         chn.Channel_Region_Name, chn.Base_Channel_Select1_Name, chn.Base_Channel_Select2_Name,
         chn.Base_Channel_Select3_Name, chn.Base_Channel_Select4_Name,
         chn.Base_Channel_Select5_Name, chn.Base_Channel_Select6_Name
order by keepcount desc, chn.Channel_Name

-- Sales per channel: the sales orders (not quotes) of the customers the channel
-- brought; SaleMoneyRatio is the channel's percentage of the listed channels' sales.
-- name: pmx_Channel_SaleAnalyse
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select chn.Channel_Name, User_Sale_Man.User_Sale_Man_Name,
       count(distinct sal.Cust_ID) as CustCount, count(sal.Sale_Order_ID) as SaleCount,
       coalesce(sum(sal.Sale_Order_Sum_Money), 0) as SaleMoney,
       cast(coalesce(sum(sal.Sale_Order_Sum_Money), 0) * 100.0
            / nullif(sum(sum(sal.Sale_Order_Sum_Money)) over (), 0) as double precision)
           as SaleMoneyRatio
from (
    select * from Channel ch
    where ch.User_Sale_Man_ID = @Own_User
       or ch.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                  where Right_Module_ID = @Own_Group)
) chn
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = chn.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = chn.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = chn.Base_Cust_Area_ID
left join (
    select cc.Channel_ID, cc.Cust_ID, o.Sale_Order_ID, o.Sale_Order_Sum_Money
    from Channel_Cust cc
    left join Sale_Order o on o.Cust_ID = cc.Cust_ID and coalesce(o.Sale_Order_IsQuote, 0) = 0
) sal on sal.Channel_ID = chn.Channel_ID
@where
group by chn.Channel_ID, chn.Channel_Name, User_Sale_Man.User_Sale_Man_Name
order by SaleMoney desc, chn.Channel_Name
