-- Named queries of the tools module: mail accounts, announcements, SMS and
-- fax accounts with their send log. Format: see db/README.md.
--
-- Mail data is private to its owner: every mail query is bound to the
-- session's user, whatever condition the client sends, and only these return
-- the passwords (the mail client needs its own). The sets that a
-- client saves back return only their own table's columns (the owner's key
-- for the send and receive settings stays in the derived table, where the
-- client's condition finds it).

-- name: pmx_MailConfig
-- session: @Owner = user_id
select * from (
    select Mail_Config_ID, User_Sale_Man_ID, Mail_Config_Name, Mail_Config_Memo
    from Mail_Config
    where User_Sale_Man_ID = @Owner
) Accounts
@where
order by Mail_Config_Name

-- name: pmx_Mail_SendConfig
-- own-secrets
-- session: @Owner = user_id
select Mail_SendConfig_ID, Mail_Config_ID, Mail_SendConfig_Name, Mail_SendConfig_EMail,
       Mail_SendConfig_Host, Mail_SendConfig_Port, Mail_SendConfig_Account,
       Mail_SendConfig_Password, Mail_SendConfig_LoginType
from (
    select Mail_SendConfig.*, Mail_Config.User_Sale_Man_ID
    from Mail_SendConfig
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_SendConfig.Mail_Config_ID
    where Mail_Config.User_Sale_Man_ID = @Owner
) Settings
@where

-- name: pmx_Mail_ReceiveConfig
-- own-secrets
-- session: @Owner = user_id
select Mail_ReceiveConfig_ID, Mail_Config_ID, Mail_ReceiveConfig_EMail, Mail_ReceiveConfig_Host,
       Mail_ReceiveConfig_Port, Mail_ReceiveConfig_Account, Mail_ReceiveConfig_Password,
       Mail_ReceiveConfigKeepBackup
from (
    select Mail_ReceiveConfig.*, Mail_Config.User_Sale_Man_ID
    from Mail_ReceiveConfig
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_ReceiveConfig.Mail_Config_ID
    where Mail_Config.User_Sale_Man_ID = @Owner
) Settings
@where

-- name: pmx_Mail_ProxyConfig
-- own-secrets
-- session: @Owner = user_id
select * from (
    select Mail_ProxyConfig_ID, User_Sale_Man_ID, Mail_ProxyConfig_Authentication,
           Mail_ProxyConfig_Version, Mail_ProxyConfig_Host, Mail_ProxyConfig_Port,
           Mail_ProxyConfig_User, Mail_ProxyConfig_Password
    from Mail_ProxyConfig
    where User_Sale_Man_ID = @Owner
) Proxy
@where

-- The announcements that concern a user (parameter &Sale_Man_ID), that is
-- those with a reader row of the user; only the session's own user counts.
-- name: pmx_Affiche
-- session: @Own_User = user_id
-- sample: &Sale_Man_ID = '1'
select * from (
    select Affiche_ID, Affiche_Type, User_Sale_Man_Name, Affiche_Title, Affiche_Content, Affiche_Time,
           Affiche_Readed, Affiche_ReaderList
    from Affiche
    where Affiche_ID in (select Affiche_ID from Affiche_ReaderList
                         where User_Sale_Man_ID = &Sale_Man_ID and User_Sale_Man_ID = @Own_User)
) Affiches
@where
order by Affiche_Time desc

-- Every reader row of the announcements that concern the user.
-- name: pmx_Affiche_ReaderList
-- session: @Own_User = user_id
-- sample: &Sale_Man_ID = '1'
select * from (
    select Affiche_ReaderList_ID, Affiche_ID, User_Sale_Man_ID, Affiche_ReaderList_Readed
    from Affiche_ReaderList
    where Affiche_ID in (select Affiche_ID from Affiche_ReaderList
                         where User_Sale_Man_ID = &Sale_Man_ID and User_Sale_Man_ID = @Own_User)
) Readers
@where
order by Affiche_ID, Affiche_ReaderList_ID

-- The company's SMS and fax service accounts; their passwords stay on the
-- server.
-- name: pmx_GetNode_User
select * from (
    select Node_User, Node_Code, Node_Type
    from Node_Users
    where Node_Type = 'Node'
) Accounts
@where
order by Node_User

-- name: pmx_GetFax_User
select * from (
    select Node_User, Node_Code, Node_Type
    from Node_Users
    where Node_Type = 'Fax'
) Accounts
@where
order by Node_User

-- The SMS log of the users whose records a rights group (parameter
-- &Right_Module_ID) may see; only the session's own group counts.
-- name: pmx_GetNode_Info
-- session: @Own_Group = right_group
-- sample: &Right_Module_ID = '1'
select * from (
    select Node_ID, User_Sale_Man_ID, Node_UserName, Node_MobileList, Node_Content, Node_Date,
           Node_Count, Node_Type
    from Node_Info
    where Node_Type = 'Node'
      and User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                               where Right_Module_ID = &Right_Module_ID
                                 and Right_Module_ID = @Own_Group)
) Sent
@where
order by Node_Date desc

-- The fax log, as pmx_GetNode_Info.
-- name: pmx_GetFax_Info
-- session: @Own_Group = right_group
-- sample: &Right_Module_ID = '1'
select * from (
    select Node_ID, User_Sale_Man_ID, Node_UserName, Node_MobileList, Node_Content, Node_Date,
           Node_Count, Node_Type
    from Node_Info
    where Node_Type = 'Fax'
      and User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight
                               where Right_Module_ID = &Right_Module_ID
                                 and Right_Module_ID = @Own_Group)
) Sent
@where
order by Node_Date desc

-- name: pmx_Delete_Mail
-- The keys of a user's mail receive and send settings, for deleting them with the user.
select * from (
    select r.Mail_ReceiveConfig_ID, s.Mail_SendConfig_ID, c.User_Sale_Man_ID
    from Mail_Config c
    left join Mail_ReceiveConfig r on r.Mail_Config_ID = c.Mail_Config_ID
    left join Mail_SendConfig s on s.Mail_Config_ID = c.Mail_Config_ID
) MailSettings
@where

-- The categories of the automatic-SMS rules.
-- name: wkt_NodeSet_Type
select NodeSet_Type_ID, NodeSet_Type_ParentID, NodeSet_Type_Name, NodeSet_Type_Memo
from NodeSet_Type
@where
order by NodeSet_Type_Name

-- The automatic-SMS rules with the names of their customer filters.
-- name: wkt_NodeSet_Detail
select * from (
    select d.NodeSet_Detail_ID, d.NodeSet_Type_ID, d.NodeSet_Detail_Name,
           d.NodeSet_Detail_Context, d.NodeSet_Detail_DateType, d.NodeSet_Detail_Date,
           d.NodeSet_Detail_DateNum, d.NodeSet_Detail_Time, d.Base_Cust_Rate_ID,
           rt.Base_Cust_Rate_Name, d.Base_Cust_Habit_ID, hb.Base_Cust_Habit_Name,
           d.Base_Cust_Type_ID, tp.Base_Cust_Type_Name, d.Base_Cust_Source_ID,
           sr.Base_Cust_Source_Name, d.Base_Cust_Trade_ID, td.Base_Cust_Trade_Name,
           d.NodeSet_Detail_Object, d.NodeSet_Detail_linkage, d.NodeSet_Detail_LnContxt
    from NodeSet_Detail d
    left join Base_Cust_Rate rt on rt.Base_Cust_Rate_ID = d.Base_Cust_Rate_ID
    left join Base_Cust_Habit hb on hb.Base_Cust_Habit_ID = d.Base_Cust_Habit_ID
    left join Base_Cust_Type tp on tp.Base_Cust_Type_ID = d.Base_Cust_Type_ID
    left join Base_Cust_Source sr on sr.Base_Cust_Source_ID = d.Base_Cust_Source_ID
    left join Base_Cust_Trade td on td.Base_Cust_Trade_ID = d.Base_Cust_Trade_ID
) Rules
@where
order by NodeSet_Detail_Name
