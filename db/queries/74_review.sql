-- Named queries of the review queue. Format: see db/README.md.
--
-- A reviewer sees the documents of the users his rights group may see; the
-- group is always the session's, whatever the client sends. Orders wait for
-- review once their maker has submitted them; collections and payments as
-- soon as they are recorded.

-- name: pmx_review_sale
-- session: @Right_Module_ID = right_group
select * from (
    select o.*, c.Cust_Name
    from Sale_Order o
    left join Customers c on c.Cust_ID = o.Cust_ID
    where o.Sale_Order_Refered <> 0
      and o.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
) Orders
@where
order by Sale_Order_Date desc, Sale_Order_ID desc

-- name: pmx_review_Sale_Gathering
-- session: @Right_Module_ID = right_group
select * from (
    select g.*
    from Sale_Gathering g
    where g.Sale_Order_ID in (select Sale_Order_ID from Sale_Order
                              where User_Sale_Man_ID in (select User_Sale_Man_ID
                                                         from Right_QueryRight
                                                         where Right_Module_ID = @Right_Module_ID))
) Records
@where
order by Sale_Gathering_Date desc, Sale_Gathering_ID

-- name: pmx_review_Stock
-- session: @Right_Module_ID = right_group
select * from (
    select o.*, c.Cust_Name
    from Stock_Order o
    left join Customers c on c.Cust_ID = o.Cust_ID
    where o.Stock_Order_Refered <> 0
      and o.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
) Orders
@where
order by Stock_Order_Date desc, Stock_Order_ID desc

-- name: pmx_review_Stock_Gathering
-- session: @Right_Module_ID = right_group
select * from (
    select g.*
    from Stock_Gathering g
    where g.Stock_Order_ID in (select Stock_Order_ID from Stock_Order
                               where User_Sale_Man_ID in (select User_Sale_Man_ID
                                                          from Right_QueryRight
                                                          where Right_Module_ID = @Right_Module_ID))
) Records
@where
order by Stock_Gathering_Date desc, Stock_Gathering_ID

-- The stock of the products of one order (condition Sale_Order_ID), one row
-- per product however many lines name it; an approval writes the rows back
-- to Product. A product deleted since is simply absent.
-- name: pmx_GetProductStorage
select * from (
    select p.Product_ID, p.Product_Name, p.Product_Storage, d.Sale_Order_ID
    from Product p
    join (select distinct Sale_Order_ID, Product_ID from Sale_Order_Detail) d
      on d.Product_ID = p.Product_ID
) Storage
@where
order by Product_ID

-- The same for one purchase order (condition Stock_Order_ID).
-- name: pmx_GetProductStorageEx
select * from (
    select p.Product_ID, p.Product_Name, p.Product_Storage, d.Stock_Order_ID
    from Product p
    join (select distinct Stock_Order_ID, Product_ID from Stock_Order_Detail) d
      on d.Product_ID = p.Product_ID
) Storage
@where
order by Product_ID
