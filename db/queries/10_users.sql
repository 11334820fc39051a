-- Named queries of users, departments, operator accounts, rights and the
-- company information. Format: see db/README.md.
--
-- No query here returns Right_UserRight_PassWord: a client only learns
-- whether an account has a password (Right_UserRight_HasPassword).

-- name: pmx_User_Department
-- before-login
select User_Department_ID, User_Department_Name, User_Department_Office, User_Department_Phone,
       User_Department_Mail, User_Department_Fax, User_Department_Memo
from User_Department
@where
order by User_Department_Name

-- name: pmx_User_Sale_Man
select * from (
    select User_Sale_Man.User_Sale_Man_ID, User_Sale_Man.User_Sale_Man_Name,
           User_Sale_Man.User_Department_ID, User_Department.User_Department_Name,
           User_Department.User_Department_Phone, User_Department.User_Department_Fax,
           User_Sale_Man.User_Sale_Man_Sex, User_Sale_Man.User_Func_ID, User_Func.User_Func_Name,
           User_Sale_Man.User_Sale_Man_Birthday, User_Sale_Man.User_Sale_Man_InDate,
           User_Sale_Man.User_Sale_Man_OutDate, User_Sale_Man.User_Sale_Man_PhoneWork,
           User_Sale_Man.User_Sale_Man_PhoneHome, User_Sale_Man.User_Sale_Man_Mobile,
           User_Sale_Man.User_Sale_Man_Mail, User_Sale_Man.User_Sale_Man_ID_card,
           User_Sale_Man.User_Sale_Man_Address, User_Sale_Man.User_Sale_Man_Education,
           User_Sale_Man.User_Sale_Man_IfDepartment_Mgr, User_Sale_Man.User_Sale_Man_MobileCode,
           User_Sale_Man.User_Sale_Man_JobCode
    from User_Sale_Man
    left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
    left join User_Func on User_Func.User_Func_ID = User_Sale_Man.User_Func_ID
) Users
@where
order by User_Department_Name, User_Sale_Man_Name

-- name: pmx_User_Action
select User_Action_ID, User_Sale_Man_ID, User_Action_Date, User_Action_content
from User_Action
@where
order by User_Action_Date

-- The users whose records the caller's rights group may see.
-- name: pmx_User_QueryRight
-- session: @Right_Module_ID = right_group
select * from (
    select User_Sale_Man.User_Sale_Man_ID, User_Sale_Man.User_Sale_Man_Name,
           User_Sale_Man.User_Department_ID, User_Department.User_Department_Name
    from Right_QueryRight
    inner join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Right_QueryRight.User_Sale_Man_ID
    left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
    where Right_QueryRight.Right_Module_ID = @Right_Module_ID
) Visible
@where
order by User_Department_Name, User_Sale_Man_Name

-- Operator accounts with their user, department and rights group.
-- name: pmx_Right_UserRight
-- before-login
select * from (
    select Right_UserRight.Right_UserRight_ID, Right_UserRight.User_Sale_Man_ID,
           User_Sale_Man.User_Sale_Man_Name, User_Sale_Man.User_Sale_Man_Sex,
           User_Sale_Man.User_Department_ID, User_Department.User_Department_Name,
           Right_UserRight.Right_Module_ID, Right_Module.Right_Module_Name,
           Right_UserRight.Right_UserRight_IsForbid,
           case when Right_UserRight.Right_UserRight_PassWord is null
                  or Right_UserRight.Right_UserRight_PassWord = '' then 0 else 1
           end as Right_UserRight_HasPassword
    from Right_UserRight
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Right_UserRight.User_Sale_Man_ID
    left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
    left join Right_Module on Right_Module.Right_Module_ID = Right_UserRight.Right_Module_ID
) Accounts
@where
order by User_Department_Name, User_Sale_Man_Name

-- The one account row of a user (condition User_Sale_Man_ID), for the
-- password dialog; the password itself stays on the server.
-- name: pmx_GetPassword
select * from (
    select Right_UserRight.Right_UserRight_ID, Right_UserRight.User_Sale_Man_ID,
           User_Sale_Man.User_Sale_Man_Name,
           case when Right_UserRight.Right_UserRight_PassWord is null
                  or Right_UserRight.Right_UserRight_PassWord = '' then 0 else 1
           end as Right_UserRight_HasPassword
    from Right_UserRight
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Right_UserRight.User_Sale_Man_ID
) Account
@where

-- name: pmx_Right_Module
-- before-login
select Right_Module_ID, Right_Module_Name, Right_Module_Memo
from Right_Module
@where
order by Right_Module_Name

-- name: pmx_Right_Class
-- before-login
select Right_Class_ID, Right_Class_Name, Right_Class_CurCaption
from Right_Class
@where
order by Right_Class_Name

-- name: pmx_Right_Group
-- before-login
select Right_Group_ID, Right_Module_ID, Right_Class_ID, Right_Group_RightType
from Right_Group
@where

-- The rows of one group (condition Right_Module_ID).
-- name: pmx_Right_GroupEx
select Right_Group_ID, Right_Module_ID, Right_Class_ID, Right_Group_RightType
from Right_Group
@where

-- Query-right members with their names and departments.
-- name: pmx_Right_QueryRight
-- before-login
select * from (
    select Right_QueryRight.Right_QueryRight_ID, Right_QueryRight.Right_Module_ID,
           Right_QueryRight.User_Sale_Man_ID, User_Sale_Man.User_Sale_Man_Name,
           User_Sale_Man.User_Department_ID, User_Department.User_Department_Name
    from Right_QueryRight
    left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Right_QueryRight.User_Sale_Man_ID
    left join User_Department on User_Department.User_Department_ID = User_Sale_Man.User_Department_ID
) Members
@where
order by User_Department_Name, User_Sale_Man_Name

-- Query-right rows of a group chosen by name (condition
-- Right_Module.Right_Module_Name); a group without members still gives one
-- row carrying its Right_Module_ID.
-- name: pmx_Right_ManagerQueryRight
select Right_QueryRight.Right_QueryRight_ID, Right_Module.Right_Module_ID,
       Right_QueryRight.User_Sale_Man_ID, Right_Module.Right_Module_Name
from Right_Module
left join Right_QueryRight on Right_QueryRight.Right_Module_ID = Right_Module.Right_Module_ID
@where

-- The number of accounts in a group (condition Right_Module_ID).
-- name: pmx_CanDeleteUserRight
select count(*) as RightCount
from Right_UserRight
@where

-- name: pmx_Company_Info
select Company_Info_ID, Company_Info_Name, Company_Info_Agent, Company_Info_Corporation,
       Company_Info_Back_Open, Company_Info_Back, Company_Info_TaxNo, Company_Info_Phone,
       Company_Info_Fax, Company_Info_PostCode, Company_Info_Email, Company_Info_Address,
       Company_Info_HomePage, Base_Cust_Area_ID
from Company_Info
@where
