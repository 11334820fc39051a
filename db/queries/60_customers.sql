-- Named queries of customer management. Format: see db/README.md.
--
-- Which customers a user sees: his own, those shared with him
-- (Cust_Sale_Man_List) and those of the users his rights group may query
-- (Right_QueryRight). The server binds @Own_User and @Own_Group from the
-- login, so a client cannot widen that by its conditions; the conditions a
-- window sends (usually User_Sale_Man_ID) choose among the customers through
-- the key sub-selects, so every row keeps its own User_Sale_Man_ID.
-- The cascade key sets are not limited: the server's write rules decide
-- whether their deletes may run.

-- name: pmx_CustManage
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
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
where c.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and (c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User))
order by c.Cust_LastTime desc

-- One customer by its own fields (incoming call, duplicate check), with the fields
-- of the customer list, since the customer editor opens on it for a caller.
-- name: wkt_CustManageOne
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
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
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
) OneCustomer
@where

-- The customer picker's list: the customers of the users whose data the
-- rights group may see, and the user's own and shared ones; the two raw
-- values are bound to the session as well.
-- name: pmx_SelectCustomer
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- sample: &User_Sale_Man_ID = '1'
-- sample: &Right_Module_ID = '1'
select * from (
    select c.Cust_ID, c.Cust_Name, c.User_Sale_Man_ID
    from Customers c
    where (c.User_Sale_Man_ID = &User_Sale_Man_ID and c.User_Sale_Man_ID = @Own_User)
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = &Right_Module_ID
                                   and Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = &User_Sale_Man_ID
                          and User_Sale_Man_ID = @Own_User)
) Choice
@where
order by Cust_Name

-- The user's classification dimension (one row per user).
-- name: pmx_Cust_Group
-- session: @Own_User = user_id
select * from (
    select Cust_Group_ID, User_Sale_Man_ID, FieldName
    from Cust_Group
    where User_Sale_Man_ID = @Own_User
) Dimension
@where

-- The share rows of customers the user sees.
-- name: pmx_Cust_Sale_Man_List
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select l.Cust_Sale_Man_List_ID, l.Cust_ID, l.User_Sale_Man_ID, u.User_Sale_Man_Name
    from Cust_Sale_Man_List l
    inner join Customers c on c.Cust_ID = l.Cust_ID
    left join User_Sale_Man u on u.User_Sale_Man_ID = l.User_Sale_Man_ID
    where c.User_Sale_Man_ID = @Own_User
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Own_Group)
       or l.User_Sale_Man_ID = @Own_User
) Shares
@where

-- name: pmx_Cust_Keep
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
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
where k.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and k.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Cust_Bond_Man
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select b.*, u.User_Sale_Man_Name
from Cust_Bond_Man b
left join User_Sale_Man u on u.User_Sale_Man_ID = b.User_Sale_Man_ID
where b.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and b.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)
order by b.Cust_Bond_Man_Name

-- name: pmx_Cust_SaleWren
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select w.*, r.Cust_SaleWren_Rate_Name, s.Cust_SaleWren_State_Name, x.Cust_SaleWren_Select_Name,
       u.User_Sale_Man_Name
from Cust_SaleWren w
left join Cust_SaleWren_Rate r on r.Cust_SaleWren_Rate_ID = w.Cust_SaleWren_Rate_ID
left join Cust_SaleWren_State s on s.Cust_SaleWren_State_ID = w.Cust_SaleWren_State_ID
left join Cust_SaleWren_Select x on x.Cust_SaleWren_Select_ID = w.Cust_SaleWren_Select_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = w.User_Sale_Man_ID
where w.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and w.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Sale_Order
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select o.*, c.Cust_Name, u.User_Sale_Man_Name as User_Sale_Man_Name1,
       (select min(d.Product_Name) || case when count(distinct d.Product_Name) > 1 then ' 等' else '' end
        from Sale_Order_Detail d where d.Sale_Order_ID = o.Sale_Order_ID) as product_name
from Sale_Order o
left join Customers c on c.Cust_ID = o.Cust_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = o.User_Sale_Man_ID
where o.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and o.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Stock_Order
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select o.*, c.Cust_Name, u.User_Sale_Man_Name as User_Sale_Man_Name1
from Stock_Order o
left join Customers c on c.Cust_ID = o.Cust_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = o.User_Sale_Man_ID
where o.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and o.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Cust_Service
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select s.*, b.Cust_Bond_Man_Name, c.Cust_Service_Class_Name, t.Cust_Service_State_Name,
       o.Cust_Service_Source_Name, u.User_Sale_Man_Name, p.Product_Name
from Cust_Service s
left join Product p on p.Product_ID = s.Cust_Service_Product_ID
left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = s.Cust_Bond_Man_ID
left join Cust_Service_Class c on c.Cust_Service_Class_ID = s.Cust_Service_Class_ID
left join Cust_Service_State t on t.Cust_Service_State_ID = s.Cust_Service_State_ID
left join Cust_Service_Source o on o.Cust_Service_Source_ID = s.Cust_Service_Source_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = s.User_Sale_Man_ID
where s.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and s.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Cust_ReVisit
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select r.*, t.Cust_ReVisit_Type_Name, u.User_Sale_Man_Name
from Cust_ReVisit r
left join Cust_ReVisit_Type t on t.Cust_ReVisit_Type_ID = r.Cust_ReVisit_Type_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = r.User_Sale_Man_ID
where r.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and r.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Cust_Stop
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select s.*, r.Cust_StopReason_Name, u.User_Sale_Man_Name
from Cust_Stop s
left join Cust_StopReason r on r.Cust_StopReason_ID = s.Cust_StopReason_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = s.User_Sale_Man_ID
where s.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and s.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Cust_Contract
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select k.*, b.Cust_Bond_Man_Name, t.Cust_Contract_Type_Name, u.User_Sale_Man_Name
from Cust_Contract k
left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = k.Cust_Bond_Man_ID
left join Cust_Contract_Type t on t.Cust_Contract_Type_ID = k.Cust_Contract_Type_ID
left join User_Sale_Man u on u.User_Sale_Man_ID = k.User_Sale_Man_ID
where k.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and k.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Cust_Document
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select d.*
from Cust_Document d
where d.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and d.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- name: pmx_Cust_MoveCustomers
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select m.*
from Cust_MoveCustomers m
where m.Cust_ID in (select Cust_ID from Customers @where
                    union select Cust_ID from Cust_Sale_Man_List @where)
  and m.Cust_ID in (select Cust_ID from Customers
                    where User_Sale_Man_ID = @Own_User
                       or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                               where Right_Module_ID = @Own_Group)
                    union select Cust_ID from Cust_Sale_Man_List where User_Sale_Man_ID = @Own_User)

-- Expense sheets of the users whose data the user may see; the window's
-- condition is "Cust_Expenses.User_Sale_Man_IDin" with a quoted list.
-- name: pmx_Cust_Expenses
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

-- name: pmx_Cust_Expenses_Detail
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

-- Cascade key sets: the keys of the rows below one customer (condition
-- Cust_ID), deleted locally so that their change log removes those rows.
-- name: pmx_DeleteSale_Order
select * from (select Sale_Order_ID, Cust_ID from Sale_Order) Keys
@where

-- name: pmx_DeleteSale_Return_Goods
select * from (select Sale_Return_Goods_ID, Cust_ID from Sale_Return_Goods) Keys
@where

-- name: pmx_DeleteStock_Order
select * from (select Stock_Order_ID, Cust_ID from Stock_Order) Keys
@where

-- name: pmx_DeleteStock_Return_Goods
select * from (select Stock_Return_Goods_ID, Cust_ID from Stock_Return_Goods) Keys
@where

-- name: pmx_DeleteCust_SaleWren
select * from (select Cust_SaleWren_ID, Cust_ID from Cust_SaleWren) Keys
@where

-- name: pmx_DeleteCust_Contract
select * from (select Cust_Contract_ID, Cust_ID from Cust_Contract) Keys
@where

-- name: pmx_DeleteCust_Service
select * from (select Cust_Service_ID, Cust_ID from Cust_Service) Keys
@where

-- The quote lines of a customer (condition Cust_ID) or of one opportunity
-- (condition Cust_SaleWren.Cust_SaleWren_ID); the join stays outside so that
-- both condition fields are known.
-- name: pmx_DeleteQuoteMeGoods
select g.Cust_SaleWren_QuoteMeGoods_ID, Cust_SaleWren.Cust_ID
from Cust_SaleWren_QuoteMeGoods g
inner join Cust_SaleWren_QuoteMe q on q.Cust_SaleWren_QuoteMe_ID = g.Cust_SaleWren_QuoteMe_ID
inner join Cust_SaleWren on Cust_SaleWren.Cust_SaleWren_ID = q.Cust_SaleWren_ID
@where

-- name: pmx_DeleteQuoteOtherGoods
select g.Cust_SaleWren_QuoteOtherGoods_ID, Cust_SaleWren.Cust_ID
from Cust_SaleWren_QuoteOtherGoods g
inner join Cust_SaleWren_QuoteOther q on q.Cust_SaleWren_QuoteOther_ID = g.Cust_SaleWren_QuoteOther_ID
inner join Cust_SaleWren on Cust_SaleWren.Cust_SaleWren_ID = q.Cust_SaleWren_ID
@where

-- Number series are global: the highest number of the prefix among every row, in row 0.
-- name: pmx_GetMaxCust_Expenses_ID
select Cust_Expenses_ID from Cust_Expenses
@where
order by Cust_Expenses_ID desc
limit 1

-- name: pmx_GetMaxCust_Contract_ID
select Cust_Contract_ID from Cust_Contract
@where
order by Cust_Contract_ID desc
limit 1

-- name: pmx_Cust_Contract_Files
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select f.*
    from Cust_Contract_Files f
    where f.Cust_Contract_ID in (
        select k.Cust_Contract_ID from Cust_Contract k
        where k.User_Sale_Man_ID = @Own_User
           or k.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or k.Cust_ID in (select Cust_ID from Cust_Sale_Man_List
                            where User_Sale_Man_ID = @Own_User))
) Files
@where

-- The quotes of an opportunity and their lines. Their callers give qualified
-- condition fields (Cust_SaleWren_QuoteMe.Cust_SaleWren_ID), so the tables
-- keep their own names outside any derived table; the lines name their
-- products through the product lists. A quote is shown with the opportunity's
-- owner, the user who edited the opportunity last.
-- name: pmx_Cust_SaleWren_QuoteMe
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Cust_SaleWren_QuoteMe.*, Visible.User_Sale_Man_Name
from Cust_SaleWren_QuoteMe
inner join (select w.Cust_SaleWren_ID, u.User_Sale_Man_Name from Cust_SaleWren w
               left join User_Sale_Man u on u.User_Sale_Man_ID = w.User_Sale_Man_ID
               where w.Cust_ID in (select Cust_ID from Customers
                                   where User_Sale_Man_ID = @Own_User
                                      or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                              where Right_Module_ID = @Own_Group)
                                   union select Cust_ID from Cust_Sale_Man_List
                                   where User_Sale_Man_ID = @Own_User)) Visible on Visible.Cust_SaleWren_ID = Cust_SaleWren_QuoteMe.Cust_SaleWren_ID
@where

-- name: pmx_Cust_SaleWren_QuoteMeGoods
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Cust_SaleWren_QuoteMeGoods.*, Product.Product_Name, Product.Product_Unit
from Cust_SaleWren_QuoteMeGoods
left join Product on Product.Product_ID = Cust_SaleWren_QuoteMeGoods.Product_ID
inner join (select w.Cust_SaleWren_ID from Cust_SaleWren w
               where w.Cust_ID in (select Cust_ID from Customers
                                   where User_Sale_Man_ID = @Own_User
                                      or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                              where Right_Module_ID = @Own_Group)
                                   union select Cust_ID from Cust_Sale_Man_List
                                   where User_Sale_Man_ID = @Own_User)) Visible on Visible.Cust_SaleWren_ID = Cust_SaleWren_QuoteMeGoods.Cust_SaleWren_ID
@where

-- name: pmx_Cust_SaleWren_QuoteOther
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Cust_SaleWren_QuoteOther.*, Visible.User_Sale_Man_Name
from Cust_SaleWren_QuoteOther
inner join (select w.Cust_SaleWren_ID, u.User_Sale_Man_Name from Cust_SaleWren w
               left join User_Sale_Man u on u.User_Sale_Man_ID = w.User_Sale_Man_ID
               where w.Cust_ID in (select Cust_ID from Customers
                                   where User_Sale_Man_ID = @Own_User
                                      or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                              where Right_Module_ID = @Own_Group)
                                   union select Cust_ID from Cust_Sale_Man_List
                                   where User_Sale_Man_ID = @Own_User)) Visible on Visible.Cust_SaleWren_ID = Cust_SaleWren_QuoteOther.Cust_SaleWren_ID
@where

-- name: pmx_Cust_SaleWren_QuoteOtherGoods
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Cust_SaleWren_QuoteOtherGoods.*, Competitor_Product.Competitor_Product_Name,
       Competitor_Product.Competitor_Product_Unit
from Cust_SaleWren_QuoteOtherGoods
left join Competitor_Product on Competitor_Product.Competitor_Product_ID = Cust_SaleWren_QuoteOtherGoods.Competitor_Product_ID
inner join (select w.Cust_SaleWren_ID from Cust_SaleWren w
               where w.Cust_ID in (select Cust_ID from Customers
                                   where User_Sale_Man_ID = @Own_User
                                      or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                              where Right_Module_ID = @Own_Group)
                                   union select Cust_ID from Cust_Sale_Man_List
                                   where User_Sale_Man_ID = @Own_User)) Visible on Visible.Cust_SaleWren_ID = Cust_SaleWren_QuoteOtherGoods.Cust_SaleWren_ID
@where

-- name: pmx_Cust_SaleWren_Files
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select f.*
    from Cust_SaleWren_Files f
    where f.Cust_SaleWren_ID in (select w.Cust_SaleWren_ID from Cust_SaleWren w
        where w.Cust_ID in (select Cust_ID from Customers
                            where User_Sale_Man_ID = @Own_User
                               or User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                                       where Right_Module_ID = @Own_Group)
                            union select Cust_ID from Cust_Sale_Man_List
                            where User_Sale_Man_ID = @Own_User))
) Files
@where

-- name: pmx_Cust_Service_Files
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select f.*
    from Cust_Service_Files f
    where f.Cust_Service_ID in (
        select k.Cust_Service_ID from Cust_Service k
        where k.User_Sale_Man_ID = @Own_User
           or k.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                     where Right_Module_ID = @Own_Group)
           or k.Cust_ID in (select Cust_ID from Cust_Sale_Man_List
                            where User_Sale_Man_ID = @Own_User))
) Files
@where
