-- The province row of the customer query window has no table of its own; its
-- caption is a table caption that users may rename like any other.
INSERT INTO DB_Info (db_info_id, DB_Info_FieldName, DB_Info_DefaultCaption, DB_Info_CurrentCaption,
                     DB_Info_TableName, DB_Info_TableCaption, DB_Info_TableCurCaption) VALUES
    ('{{id:DB_Info/Base_Cust_Area1}}', NULL, NULL, NULL, 'Base_Cust_Area1', '省区名称', '省区名称');
