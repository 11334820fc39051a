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
