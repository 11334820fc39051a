-- The office area: each user's calendar memos and his private address book with
-- its categories. Every row belongs to the user who made it; nobody else reads
-- or writes it, save the staff register, which removes a deleted user's rows.

-- Dates are "yyyy-MM-dd" and times "HH:mm:ss" text: the due test compares them
-- as text. Calendar_Title is empty for the memos of the calendar window.
-- write: Plan_Calendar owner=User_Sale_Man_ID right=rotUser
CREATE TABLE Plan_Calendar ( -- 日程备忘
    Calendar_ID varchar(50) NOT NULL PRIMARY KEY, -- 备忘编号
    User_Sale_Man_ID varchar(50) NOT NULL,
    Calendar_Title varchar(200), -- 标题
    Calendar_Date varchar(10), -- 日期
    Calendar_Time varchar(8), -- 时间
    Calendar_Contents text, -- 内容
    Calendar_Calendar_Week varchar(20), -- 重复
    Calendar_Alarm smallint NOT NULL DEFAULT 0, -- 提醒
    Calendar_Alarm_Music varchar(255), -- 声音文件
    Calendar_Completed varchar(10), -- 完成状态
    Calendar_Complete_Date varchar(10), -- 完成日期
    Calendar_Complete_Time varchar(8), -- 完成时间
    Cust_ID varchar(50),
    Cust_Name varchar(200)
);

CREATE INDEX Plan_Calendar_User ON Plan_Calendar (User_Sale_Man_ID);
CREATE INDEX Plan_Calendar_Cust ON Plan_Calendar (Cust_ID);

-- write: Comm_LinkMan_Genre owner=User_Sale_Man_ID right=rotUser
CREATE TABLE Comm_LinkMan_Genre ( -- 联系人类别
    Comm_LinkMan_Genre_ID varchar(50) NOT NULL PRIMARY KEY, -- 类别编号
    User_Sale_Man_ID varchar(50) NOT NULL,
    Comm_LinkMan_Genre_Name varchar(100) NOT NULL, -- 类别名称
    Comm_LinkMan_Genre_Memo text -- 类别备注
);

CREATE INDEX Comm_LinkMan_Genre_User ON Comm_LinkMan_Genre (User_Sale_Man_ID);

-- write: Comm_LinkMan owner=User_Sale_Man_ID right=rotUser
CREATE TABLE Comm_LinkMan ( -- 通讯录
    Comm_LinkMan_ID varchar(50) NOT NULL PRIMARY KEY, -- 联系人编号
    User_Sale_Man_ID varchar(50) NOT NULL,
    Comm_LinkMan_Genre_ID varchar(50),
    Comm_LinkMan_Name varchar(100) NOT NULL, -- 姓名
    Comm_LinkMan_Sex varchar(4), -- 性别
    Comm_LinkMan_Phone varchar(50), -- 电话
    Comm_LinkMan_Mobile varchar(50), -- 手机
    Comm_LinkMan_Mail varchar(100), -- 电子邮件
    Comm_LinkMan_OICQ varchar(50), -- QQ号码
    Comm_LinkMan_ICQ varchar(50), -- ICQ号码
    Comm_LinkMan_MSN varchar(100), -- MSN号码
    Comm_LinkMan_Address varchar(200), -- 地址
    Comm_LinkMan_Birthday varchar(10), -- 出生日期
    Comm_LinkMan_Memo text -- 备注
);

CREATE INDEX Comm_LinkMan_User ON Comm_LinkMan (User_Sale_Man_ID);
CREATE INDEX Comm_LinkMan_Genre_Entries ON Comm_LinkMan (Comm_LinkMan_Genre_ID);

-- The document store: folder trees and the files kept in them. Personal folders
-- (Document_Class 0) are their creator's alone; shared folders (1) belong to every
-- holder of the shared-document right, whoever made them. A folder directly under
-- a page's root has the parent "-1".
-- write: Document_Dir owner=User_Sale_Man_ID right=rotShareDoc
CREATE TABLE Document_Dir ( -- 文档目录
    Document_Dir_ID varchar(50) NOT NULL PRIMARY KEY, -- 目录编号
    Document_Dir_ParentID varchar(50) NOT NULL, -- 上级目录
    Document_Dir_Name varchar(200) NOT NULL, -- 目录名称
    Document_Class smallint NOT NULL DEFAULT 0, -- 目录类别
    User_Sale_Man_ID varchar(50) NOT NULL
);

CREATE INDEX Document_Dir_Parent ON Document_Dir (Document_Dir_ParentID);
CREATE INDEX Document_Dir_User ON Document_Dir (User_Sale_Man_ID);

-- Document_Body is the document blob (a 4-byte length and a zlib stream);
-- Document_Size is the blob's length, not the file's.
-- write: Document owner=Document_Dir_ID>Document_Dir.User_Sale_Man_ID right=rotShareDoc
CREATE TABLE Document ( -- 文档
    Document_ID varchar(50) NOT NULL PRIMARY KEY, -- 文档编号
    Document_Dir_ID varchar(50) NOT NULL,
    Document_Name varchar(255) NOT NULL, -- 文件名
    Document_Type_ID integer NOT NULL DEFAULT 3, -- 类型
    Document_Size bigint NOT NULL DEFAULT 0, -- 大小
    Document_CreateTime varchar(19), -- 最后修改时间
    User_Sale_Man_ID varchar(50),
    User_Sale_Man_Name varchar(50),
    Document_Body BLOB -- 文档内容
);

CREATE INDEX Document_Folder ON Document (Document_Dir_ID);
