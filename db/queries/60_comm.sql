-- Named queries of the mail store. Format: see db/README.md.
--
-- Mail is private to its owner: every query that returns mails or
-- attachments binds the session's user, whatever condition the client sends,
-- and reaches the owner through the mail's account. Bodies and attachment
-- contents travel one at a time (pmx_GetMail_ReceiveInfo,
-- pmx_GetMail_AttachmentInfo), never in a list, so that no answer outgrows
-- one data packet.

-- Every stored mail of the user, without its body.
-- name: pmx_Mail_ReceiveInfo
-- session: @Owner = user_id
select Mail_ReceiveInfo_ID, Mail_Config_ID, Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Subject,
       Mail_ReceiveInfo_Form, Mail_ReceiveInfo_To, Mail_ReceiveInfo_CC, Mail_ReceiveInfo_BCC,
       Mail_ReceiveInfo_Reply, Mail_ReceiveInfo_MailList, Mail_ReceiveInfo_Date,
       Mail_ReceiveInfo_SaveDate, Mail_ReceiveInfo_Size, Mail_ReceiveInfo_Priority,
       Mail_ReceiveInfo_Format, Mail_ReceiveInfo_Readed, Mail_ReceiveInfo_RSsymbol,
       Cust_Bond_Man_ID
from (
    select Mail_ReceiveInfo.*, Mail_Config.User_Sale_Man_ID
    from Mail_ReceiveInfo
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_ReceiveInfo.Mail_Config_ID
    where Mail_Config.User_Sale_Man_ID = @Owner
) Mails
@where
order by Mail_ReceiveInfo_Date, Mail_ReceiveInfo_ID

-- One mail of the user with its body (condition Mail_ReceiveInfo_ID).
-- name: pmx_GetMail_ReceiveInfo
-- session: @Owner = user_id
select Mail_ReceiveInfo_ID, Mail_Config_ID, Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Subject,
       Mail_ReceiveInfo_Form, Mail_ReceiveInfo_To, Mail_ReceiveInfo_CC, Mail_ReceiveInfo_BCC,
       Mail_ReceiveInfo_Reply, Mail_ReceiveInfo_MailList, Mail_ReceiveInfo_Date,
       Mail_ReceiveInfo_SaveDate, Mail_ReceiveInfo_Size, Mail_ReceiveInfo_Priority,
       Mail_ReceiveInfo_Format, Mail_ReceiveInfo_Readed, Mail_ReceiveInfo_RSsymbol,
       Cust_Bond_Man_ID, Mail_ReceiveInfo_Content
from (
    select Mail_ReceiveInfo.*, Mail_Config.User_Sale_Man_ID
    from Mail_ReceiveInfo
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_ReceiveInfo.Mail_Config_ID
    where Mail_Config.User_Sale_Man_ID = @Owner
) Mails
@where

-- The user's attachments (conditions User_Sale_Man_ID, Mail_AttachmentInfo_Type:
-- 2 ordinary attachments, 1 inline pictures), without their contents.
-- name: pmx_Mail_AttachmentInfo
-- session: @Owner = user_id
select Mail_AttachmentInfo_ID, Mail_ReceiveInfo_ID, Mail_AttachmentInfo_Name,
       Mail_AttachmentInfo_Size, Mail_AttachmentInfo_Type
from (
    select Mail_AttachmentInfo.*, Mail_Config.User_Sale_Man_ID
    from Mail_AttachmentInfo
    inner join Mail_ReceiveInfo
        on Mail_ReceiveInfo.Mail_ReceiveInfo_ID = Mail_AttachmentInfo.Mail_ReceiveInfo_ID
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_ReceiveInfo.Mail_Config_ID
    where Mail_Config.User_Sale_Man_ID = @Owner
) Attachments
@where
order by Mail_ReceiveInfo_ID, Mail_AttachmentInfo_Name

-- The same for the inline pictures; a shown mail reads its pictures one at a
-- time by key.
-- name: pmx_Mail_AttachmentInfoEx
-- session: @Owner = user_id
select Mail_AttachmentInfo_ID, Mail_ReceiveInfo_ID, Mail_AttachmentInfo_Name,
       Mail_AttachmentInfo_Size, Mail_AttachmentInfo_Type
from (
    select Mail_AttachmentInfo.*, Mail_Config.User_Sale_Man_ID
    from Mail_AttachmentInfo
    inner join Mail_ReceiveInfo
        on Mail_ReceiveInfo.Mail_ReceiveInfo_ID = Mail_AttachmentInfo.Mail_ReceiveInfo_ID
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_ReceiveInfo.Mail_Config_ID
    where Mail_Config.User_Sale_Man_ID = @Owner
) Attachments
@where
order by Mail_ReceiveInfo_ID, Mail_AttachmentInfo_Name

-- One attachment of the user with its content (condition
-- Mail_AttachmentInfo_ID); a fresh key gives an empty set with the table's
-- fields.
-- name: pmx_GetMail_AttachmentInfo
-- session: @Owner = user_id
select Mail_AttachmentInfo_ID, Mail_ReceiveInfo_ID, Mail_AttachmentInfo_Name,
       Mail_AttachmentInfo_Content, Mail_AttachmentInfo_Size, Mail_AttachmentInfo_Type
from (
    select Mail_AttachmentInfo.*, Mail_Config.User_Sale_Man_ID
    from Mail_AttachmentInfo
    inner join Mail_ReceiveInfo
        on Mail_ReceiveInfo.Mail_ReceiveInfo_ID = Mail_AttachmentInfo.Mail_ReceiveInfo_ID
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_ReceiveInfo.Mail_Config_ID
    where Mail_Config.User_Sale_Man_ID = @Owner
) Attachments
@where

-- The keys of a user's mails (condition User_Sale_Man_ID), for deleting them
-- with the user: keys only, nothing of the mails themselves.
-- name: pmx_Delete_MailInfo
select * from (
    select Mail_ReceiveInfo.Mail_ReceiveInfo_ID, Mail_Config.User_Sale_Man_ID
    from Mail_ReceiveInfo
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_ReceiveInfo.Mail_Config_ID
) MailKeys
@where

-- The keys of the user's received mails deleted for good (condition Mail_Config_ID).
-- name: pmx_Mail_DeletedUidl
-- session: @Owner = user_id
select Mail_DeletedUidl_ID, Mail_Config_ID
from (
    select Mail_DeletedUidl.*, Mail_Config.User_Sale_Man_ID
    from Mail_DeletedUidl
    inner join Mail_Config on Mail_Config.Mail_Config_ID = Mail_DeletedUidl.Mail_Config_ID
    where Mail_Config.User_Sale_Man_ID = @Owner
) Deleted
@where
