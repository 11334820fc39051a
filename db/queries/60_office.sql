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

-- Plans and tasks a user owns or is addressed by (parameter &User_Sale_Man_ID,
-- the client's own key); only the session's own user counts.
-- name: pmx_Plan_WorkPlan
-- session: @Own_User = user_id
-- sample: &User_Sale_Man_ID = '1'
select * from (
    select p.Plan_WorkPlan_ID, p.Plan_WorkPlan_Title, p.Plan_WorkPlan_Content,
           p.Plan_WorkPlan_BeginTime, p.Plan_WorkPlan_EndTime, p.Plan_WorkPlan_State,
           p.Plan_WorkPlan_Class_Name, p.Plan_WorkPlan_Progress, p.Plan_WorkPlan_Priority,
           p.Plan_WorkPlan_Type, p.Plan_WorkPlan_ReView, p.Plan_WorkPlan_Alloted,
           p.Plan_WorkPlan_Executor, p.User_Sale_Man_ID, p.User_Sale_Man_Name
    from Plan_WorkPlan p
    where &User_Sale_Man_ID = @Own_User
      and (p.User_Sale_Man_ID = @Own_User
           or p.Plan_WorkPlan_ID in (select Plan_WorkPlan_ID from Plan_WorkPlan_UserList
                                     where User_Sale_Man_ID = @Own_User))
) Plan_WorkPlan
@where
order by Plan_WorkPlan_EndTime desc, Plan_WorkPlan_Title

-- The status reports of those plans.
-- name: pmx_Plan_WorkPlan_Report
-- session: @Own_User = user_id
-- sample: &User_Sale_Man_ID = '1'
select * from (
    select r.Plan_WorkPlan_Report_ID, r.Plan_WorkPlan_ID, r.User_Sale_Man_ID, r.User_Sale_Man_Name,
           r.Plan_WorkPlan_Report_Content, r.Plan_WorkPlan_Report_ReViewed,
           r.Plan_WorkPlan_Report_Time
    from Plan_WorkPlan_Report r
    where &User_Sale_Man_ID = @Own_User
      and r.Plan_WorkPlan_ID in (
          select Plan_WorkPlan_ID from Plan_WorkPlan where User_Sale_Man_ID = @Own_User
          union
          select Plan_WorkPlan_ID from Plan_WorkPlan_UserList where User_Sale_Man_ID = @Own_User)
) Plan_WorkPlan_Report
@where
order by Plan_WorkPlan_Report_Time, Plan_WorkPlan_Report_ID

-- The addressee rows of the plans a user owns or is addressed by.
-- name: pmx_Plan_WorkPlan_UserList
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select l.Plan_WorkPlan_UserList_ID, l.Plan_WorkPlan_ID, l.User_Sale_Man_ID,
           l.Plan_WorkPlan_UserList_Readed
    from Plan_WorkPlan_UserList l
    where l.Plan_WorkPlan_ID in (
          select Plan_WorkPlan_ID from Plan_WorkPlan where User_Sale_Man_ID = @Own_User
          union
          select Plan_WorkPlan_ID from Plan_WorkPlan_UserList where User_Sale_Man_ID = @Own_User)
) Plan_WorkPlan_UserList
@where
order by Plan_WorkPlan_UserList_ID

-- The same with each addressee's name, for the allot dialog.
-- name: pmx_Plan_WorkPlan_Executor
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select l.Plan_WorkPlan_UserList_ID, l.Plan_WorkPlan_ID, l.User_Sale_Man_ID,
           l.Plan_WorkPlan_UserList_Readed, u.User_Sale_Man_Name
    from Plan_WorkPlan_UserList l
    left join User_Sale_Man u on u.User_Sale_Man_ID = l.User_Sale_Man_ID
    where l.Plan_WorkPlan_ID in (
          select Plan_WorkPlan_ID from Plan_WorkPlan where User_Sale_Man_ID = @Own_User
          union
          select Plan_WorkPlan_ID from Plan_WorkPlan_UserList where User_Sale_Man_ID = @Own_User)
) Plan_WorkPlan_UserList
@where
order by User_Sale_Man_Name

-- A user's own addressee rows with their plans, for the notices. The callers'
-- conditions name the addressee table; User_Sale_Man_ID is the plan's owner.
-- name: pmx_ShowPlan_WorkPlan
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select Plan_WorkPlan_UserList.Plan_WorkPlan_UserList_ID, Plan_WorkPlan_UserList.Plan_WorkPlan_ID,
           Plan_WorkPlan_UserList.User_Sale_Man_ID as Addressee_ID,
           Plan_WorkPlan_UserList.Plan_WorkPlan_UserList_Readed,
           p.User_Sale_Man_ID, p.User_Sale_Man_Name, p.Plan_WorkPlan_Type, p.Plan_WorkPlan_Title,
           p.Plan_WorkPlan_Content
    from Plan_WorkPlan_UserList
    join Plan_WorkPlan p on p.Plan_WorkPlan_ID = Plan_WorkPlan_UserList.Plan_WorkPlan_ID
    @where
) Notices
where Addressee_ID = @Own_User
order by Plan_WorkPlan_UserList_ID

-- A user's own work reports.
-- name: pmx_Plan_WorkReport
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select Plan_WorkReport_ID, User_Sale_Man_ID, Plan_WorkReport_Class_ID, Plan_WorkReport_Time,
           Plan_WorkReport_Content, Plan_WorkReport_ReViewed, Plan_WorkReport_ReView,
           Plan_WorkReport_ReView_Man, Plan_WorkReport_Memo
    from Plan_WorkReport
    where User_Sale_Man_ID = @Own_User
) Plan_WorkReport
@where
order by Plan_WorkReport_Time desc, Plan_WorkReport_ID

-- The reader rows of a user's own work reports.
-- name: pmx_Plan_WorkReport_UserList
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select l.Plan_WorkReport_UserList_ID, l.Plan_WorkReport_ID, l.User_Sale_Man_ID,
           l.User_Sale_Man_Name
    from Plan_WorkReport_UserList l
    where l.Plan_WorkReport_ID in (select Plan_WorkReport_ID from Plan_WorkReport
                                   where User_Sale_Man_ID = @Own_User)
) Plan_WorkReport_UserList
@where
order by User_Sale_Man_Name

-- The work reports a user reads, each with his reader row's key and the
-- writer's name. User_Sale_Man_ID is the reader (the callers' condition).
-- name: pmx_Plan_WorkReportReview
-- session: @Own_User = user_id
-- sample: @Own_User = 1
select * from (
    select r.Plan_WorkReport_ID, r.Plan_WorkReport_Class_ID, r.Plan_WorkReport_Time,
           r.Plan_WorkReport_Content, r.Plan_WorkReport_ReViewed, r.Plan_WorkReport_ReView,
           r.Plan_WorkReport_ReView_Man, r.Plan_WorkReport_Memo, w.User_Sale_Man_Name,
           l.Plan_WorkReport_UserList_ID, l.User_Sale_Man_ID
    from Plan_WorkReport_UserList l
    join Plan_WorkReport r on r.Plan_WorkReport_ID = l.Plan_WorkReport_ID
    left join User_Sale_Man w on w.User_Sale_Man_ID = r.User_Sale_Man_ID
    where l.User_Sale_Man_ID = @Own_User
) Plan_WorkReport_UserList
@where
order by Plan_WorkReport_Time desc, Plan_WorkReport_ID

-- The envelope-label wizard's customers: one row per customer the caller
-- sees (his own, those shared with him, those of the users his rights group
-- may query), with the name of its main contact. The wizard's conditions
-- name Customers, Base_Cust_Area and cust_keep fields; they choose the
-- customers in a sub-select, so a customer with many contact records is
-- still one label. The two raw values the window sends are bound to the
-- session as well.
-- name: pmx_PrintCustomer
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
-- sample: &User_Sale_Man_ID = '1'
-- sample: &Right_Module_ID = '1'
select c.Cust_ID, c.Cust_Name, c.Cust_Address, c.Cust_PostCode,
       (select min(b.Cust_Bond_Man_Name) from Cust_Bond_Man b
        where b.Cust_ID = c.Cust_ID and b.Cust_Bond_Man_IfMain <> 0) as Cust_Bond_Man_Name
from Customers c
where c.Cust_ID in (select Customers.Cust_ID from Customers
                    left join Base_Cust_Area
                        on Base_Cust_Area.Base_Cust_Area_ID = Customers.Base_Cust_Area_ID
                    left join Cust_Keep cust_keep on cust_keep.Cust_ID = Customers.Cust_ID
                    @where)
  and ((c.User_Sale_Man_ID = &User_Sale_Man_ID and c.User_Sale_Man_ID = @Own_User)
       or c.User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                                 where Right_Module_ID = &Right_Module_ID
                                   and Right_Module_ID = @Own_Group)
       or c.Cust_ID in (select Cust_ID from Cust_Sale_Man_List
                        where User_Sale_Man_ID = &User_Sale_Man_ID
                          and User_Sale_Man_ID = @Own_User))
order by c.Cust_Name

-- The import wizard's mapping tables: their structure only.
-- name: pmx_LoadData
select * from (
    select cast('' as varchar(100)) as TargetField, cast('' as varchar(100)) as SourceField
    from Customers where 1=2
) Mapping
@where

-- The columns the import writes into Customers and Cust_Bond_Man, no rows.
-- name: pmx_LoadDataComtomers
select * from (select * from Customers where 1=2) Customers
@where

-- name: pmx_LoadDataCust_Bond_Man
select * from (select * from Cust_Bond_Man where 1=2) Cust_Bond_Man
@where

-- The names and telephones among those given (an "in" condition) that customers already
-- carry: the import's duplicate check of many source rows at once. Only for the import's
-- right, and over the customers the importer sees, as the import's row-by-row check counts
-- them: his own, or every customer for the rights that write every customer.
-- name: pmx_LoadDataExisting
-- session: @Own_User = user_id
-- session: @Own_Group = right_group
select * from (
    select Cust_Name, Cust_Phone from Customers
    where exists (select 1 from Right_Group g
                  inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID
                  where g.Right_Module_ID = @Own_Group and c.Right_Class_Name = 'rotDataIn'
                    and (g.Right_Group_RightType / 16) % 2 = 1)
      and (User_Sale_Man_ID = @Own_User
           or exists (select 1 from Right_Group g
                      inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID
                      where g.Right_Module_ID = @Own_Group
                        and c.Right_Class_Name in ('rotCustAssign', 'rotBaseData')
                        and (g.Right_Group_RightType / 16) % 2 = 1))
) Existing
@where
