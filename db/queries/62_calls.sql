-- Named queries of incoming calls and call records. Format: see db/README.md.
--
-- The session binds @User_Sale_Man_ID and @Right_Module_ID from the login, so a
-- caller sees the contact persons of the customers he may see and the calls of
-- the users whose data his rights group may query, whatever the client sends.

-- One contact person by his own fields (incoming call), with his customer's name.
-- name: wkt_Cust_Bond_Man_ManageOne
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select * from (
    select b.*, c.Cust_Name, u.User_Sale_Man_Name
    from Cust_Bond_Man b
    inner join Customers c on c.Cust_ID = b.Cust_ID
    left join User_Sale_Man u on u.User_Sale_Man_ID = b.User_Sale_Man_ID
    where c.User_Sale_Man_ID = @User_Sale_Man_ID
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = @User_Sale_Man_ID)
) OneContact
@where

-- Call records with the names of customer, contact person and user; conditions
-- name the fields of the result (Cust_Keep_ID for a contact record's calls).
-- name: wkt_Cust_Tel_Record
-- session: @User_Sale_Man_ID = user_id
-- session: @Right_Module_ID = right_group
select * from (
    select t.*, c.Cust_Name, b.Cust_Bond_Man_Name, u.User_Sale_Man_Name,
           u.User_Sale_Man_JobCode
    from Cust_Tel_Record t
    left join Customers c on c.Cust_ID = t.Cust_ID
    left join Cust_Bond_Man b on b.Cust_Bond_Man_ID = t.Cust_Bond_Man_ID
    left join User_Sale_Man u on u.User_Sale_Man_ID = t.User_Sale_Man_ID
    where t.User_Sale_Man_ID = @User_Sale_Man_ID
       or t.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = @Right_Module_ID)
) CallRecords
@where
order by Cust_Tel_Record_Date desc
