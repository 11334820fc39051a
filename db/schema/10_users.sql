-- Staff, departments, operator accounts and the rights model.
-- Keys are GUID text without braces; flags are smallint 0/1; dates are
-- "yyyy-MM-dd" text. Foreign keys are deferred to the end of the transaction,
-- since the client's delete sets remove parents before their children.

-- write: User_Department company right=rotUser match=*
-- lookup: User_Department exist=User_Department_ID,User_Department_Name
CREATE TABLE User_Department ( -- 部门
    User_Department_ID varchar(50) NOT NULL PRIMARY KEY, -- 部门编号
    User_Department_Name varchar(100) NOT NULL, -- 部门名称
    User_Department_Office varchar(100), -- 办公地点
    User_Department_Phone varchar(50), -- 部门电话
    User_Department_Mail varchar(100), -- 部门邮箱
    User_Department_Fax varchar(50), -- 部门传真
    User_Department_Memo text -- 部门备注
);

-- write: User_Sale_Man owner=User_Sale_Man_ID owner-may=u right=rotUser guard=rotUser:User_Sale_Man_Name,User_Department_ID,User_Func_ID,User_Sale_Man_IfDepartment_Mgr adminrow=User_Sale_Man_ID match=*
-- lookup: User_Sale_Man exist=User_Sale_Man_ID,User_Sale_Man_Name refs=User_Department_ID>User_Department,User_Func_ID>User_Func
CREATE TABLE User_Sale_Man ( -- 用户
    User_Sale_Man_ID varchar(50) NOT NULL PRIMARY KEY, -- 用户编号
    User_Sale_Man_Name varchar(50) NOT NULL, -- 用户名
    User_Department_ID varchar(50),
    User_Sale_Man_Sex varchar(10), -- 性别
    User_Func_ID varchar(50),
    User_Sale_Man_Birthday varchar(10), -- 出生日期
    User_Sale_Man_InDate varchar(10), -- 入职日期
    User_Sale_Man_OutDate varchar(10), -- 离职日期
    User_Sale_Man_PhoneWork varchar(50), -- 办公电话
    User_Sale_Man_PhoneHome varchar(50), -- 家庭电话
    User_Sale_Man_Mobile varchar(50), -- 手机
    User_Sale_Man_Mail varchar(100), -- 电子邮件
    User_Sale_Man_ID_card varchar(50), -- 身份证号码
    User_Sale_Man_Address varchar(200), -- 家庭住址
    User_Sale_Man_Education varchar(50), -- 学历
    User_Sale_Man_IfDepartment_Mgr smallint NOT NULL DEFAULT 0, -- 部门经理
    User_Sale_Man_MobileCode varchar(50), -- 手机代码
    User_Sale_Man_JobCode varchar(50) -- 工号
);

-- write: User_Action company right=rotUser match=*
CREATE TABLE User_Action ( -- 人事记录
    User_Action_ID varchar(50) NOT NULL PRIMARY KEY, -- 人事记录编号
    User_Sale_Man_ID varchar(50) NOT NULL
        REFERENCES User_Sale_Man (User_Sale_Man_ID) DEFERRABLE INITIALLY DEFERRED,
    User_Action_Date varchar(10), -- 日期
    User_Action_content text -- 内容
);

-- write: Right_Module company right=rotRightSet match=*
-- lookup: Right_Module exist=Right_Module_ID,Right_Module_Name
CREATE TABLE Right_Module ( -- 权限组
    Right_Module_ID varchar(50) NOT NULL PRIMARY KEY, -- 权限组编号
    Right_Module_Name varchar(50) NOT NULL, -- 权限组名称
    Right_Module_Memo text -- 权限组备注
);

-- write: Right_Class company right=rotRightSet match=*
CREATE TABLE Right_Class ( -- 权限类别
    Right_Class_ID varchar(50) NOT NULL PRIMARY KEY, -- 权限类别编号
    Right_Class_Name varchar(100) NOT NULL UNIQUE, -- 权限类别名称
    Right_Class_CurCaption varchar(100) -- 权限类别显示名称
);

-- write: Right_Group company right=rotRightSet match=*
CREATE TABLE Right_Group ( -- 操作权限
    Right_Group_ID varchar(50) NOT NULL PRIMARY KEY, -- 操作权限编号
    Right_Module_ID varchar(50) NOT NULL
        REFERENCES Right_Module (Right_Module_ID) DEFERRABLE INITIALLY DEFERRED,
    Right_Class_ID varchar(50) NOT NULL
        REFERENCES Right_Class (Right_Class_ID) DEFERRABLE INITIALLY DEFERRED,
    Right_Group_RightType integer NOT NULL DEFAULT 0 -- 权限值
);

CREATE INDEX Right_Group_Module ON Right_Group (Right_Module_ID);

-- One operator account per user. The password column holds a salted one-way
-- hash (or nothing until one is set); no named query ever returns it.
-- write: Right_UserRight owner=User_Sale_Man_ID owner-may=u right=rotRightSet right=rotUser:d@User_Sale_Man_ID~User_Sale_Man guard=rotRightSet:Right_Module_ID,Right_UserRight_IsForbid adminrow=User_Sale_Man_ID match=Right_Module_ID,Right_UserRight_IsForbid
-- lookup: Right_UserRight exist=Right_UserRight_ID,User_Sale_Man_ID
CREATE TABLE Right_UserRight ( -- 操作员
    Right_UserRight_ID varchar(50) NOT NULL PRIMARY KEY, -- 操作员编号
    User_Sale_Man_ID varchar(50) NOT NULL UNIQUE
        REFERENCES User_Sale_Man (User_Sale_Man_ID) DEFERRABLE INITIALLY DEFERRED,
    Right_Module_ID varchar(50) NOT NULL
        REFERENCES Right_Module (Right_Module_ID) DEFERRABLE INITIALLY DEFERRED,
    Right_UserRight_PassWord varchar(255), -- 密码 [secret]
    Right_UserRight_IsForbid smallint NOT NULL DEFAULT 0 -- 该帐户已停用
);

-- write: Right_QueryRight company right=rotRightSet right=rotUser:i@User_Sale_Man_ID~User_Sale_Man&Right_Module_ID>Right_Module.Right_Module_Name=总经理 right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Right_QueryRight ( -- 查询权限
    Right_QueryRight_ID varchar(50) NOT NULL PRIMARY KEY, -- 查询权限编号
    Right_Module_ID varchar(50),
    User_Sale_Man_ID varchar(50) NOT NULL
        REFERENCES User_Sale_Man (User_Sale_Man_ID) DEFERRABLE INITIALLY DEFERRED
);

CREATE INDEX Right_QueryRight_Module ON Right_QueryRight (Right_Module_ID);

-- write: Company_Info company right=rotCompanyInfo match=*
-- lookup: Company_Info refs=Base_Cust_Area_ID>Base_Cust_Area
CREATE TABLE Company_Info ( -- 本单位信息
    Company_Info_ID varchar(50) NOT NULL PRIMARY KEY, -- 单位编号
    Company_Info_Name varchar(200), -- 单位名称
    Company_Info_Agent varchar(50), -- 代理人
    Company_Info_Corporation varchar(50), -- 法人代表
    Company_Info_Back_Open varchar(100), -- 开户银行
    Company_Info_Back varchar(100), -- 银行帐号
    Company_Info_TaxNo varchar(50), -- 税号
    Company_Info_Phone varchar(50), -- 电话
    Company_Info_Fax varchar(50), -- 传真
    Company_Info_PostCode varchar(20), -- 邮编
    Company_Info_Email varchar(100), -- 电子邮件
    Company_Info_Address varchar(200), -- 地址
    Company_Info_HomePage varchar(200), -- 主页
    Base_Cust_Area_ID varchar(50)
);
