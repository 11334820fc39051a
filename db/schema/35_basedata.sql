-- The competitor records as far as the base-data window needs them: the
-- tables whose rows point to lookup rows, so that a lookup row still in use
-- is not deleted. The competitor windows add their own columns here.

-- write: Competitor company right=rotCompetitor right=rotBaseData
CREATE TABLE Competitor ( -- 竞争对手
    Competitor_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手编号
    Competitor_Name varchar(100) NOT NULL, -- 竞争对手名称
    Base_Cust_Area_ID varchar(50),
    Base_Cust_Region_ID varchar(50),
    Competitor_Level_ID varchar(50),
    Competitor_Celebrity_ID varchar(50),
    Competitor_SelectCustom1_ID varchar(50),
    Competitor_SelectCustom2_ID varchar(50),
    Competitor_Kind_ID varchar(50)
);

-- write: Competitor_Organ company right=rotCompetitor_Organ right=rotBaseData
CREATE TABLE Competitor_Organ ( -- 竞争对手的分支机构
    Competitor_Organ_ID varchar(50) NOT NULL PRIMARY KEY, -- 分支机构编号
    Competitor_ID varchar(50),
    Competitor_Organ_Name varchar(100) NOT NULL, -- 分支机构名称
    Competitor_Kind_ID varchar(50)
);

-- write: Competitor_Agent company right=rotCompetitor_Agent right=rotBaseData
CREATE TABLE Competitor_Agent ( -- 竞争对手的代理商
    Competitor_Agent_ID varchar(50) NOT NULL PRIMARY KEY, -- 代理商编号
    Competitor_ID varchar(50),
    Competitor_Agent_Name varchar(100) NOT NULL, -- 代理商名称
    Base_Cust_Region_ID varchar(50),
    Competitor_Force_ID varchar(50),
    Competitor_Agent_Ability_ID varchar(50),
    Competitor_Agent_ExperienceID varchar(50),
    Competitor_Kind_ID varchar(50)
);

CREATE INDEX Competitor_Organ_Competitor ON Competitor_Organ (Competitor_ID);
CREATE INDEX Competitor_Agent_Competitor ON Competitor_Agent (Competitor_ID);
