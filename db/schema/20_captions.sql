-- Custom captions of tables and fields, and the prefixes of document numbers.

-- A row with a field name captions that field; a row without one captions
-- its table. Field rows also carry their table's captions, so that saving a
-- table caption by DB_Info_TableName updates every row of that table.
-- write: DB_Info company right=rotCustomSet match=*
CREATE TABLE DB_Info ( -- 自定义显示名称
    db_info_id varchar(50) NOT NULL PRIMARY KEY, -- 编号
    DB_Info_FieldName varchar(100), -- 字段名
    DB_Info_DefaultCaption varchar(100), -- 默认显示名称
    DB_Info_CurrentCaption varchar(100), -- 当前显示名称
    DB_Info_TableName varchar(100) NOT NULL, -- 表名
    DB_Info_TableCaption varchar(100), -- 默认表显示名称
    DB_Info_TableCurCaption varchar(100) -- 当前表显示名称
);

CREATE INDEX DB_Info_Table ON DB_Info (DB_Info_TableName);

-- write: Base_OrderPrefix company right=rotCustomSet match=*
CREATE TABLE Base_OrderPrefix ( -- 单据前缀
    Base_OrderPrefixName varchar(50) NOT NULL PRIMARY KEY, -- 单据名
    Base_OrderPrefixCaption varchar(50), -- 单据类型
    Base_OrderPrefixDefaultText varchar(20), -- 默认前缀
    Base_OrderPrefixCurrentText varchar(20), -- 当前前缀
    Base_OrderPrefixLength integer NOT NULL DEFAULT 6 -- 编号长度
);
