-- Named queries of goods and competitors. Format: see db/README.md.
--
-- A competitor and the rows hanging off it are seen by the users it is
-- shared with (Competitor_Sale_Man_List). The viewer is always the session's
-- user: the tab lists still accept the condition User_Sale_Man_ID that their
-- callers send, which matches the viewer column only for the caller himself.

-- name: pmx_Product_Type
select Product_Type_ID, Product_Type_ParentID, Product_Type_Name, Product_Type_Memo
from Product_Type
@where
order by Product_Type_Name

-- The products with the name of their type.
-- name: pmx_Product
select * from (
    select Product.Product_ID, Product.Product_Type_ID, Product_Type.Product_Type_Name,
           Product.Product_Name, Product.Product_Unit, Product.Product_BatchID,
           Product.Product_BarCode, Product.Product_Storage, Product.Stock_Standard_Price,
           Product.Stock_Tiptop_Price, Product.Sale_Standard_Price, Product.Sale_Lowest_Price,
           Product.Product_Tiptop_Storage, Product.Product_Lowest_Storage, Product.Product_Memo
    from Product
    left join Product_Type on Product_Type.Product_Type_ID = Product.Product_Type_ID
) Products
@where
order by Product_Name

-- name: pmx_Product_ChangeStorage
select Product_ChangeStorage_ID, Product_ChangeStorage_Date, User_Sale_Man_Name, Product_Name,
       Product_ChangeStorage_Before, Product_ChangeStorage_Count, Product_ChangeStorage_After,
       Product_ChangeStorage_Reason, Product_ChangeStorage_Memo
from Product_ChangeStorage
@where
order by Product_ChangeStorage_Date desc

-- The units the products use.
-- name: pmx_Product_Unit
select * from (
    select distinct Product_Unit from Product
    where Product_Unit is not null and Product_Unit <> ''
) Units
@where
order by Product_Unit

-- The operators of the adjustment history.
-- name: pmx_ChangeStorage_UserName
select * from (
    select distinct User_Sale_Man_Name from Product_ChangeStorage
    where User_Sale_Man_Name is not null
) Operators
@where
order by User_Sale_Man_Name

-- The competitors shared with the session's user, with the names of their
-- lookup choices.
-- name: pmx_Competitor
-- session: @User_Sale_Man_ID = user_id
-- sample: @User_Sale_Man_ID = 1
select * from (
    select Competitor.*, Competitor_Level.Competitor_Level_Name,
           Competitor_Kind.Competitor_Kind_Name, Competitor_Celebrity.Competitor_Celebrity_Name,
           Base_Cust_Region.Base_Cust_Region_Name, Base_Cust_Area.Base_Cust_Area_City
    from Competitor
    left join Competitor_Level on Competitor_Level.Competitor_Level_ID = Competitor.Competitor_Level_ID
    left join Competitor_Kind on Competitor_Kind.Competitor_Kind_ID = Competitor.Competitor_Kind_ID
    left join Competitor_Celebrity
        on Competitor_Celebrity.Competitor_Celebrity_ID = Competitor.Competitor_Celebrity_ID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = Competitor.Base_Cust_Region_ID
    left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = Competitor.Base_Cust_Area_ID
    where Competitor.Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                                       where User_Sale_Man_ID = @User_Sale_Man_ID)
) Competitors
@where
order by Competitor_Name

-- name: pmx_Competitor_Product
-- session: @Viewer = user_id
-- sample: @Viewer = 1
select * from (
    select Competitor_Product.*, Product_Type.Product_Type_Name,
           cast(@Viewer as varchar(50)) as User_Sale_Man_ID
    from Competitor_Product
    left join Product_Type on Product_Type.Product_Type_ID = Competitor_Product.Product_Type_ID
    where Competitor_Product.Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                                               where User_Sale_Man_ID = @Viewer)
) Products
@where
order by Competitor_Product_Name

-- name: pmx_Competitor_Organ
-- session: @Viewer = user_id
-- sample: @Viewer = 1
select * from (
    select Competitor_Organ.*, Competitor_Kind.Competitor_Kind_Name,
           Competitor_Force.Competitor_Force_Name, cast(@Viewer as varchar(50)) as User_Sale_Man_ID
    from Competitor_Organ
    left join Competitor_Kind on Competitor_Kind.Competitor_Kind_ID = Competitor_Organ.Competitor_Kind_ID
    left join Competitor_Force
        on Competitor_Force.Competitor_Force_ID = Competitor_Organ.Competitor_Force_ID
    where Competitor_Organ.Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                                             where User_Sale_Man_ID = @Viewer)
) Branches
@where
order by Competitor_Organ_Name

-- name: pmx_Competitor_Agent
-- session: @Viewer = user_id
-- sample: @Viewer = 1
select * from (
    select Competitor_Agent.*, Competitor_Kind.Competitor_Kind_Name,
           Competitor_Agent_Ability.Competitor_Agent_Ability_Name,
           Competitor_Agent_Experience.Competitor_Agent_ExperienceName,
           Base_Cust_Region.Base_Cust_Region_Name, Competitor_Force.Competitor_Force_Name,
           cast(@Viewer as varchar(50)) as User_Sale_Man_ID
    from Competitor_Agent
    left join Competitor_Kind on Competitor_Kind.Competitor_Kind_ID = Competitor_Agent.Competitor_Kind_ID
    left join Competitor_Agent_Ability
        on Competitor_Agent_Ability.Competitor_Agent_Ability_ID = Competitor_Agent.Competitor_Agent_Ability_ID
    left join Competitor_Agent_Experience
        on Competitor_Agent_Experience.Competitor_Agent_ExperienceID = Competitor_Agent.Competitor_Agent_ExperienceID
    left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = Competitor_Agent.Base_Cust_Region_ID
    left join Competitor_Force
        on Competitor_Force.Competitor_Force_ID = Competitor_Agent.Competitor_Force_ID
    where Competitor_Agent.Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                                             where User_Sale_Man_ID = @Viewer)
) Agents
@where
order by Competitor_Agent_Name

-- name: pmx_Competitor_Activity
-- session: @Viewer = user_id
-- sample: @Viewer = 1
select * from (
    select Competitor_Activity.*, Competitor_Force.Competitor_Force_Name,
           cast(@Viewer as varchar(50)) as User_Sale_Man_ID
    from Competitor_Activity
    left join Competitor_Force
        on Competitor_Force.Competitor_Force_ID = Competitor_Activity.Competitor_Force_ID
    where Competitor_Activity.Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                                                where User_Sale_Man_ID = @Viewer)
) Activities
@where
order by Competitor_Activity_BeginTime desc

-- name: pmx_Competitor_Document
-- session: @Viewer = user_id
-- sample: @Viewer = 1
select * from (
    select Competitor_Document.*, cast(@Viewer as varchar(50)) as User_Sale_Man_ID
    from Competitor_Document
    where Competitor_Document.Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                                                where User_Sale_Man_ID = @Viewer)
) Documents
@where
order by Document_CreateTime desc

-- name: pmx_Competitor_Develop
-- session: @Viewer = user_id
-- sample: @Viewer = 1
select * from (
    select Competitor_Develop.*, cast(@Viewer as varchar(50)) as User_Sale_Man_ID
    from Competitor_Develop
    where Competitor_Develop.Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                                               where User_Sale_Man_ID = @Viewer)
) Notes
@where
order by Competitor_Develop_Date desc

-- The share rows of the competitors the session's user sees (condition
-- Competitor_ID: one competitor's rows).
-- name: pmx_Competitor_Sale_Man_List
-- session: @Viewer = user_id
-- sample: @Viewer = 1
select * from (
    select Competitor_Sale_Man_List_ID, Competitor_ID, User_Sale_Man_ID
    from Competitor_Sale_Man_List
    where Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                            where User_Sale_Man_ID = @Viewer)
) Shares
@where
order by Competitor_Sale_Man_List_ID

-- The brands of the agents the session's user sees (condition
-- Competitor_Agent_ID: one agent's brands).
-- name: pmx_Competitor_Agent_Product
-- session: @Viewer = user_id
-- sample: @Viewer = 1
select * from (
    select Competitor_Agent_Product.*
    from Competitor_Agent_Product
    where Competitor_Agent_ID in (
        select Competitor_Agent_ID from Competitor_Agent
        where Competitor_ID in (select Competitor_ID from Competitor_Sale_Man_List
                                where User_Sale_Man_ID = @Viewer))
) Brands
@where
order by Competitor_Product_Name

-- The units the competitors' products use.
-- name: pmx_Competitor_Product_Unit
select * from (
    select distinct Competitor_Product_Unit from Competitor_Product
    where Competitor_Product_Unit is not null and Competitor_Product_Unit <> ''
) Units
@where
order by Competitor_Product_Unit
