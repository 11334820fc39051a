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

-- The document store. A user reads his own personal folders and documents and every
-- shared one, whatever condition the client sends. The document lists leave the body
-- out; only pmx_SelectDocument returns it, for one document at a time.

-- name: pmx_Doc_MyDocument_Dir
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select Document_Dir_ID, Document_Dir_ParentID, Document_Dir_Name, Document_Class,
           User_Sale_Man_ID
    from Document_Dir
    where User_Sale_Man_ID = @Own_User and Document_Class = 0
) Document_Dir
@where
order by Document_Dir_Name

-- name: pmx_Doc_ShareDocument_Dir
select * from (
    select Document_Dir_ID, Document_Dir_ParentID, Document_Dir_Name, Document_Class,
           User_Sale_Man_ID
    from Document_Dir
    where Document_Class = 1
) Document_Dir
@where
order by Document_Dir_Name

-- Callers name the folder's owner as Document_Dir.User_Sale_Man_ID, so the join stays
-- outside and the session binds in its on clause.
-- name: pmx_Doc_MyDocument
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select Document.Document_ID, Document.Document_Dir_ID, Document.Document_Name,
       Document.Document_Type_ID, Document.Document_Size, Document.Document_CreateTime,
       Document.User_Sale_Man_ID, Document.User_Sale_Man_Name
from Document
inner join Document_Dir on Document_Dir.Document_Dir_ID = Document.Document_Dir_ID
    and Document_Dir.User_Sale_Man_ID = @Own_User and Document_Dir.Document_Class = 0
@where
order by Document.Document_Name

-- name: pmx_Doc_ShareDocument
select Document.Document_ID, Document.Document_Dir_ID, Document.Document_Name,
       Document.Document_Type_ID, Document.Document_Size, Document.Document_CreateTime,
       Document.User_Sale_Man_ID, Document.User_Sale_Man_Name
from Document
inner join Document_Dir on Document_Dir.Document_Dir_ID = Document.Document_Dir_ID
    and Document_Dir.Document_Class = 1
@where
order by Document.Document_Name

-- The document of a name in a folder (conditions Document_Dir.Document_Dir_ID and
-- Document.Document_Name), among those the user may see.
-- name: pmx_QueryDocument
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select Document.Document_ID, Document.Document_Dir_ID, Document.Document_Name,
       Document.Document_Type_ID, Document.Document_Size, Document.Document_CreateTime,
       Document.User_Sale_Man_ID, Document.User_Sale_Man_Name
from Document
inner join Document_Dir on Document_Dir.Document_Dir_ID = Document.Document_Dir_ID
    and (Document_Dir.Document_Class = 1 or Document_Dir.User_Sale_Man_ID = @Own_User)
@where

-- The carrier of an upload's row: the columns with the body, never a row.
-- name: pmx_UpdateDocument
select * from (
    select Document_ID, Document_Dir_ID, Document_Name, Document_Type_ID, Document_Size,
           Document_CreateTime, User_Sale_Man_ID, User_Sale_Man_Name, Document_Body
    from Document
    where 1 = 0
) Document
@where

-- One document with its body (condition Document_ID), among those the user may see.
-- name: pmx_SelectDocument
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select Document.Document_ID, Document.Document_Dir_ID, Document.Document_Name,
           Document.Document_Type_ID, Document.Document_Size, Document.Document_CreateTime,
           Document.User_Sale_Man_ID, Document.User_Sale_Man_Name, Document.Document_Body
    from Document
    inner join Document_Dir on Document_Dir.Document_Dir_ID = Document.Document_Dir_ID
        and (Document_Dir.Document_Class = 1 or Document_Dir.User_Sale_Man_ID = @Own_User)
) Document
@where
