-- Goods and competitors: the product catalogue with its type tree and the
-- stock adjustment history, and the lists that hang off a competitor (its
-- share list, products, agents' brands, market activities, documents,
-- development notes and customer links). The competitor itself, its
-- branches and agents are in 35_basedata.sql.

-- write: Product_Type company right=rotProduct match=*
-- lookup: Product_Type exist=Product_Type_ID,Product_Type_Name
CREATE TABLE Product_Type ( -- 商品类别
    Product_Type_ID varchar(50) NOT NULL PRIMARY KEY, -- 商品类别编号
    Product_Type_ParentID varchar(50) NOT NULL, -- 上级类别
    Product_Type_Name varchar(100) NOT NULL, -- 商品类别名称
    Product_Type_Memo text -- 商品类别备注
);

-- Product_Storage is the one stock figure; it moves only through stock
-- adjustments and order approval: the reviewer who approves an order, or cancels
-- its approval, writes the stock of the order's products in the same call.
-- write: Product company right=rotProduct guard=rotProduct_ChangeStorage:Product_Storage follows=Product_ID>Sale_Order_Detail.Sale_Order_ID>Sale_Order.Sale_Order_Checked follows=Product_ID>Stock_Order_Detail.Stock_Order_ID>Stock_Order.Stock_Order_Checked match=Product_Storage match=*
-- lookup: Product exist=Product_ID,Product_Name
CREATE TABLE Product ( -- 商品
    Product_ID varchar(50) NOT NULL PRIMARY KEY, -- 商品编号
    Product_Type_ID varchar(50) NOT NULL,
    Product_Name varchar(100) NOT NULL, -- 商品名称
    Product_Unit varchar(20), -- 计量单位
    Product_BatchID varchar(50), -- 产品批号
    Product_BarCode varchar(50), -- 条形码
    Product_Storage double precision NOT NULL DEFAULT 0, -- 库存量
    Stock_Standard_Price double precision, -- 标准采购价
    Stock_Tiptop_Price double precision, -- 最高采购价
    Sale_Standard_Price double precision, -- 标准销售价
    Sale_Lowest_Price double precision, -- 最低销售价
    Product_Tiptop_Storage double precision, -- 最大库存量
    Product_Lowest_Storage double precision, -- 最小库存量
    Product_Memo text -- 商品备注
);

-- One row per stock adjustment; the product is named, not keyed.
-- write: Product_ChangeStorage company right=rotProduct_ChangeStorage right-may=i
CREATE TABLE Product_ChangeStorage ( -- 库存调整记录
    Product_ChangeStorage_ID varchar(50) NOT NULL PRIMARY KEY, -- 库存调整编号
    Product_ChangeStorage_Date varchar(19), -- 调整日期
    User_Sale_Man_Name varchar(50),
    Product_Name varchar(100),
    Product_ChangeStorage_Before double precision, -- 调整前数量
    Product_ChangeStorage_Count double precision, -- 调整数量
    Product_ChangeStorage_After double precision, -- 调整后数量
    Product_ChangeStorage_Reason text NOT NULL, -- 调整原因
    Product_ChangeStorage_Memo text -- 调整备注
);

-- write: Competitor_Sale_Man_List company right=rotShareCompetitor right=rotCompetitor/insert:i right=rotCompetitor/delete:d match=*
CREATE TABLE Competitor_Sale_Man_List ( -- 竞争对手共享用户
    Competitor_Sale_Man_List_ID varchar(50) NOT NULL PRIMARY KEY, -- 共享编号
    Competitor_ID varchar(50) NOT NULL,
    User_Sale_Man_ID varchar(50) NOT NULL
);

-- write: Competitor_Product company right=rotCompetitor_Product/insert:i right=rotCompetitor_Product/edit:u right=rotCompetitor_Product/delete:d right=rotCompetitor/delete:d match=*
-- lookup: Competitor_Product exist=Competitor_Product_ID,Competitor_ID,Competitor_Product_Name
CREATE TABLE Competitor_Product ( -- 竞争对手产品
    Competitor_Product_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手产品编号
    Competitor_ID varchar(50) NOT NULL,
    Competitor_Product_Name varchar(100) NOT NULL, -- 产品名称
    Product_Type_ID varchar(50),
    Competitor_Product_Quote double precision, -- 产品报价
    Competitor_Product_Unit varchar(20), -- 产品计量单位
    Competitor_Product_IsMain smallint, -- 主要竞争产品
    Competitor_Product_Pred text, -- 优势
    Competitor_Product_Inferior text -- 劣势
);

-- An agent's brands: copies of the competitor's product rows, keyed by
-- agent; they stay when the agent goes.
-- write: Competitor_Agent_Product company right=rotCompetitor_Agent/insert:i right=rotCompetitor_Agent/edit:iud right=rotCompetitor/delete:d match=*
CREATE TABLE Competitor_Agent_Product ( -- 代理品牌
    Competitor_Agent_Product_ID varchar(50) NOT NULL PRIMARY KEY, -- 代理品牌编号
    Competitor_Agent_ID varchar(50) NOT NULL,
    Competitor_Product_ID varchar(50) NOT NULL,
    Product_Type_Name varchar(100),
    Competitor_Product_Name varchar(100),
    Competitor_Product_Unit varchar(20),
    Competitor_Product_Quote double precision,
    Competitor_Product_IsMain smallint,
    Competitor_Product_Pred text,
    Competitor_Product_Inferior text
);

-- write: Competitor_Activity company right=rotCompetitor_Activity/insert:i right=rotCompetitor_Activity/edit:u right=rotCompetitor_Activity/delete:d right=rotCompetitor/delete:d match=*
CREATE TABLE Competitor_Activity ( -- 市场活动
    Competitor_Activity_ID varchar(50) NOT NULL PRIMARY KEY, -- 市场活动编号
    Competitor_ID varchar(50) NOT NULL,
    Competitor_Activity_Title varchar(200) NOT NULL, -- 活动主题
    Competitor_Force_ID varchar(50),
    Competitor_Activity_BeginTime varchar(10), -- 开始时间
    Competitor_Activity_EndTime varchar(10), -- 结束时间
    Competitor_Activity_Content text, -- 活动内容
    Competitor_Activity_Effect text, -- 对我方影响
    Competitor_Activity_Memo text -- 活动备注
);

-- write: Competitor_Document company right=rotCompetitor_Document/insert:i right=rotCompetitor_Document/edit:u right=rotCompetitor_Document/delete:d right=rotCompetitor/delete:d match=*
CREATE TABLE Competitor_Document ( -- 相关文档
    Competitor_Document_ID varchar(50) NOT NULL PRIMARY KEY, -- 相关文档编号
    Competitor_ID varchar(50) NOT NULL,
    Document_ID varchar(50) NOT NULL,
    Document_Name varchar(200),
    Document_Size varchar(50),
    Document_Type_ID varchar(50),
    Document_CreateTime varchar(19),
    User_Sale_Man_Name varchar(50)
);

-- write: Competitor_Develop company right=rotCompetitor_Develop/insert:i right=rotCompetitor_Develop/edit:u right=rotCompetitor_Develop/delete:d right=rotCompetitor/delete:d match=*
CREATE TABLE Competitor_Develop ( -- 发展情况
    Competitor_Develop_ID varchar(50) NOT NULL PRIMARY KEY, -- 发展情况编号
    Competitor_ID varchar(50) NOT NULL,
    User_Sale_Man_Name varchar(50),
    Competitor_Develop_Date varchar(10), -- 填写日期
    Competitor_Develop_Summarize text, -- 发展概况
    Competitor_Develop_Memo text -- 发展情况备注
);

CREATE UNIQUE INDEX Product_Type_Name_Unique ON Product_Type (Product_Type_Name);
CREATE UNIQUE INDEX Product_Name_Unique ON Product (Product_Name);
CREATE INDEX Product_Type_Of_Product ON Product (Product_Type_ID);
CREATE INDEX Product_ChangeStorage_Date_Index ON Product_ChangeStorage (Product_ChangeStorage_Date);
CREATE INDEX Competitor_Sale_Man_List_Competitor ON Competitor_Sale_Man_List (Competitor_ID);
CREATE INDEX Competitor_Sale_Man_List_User ON Competitor_Sale_Man_List (User_Sale_Man_ID);
CREATE INDEX Competitor_Product_Competitor ON Competitor_Product (Competitor_ID);
CREATE INDEX Competitor_Agent_Product_Agent ON Competitor_Agent_Product (Competitor_Agent_ID);
CREATE INDEX Competitor_Activity_Competitor ON Competitor_Activity (Competitor_ID);
CREATE INDEX Competitor_Document_Competitor ON Competitor_Document (Competitor_ID);
CREATE INDEX Competitor_Develop_Competitor ON Competitor_Develop (Competitor_ID);
CREATE INDEX Competitor_CustList_Competitor ON Competitor_CustList (Competitor_ID);
