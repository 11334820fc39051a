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
-- Sales and contract analyses.
--
-- An order counts when its caller sees it (his own, those of the users his
-- rights group may query, and those of the customers he sees), as the order
-- windows show them; the server binds @Own_User and @Own_Group. The filter
-- bar names fields of the joined tables (Sale_Order, Sale_Order_Detail,
-- customers, User_Sale_Man, Base_Cust_Region, Base_Cust_Area) and a few plain
-- fields that only one of them has (Sale_Order_Date, Sale_Order_MadeMan,
-- Product_ID, Product_Name), so the joins stay outside the derived table of
-- visible orders, which keeps the name Sale_Order. Amounts are those of the
-- lines; percentages are of the result's total.

-- Order lines.
-- name: qel_QuerySale_OrderMaster
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Sale_Order.Sale_Order_ID, Sale_Order.Sale_Order_Date, customers.Cust_Name,
       Sale_Order_Detail.Sale_Order_Detail_ID, Sale_Order_Detail.Product_Name,
       Sale_Order_Detail.Product_Price, Sale_Order_Detail.Sale_Order_Detail_Agio,
       Sale_Order_Detail.Sale_Order_Detail_Num, Sale_Order_Detail.Sale_Order_Detail_Money,
       Sale_Order_Detail.Sale_Order_Detail_fee, Sale_Order_Detail.Sale_Order_Detail_profit,
       Sale_Order_Detail.Sale_Order_Detail_rate, Sale_Order_Detail.Sale_Order_Detail_AllDate,
       Sale_Order.Sale_Order_Audit_Man, Sale_Order.Sale_Order_Audit_Date,
       User_Sale_Man.User_Sale_Man_Name, Sale_Order.Sale_Order_Agio, Sale_Order.Sale_Order_Memo,
       Sale_Order.Sale_Order_Sum_Money
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
order by Sale_Order.Sale_Order_Date, Sale_Order.Sale_Order_ID, Sale_Order_Detail.Product_Name

-- The lines of visible orders, for the order view (condition Sale_Order_ID).
-- name: qel_QuerySale_OrderDetail
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select d.Sale_Order_Detail_ID, d.Sale_Order_ID, d.Product_ID, d.Product_Name, d.Product_Unit,
           d.Product_Price, d.Sale_Order_Detail_Agio, d.Sale_Order_Detail_Num,
           d.Sale_Order_Detail_Money
    from Sale_Order_Detail d
    where d.Sale_Order_ID in (
        select Sale_Order_ID from Sale_Order
        where User_Sale_Man_ID = @Own_User
           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                   where Right_Module_ID = @Own_Group)
           or Cust_ID in (select Cust_ID from Customers
                          where User_Sale_Man_ID = @Own_User
                             or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                     where Right_Module_ID = @Own_Group)
                          union select Cust_ID from Cust_Sale_Man_List
                          where User_Sale_Man_ID = @Own_User))
) Lines
@where
order by Product_Name

-- Per customer: number of sales, amount, average sale, first and last sale and
-- the average days between two sales (0 for a single sale).
-- name: qel_QuerySale_SalesTotal
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select customers.Cust_Name, count(distinct Sale_Order.Sale_Order_ID) as TotalValue,
       sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) / count(distinct Sale_Order.Sale_Order_ID)
            as double precision) as Ratio,
       min(Sale_Order.Sale_Order_Date) as FirstTime, max(Sale_Order.Sale_Order_Date) as LastTime,
       cast(case when count(distinct Sale_Order.Sale_Order_ID) > 1
                 then (cast(max(Sale_Order.Sale_Order_Date) as date)
                       - cast(min(Sale_Order.Sale_Order_Date) as date)) * 1.0
                      / (count(distinct Sale_Order.Sale_Order_ID) - 1)
                 else 0 end as double precision) as RatioSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by customers.Cust_ID, customers.Cust_Name
order by SumMoney desc, customers.Cust_Name
-- sqlite:
select customers.Cust_Name, count(distinct Sale_Order.Sale_Order_ID) as TotalValue,
       sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 1.0
           / count(distinct Sale_Order.Sale_Order_ID) as Ratio,
       min(Sale_Order.Sale_Order_Date) as FirstTime, max(Sale_Order.Sale_Order_Date) as LastTime,
       case when count(distinct Sale_Order.Sale_Order_ID) > 1
            then (julianday(max(Sale_Order.Sale_Order_Date))
                  - julianday(min(Sale_Order.Sale_Order_Date)))
                 / (count(distinct Sale_Order.Sale_Order_ID) - 1)
            else 0.0 end as RatioSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by customers.Cust_ID, customers.Cust_Name
order by SumMoney desc, customers.Cust_Name

-- Sales by a customer classification table; &Product_Name narrows the lines to
-- one product.
-- name: qel_QuerySale_SalesType
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &TableName = Base_Cust_Rate, Base_Cust_Habit, Base_Cust_Type, Base_Cust_Source, Base_Cust_Trade, Base_Cust_Region, Base_Cust_Credit, Base_Cust_Select1, Base_Cust_Select2, Base_Cust_Select3, Base_Cust_Select4, Base_Cust_Select5, Base_Cust_Select6
-- raw: &FieldName = Base_Cust_Rate_Name, Base_Cust_Habit_Name, Base_Cust_Type_Name, Base_Cust_Source_Name, Base_Cust_Trade_Name, Base_Cust_Region_Name, Base_Cust_Credit_Name, Base_Cust_Select1_Name, Base_Cust_Select2_Name, Base_Cust_Select3_Name, Base_Cust_Select4_Name, Base_Cust_Select5_Name, Base_Cust_Select6_Name
-- raw: &FieldID = Base_Cust_Rate_ID, Base_Cust_Habit_ID, Base_Cust_Type_ID, Base_Cust_Source_ID, Base_Cust_Trade_ID, Base_Cust_Region_ID, Base_Cust_Credit_ID, Base_Cust_Select1_ID, Base_Cust_Select2_ID, Base_Cust_Select3_ID, Base_Cust_Select4_ID, Base_Cust_Select5_ID, Base_Cust_Select6_ID
-- raw-form: &Product_Name = productName
select grp.&FieldName as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID &Product_Name
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
left join &TableName grp on grp.&FieldID = customers.&FieldID
@where
group by grp.&FieldName
order by SumMoney desc, SelectName

-- Rankings: customers (with &Product_Name as above), departments, salespeople,
-- products.
-- name: qel_QuerySale_SalesCustomersTop
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &Product_Name = productName
select customers.Cust_Name as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID &Product_Name
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by customers.Cust_ID, customers.Cust_Name
order by SumMoney desc, SelectName

-- name: qel_QuerySale_SalesGroupTop
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select User_Department.User_Department_Name as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by User_Department.User_Department_Name
order by SumMoney desc, SelectName

-- name: qel_QuerySale_SalesManTop
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select User_Sale_Man.User_Sale_Man_Name as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by User_Sale_Man.User_Sale_Man_Name
order by SumMoney desc, SelectName

-- name: qel_QuerySale_SalesProductTop
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Sale_Order_Detail.Product_Name as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by Sale_Order_Detail.Product_Name
order by SumMoney desc, SelectName

-- Trends: by week and month the client sends the label expression (&SelectName,
-- over Sale_Order.Sale_Order_Date); quarters and years group by themselves.
-- name: qel_QuerySale_SalesDirectionWeek
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &SelectName = salesWeek
select &SelectName as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by SelectName
order by SelectName

-- name: qel_QuerySale_SalesDirectionMonth
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &SelectName = salesMonth
select &SelectName as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by SelectName
order by SelectName

-- name: qel_QuerySale_SalesDirectionQuarter
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select substr(Sale_Order.Sale_Order_Date, 1, 4) || '年，第'
       || ((cast(substr(Sale_Order.Sale_Order_Date, 6, 2) as integer) + 2) / 3) || '季度' as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by SelectName
order by SelectName

-- name: qel_QuerySale_SalesDirectionYear
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select substr(Sale_Order.Sale_Order_Date, 1, 4) || '年' as SelectName, sum(Sale_Order_Detail.Sale_Order_Detail_Money) as SumMoney,
       cast(sum(Sale_Order_Detail.Sale_Order_Detail_Money) * 100.0 / nullif(sum(sum(Sale_Order_Detail.Sale_Order_Detail_Money)) over (), 0)
            as double precision) as PercentSales
from (select * from Sale_Order
      where User_Sale_Man_ID = @Own_User
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
         or Cust_ID in (select Cust_ID from Customers
                        where User_Sale_Man_ID = @Own_User
                           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                   where Right_Module_ID = @Own_Group)
                        union select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @Own_User)) Sale_Order
join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
left join Customers on customers.Cust_ID = Sale_Order.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by SelectName
order by SelectName

-- Contracts the caller sees (his own, those of the users his rights group may
-- query, those of the customers he sees), with the same joins as the orders;
-- the period filters Cust_Contract_InureDate.
-- name: pmx_QueryContractDetail
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Cust_Contract.Cust_Contract_ID, Cust_Contract.Cust_Contract_Name, Cust_Contract.Cust_Name,
       Cust_Contract.Cust_Bond_Man_Name, Cust_Contract.Cust_Contract_WriteDate,
       Cust_Contract.Cust_Contract_InureDate, Cust_Contract.Cust_Contract_MatureDate,
       Cust_Contract.Cust_Contract_Money, Cust_Contract.Cust_Contract_Type_Name,
       User_Sale_Man.User_Sale_Man_Name, Cust_Contract.Cust_Contract_TextCustom1,
       Cust_Contract.Cust_Contract_TextCustom2, Cust_Contract.Cust_Contract_DateCustom1,
       Cust_Contract.Cust_Contract_DateCustom2, Cust_Contract.Cust_Contract_SelectCustom1Name,
       Cust_Contract.Cust_Contract_SelectCustom2Name
from (select k.*, c.Cust_Name, t.Cust_Contract_Type_Name, b.Cust_Bond_Man_Name
      from Cust_Contract k
      left join Customers c on c.Cust_ID = k.Cust_ID
      left join Cust_Contract_Type t on t.Cust_Contract_Type_ID = k.Cust_Contract_Type_ID
      left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = k.Cust_Bond_Man_ID
      where k.User_Sale_Man_ID = @Own_User
         or k.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                   where Right_Module_ID = @Own_Group)
         or k.Cust_ID in (select Cust_ID from Customers
                          where User_Sale_Man_ID = @Own_User
                             or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                     where Right_Module_ID = @Own_Group)
                          union select Cust_ID from Cust_Sale_Man_List
                          where User_Sale_Man_ID = @Own_User)) Cust_Contract
left join Customers on customers.Cust_ID = Cust_Contract.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Cust_Contract.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
order by Cust_Contract.Cust_Contract_InureDate, Cust_Contract.Cust_Contract_ID

-- Contract amounts by type or by one of the two custom choices.
-- name: pmx_QueryContractType
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &SelectName = Cust_Contract_Type_Name, Cust_Contract_SelectCustom1Name, Cust_Contract_SelectCustom2Name
select Cust_Contract.&SelectName as SelectName, sum(Cust_Contract.Cust_Contract_Money) as ContractSum,
       cast(sum(Cust_Contract.Cust_Contract_Money) * 100.0
            / nullif(sum(sum(Cust_Contract.Cust_Contract_Money)) over (), 0)
            as double precision) as radio
from (select k.*, c.Cust_Name, t.Cust_Contract_Type_Name, b.Cust_Bond_Man_Name
      from Cust_Contract k
      left join Customers c on c.Cust_ID = k.Cust_ID
      left join Cust_Contract_Type t on t.Cust_Contract_Type_ID = k.Cust_Contract_Type_ID
      left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = k.Cust_Bond_Man_ID
      where k.User_Sale_Man_ID = @Own_User
         or k.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                   where Right_Module_ID = @Own_Group)
         or k.Cust_ID in (select Cust_ID from Customers
                          where User_Sale_Man_ID = @Own_User
                             or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                     where Right_Module_ID = @Own_Group)
                          union select Cust_ID from Cust_Sale_Man_List
                          where User_Sale_Man_ID = @Own_User)) Cust_Contract
left join Customers on customers.Cust_ID = Cust_Contract.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Cust_Contract.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by SelectName
order by ContractSum desc, SelectName

-- Contract amounts by customer, department or salesperson.
-- name: pmx_QueryContractTop
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw: &SelectName = Cust_Contract.Cust_Name, User_Department.User_Department_Name, User_Sale_Man.User_Sale_Man_Name
select &SelectName as SelectName, sum(Cust_Contract.Cust_Contract_Money) as ContractSum,
       cast(sum(Cust_Contract.Cust_Contract_Money) * 100.0
            / nullif(sum(sum(Cust_Contract.Cust_Contract_Money)) over (), 0)
            as double precision) as radio
from (select k.*, c.Cust_Name, t.Cust_Contract_Type_Name, b.Cust_Bond_Man_Name
      from Cust_Contract k
      left join Customers c on c.Cust_ID = k.Cust_ID
      left join Cust_Contract_Type t on t.Cust_Contract_Type_ID = k.Cust_Contract_Type_ID
      left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = k.Cust_Bond_Man_ID
      where k.User_Sale_Man_ID = @Own_User
         or k.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                   where Right_Module_ID = @Own_Group)
         or k.Cust_ID in (select Cust_ID from Customers
                          where User_Sale_Man_ID = @Own_User
                             or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                     where Right_Module_ID = @Own_Group)
                          union select Cust_ID from Cust_Sale_Man_List
                          where User_Sale_Man_ID = @Own_User)) Cust_Contract
left join Customers on customers.Cust_ID = Cust_Contract.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Cust_Contract.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by SelectName
order by ContractSum desc, SelectName

-- Contract amounts by the label expression the client sends (week, month,
-- quarter, year of Cust_Contract_InureDate).
-- name: pmx_QueryContractDirection
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- raw-form: &SelectName = contractWeek, contractMonth, contractQuarter, contractYear
select &SelectName as SelectName, sum(Cust_Contract.Cust_Contract_Money) as ContractSum,
       cast(sum(Cust_Contract.Cust_Contract_Money) * 100.0
            / nullif(sum(sum(Cust_Contract.Cust_Contract_Money)) over (), 0)
            as double precision) as radio
from (select k.*, c.Cust_Name, t.Cust_Contract_Type_Name, b.Cust_Bond_Man_Name
      from Cust_Contract k
      left join Customers c on c.Cust_ID = k.Cust_ID
      left join Cust_Contract_Type t on t.Cust_Contract_Type_ID = k.Cust_Contract_Type_ID
      left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = k.Cust_Bond_Man_ID
      where k.User_Sale_Man_ID = @Own_User
         or k.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                   where Right_Module_ID = @Own_Group)
         or k.Cust_ID in (select Cust_ID from Customers
                          where User_Sale_Man_ID = @Own_User
                             or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                     where Right_Module_ID = @Own_Group)
                          union select Cust_ID from Cust_Sale_Man_List
                          where User_Sale_Man_ID = @Own_User)) Cust_Contract
left join Customers on customers.Cust_ID = Cust_Contract.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Cust_Contract.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = customers.Base_Cust_Area_ID
@where
group by SelectName
order by SelectName

-- ---------------------------------------------------------------------------
-- Receivables and payables: the orders whose amount is not yet fully received
-- (paid), with the total, what came in (went out) and what is outstanding.
-- The window sends its rights group and its user as quoted literals
-- (&right_module_id, &user_sale_man_id); the session's own values must match
-- them, so asked for another group or user the queries return nothing. Rows:
-- the user's own orders and those of the users his rights group may query.
-- Quotes are no sales and owe nothing.

-- name: pmx_QuerySaleMoney
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- sample: &right_module_id = '1'
-- sample: &user_sale_man_id = '1'
select * from (
    select o.Sale_Order_ID, c.Cust_Name, o.Sale_Order_Sum_Money as sale_order_sum_money1,
           coalesce(g.Received, 0.0) as sale_gathering_money1,
           coalesce(o.Sale_Order_Sum_Money, 0) - coalesce(g.Received, 0.0) as sale_gathering_balance1,
           o.Sale_Order_Date, u.User_Sale_Man_Name
    from Sale_Order o
    left join Customers c on c.Cust_ID = o.Cust_ID
    left join User_Sale_Man u on u.User_Sale_Man_ID = o.User_Sale_Man_ID
    left join (select Sale_Order_ID, sum(Sale_Gathering_Money) as Received
               from Sale_Gathering group by Sale_Order_ID) g on g.Sale_Order_ID = o.Sale_Order_ID
    where coalesce(o.Sale_Order_IsQuote, 0) = 0
      and coalesce(o.Sale_Order_Sum_Money, 0) - coalesce(g.Received, 0.0) > 0
      and ((o.User_Sale_Man_ID = &user_sale_man_id and o.User_Sale_Man_ID = @Own_User)
           or o.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = &right_module_id
                                       and Right_Module_ID = @Own_Group))
) Receivables
@where
order by Sale_Order_Date, Sale_Order_ID

-- name: pmx_QueryStockMoney
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- sample: &right_module_id = '1'
-- sample: &user_sale_man_id = '1'
select * from (
    select o.Stock_Order_ID, c.Cust_Name, o.Stock_Order_Sum_Money as stock_order_sum_money1,
           coalesce(g.Paid, 0.0) as stock_gathering_money1,
           coalesce(o.Stock_Order_Sum_Money, 0) - coalesce(g.Paid, 0.0) as stock_gathering_balance1,
           o.Stock_Order_Date, u.User_Sale_Man_Name
    from Stock_Order o
    left join Customers c on c.Cust_ID = o.Cust_ID
    left join User_Sale_Man u on u.User_Sale_Man_ID = o.User_Sale_Man_ID
    left join (select Stock_Order_ID, sum(Stock_Gathering_Money) as Paid
               from Stock_Gathering group by Stock_Order_ID) g on g.Stock_Order_ID = o.Stock_Order_ID
    where coalesce(o.Stock_Order_Sum_Money, 0) - coalesce(g.Paid, 0.0) > 0
      and ((o.User_Sale_Man_ID = &user_sale_man_id and o.User_Sale_Man_ID = @Own_User)
           or o.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = &right_module_id
                                       and Right_Module_ID = @Own_Group))
) Payables
@where
order by Stock_Order_Date, Stock_Order_ID
