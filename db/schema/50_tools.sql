-- The tools area: each user's mail accounts with their sending, receiving and
-- proxy settings, the announcements with their readers, and the SMS and fax
-- service accounts with their send log. The mail, proxy and service-account
-- passwords must reach outside servers in plain form, so the client stores
-- them with its reversible cipher, never in the clear.

-- write: Mail_Config owner=User_Sale_Man_ID right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
-- lookup: Mail_Config exist=Mail_Config_ID,User_Sale_Man_ID,Mail_Config_Name
CREATE TABLE Mail_Config ( -- 邮件帐户
    Mail_Config_ID varchar(50) NOT NULL PRIMARY KEY, -- 邮件帐户编号
    User_Sale_Man_ID varchar(50) NOT NULL,
    Mail_Config_Name varchar(100) NOT NULL, -- 帐户名称
    Mail_Config_Memo text -- 模板
);

CREATE INDEX Mail_Config_User ON Mail_Config (User_Sale_Man_ID);

-- write: Mail_SendConfig owner=Mail_Config_ID>Mail_Config.User_Sale_Man_ID right=rotUser:d@Mail_Config_ID>Mail_Config.User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Mail_SendConfig ( -- 发送邮件设置
    Mail_SendConfig_ID varchar(50) NOT NULL PRIMARY KEY, -- 发送设置编号
    Mail_Config_ID varchar(50) NOT NULL,
    Mail_SendConfig_Name varchar(100), -- 发件人姓名
    Mail_SendConfig_EMail varchar(100), -- 电子邮件地址
    Mail_SendConfig_Host varchar(100), -- SMTP服务器
    Mail_SendConfig_Port integer DEFAULT 25, -- SMTP端口
    Mail_SendConfig_Account varchar(100), -- SMTP帐户
    Mail_SendConfig_Password varchar(255), -- SMTP密码 [secret]
    Mail_SendConfig_LoginType smallint NOT NULL DEFAULT 1 -- SMTP服务器需要身份验证
);

CREATE INDEX Mail_SendConfig_Config ON Mail_SendConfig (Mail_Config_ID);

-- write: Mail_ReceiveConfig owner=Mail_Config_ID>Mail_Config.User_Sale_Man_ID right=rotUser:d@Mail_Config_ID>Mail_Config.User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Mail_ReceiveConfig ( -- 接收邮件设置
    Mail_ReceiveConfig_ID varchar(50) NOT NULL PRIMARY KEY, -- 接收设置编号
    Mail_Config_ID varchar(50) NOT NULL,
    Mail_ReceiveConfig_EMail varchar(100), -- 接收邮件地址
    Mail_ReceiveConfig_Host varchar(100), -- POP3服务器
    Mail_ReceiveConfig_Port integer DEFAULT 110, -- POP3端口
    Mail_ReceiveConfig_Account varchar(100), -- POP3帐户
    Mail_ReceiveConfig_Password varchar(255), -- POP3密码 [secret]
    Mail_ReceiveConfigKeepBackup smallint NOT NULL DEFAULT 1 -- 保留服务器备份
);

CREATE INDEX Mail_ReceiveConfig_Config ON Mail_ReceiveConfig (Mail_Config_ID);

-- write: Mail_ProxyConfig owner=User_Sale_Man_ID right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Mail_ProxyConfig ( -- 邮件代理设置
    Mail_ProxyConfig_ID varchar(50) NOT NULL PRIMARY KEY, -- 代理设置编号
    User_Sale_Man_ID varchar(50) NOT NULL,
    Mail_ProxyConfig_Authentication varchar(10), -- 使用代理
    Mail_ProxyConfig_Version varchar(20) DEFAULT 'Socket5', -- 代理类型
    Mail_ProxyConfig_Host varchar(100), -- 代理服务器
    Mail_ProxyConfig_Port integer DEFAULT 1080, -- 代理端口
    Mail_ProxyConfig_User varchar(100), -- 代理用户名
    Mail_ProxyConfig_Password varchar(255) -- 代理密码 [secret]
);

CREATE INDEX Mail_ProxyConfig_User ON Mail_ProxyConfig (User_Sale_Man_ID);

-- Publishers (the board's right) write announcements; a reader, known by his reader row,
-- only turns the read-by-all mark when he is the last to confirm.
-- write: Affiche owner=Affiche_ID>Affiche_ReaderList.User_Sale_Man_ID owner-may=u right=rotAffiche guard=rotAffiche:Affiche_Type,User_Sale_Man_Name,Affiche_Title,Affiche_Content,Affiche_Time,Affiche_ReaderList match=*
CREATE TABLE Affiche ( -- 公告
    Affiche_ID varchar(50) NOT NULL PRIMARY KEY, -- 公告编号
    Affiche_Type integer DEFAULT 2, -- 公告类型
    User_Sale_Man_Name varchar(50),
    Affiche_Title varchar(200), -- 标题
    Affiche_Content text, -- 内容
    Affiche_Time varchar(19), -- 发布时间
    Affiche_Readed integer DEFAULT 1, -- 已全部阅读
    Affiche_ReaderList text -- 阅读人列表
);

-- The publisher (the right of the board) names the readers; a reader marks his own row
-- read and changes nothing else, so no user makes himself the reader of an announcement.
-- write: Affiche_ReaderList owner=User_Sale_Man_ID owner-may=u owner-columns=Affiche_ReaderList_Readed right=rotAffiche match=*
CREATE TABLE Affiche_ReaderList ( -- 公告阅读人
    Affiche_ReaderList_ID varchar(50) NOT NULL PRIMARY KEY, -- 阅读记录编号
    Affiche_ID varchar(50) NOT NULL,
    User_Sale_Man_ID varchar(50),
    Affiche_ReaderList_Readed integer DEFAULT 1 -- 已阅读
);

CREATE INDEX Affiche_ReaderList_Affiche ON Affiche_ReaderList (Affiche_ID);
CREATE INDEX Affiche_ReaderList_User ON Affiche_ReaderList (User_Sale_Man_ID);

-- One row per service account: Node_Type "Node" for SMS, kept in 短信管理 by the
-- holders of its right, "Fax" for fax, kept in 传真管理 likewise; the one right does
-- not reach the other account.
-- write: Node_Users company right=rotNode:iu@Node_Type=Node right=rotFax:iu@Node_Type=Fax match=Node_Code,Node_Type
-- lookup: Node_Users unique=Node_User
CREATE TABLE Node_Users ( -- 短信传真帐户
    Node_User varchar(100) NOT NULL PRIMARY KEY, -- 用户帐号
    Node_Password varchar(255), -- 用户密码 [secret]
    Node_Code varchar(50), -- 企业代码
    Node_Type varchar(10) -- 帐户类型
);

-- The send log of SMS batches and faxes.
-- write: Node_Info owner=User_Sale_Man_ID owner-may=i
CREATE TABLE Node_Info ( -- 短信传真记录
    Node_ID varchar(50) NOT NULL PRIMARY KEY, -- 记录编号
    User_Sale_Man_ID varchar(50),
    Node_UserName varchar(50), -- 发送用户
    Node_MobileList text, -- 号码列表
    Node_Content text, -- 内容
    Node_Date varchar(19), -- 发送日期
    Node_Count integer DEFAULT 0, -- 数量
    Node_Type varchar(10)
);

CREATE INDEX Node_Info_User ON Node_Info (User_Sale_Man_ID);

-- The categories of the automatic-SMS rules, a tree by parent key ("-1" under the
-- root). Names are unique over the whole table.
-- write: NodeSet_Type company match=*
-- lookup: NodeSet_Type exist=NodeSet_Type_ID,NodeSet_Type_Name
CREATE TABLE NodeSet_Type ( -- 智能短信类别
    NodeSet_Type_ID varchar(50) NOT NULL PRIMARY KEY, -- 类别编号
    NodeSet_Type_ParentID varchar(50) NOT NULL, -- 上级类别
    NodeSet_Type_Name varchar(100) NOT NULL UNIQUE, -- 类别名称
    NodeSet_Type_Memo text -- 类别备注
);

-- The automatic-SMS rules; they are kept here, nothing sends by them.
-- write: NodeSet_Detail company match=*
CREATE TABLE NodeSet_Detail ( -- 智能短信
    NodeSet_Detail_ID varchar(50) NOT NULL PRIMARY KEY, -- 短信编号
    NodeSet_Type_ID varchar(50) NOT NULL,
    NodeSet_Detail_Name varchar(100) NOT NULL, -- 短信名称
    NodeSet_Detail_Context text, -- 短信内容
    NodeSet_Detail_DateType varchar(20), -- 日期类型
    NodeSet_Detail_Date varchar(10), -- 指定日期
    NodeSet_Detail_DateNum integer DEFAULT 0, -- 天数
    NodeSet_Detail_Time varchar(8), -- 发送时间
    Base_Cust_Rate_ID varchar(50),
    Base_Cust_Habit_ID varchar(50),
    Base_Cust_Type_ID varchar(50),
    Base_Cust_Source_ID varchar(50),
    Base_Cust_Trade_ID varchar(50),
    NodeSet_Detail_Object varchar(50), -- 联动对象
    NodeSet_Detail_linkage varchar(5), -- 是否联动
    NodeSet_Detail_LnContxt text -- 联动内容
);

CREATE INDEX NodeSet_Detail_Type ON NodeSet_Detail (NodeSet_Type_ID);
