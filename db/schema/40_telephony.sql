-- Customers, their contact persons and the switch's call log.
-- The telephony of the application server looks callers up by Cust_Phone
-- (numbers joined with ","), Cust_Back, and the contact's mobile and home
-- numbers, and writes one Cust_Tel_Record row per call with its duration in
-- milliseconds.

-- An owner does not delete his customer: his delete hands it to the recycle account; only
-- the administrator removes a customer for good.
-- write: Customers owner=User_Sale_Man_ID owner-may=iu right-may=iu handover=User_Sale_Man/回收客户 right=rotCustAssign right=rotBaseData match=*
-- lookup: Customers unique=Cust_ID exist=Cust_Name,Cust_Phone similar=Cust_Name refs=User_Sale_Man_ID>User_Sale_Man,Base_Cust_Rate_ID>Base_Cust_Rate,Base_Cust_Type_ID>Base_Cust_Type,Base_Cust_Source_ID>Base_Cust_Source,Base_Cust_Habit_ID>Base_Cust_Habit,Base_Cust_Trade_ID>Base_Cust_Trade,Base_Cust_Credit_ID>Base_Cust_Credit,Base_Cust_Region_ID>Base_Cust_Region,Base_Cust_Area_ID>Base_Cust_Area,Base_Cust_Select1_ID>Base_Cust_Select1,Base_Cust_Select2_ID>Base_Cust_Select2,Base_Cust_Select3_ID>Base_Cust_Select3,Base_Cust_Select4_ID>Base_Cust_Select4,Base_Cust_Select5_ID>Base_Cust_Select5,Base_Cust_Select6_ID>Base_Cust_Select6
CREATE TABLE Customers ( -- 客户
    Cust_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户编号
    Cust_Name varchar(200), -- 客户名称
    Cust_Phone varchar(500), -- 电话
    Cust_Fax varchar(100), -- 传真
    Cust_Mail varchar(100), -- 电子邮件
    Cust_PostCode varchar(20), -- 邮政编码
    Cust_RegTime varchar(10), -- 登记日期
    Cust_NextTime varchar(10), -- 下次联系日期
    Cust_LastTime varchar(19), -- 最后联系时间
    Cust_Back varchar(50), -- 短信手机
    Cust_Back_Open varchar(50), -- 短信开通
    Cust_HomePage varchar(200), -- 网址
    Cust_TaxNo varchar(50), -- 税号
    Cust_Prompt integer, -- 提醒天数
    Cust_Address varchar(200), -- 地址
    Cust_IsBlack smallint NOT NULL DEFAULT 0, -- 黑名单客户
    User_Sale_Man_ID varchar(50),
    Base_Cust_Rate_ID varchar(50),
    Base_Cust_Habit_ID varchar(50),
    Base_Cust_Type_ID varchar(50),
    Base_Cust_Source_ID varchar(50),
    Base_Cust_Trade_ID varchar(50),
    Base_Cust_Region_ID varchar(50),
    Base_Cust_Credit_ID varchar(50),
    Base_Cust_Select1_ID varchar(50),
    Base_Cust_Select2_ID varchar(50),
    Base_Cust_Select3_ID varchar(50),
    Base_Cust_Select4_ID varchar(50),
    Base_Cust_Select5_ID varchar(50),
    Base_Cust_Select6_ID varchar(50),
    Base_Cust_Area_ID varchar(50),
    Base_Cust_Area_Country varchar(50),
    Base_Cust_Area_Province varchar(50),
    Base_Cust_Area_City varchar(50),
    Cust_Memo text, -- 备注
    Cust_Demand1 smallint NOT NULL DEFAULT 0, -- 客户需求1
    Cust_Demand2 smallint NOT NULL DEFAULT 0, -- 客户需求2
    Cust_Demand3 smallint NOT NULL DEFAULT 0, -- 客户需求3
    Cust_Demand4 smallint NOT NULL DEFAULT 0, -- 客户需求4
    Cust_Demand5 smallint NOT NULL DEFAULT 0, -- 客户需求5
    Cust_Demand6 smallint NOT NULL DEFAULT 0, -- 客户需求6
    Cust_Demand7 smallint NOT NULL DEFAULT 0, -- 客户需求7
    Cust_Demand8 smallint NOT NULL DEFAULT 0, -- 客户需求8
    Cust_Demand9 smallint NOT NULL DEFAULT 0, -- 客户需求9
    Cust_Demand10 smallint NOT NULL DEFAULT 0, -- 客户需求10
    Cust_Demand11 smallint NOT NULL DEFAULT 0, -- 客户需求11
    Cust_Demand12 smallint NOT NULL DEFAULT 0, -- 客户需求12
    Cust_Demand13 smallint NOT NULL DEFAULT 0, -- 客户需求13
    Cust_Demand14 smallint NOT NULL DEFAULT 0, -- 客户需求14
    Cust_Demand15 smallint NOT NULL DEFAULT 0, -- 客户需求15
    Cust_Demand16 smallint NOT NULL DEFAULT 0, -- 客户需求16
    Cust_Demand17 smallint NOT NULL DEFAULT 0, -- 客户需求17
    Cust_Demand18 smallint NOT NULL DEFAULT 0, -- 客户需求18
    Cust_TextCustom1 varchar(200), -- 自定义文本1
    Cust_TextCustom2 varchar(200), -- 自定义文本2
    Cust_TextCustom3 varchar(200), -- 自定义文本3
    Cust_TextCustom4 varchar(200), -- 自定义文本4
    Cust_TextCustom5 varchar(200), -- 自定义文本5
    Cust_TextCustom6 varchar(200), -- 自定义文本6
    Cust_DateCustom1 varchar(10), -- 自定义日期1
    Cust_DateCustom2 varchar(10) -- 自定义日期2
);

-- write: Cust_Bond_Man owner=User_Sale_Man_ID right=rotCustAssign right=rotBaseData match=*
-- lookup: Cust_Bond_Man exist=Cust_Bond_Man_ID,Cust_ID,Cust_Bond_Man_Name refs=Cust_Bond_Man_SelectCustom1ID>Cust_Bond_Man_SelectCustom1,Cust_Bond_Man_SelectCustom2ID>Cust_Bond_Man_SelectCustom2
CREATE TABLE Cust_Bond_Man ( -- 联系人
    Cust_Bond_Man_ID varchar(50) NOT NULL PRIMARY KEY, -- 联系人编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Cust_Bond_Man_Name varchar(50), -- 联系人姓名
    Cust_Bond_Man_Sex varchar(10), -- 联系人性别
    Cust_Bond_Man_Func varchar(50), -- 职务
    Cust_Bond_Man_Department varchar(100), -- 联系人部门
    Cust_Bond_Man_Birthday varchar(10), -- 联系人生日
    Cust_Bond_Man_PhoneWork varchar(50), -- 联系人办公电话
    Cust_Bond_Man_PhoneHome varchar(50), -- 联系人家庭电话
    Cust_Bond_Man_Mobile varchar(50), -- 联系人手机
    Cust_Bond_Man_Mail varchar(100), -- 联系人电子邮件
    Cust_Bond_Man_MSN varchar(100), -- MSN
    Cust_Bond_Man_QQ varchar(50), -- QQ
    Cust_Bond_Man_ICQ varchar(50), -- ICQ
    Cust_Bond_Man_Address varchar(200), -- 联系人地址
    Cust_Bond_Man_IfMain smallint NOT NULL DEFAULT 0, -- 主联系人
    Cust_Bond_Man_Memo text, -- 联系人备注
    Cust_Bond_Man_TextCustom1 varchar(200), -- 联系人自定义文本1
    Cust_Bond_Man_TextCustom2 varchar(200), -- 联系人自定义文本2
    Cust_Bond_Man_DateCustom1 varchar(10), -- 联系人自定义日期1
    Cust_Bond_Man_DateCustom2 varchar(10), -- 联系人自定义日期2
    Cust_Bond_Man_SelectCustom1ID varchar(50),
    Cust_Bond_Man_SelectCustom1Name varchar(100),
    Cust_Bond_Man_SelectCustom2ID varchar(50),
    Cust_Bond_Man_SelectCustom2Name varchar(100)
);

-- Calls the server logs as they happen. A user annotates and links his own; in 话务统计
-- whoever may open it marks any call read, the edit bit writes the memo and the delete
-- bit deletes; linking a call to a contact record is for those who may make contact
-- records.
-- write: Cust_Tel_Record owner=User_Sale_Man_ID owner-may=u right=rotCTIRecord/edit:u right=rotCTIRecord/delete:d guard=rotCTIRecord:Cust_Tel_Record_Readed guard=rotCust_Keep/insert:Cust_Keep_ID,Cust_ID match=*
-- lookup: Cust_Tel_Record refs=User_Sale_Man_ID>User_Sale_Man
CREATE TABLE Cust_Tel_Record ( -- 通话记录
    Cust_Tel_Record_ID varchar(50) NOT NULL PRIMARY KEY, -- 通话记录编号
    Cust_Keep_ID varchar(50), -- 联系记录编号
    Cust_ID varchar(50),
    Cust_Bond_Man_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Cust_Tel_Record_Type varchar(20), -- 通话类型
    Cust_Tel_Record_Phone varchar(100), -- 电话号码
    Cust_Tel_Record_Date varchar(19), -- 通话时间
    Cust_Tel_Record_CoTime integer, -- 通话时长(毫秒)
    Cust_Tel_Record_Readed smallint NOT NULL DEFAULT 0, -- 已读
    Cust_Tel_Record_ChildPhone varchar(20), -- 分机号
    Cust_Tel_Record_Text1 varchar(100), -- 通话情况
    Cust_Tel_Record_Memo text -- 通话备注
);

-- ACD groups: named sets of extensions that the call statistics and the call
-- picker filter by. An extension belongs to one group at most; a group that
-- still has extensions cannot be deleted (the key reference, checked at
-- commit, backs the windows' refusal).
-- write: ACD_Type company right=rotACD match=*
-- lookup: ACD_Type exist=ACD_Type_ID,ACD_Type_Name
CREATE TABLE ACD_Type ( -- ACD组
    ACD_Type_ID varchar(50) NOT NULL PRIMARY KEY, -- ACD组编号
    ACD_Type_Name varchar(50) NOT NULL UNIQUE, -- ACD组名称
    ACD_Type_Memo text -- ACD组备注
);

-- write: ACD_Detail company right=rotACD match=*
-- lookup: ACD_Detail exist=ACD_Detail_ID,ACD_Detail_Phone
CREATE TABLE ACD_Detail ( -- ACD分机号
    ACD_Detail_ID varchar(50) NOT NULL PRIMARY KEY, -- ACD分机编号
    ACD_Detail_Phone varchar(20) NOT NULL UNIQUE, -- 分机号
    ACD_Type_ID varchar(50) NOT NULL
        REFERENCES ACD_Type (ACD_Type_ID) DEFERRABLE INITIALLY DEFERRED
);

CREATE INDEX Cust_Bond_Man_Cust_ID ON Cust_Bond_Man (Cust_ID);
CREATE INDEX Cust_Bond_Man_Mobile_Idx ON Cust_Bond_Man (Cust_Bond_Man_Mobile);
CREATE INDEX Cust_Bond_Man_PhoneHome_Idx ON Cust_Bond_Man (Cust_Bond_Man_PhoneHome);
CREATE INDEX Cust_Tel_Record_Date_Idx ON Cust_Tel_Record (Cust_Tel_Record_Date);
-- The call statistics filter by user, extension and customer.
CREATE INDEX Cust_Tel_Record_User_Idx ON Cust_Tel_Record (User_Sale_Man_ID, Cust_Tel_Record_Date);
CREATE INDEX Cust_Tel_Record_ChildPhone_Idx ON Cust_Tel_Record (Cust_Tel_Record_ChildPhone);
CREATE INDEX Cust_Tel_Record_Cust_Idx ON Cust_Tel_Record (Cust_ID);
CREATE INDEX ACD_Detail_Type_Idx ON ACD_Detail (ACD_Type_ID);
