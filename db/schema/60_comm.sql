-- The communication desk's mail store: every stored mail of every folder of a
-- user's accounts, and the attachments and inline pictures of those mails.
-- A mail belongs to the user who owns its account (Mail_Config); an attachment
-- to the owner of its mail. Bodies and attachments are kept as they came, not
-- compressed.
--
-- write: Mail_ReceiveInfo owner=Mail_Config_ID>Mail_Config.User_Sale_Man_ID right=rotUser:d@Mail_Config_ID>Mail_Config.User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Mail_ReceiveInfo ( -- 邮件
    Mail_ReceiveInfo_ID varchar(50) NOT NULL PRIMARY KEY, -- 邮件编号
    Mail_Config_ID varchar(50) NOT NULL,
    Mail_ReceiveInfo_Type smallint NOT NULL DEFAULT 1, -- 邮箱
    Mail_ReceiveInfo_Subject text, -- 主题
    Mail_ReceiveInfo_Form text, -- 发件人
    Mail_ReceiveInfo_To text, -- 收件人
    Mail_ReceiveInfo_CC text, -- 抄送
    Mail_ReceiveInfo_BCC text, -- 密送
    Mail_ReceiveInfo_Reply varchar(255), -- 回复地址
    Mail_ReceiveInfo_MailList text, -- 群发列表
    Mail_ReceiveInfo_Date varchar(10), -- 日期
    Mail_ReceiveInfo_SaveDate varchar(10), -- 保存日期
    Mail_ReceiveInfo_Size integer DEFAULT 0, -- 大小
    Mail_ReceiveInfo_Priority smallint DEFAULT 3, -- 优先级
    Mail_ReceiveInfo_Format varchar(10) DEFAULT 'html', -- 格式
    Mail_ReceiveInfo_Readed smallint NOT NULL DEFAULT 0, -- 已读
    Mail_ReceiveInfo_RSsymbol varchar(10) DEFAULT '0', -- 收发标志
    Cust_Bond_Man_ID varchar(50) DEFAULT '0',
    Mail_ReceiveInfo_Content BLOB -- 内容
);

CREATE INDEX Mail_ReceiveInfo_Config ON Mail_ReceiveInfo (Mail_Config_ID);

-- write: Mail_AttachmentInfo owner=Mail_ReceiveInfo_ID>Mail_ReceiveInfo.Mail_Config_ID>Mail_Config.User_Sale_Man_ID right=rotUser:d@Mail_ReceiveInfo_ID>Mail_ReceiveInfo.Mail_Config_ID>Mail_Config.User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Mail_AttachmentInfo ( -- 邮件附件
    Mail_AttachmentInfo_ID varchar(50) NOT NULL PRIMARY KEY, -- 附件编号
    Mail_ReceiveInfo_ID varchar(50) NOT NULL,
    Mail_AttachmentInfo_Name varchar(255), -- 附件名称
    Mail_AttachmentInfo_Content BLOB, -- 附件内容
    Mail_AttachmentInfo_Size integer DEFAULT 0, -- 附件大小
    Mail_AttachmentInfo_Type smallint NOT NULL DEFAULT 2 -- 附件类型
);

CREATE INDEX Mail_AttachmentInfo_Mail ON Mail_AttachmentInfo (Mail_ReceiveInfo_ID);

-- Received mails deleted for good here, by the key they were stored under (which names
-- the account and the POP3 unique id), so that a mail left on the server is not fetched
-- again; and, when the account stops keeping a copy there, so that it is deleted there.
-- write: Mail_DeletedUidl owner=Mail_Config_ID>Mail_Config.User_Sale_Man_ID match=*
CREATE TABLE Mail_DeletedUidl ( -- 已删除的邮件
    Mail_DeletedUidl_ID varchar(50) NOT NULL PRIMARY KEY, -- 已删除邮件编号
    Mail_Config_ID varchar(50) NOT NULL
);

CREATE INDEX Mail_DeletedUidl_Config ON Mail_DeletedUidl (Mail_Config_ID);
