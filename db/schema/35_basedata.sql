-- The competitor records: the base-data window reads the tables whose rows
-- point to lookup rows, so that a lookup row still in use is not deleted; the
-- competitor windows keep the rest. The lists hanging off a competitor are in
-- 70_goods.sql.

-- write: Competitor company right=rotCompetitor/insert:i right=rotCompetitor/edit:u right=rotCompetitor/delete:d match=*
-- lookup: Competitor exist=Competitor_ID,Competitor_Name similar=Competitor_Name refs=Base_Cust_Region_ID>Base_Cust_Region,Base_Cust_Area_ID>Base_Cust_Area,Competitor_Level_ID>Competitor_Level,Competitor_Celebrity_ID>Competitor_Celebrity,Competitor_SelectCustom1_ID>Competitor_SelectCustom1,Competitor_SelectCustom2_ID>Competitor_SelectCustom2,Competitor_Kind_ID>Competitor_Kind
CREATE TABLE Competitor ( -- 竞争对手
    Competitor_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手编号
    Competitor_Name varchar(100) NOT NULL, -- 竞争对手名称
    Base_Cust_Area_ID varchar(50),
    Base_Cust_Region_ID varchar(50),
    Competitor_Level_ID varchar(50),
    Competitor_Celebrity_ID varchar(50),
    Competitor_SelectCustom1_ID varchar(50),
    Competitor_SelectCustom2_ID varchar(50),
    Competitor_Kind_ID varchar(50),
    Competitor_MainProduct varchar(200), -- 主要品牌
    Competitor_Corporation varchar(50), -- 法人代表
    Competitor_Phone varchar(50), -- 电话
    Competitor_Fax varchar(50), -- 传真
    Competitor_Email varchar(100), -- 电子邮件
    Competitor_HomePage varchar(200), -- 主页
    Competitor_Address varchar(200), -- 地址
    Competitor_PostCode varchar(20), -- 邮政编码
    Competitor_RegisterFund double precision, -- 注册资金
    Competitor_Number integer, -- 员工数量
    Competitor_RegisterDate varchar(10), -- 成立时间
    Competitor_Force1 smallint, -- 华中
    Competitor_Force2 smallint, -- 华南
    Competitor_Force3 smallint, -- 华北
    Competitor_Force4 smallint, -- 华东
    Competitor_Force5 smallint, -- 西南
    Competitor_Force6 smallint, -- 西北
    Competitor_Force7 smallint, -- 东北
    Competitor_Memo text, -- 备注
    Competitor_TextCustom1 varchar(200), -- 自定义文本1
    Competitor_TextCustom2 varchar(200), -- 自定义文本2
    Competitor_DateCustom1 varchar(10), -- 自定义日期1
    Competitor_DateCustom2 varchar(10) -- 自定义日期2
);

-- write: Competitor_Organ company right=rotCompetitor_Organ/insert:i right=rotCompetitor_Organ/edit:u right=rotCompetitor_Organ/delete:d right=rotCompetitor/delete:d match=*
-- lookup: Competitor_Organ exist=Competitor_Organ_ID,Competitor_ID,Competitor_Organ_Name refs=Competitor_Kind_ID>Competitor_Kind
CREATE TABLE Competitor_Organ ( -- 竞争对手的分支机构
    Competitor_Organ_ID varchar(50) NOT NULL PRIMARY KEY, -- 分支机构编号
    Competitor_ID varchar(50),
    Competitor_Organ_Name varchar(100) NOT NULL, -- 分支机构名称
    Competitor_Kind_ID varchar(50),
    Competitor_Organ_Phone varchar(50), -- 机构电话
    Competitor_Organ_Fax varchar(50), -- 机构传真
    Competitor_Organ_EMail varchar(100), -- 机构电子邮件
    Competitor_Organ_Man varchar(50), -- 负责人
    Competitor_Organ_PostCode varchar(20), -- 机构邮政编码
    Competitor_Force_ID varchar(50),
    Competitor_Organ_Address varchar(200), -- 机构地址
    Competitor_Organ_Memo text -- 机构备注
);

-- write: Competitor_Agent company right=rotCompetitor_Agent/insert:i right=rotCompetitor_Agent/edit:u right=rotCompetitor_Agent/delete:d right=rotCompetitor/delete:d match=*
-- lookup: Competitor_Agent exist=Competitor_Agent_ID,Competitor_ID,Competitor_Agent_Name refs=Base_Cust_Region_ID>Base_Cust_Region,Competitor_Agent_Ability_ID>Competitor_Agent_Ability,Competitor_Kind_ID>Competitor_Kind,Competitor_Agent_ExperienceID>Competitor_Agent_Experience,Competitor_Force_ID>Competitor_Force
CREATE TABLE Competitor_Agent ( -- 竞争对手的代理商
    Competitor_Agent_ID varchar(50) NOT NULL PRIMARY KEY, -- 代理商编号
    Competitor_ID varchar(50),
    Competitor_Agent_Name varchar(100) NOT NULL, -- 代理商名称
    Base_Cust_Region_ID varchar(50),
    Competitor_Force_ID varchar(50),
    Competitor_Agent_Ability_ID varchar(50),
    Competitor_Agent_ExperienceID varchar(50),
    Competitor_Kind_ID varchar(50),
    Competitor_Agent_PostCode varchar(20), -- 代理商邮政编码
    Competitor_Agent_Phone varchar(50), -- 代理商电话
    Competitor_Agent_Fax varchar(50), -- 代理商传真
    Competitor_Agent_EMail varchar(100), -- 代理商电子邮件
    Competitor_Agent_Address varchar(200), -- 代理商地址
    Competitor_Agent_Corporation varchar(50), -- 代理商法人代表
    Competitor_Agent_HomePage varchar(200), -- 代理商网址
    Competitor_Agent_RegisterFund double precision, -- 代理商注册资金
    Competitor_Agent_Number integer, -- 员工人数
    Competitor_Agent_SalesNumber integer, -- 销售人员数量
    Competitor_Agent_Saleroom double precision, -- 年销售额
    Competitor_Agent_Memo text, -- 代理商备注
    Competitor_Agent_Ismain smallint, -- 总代理
    Base_Cust_Area_ID varchar(50),
    Base_Cust_Area_Country varchar(50),
    Base_Cust_Area_Province varchar(50),
    Base_Cust_Area_City varchar(50)
);

CREATE INDEX Competitor_Organ_Competitor ON Competitor_Organ (Competitor_ID);
CREATE INDEX Competitor_Agent_Competitor ON Competitor_Agent (Competitor_ID);
