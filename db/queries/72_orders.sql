-- Named queries of sales and purchase orders. Format: see db/README.md.
--
-- An order is seen by its maker, by the users whose rights group may see the
-- maker's records, and by everyone who sees its customer; its lines, payments
-- and files follow the order. The viewer is always the session's user.

-- name: pmx_Sale_Order_Detail
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select * from Sale_Order_Detail
    where Sale_Order_ID in (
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
) Rows
@where
order by Product_Name

-- name: pmx_Sale_Order_Files
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select * from Sale_Order_Files
    where Sale_Order_ID in (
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
) Rows
@where
order by Document_Name

-- name: pmx_Sale_Gathering
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select * from Sale_Gathering
    where Sale_Order_ID in (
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
) Rows
@where
order by Sale_Gathering_Date

-- Number series are global: the highest number of the prefix, in row 0.
-- name: pmx_GetMaxSale_Order_ID
select Sale_Order_ID from Sale_Order
@where
order by Sale_Order_ID desc
limit 1

-- name: pmx_Sale_Gathering_Mode
select Sale_Gathering_Mode_ID, Sale_Gathering_Mode_Name from Sale_Gathering_Mode
@where
order by Sale_Gathering_Mode_Name

-- name: pmx_Stock_Order_Detail
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select * from Stock_Order_Detail
    where Stock_Order_ID in (
        select Stock_Order_ID from Stock_Order
        where User_Sale_Man_ID = @Own_User
           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                   where Right_Module_ID = @Own_Group)
           or Cust_ID in (select Cust_ID from Customers
                          where User_Sale_Man_ID = @Own_User
                             or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                     where Right_Module_ID = @Own_Group)
                          union select Cust_ID from Cust_Sale_Man_List
                          where User_Sale_Man_ID = @Own_User))
) Rows
@where
order by Product_Name

-- name: pmx_Stock_Order_Files
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select * from Stock_Order_Files
    where Stock_Order_ID in (
        select Stock_Order_ID from Stock_Order
        where User_Sale_Man_ID = @Own_User
           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                   where Right_Module_ID = @Own_Group)
           or Cust_ID in (select Cust_ID from Customers
                          where User_Sale_Man_ID = @Own_User
                             or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                     where Right_Module_ID = @Own_Group)
                          union select Cust_ID from Cust_Sale_Man_List
                          where User_Sale_Man_ID = @Own_User))
) Rows
@where
order by Document_Name

-- name: pmx_Stock_Gathering
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select * from Stock_Gathering
    where Stock_Order_ID in (
        select Stock_Order_ID from Stock_Order
        where User_Sale_Man_ID = @Own_User
           or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                   where Right_Module_ID = @Own_Group)
           or Cust_ID in (select Cust_ID from Customers
                          where User_Sale_Man_ID = @Own_User
                             or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                     where Right_Module_ID = @Own_Group)
                          union select Cust_ID from Cust_Sale_Man_List
                          where User_Sale_Man_ID = @Own_User))
) Rows
@where
order by Stock_Gathering_Date

-- Number series are global: the highest number of the prefix, in row 0.
-- name: pmx_GetMaxStock_Order_ID
select Stock_Order_ID from Stock_Order
@where
order by Stock_Order_ID desc
limit 1

-- name: pmx_Stock_Gathering_Mode
select Stock_Gathering_Mode_ID, Stock_Gathering_Mode_Name from Stock_Gathering_Mode
@where
order by Stock_Gathering_Mode_Name

-- The sales orders of the list window: those of the caller and of the users
-- his rights group may see (the viewer in a sub-select, so that the callers'
-- prefixed condition fields name the joined tables).
-- name: pmx_GoodsSales_Order
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select Sale_Order.*, Customers.Cust_Name, User_Sale_Man.User_Sale_Man_Name as User_Sale_Man_Name1
from (select * from Sale_Order
      where User_Sale_Man_ID = @User_Sale_Man_ID
         or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)) Sale_Order
left join Customers on Customers.Cust_ID = Sale_Order.Cust_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = Customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = Customers.Base_Cust_Area_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID
@where
order by Sale_Order.Sale_Order_Date

-- Whether a stored record carries its approval flag: conditions on the key and
-- the flag (as 1), the count in ReViewed.
-- name: pmx_IsReView
-- raw: &TableName = Sale_Order, Stock_Order, Sale_Gathering, Stock_Gathering, Cust_Expenses
-- sample: &TableName = Sale_Order
select count(*) as ReViewed from &TableName
@where
