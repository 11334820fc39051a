-- Named queries of the customer hand-over. Format: see db/README.md.

-- The giving user's customers for the hand-over wizard: only owners the
-- login's rights group may see (and the login himself) are reachable, so a
-- condition naming another user's key returns nothing. The wizard's
-- conditions name Customers and Base_Cust_Area columns, so the joins stay
-- outside any derived table.
-- name: pmx_ChangeCustToUser
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select Customers.Cust_ID, Customers.Cust_Name, Customers.User_Sale_Man_ID
from Customers
inner join (select User_Sale_Man_ID as Visible_ID from User_Sale_Man
            where User_Sale_Man_ID = @Own_User
            union select User_Sale_Man_ID from Right_QueryRight
            where Right_Module_ID = @Own_Group) v on v.Visible_ID = Customers.User_Sale_Man_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = Customers.Base_Cust_Area_ID
@where
order by Customers.Cust_Name

-- The chosen list's structure: no rows.
-- name: pmx_ChangeCustToUserUpdate
select * from (select Cust_ID, Cust_Name, User_Sale_Man_ID from Customers where 1 = 0) Chosen
@where

-- The hand-over history's structure, for appending new rows: no rows.
-- name: pmx_MoveCustomers
select * from (select * from Cust_MoveCustomers where 1 = 0) Moves
@where

-- The users offered in the wizard's user boxes: those of the login's rights
-- group.
-- name: pmx_QueryRight
-- session: @Own_Group = right_group
select * from (
    select User_Sale_Man.User_Sale_Man_ID, User_Sale_Man.User_Sale_Man_Name
    from Right_QueryRight
    inner join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Right_QueryRight.User_Sale_Man_ID
    where Right_QueryRight.Right_Module_ID = @Own_Group
) QueryRight
@where
order by User_Sale_Man_Name
