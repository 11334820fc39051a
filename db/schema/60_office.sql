-- The office area: each user's calendar memos and his private address book with
-- its categories. Every row belongs to the user who made it; nobody else reads
-- or writes it, save the staff register, which removes a deleted user's rows.

-- Dates are "yyyy-MM-dd" and times "HH:mm:ss" text: the due test compares them
-- as text. Calendar_Title is empty for the memos of the calendar window.
-- write: Plan_Calendar owner=User_Sale_Man_ID right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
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

-- write: Comm_LinkMan_Genre owner=User_Sale_Man_ID right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
-- lookup: Comm_LinkMan_Genre exist=Comm_LinkMan_Genre_ID,Comm_LinkMan_Genre_Name,User_Sale_Man_ID
CREATE TABLE Comm_LinkMan_Genre ( -- 联系人类别
    Comm_LinkMan_Genre_ID varchar(50) NOT NULL PRIMARY KEY, -- 类别编号
    User_Sale_Man_ID varchar(50) NOT NULL,
    Comm_LinkMan_Genre_Name varchar(100) NOT NULL, -- 类别名称
    Comm_LinkMan_Genre_Memo text -- 类别备注
);

CREATE INDEX Comm_LinkMan_Genre_User ON Comm_LinkMan_Genre (User_Sale_Man_ID);

-- write: Comm_LinkMan owner=User_Sale_Man_ID right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
-- lookup: Comm_LinkMan exist=Comm_LinkMan_ID,Comm_LinkMan_Genre_ID,Comm_LinkMan_Name,User_Sale_Man_ID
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
-- write: Document_Dir owner=User_Sale_Man_ID right=rotShareDoc/insert:i@Document_Class=1 right=rotShareDoc/edit:u@Document_Class=1 right=rotShareDoc/delete:d@Document_Class=1 right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
-- lookup: Document_Dir exist=Document_Dir_ID,Document_Dir_ParentID,Document_Dir_Name,Document_Class,User_Sale_Man_ID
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
-- The document fields are captioned once, in the customers' link table.
-- write: Document owner=Document_Dir_ID>Document_Dir.User_Sale_Man_ID right=rotShareDoc/insert:i@Document_Dir_ID>Document_Dir.Document_Class=1 right=rotShareDoc/edit:u@Document_Dir_ID>Document_Dir.Document_Class=1 right=rotShareDoc/delete:d@Document_Dir_ID>Document_Dir.Document_Class=1 right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=Document_Dir_ID,Document_Name,Document_Type_ID,Document_Size,Document_CreateTime,User_Sale_Man_ID
-- lookup: Document exist=Document_ID,Document_Dir_ID,Document_Name
CREATE TABLE Document ( -- 文档
    Document_ID varchar(50) NOT NULL PRIMARY KEY,
    Document_Dir_ID varchar(50) NOT NULL,
    Document_Name varchar(255) NOT NULL,
    Document_Type_ID integer NOT NULL DEFAULT 3,
    Document_Size bigint NOT NULL DEFAULT 0,
    Document_CreateTime varchar(19),
    User_Sale_Man_ID varchar(50),
    User_Sale_Man_Name varchar(50),
    Document_Body BLOB -- 文档内容
);

CREATE INDEX Document_Folder ON Document (Document_Dir_ID);

-- Work plans and tasks. A plan (type 1) is its writer's until a user with the
-- review right approves it; it then becomes a task (type 2) of the approver with
-- the writer as its executor. Addressees (executors, or the users a plan is
-- submitted to) read and write it like its owner; the editor lets an executor
-- change only the percent done and the state. Dates are "yyyy-MM-dd" text.
-- write: Plan_WorkPlan owner=User_Sale_Man_ID shared=Plan_WorkPlan_ID>Plan_WorkPlan_UserList.User_Sale_Man_ID right=rotReviewrotPlan_WorkPlan/review:u takeover=User_Sale_Man_ID@Plan_WorkPlan_ReView=0 right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Plan_WorkPlan ( -- 任务/计划
    Plan_WorkPlan_ID varchar(50) NOT NULL PRIMARY KEY, -- 计划编号
    Plan_WorkPlan_Title varchar(200), -- 主题
    Plan_WorkPlan_Content text, -- 内容
    Plan_WorkPlan_BeginTime varchar(10), -- 开始日期
    Plan_WorkPlan_EndTime varchar(10), -- 截止日期
    Plan_WorkPlan_State varchar(20), -- 状态
    Plan_WorkPlan_Class_Name varchar(100),
    Plan_WorkPlan_Progress integer NOT NULL DEFAULT 0, -- 已完成
    Plan_WorkPlan_Priority integer NOT NULL DEFAULT 2, -- 立即通知
    Plan_WorkPlan_Type integer NOT NULL DEFAULT 2, -- 类型
    Plan_WorkPlan_ReView smallint NOT NULL DEFAULT 0, -- 已审核
    Plan_WorkPlan_Alloted smallint NOT NULL DEFAULT 0, -- 已分配
    Plan_WorkPlan_Executor text, -- 执行者
    User_Sale_Man_ID varchar(50),
    User_Sale_Man_Name varchar(100)
);

CREATE INDEX Plan_WorkPlan_User ON Plan_WorkPlan (User_Sale_Man_ID);

-- One row per addressee of a plan. The plan's owner (or the reviewer who approves it)
-- chooses the addressees; an addressee marks his own row read and changes nothing else,
-- so no user makes himself an addressee of another's plan.
-- write: Plan_WorkPlan_UserList owner=Plan_WorkPlan_ID>Plan_WorkPlan.User_Sale_Man_ID shared=User_Sale_Man_ID shared-may=u owner-columns=Plan_WorkPlan_UserList_Readed right=rotReviewrotPlan_WorkPlan/review:id right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Plan_WorkPlan_UserList ( -- 计划接收人
    Plan_WorkPlan_UserList_ID varchar(50) NOT NULL PRIMARY KEY, -- 接收记录编号
    Plan_WorkPlan_ID varchar(50) NOT NULL,
    User_Sale_Man_ID varchar(50),
    Plan_WorkPlan_UserList_Readed smallint NOT NULL DEFAULT 0 -- 已阅读
);

CREATE INDEX Plan_WorkPlan_UserList_Plan ON Plan_WorkPlan_UserList (Plan_WorkPlan_ID);
CREATE INDEX Plan_WorkPlan_UserList_User ON Plan_WorkPlan_UserList (User_Sale_Man_ID);

-- Status reports on a plan: written by its owner or an addressee, reviewed by the
-- plan's owner, who alone deletes them (the window keeps to that). The date is the server's, "yyyy-MM-dd".
-- write: Plan_WorkPlan_Report owner=User_Sale_Man_ID shared=Plan_WorkPlan_ID>Plan_WorkPlan.User_Sale_Man_ID right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Plan_WorkPlan_Report ( -- 任务状态报告
    Plan_WorkPlan_Report_ID varchar(50) NOT NULL PRIMARY KEY, -- 报告编号
    Plan_WorkPlan_ID varchar(50) NOT NULL,
    User_Sale_Man_ID varchar(50),
    User_Sale_Man_Name varchar(100),
    Plan_WorkPlan_Report_Content text, -- 报告内容
    Plan_WorkPlan_Report_ReViewed smallint NOT NULL DEFAULT 0, -- 已审核
    Plan_WorkPlan_Report_Time varchar(10) -- 报告日期
);

CREATE INDEX Plan_WorkPlan_Report_Plan ON Plan_WorkPlan_Report (Plan_WorkPlan_ID);

-- Work reports under report classes; their readers review them with a text.
-- write: Plan_WorkReport owner=User_Sale_Man_ID shared=Plan_WorkReport_ID>Plan_WorkReport_UserList.User_Sale_Man_ID guard=rotReviewPlan_WorkReport/review:Plan_WorkReport_ReViewed,Plan_WorkReport_ReView,Plan_WorkReport_ReView_Man approved=Plan_WorkReport_ReViewed right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Plan_WorkReport ( -- 工作报告
    Plan_WorkReport_ID varchar(50) NOT NULL PRIMARY KEY, -- 报告编号
    User_Sale_Man_ID varchar(50),
    Plan_WorkReport_Class_ID varchar(50),
    Plan_WorkReport_Time varchar(10), -- 提交日期
    Plan_WorkReport_Content text, -- 报告内容
    Plan_WorkReport_ReViewed smallint NOT NULL DEFAULT 0, -- 已审核
    Plan_WorkReport_ReView text, -- 审核内容
    Plan_WorkReport_ReView_Man varchar(100), -- 审核者
    Plan_WorkReport_Memo text -- 备注
);

CREATE INDEX Plan_WorkReport_User ON Plan_WorkReport (User_Sale_Man_ID);

-- One row per reader of a work report; the writer sets them, a reader may only drop
-- his own (the report leaves his review list), never add one.
-- write: Plan_WorkReport_UserList owner=Plan_WorkReport_ID>Plan_WorkReport.User_Sale_Man_ID shared=User_Sale_Man_ID shared-may=d match=*
CREATE TABLE Plan_WorkReport_UserList ( -- 工作报告查阅人
    Plan_WorkReport_UserList_ID varchar(50) NOT NULL PRIMARY KEY, -- 查阅记录编号
    Plan_WorkReport_ID varchar(50) NOT NULL,
    User_Sale_Man_ID varchar(50),
    User_Sale_Man_Name varchar(100)
);

CREATE INDEX Plan_WorkReport_UserList_Report ON Plan_WorkReport_UserList (Plan_WorkReport_ID);
CREATE INDEX Plan_WorkReport_UserList_User ON Plan_WorkReport_UserList (User_Sale_Man_ID);
