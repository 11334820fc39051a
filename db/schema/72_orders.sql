-- Orders: how a collection or a payment was made. The order tables themselves,
-- their lines, payments and files are in 60_customers.sql (the customer purge
-- removes them with the customer). The modes are seeded; no window keeps them.

-- write: Sale_Gathering_Mode company right=rotBaseData match=*
CREATE TABLE Sale_Gathering_Mode ( -- 收款方式
    Sale_Gathering_Mode_ID varchar(50) NOT NULL PRIMARY KEY, -- 收款方式编号
    Sale_Gathering_Mode_Name varchar(50) NOT NULL -- 收款方式名称
);

-- write: Stock_Gathering_Mode company right=rotBaseData match=*
CREATE TABLE Stock_Gathering_Mode ( -- 付款方式
    Stock_Gathering_Mode_ID varchar(50) NOT NULL PRIMARY KEY, -- 付款方式编号
    Stock_Gathering_Mode_Name varchar(50) NOT NULL -- 付款方式名称
);
