-- Sales channels: the channel register with its own classification lookups, the
-- contact records kept with a channel, and the customers a channel brought.
--
-- A channel lies in a region and an area of the customers' lists (Base_Cust_Region,
-- Base_Cust_Area), so the analysis filter bar's region and area conditions apply
-- to channels as they stand. Dates are "yyyy-MM-dd" text like everywhere else.

-- write: Channel_Rate company right=rotBaseData match=*
CREATE TABLE Channel_Rate ( -- 渠道等级
    Channel_Rate_ID varchar(50) NOT NULL PRIMARY KEY, -- 渠道等级编号
    Channel_Rate_Name varchar(100) NOT NULL, -- 渠道等级名称
    Channel_Rate_Memo text -- 渠道等级备注
);

-- write: Channel_Credit company right=rotBaseData match=*
CREATE TABLE Channel_Credit ( -- 信誉等级
    Channel_Credit_ID varchar(50) NOT NULL PRIMARY KEY, -- 信誉等级编号
    Channel_Credit_Name varchar(100) NOT NULL, -- 信誉等级名称
    Channel_Credit_Memo text -- 信誉等级备注
);

-- write: Channel_Dimensions company right=rotBaseData match=*
CREATE TABLE Channel_Dimensions ( -- 渠道规模
    Channel_Dimensions_ID varchar(50) NOT NULL PRIMARY KEY, -- 渠道规模编号
    Channel_Dimensions_Name varchar(100) NOT NULL, -- 渠道规模名称
    Channel_Dimensions_Memo text -- 渠道规模备注
);

-- write: Channel_Trade company right=rotBaseData match=*
CREATE TABLE Channel_Trade ( -- 渠道行业
    Channel_Trade_ID varchar(50) NOT NULL PRIMARY KEY, -- 渠道行业编号
    Channel_Trade_Name varchar(100) NOT NULL, -- 渠道行业名称
    Channel_Trade_Memo text -- 渠道行业备注
);

-- write: Channel_Type company right=rotBaseData match=*
CREATE TABLE Channel_Type ( -- 渠道类型
    Channel_Type_ID varchar(50) NOT NULL PRIMARY KEY, -- 渠道类型编号
    Channel_Type_Name varchar(100) NOT NULL, -- 渠道类型名称
    Channel_Type_Memo text -- 渠道类型备注
);

-- write: Channel_Habit company right=rotBaseData match=*
CREATE TABLE Channel_Habit ( -- 渠道状态
    Channel_Habit_ID varchar(50) NOT NULL PRIMARY KEY, -- 渠道状态编号
    Channel_Habit_Name varchar(100) NOT NULL, -- 渠道状态名称
    Channel_Habit_Memo text -- 渠道状态备注
);

-- write: Base_Channel_Select1 company right=rotBaseData match=*
CREATE TABLE Base_Channel_Select1 ( -- 自定义7
    Base_Channel_Select1_ID varchar(50) NOT NULL PRIMARY KEY, -- 自定义7编号
    Base_Channel_Select1_Name varchar(100) NOT NULL, -- 自定义7名称
    Base_Channel_Select1_Memo text -- 自定义7备注
);

-- write: Base_Channel_Select2 company right=rotBaseData match=*
CREATE TABLE Base_Channel_Select2 ( -- 自定义8
    Base_Channel_Select2_ID varchar(50) NOT NULL PRIMARY KEY, -- 自定义8编号
    Base_Channel_Select2_Name varchar(100) NOT NULL, -- 自定义8名称
    Base_Channel_Select2_Memo text -- 自定义8备注
);

-- write: Base_Channel_Select3 company right=rotBaseData match=*
CREATE TABLE Base_Channel_Select3 ( -- 自定义9
    Base_Channel_Select3_ID varchar(50) NOT NULL PRIMARY KEY, -- 自定义9编号
    Base_Channel_Select3_Name varchar(100) NOT NULL, -- 自定义9名称
    Base_Channel_Select3_Memo text -- 自定义9备注
);

-- write: Base_Channel_Select4 company right=rotBaseData match=*
CREATE TABLE Base_Channel_Select4 ( -- 自定义10
    Base_Channel_Select4_ID varchar(50) NOT NULL PRIMARY KEY, -- 自定义10编号
    Base_Channel_Select4_Name varchar(100) NOT NULL, -- 自定义10名称
    Base_Channel_Select4_Memo text -- 自定义10备注
);

-- write: Base_Channel_Select5 company right=rotBaseData match=*
CREATE TABLE Base_Channel_Select5 ( -- 自定义11
    Base_Channel_Select5_ID varchar(50) NOT NULL PRIMARY KEY, -- 自定义11编号
    Base_Channel_Select5_Name varchar(100) NOT NULL, -- 自定义11名称
    Base_Channel_Select5_Memo text -- 自定义11备注
);

-- write: Base_Channel_Select6 company right=rotBaseData match=*
CREATE TABLE Base_Channel_Select6 ( -- 自定义12
    Base_Channel_Select6_ID varchar(50) NOT NULL PRIMARY KEY, -- 自定义12编号
    Base_Channel_Select6_Name varchar(100) NOT NULL, -- 自定义12名称
    Base_Channel_Select6_Memo text -- 自定义12备注
);

-- The channel belongs to the user who looks after it.
-- write: Channel owner=User_Sale_Man_ID match=*
CREATE TABLE Channel ( -- 渠道
    Channel_ID varchar(50) NOT NULL PRIMARY KEY, -- 渠道编号
    Channel_Name varchar(200) NOT NULL, -- 渠道名称
    Channel_RegTime varchar(10), -- 登记时间
    User_Sale_Man_ID varchar(50),
    Base_Cust_Region_ID varchar(50),
    Base_Cust_Area_ID varchar(50),
    Channel_Rate_ID varchar(50),
    Channel_Credit_ID varchar(50),
    Channel_Dimensions_ID varchar(50),
    Channel_Trade_ID varchar(50),
    Channel_Type_ID varchar(50),
    Channel_Habit_ID varchar(50),
    Base_Channel_Select1_ID varchar(50),
    Base_Channel_Select2_ID varchar(50),
    Base_Channel_Select3_ID varchar(50),
    Base_Channel_Select4_ID varchar(50),
    Base_Channel_Select5_ID varchar(50),
    Base_Channel_Select6_ID varchar(50),
    Channel_Memo text -- 渠道备注
);

-- Every list opens by owner; the trend and the period filter read the date.
CREATE INDEX Channel_User ON Channel (User_Sale_Man_ID);
CREATE INDEX Channel_RegTime_Index ON Channel (Channel_RegTime);

-- A contact with a channel, written by the user who made it; the contact ways and
-- natures are those of the customers' contact records.
-- write: Channel_Keep owner=User_Sale_Man_ID owner=Channel_ID>Channel.User_Sale_Man_ID match=*
CREATE TABLE Channel_Keep ( -- 渠道联系记录
    Channel_Keep_ID varchar(50) NOT NULL PRIMARY KEY, -- 渠道联系记录编号
    Channel_ID varchar(50) NOT NULL,
    User_Sale_Man_ID varchar(50),
    Channel_Keep_TrackDate varchar(10), -- 渠道联系日期
    Cust_Fashion_ID varchar(50),
    Cust_FashNature_ID varchar(50),
    Channel_Keep_Content text -- 渠道联系内容
);

CREATE INDEX Channel_Keep_Channel ON Channel_Keep (Channel_ID);
CREATE INDEX Channel_Keep_User ON Channel_Keep (User_Sale_Man_ID);

-- The customers a channel brought; their sales orders are the channel's sales.
-- write: Channel_Cust owner=Channel_ID>Channel.User_Sale_Man_ID match=*
CREATE TABLE Channel_Cust ( -- 渠道客户
    Channel_Cust_ID varchar(50) NOT NULL PRIMARY KEY, -- 渠道客户编号
    Channel_ID varchar(50) NOT NULL,
    Cust_ID varchar(50) NOT NULL
);

CREATE INDEX Channel_Cust_Channel ON Channel_Cust (Channel_ID);
CREATE UNIQUE INDEX Channel_Cust_Cust ON Channel_Cust (Cust_ID);
