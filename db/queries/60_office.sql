-- Named queries of the office area: calendar memos and the address book.
-- Format: see db/README.md.
--
-- Memos and address-book rows are private to their owner: every query is bound
-- to the session's user, whatever condition the client sends. The derived
-- tables carry the names the callers prefix their conditions with.

-- A user's memos with his name (the customer windows show it).
-- name: pmx_Plan_Calendar
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select c.Calendar_ID, c.User_Sale_Man_ID, c.Calendar_Title, c.Calendar_Date, c.Calendar_Time,
           c.Calendar_Contents, c.Calendar_Calendar_Week, c.Calendar_Alarm, c.Calendar_Alarm_Music,
           c.Calendar_Completed, c.Calendar_Complete_Date, c.Calendar_Complete_Time,
           c.Cust_ID, c.Cust_Name, u.User_Sale_Man_Name
    from Plan_Calendar c
    left join User_Sale_Man u on u.User_Sale_Man_ID = c.User_Sale_Man_ID
    where c.User_Sale_Man_ID = @Own_User
) Plan_Calendar
@where
order by Calendar_Date, Calendar_Time

-- A user's address-book categories.
-- name: pmx_Comm_LinkMan_Genre
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select Comm_LinkMan_Genre_ID, User_Sale_Man_ID, Comm_LinkMan_Genre_Name, Comm_LinkMan_Genre_Memo
    from Comm_LinkMan_Genre
    where User_Sale_Man_ID = @Own_User
) Comm_LinkMan_Genre
@where
order by Comm_LinkMan_Genre_Name

-- A user's address-book entries, every field.
-- name: pmx_Comm_LinkMan
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select Comm_LinkMan_ID, User_Sale_Man_ID, Comm_LinkMan_Genre_ID, Comm_LinkMan_Name,
           Comm_LinkMan_Sex, Comm_LinkMan_Phone, Comm_LinkMan_Mobile, Comm_LinkMan_Mail,
           Comm_LinkMan_OICQ, Comm_LinkMan_ICQ, Comm_LinkMan_MSN, Comm_LinkMan_Address,
           Comm_LinkMan_Birthday, Comm_LinkMan_Memo
    from Comm_LinkMan
    where User_Sale_Man_ID = @Own_User
) Comm_LinkMan
@where
order by Comm_LinkMan_Name
