-- Named queries of the call records and ACD groups. Format: see db/README.md.
--
-- The call lists read the calls of the login and of the users his rights group
-- may see (both bound from the session). They select from a derived table
-- named like the table, so the windows' conditions "Cust_Tel_Record.<field>"
-- reach it, while Customers, User_Sale_Man, Base_Cust_Region and Base_Cust_Area
-- are joined outside under their own names. The derived table adds what the
-- windows would otherwise ask for in dialect text: the time of day of the call
-- (Cust_Tel_Record_Time, "HH:mm:ss" of the text date), the operator-console
-- mark (the extension begins with "60") and the long-distance mark (the number
-- begins with "0"), so every filter is a plain comparison.

-- name: wkt_Cust_Tel_Record
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select Cust_Tel_Record.*, Customers.Cust_Name, Cust_Bond_Man.Cust_Bond_Man_Name,
       User_Sale_Man.User_Sale_Man_Name, User_Sale_Man.User_Sale_Man_JobCode
from (
    select t.*, substr(t.Cust_Tel_Record_Date, 12, 8) as Cust_Tel_Record_Time,
           case when t.Cust_Tel_Record_ChildPhone like '60%' then 1 else 0 end
               as Cust_Tel_Record_Console,
           case when t.Cust_Tel_Record_Phone like '0%' then 1 else 0 end
               as Cust_Tel_Record_LongDistance
    from Cust_Tel_Record t
    where t.User_Sale_Man_ID = @User_Sale_Man_ID
       or t.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
) Cust_Tel_Record
left join Customers on Customers.Cust_ID = Cust_Tel_Record.Cust_ID
left join Cust_Bond_Man on Cust_Bond_Man.Cust_Bond_Man_ID = Cust_Tel_Record.Cust_Bond_Man_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Cust_Tel_Record.User_Sale_Man_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = Customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = Customers.Base_Cust_Area_ID
@where
order by Cust_Tel_Record.Cust_Tel_Record_Date desc

-- The same calls counted by one grouping field, which the window chooses
-- among the four declared names; ratio is each group's share in percent of
-- the calls the conditions keep.
-- name: wkt_Cust_Tel_RecordGroup
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
-- raw: &FieldName = Cust_Tel_Record_Type, Cust_Name, User_Sale_Man_Name, User_Department_Name
-- sample: &FieldName = Cust_Tel_Record_Type
select coalesce(&FieldName, '') as GroupName, count(*) as KeepCount,
       cast(100.0 * count(*) / sum(count(*)) over () as double precision) as ratio
from (
    select t.*, substr(t.Cust_Tel_Record_Date, 12, 8) as Cust_Tel_Record_Time,
           case when t.Cust_Tel_Record_ChildPhone like '60%' then 1 else 0 end
               as Cust_Tel_Record_Console,
           case when t.Cust_Tel_Record_Phone like '0%' then 1 else 0 end
               as Cust_Tel_Record_LongDistance
    from Cust_Tel_Record t
    where t.User_Sale_Man_ID = @User_Sale_Man_ID
       or t.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
) Cust_Tel_Record
left join Customers on Customers.Cust_ID = Cust_Tel_Record.Cust_ID
left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Cust_Tel_Record.User_Sale_Man_ID
left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
left join Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = Customers.Base_Cust_Region_ID
left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = Customers.Base_Cust_Area_ID
@where
group by &FieldName
order by KeepCount desc

-- The ACD groups and their extensions (company data, read by every user).
-- name: wkt_ACD_TypeManage
select * from (select ACD_Type_ID, ACD_Type_Name, ACD_Type_Memo from ACD_Type) Groups
@where
order by ACD_Type_Name

-- name: wkt_ACD_DetailManage
select * from (select ACD_Detail_ID, ACD_Detail_Phone, ACD_Type_ID from ACD_Detail) Extensions
@where
order by ACD_Detail_Phone
